#include "game/Zelvane.h"

#include "framework/Environment.h"
#include "framework/Graphics.h"
#include "framework/Keyboard.h"
#include "framework/ResourceManager.h"
#include "game/Console.h"
#include "game/DataFolder.h"
#include "game/EntryReads.h"
#include "game/FolderSearch.h"
#include "game/KeyInput.h"
#include "game/MissionText.h"
#include "game/PilotCallbacks.h"
#include "game/PilotModule.h"
#include "game/RunEnd.h"
#include "game/Settings.h"
#include "game/StartReads.h"
#include "physics/TinkerToy.h"
#include "platform/RegularFile.h"
#include "toolkit/DataPlot.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

Zelvane* theGame = nullptr;

} // namespace

Zelvane* Zelvane::instance() {
    if (theGame == nullptr) {
        theGame = new Zelvane();
    }
    return theGame;
}

Zelvane* Zelvane::instance(const GameFolders& folders) {
    if (theGame == nullptr) {
        theGame = new Zelvane(folders);
    }
    return theGame;
}

Zelvane* Zelvane::current() {
    return theGame;
}

void Zelvane::clearInstance() {
    theGame = nullptr;
}

void Zelvane::fatalError(const std::string& reason) {
    endRunFatally(theGame != nullptr ? &theGame->keyManager : nullptr,
                  {"Zelvane FAILURE!!!", "  " + reason, "  Press enter to quit."}, waitForKey,
                  theGame != nullptr ? &theGame->mileStone : nullptr);
}

Zelvane::Zelvane() : Zelvane(defaultVolumeRoots()) {}

Zelvane::Zelvane(const std::vector<std::string>& volumeRoots)
    : Zelvane(findGameFolders(volumeRoots, kCourseNumber)) {}

Zelvane::Zelvane(const GameFolders& folders) : entryReads_(std::make_unique<EntryReads>()) {
    courseNumber = kCourseNumber;
    if (!folders.failure.empty()) {
        fatalError(folders.failure);
    }
    programFolder = folders.programFolder;
    dataFolder = folders.dataFolder;
    workingFolder = folders.workingFolder;
    foldersFollowRemounts_ = folders.followsRemounts;
    keyManager.setWorkingFolder(workingFolder);

    random.seedFromClock();
    nextControlTick = kFirstControlTick;
    controlTickPeriod = kControlTickPeriod;
    worldLive = false;
    pilotItf.names.nameCount = 0;
    selectOnEntry = false;
    worldState = 4;
    restartWorld = false;
    mustLoad = true;
}

Zelvane::~Zelvane() {
    // Entries still pending reach the log at a normal exit and when the window is closed.
    keyManager.writeLogEntries();
    // Removing a listener that was never added (the window closed during the first load) does
    // nothing; the keyboard is gone when the environment was never set up or already destroyed.
    if (Tarn::Keyboard* keyboard = Tarn::env().getKeyboard(0)) {
        keyboard->removeListener(this);
    }
    // No world's destroy runs at shut-down, but what the current world made belongs to the
    // game object's members and goes with them: the crafts (which point into the blocks and the
    // boundary) first, then the blocks and the plots.
    if (crafts != nullptr) {
        for (int i = 0; i < pilotItf.craftCount; ++i) {
            delete crafts[i];
        }
        delete[] crafts;
    }
    delete[] pilotItf.blocks;
    delete[] pilotItf.plots;
    // The callbacks' context reaches into this object's pilot record: it goes with it, so the
    // table never reaches a record that is gone. The module itself is not told.
    dropPilotCallbacks();
}

void Zelvane::setUserProfile(const UserProfile& profile) {
    userProfile = profile;
    keyManager.setProfile(profile.userKey, profile.userName, profile.email, profile.userId,
                          profile.feedbackCode);
}

void Zelvane::takeStartReads(startReads::ForGame reads) {
    startReads_ = std::make_unique<startReads::ForGame>(std::move(reads));
}

void Zelvane::load() {
    Tarn::ResourceManager* resources = Tarn::env().getResourceManager();
    const std::string manifest = programFolder + "res/resources.xml";
    if (!resources->parseResourceFile(manifest, programFolder, nullptr)) {
        // Without its manifest the game has no picture, font or sound to play with: the start
        // ends at load complete, on the main thread.
        const platform::RegularFile file = platform::openRegularFile(manifest);
        if (file.fd >= 0) {
            ::close(file.fd);
        }
        const std::string why = file.missing  ? "it is missing"
                                : file.fd < 0 ? file.reason
                                              : "it does not read as a manifest (said above)";
        loadFailure_ = "Unable to read the resource manifest " + manifest + ": " + why + ".";
        return;
    }
    // What the hub and the shell draw is decoded now; the group's other pictures are read now
    // and decoded in the background once the hub is up, or when a world is entered.
    resources->loadResourceGroupDeferring("common");
    mustLoad = true;
}

void Zelvane::loadComplete() {
    consoleLine("Entering loadComplete");
    if (!loadFailure_.empty()) {
        fatalError(loadFailure_);
    }

    Tarn::env().getKeyboard(0)->addListener(this);

    // What the start read of the drives, off this thread; a game object started otherwise reads
    // it now.
    startReads::ForGame reads;
    if (startReads_ != nullptr) {
        reads = std::move(*std::exchange(startReads_, nullptr));
    } else {
        reads = startReads::readForGame(nullptr, dataFolder, programFolder, keyManager.getUserKey(),
                                        keyManager.getEmail());
        reads.musicOn = readMusicOn(dataFolder);
    }
    const bool musicOn = reads.musicOn;

    // The research log, with the course's cipher table when it has one. The program ends
    // before any record is written when the table or the log cannot be used.
    if (!keyManager.takeCipherTable(reads.cipher) || !reads.log ||
        !keyManager.takeLog(*reads.log)) {
        endRunFatally(&keyManager, {"Press Enter to quit."}, waitForKey);
    }

    Tarn::Graphics* graphics = Tarn::env().getGraphics();
    screenWidth = graphics->getWidth();
    screenHeight = graphics->getHeight();
    view.setScreenResolution(screenWidth, screenHeight);
    screenWidthF = static_cast<float>(screenWidth);
    screenHeightF = static_cast<float>(screenHeight);
    halfScreenWidth = screenWidthF / 2.0f;
    halfScreenHeight = screenHeightF / 2.0f;
    screenWriter.init(&view, screenWidthF);

    mouse = Tarn::env().getPrimaryMouse();

    soundPlayer.loadSounds();
    if (!musicOn) {
        // Cleared before any world can start a song, so none is started, faded or changed.
        soundPlayer.musicOn = false;
    }

    boundary.view = &view;
    boundary.soundPlayer = &boundarySounds;

    mileStone.initTools(mouse, &random, &keyManager, screenWidthF, programFolder, dataFolder);
    dataFolderPresence.watch(dataFolder, keyManager.getUserKey(), &keyManager.records(),
                             std::move(reads.held));
    mileStone.watchDataFolder(&dataFolderPresence);
    mileStone.startUp(std::move(reads.mainFile));
    // The hub's first entry, below, takes its file as the start read it.
    mileStone.takeReadAhead(std::move(reads.hubFile));

    imageManager.view = &view;

    // The equation interface's folders and arrow keys, so that a world entered without the hub
    // (which hands them over again at every entry) finds its parse files.
    simpleItf.setFolders(programFolder, dataFolder);
    simpleItf.keyState = &keyState;

    registerWorlds();

    installPilotCallbacks(pilotItf);
    playClock.link(&pilotItf, &keyState);
    gamepadType = pilotItf.callbacks.pilotJoystickMode(0);
    consoleLine("===> Gamepad type = " + std::to_string(gamepadType));
    loadPilotModule(pilotItf, programFolder, &Zelvane::fatalError);

    loadCompleted_ = true;
}

void Zelvane::shutdown() {
    if (keyManager.isReady()) {
        writeExitEntry();
    }
}

void Zelvane::writeExitEntry() {
    if (!exitEntryWritten_) {
        exitEntryWritten_ = true;
        keyManager.createLogEntryExit();
    }
}

void Zelvane::update(float seconds) {
    playClock.worldClock = Tarn::env().getTime();
    double step = pilotItf.names.paused != 0 ? 0.0 : static_cast<double>(seconds);
    if (step > kMaxWorldStep) {
        step = kMaxWorldStep;
    }
    if (!worldLive) {
        return;
    }
    // While the entry waits for the drives the world being left stands still, its clocks too:
    // nothing is played that its records could not keep. Q and Esc end the run once the strip
    // says so.
    if (entryWaits_) {
        if (!dataFolderNotice_.empty() &&
            (keyState.held(KeyState::Q) || keyState.held(KeyState::Escape))) {
            leaveWhileWaiting();
        } else if (entryReady()) {
            switchWorld();
        }
        return;
    }
    // The strip charts take a row per frame, whether the frame is drawn or not.
    if (pilotItf.plots != nullptr) {
        for (int i = 0; i < pilotItf.plotCount; ++i) {
            pilotItf.plots[i].endSample();
        }
    }
    const int world = currentWorld;
    registry.preUpdate[world](*this, step);

    // The control tick keeps its own time line: at most one tick per update, the tick time
    // moved on by one period however far behind the clock it is.
    if (nextControlTick <= playClock.worldClock) {
        if (registry.preItf[world](*this, step)) {
            moduleUpdate();
        }
        registry.postItf[world](*this, step);
        nextControlTick += controlTickPeriod;
    }

    registry.update[world](*this, step);
    ++worldUpdates;
    if (worldState == 4 && entryReady()) {
        switchWorld();
    }
    if (!surveyActive()) {
        playClock.gameTime += step;
        playClock.update(step);
    }
}

void Zelvane::draw(Tarn::Graphics& graphics) {
    if (!worldLive) {
        return;
    }
    const int world = currentWorld;
    registry.draw[world](*this, graphics);
    // The scratch world draws its crafts and overlay itself.
    if (world != kScratchWorld) {
        if (crafts != nullptr && !surveyActive()) {
            for (int i = 0; i < pilotItf.craftCount; ++i) {
                if (crafts[i] != nullptr) {
                    crafts[i]->draw(graphics);
                }
            }
        }
        registry.drawOverlay[world](*this, graphics);
        if (!surveyActive()) {
            drawFallbackNotice(graphics, screenWriter, simpleItf.fallbackNotice());
        }
    }
    if (entryWaits_ && !dataFolderNotice_.empty()) {
        drawDataFolderNotice(graphics);
    }
    drawUnsavedNotice(graphics);
}

namespace {

// What a student is told while a world entry waits for the data folder: to plug the drive in
// again; where another drive is at its place, to take that one out and put its own back; where
// the run cannot see it come back, that it cannot; and always how to leave and what leaving does
// with the records that wait.
constexpr const char* kPutItBack = "Plug its drive in again to go on: the game waits for it.";
constexpr const char* kNotThisDrive =
    "This is not the drive the game started with: put that one back";
constexpr const char* kCannotSeeItBack =
    "The game cannot see that drive come back: it was started in a folder that is gone.";
// How long the frame that begins the entry's reads waits for them: a local disk, even on a busy
// computer, answers them all within it, and the entry goes on in the same frame, as the world's
// set-up itself takes a frame; a slow drive holds the window no longer than this once. Later
// frames only ask.
constexpr std::chrono::milliseconds kEntryWait{200};
constexpr const char* kWayOut[] = {
    "Q or Esc ends the game instead: what it could not save then stays on this computer,",
    "not in your data folder, until your course staff put it back."};
// The depth of the shell's notices, nearer than anything a world draws: depth grows toward the
// viewer, and a world's pictures fill the window at depths up to 1.
constexpr float kNearest = 1.0f;

// A line of a notice: its text, the height of its centre (a fraction of the window's height,
// from its bottom) and its scale.
struct NoticeLine {
    std::string text;
    float y;
    float scale;
};

// A notice of the shell over everything a world draws: a strip of the colour across the window
// (its top and height fractions of the window's height, from the top), and the lines in white on
// it, in the font "WhiteOnBlack18". The depth and the font are left as they were.
void drawNotice(Tarn::Graphics& graphics, ScreenWriter& writer, std::uint32_t colour, float top,
                float height, std::initializer_list<NoticeLine> lines) {
    const float depth = graphics.getZ();
    graphics.setZ(kNearest);
    graphics.setColor(colour);
    const auto window = static_cast<float>(graphics.getHeight());
    graphics.fillRect(0, static_cast<int>(top * window), graphics.getWidth(),
                      static_cast<int>(height * window));
    graphics.setColor(0xFFFFFFFF);
    Tarn::Font* const font = writer.getFont();
    writer.setFont("WhiteOnBlack18");
    for (const NoticeLine& line : lines) {
        writer.writeCentered(graphics, line.text, 0.5f, line.y, line.scale);
    }
    writer.selectFont(font);
    graphics.setZ(depth);
}

} // namespace

bool Zelvane::entryReady() {
    const bool begun = !entryReads_->running();
    if (begun) {
        if (entryWaits_ && playClock.worldClock < nextDataFolderLook_) {
            return false;
        }
        const int index = restartWorld ? currentWorld : nextWorld;
        // The files the world's init reads, as it is filed; for a world filed without them, the
        // milestone file its last entry read.
        EntryReads::Files files;
        files.world = entryReads_->fileOf(index);
        files.parseDefaultFolder = simpleItf.defaultFolder();
        files.parseDataFolder = simpleItf.dataFolder();
        if (WorldRegistry::inRange(index)) {
            const WorldRegistry::EntryFiles& named = registry.entryFiles[index];
            if (!named.progress.empty()) {
                files.world = mileStone.worldFilePath(named.progress);
            }
            files.parse = named.parse;
            if (!named.data.empty()) {
                files.data = dataFolder + named.data;
            }
        }
        entryReads_->begin(EntryReads::reads(dataFolderPresence.examiner(), programFolder,
                                             std::move(files), keyManager.records()));
    }
    std::optional<EntryReads::Answer> answer =
        entryReads_->answer(begun ? kEntryWait : std::chrono::milliseconds(0));
    if (!answer) {
        entryWaits_ = true;
        if (entryReads_->silence() >= EntryReads::kSlowAfter) {
            showWait("The data folder " + dataFolderPresence.folder() + EntryReads::kSlowToAnswer,
                     EntryReads::kGoesOnWhenItAnswers);
        }
        return false;
    }
    nextDataFolderLook_ = playClock.worldClock + kDataFolderLookPeriod;
    const bool there = answer->seen.state == DataFolderPresence::State::There ||
                       answer->seen.state == DataFolderPresence::State::OtherCopy;
    if (!there || !answer->programFolderNotice.empty()) {
        entryWaits_ = true;
        if (!there) {
            showWait(dataFolderPresence.notThere(answer->seen), whatToDo(answer->seen.state));
        } else {
            showWait(answer->programFolderNotice, whatToDo(DataFolderPresence::State::Gone));
        }
        return false;
    }
    dataFolderPresence.noted(answer->seen);
    mileStone.takeReadAhead(std::move(answer->worldFile));
    simpleItf.takeReadAhead(std::move(answer->parseFile));
    dataFileAhead_ = std::move(answer->dataFile);
    if (!dataFolderNotice_.empty()) {
        const bool program = dataFolderNotice_.rfind("The program folder ", 0) == 0;
        const bool slow = dataFolderAsk_ == EntryReads::kGoesOnWhenItAnswers;
        consoleLine((program ? "The program folder " + programFolder
                             : "The data folder " + dataFolderPresence.folder()) +
                    (slow ? " answers" : " is back") + ": the game goes on.");
    }
    entryWaits_ = false;
    dataFolderNotice_.clear();
    dataFolderAsk_.clear();
    return true;
}

void Zelvane::showWait(const std::string& notice, const std::string& ask) {
    if (notice == dataFolderNotice_ && ask == dataFolderAsk_) {
        return;
    }
    const bool first = dataFolderNotice_.empty();
    dataFolderNotice_ = notice;
    dataFolderAsk_ = ask;
    consoleLine(dataFolderNotice_ + " " + dataFolderAsk_);
    if (first) {
        // Only a key pressed once the strip says what it does ends the run.
        keyState.clearHeld(KeyState::Q);
        keyState.clearHeld(KeyState::Escape);
        consoleLine(std::string(kWayOut[0]) + " " + kWayOut[1]);
    }
}

std::string Zelvane::whatToDo(DataFolderPresence::State state) const {
    if (state == DataFolderPresence::State::NotOwn) {
        return kNotThisDrive;
    }
    return foldersFollowRemounts_ ? kPutItBack : kCannotSeeItBack;
}

void Zelvane::leaveWhileWaiting() {
    keyState.clearHeld(KeyState::Q);
    keyState.clearHeld(KeyState::Escape);
    consoleLine("The game ends while it waits for the data folder " + dataFolderPresence.folder() +
                ".");
    // As the hub's quit ends the run: the frame loop stops after this frame, and the exit entry
    // waits with the other records, which the program's end keeps for recovery.
    Tarn::env().stop();
    writeExitEntry();
}

void Zelvane::drawDataFolderNotice(Tarn::Graphics& graphics) {
    // A strip across the middle of the window.
    constexpr float kStripHeight = 0.24f; // of the window's height
    drawNotice(graphics, screenWriter, 0xE0202830, (1.0f - kStripHeight) / 2.0f, kStripHeight,
               {{dataFolderNotice_, 0.57f, 1.2f},
                {dataFolderAsk_, 0.51f, 1.2f},
                {kWayOut[0], 0.45f, 1.0f},
                {kWayOut[1], 0.41f, 1.0f}});
}

void Zelvane::drawUnsavedNotice(Tarn::Graphics& graphics) {
    if (!keyManager.records().anyFailing()) {
        return;
    }
    // A red band across the top of the window.
    constexpr float kBandHeight = 0.05f; // of the window's height
    drawNotice(graphics, screenWriter, 0xE0700000, 0.0f, kBandHeight,
               {{keyManager.unsavedNotice(), 1.0f - kBandHeight / 2.0f, 1.0f}});
}

bool Zelvane::worldExists(int index) const {
    return WorldRegistry::inRange(index) && static_cast<bool>(registry.init[index]);
}

void Zelvane::initNewWorld(int index) {
    if (!WorldRegistry::inRange(index)) {
        consoleLine("Zelvane::initNewWorld: index " + std::to_string(index) + " out of range.");
        return;
    }
    if (!registry.init[index]) {
        consoleLine("Zelvane::initNewWorld: invalid index " + std::to_string(index));
        return;
    }
    // The hub draws only pictures decoded at the start; any other world may draw any picture,
    // so what the start left for later is ready before it is entered.
    if (index != 0) {
        if (Tarn::ResourceManager* resources = Tarn::env().getResourceManager()) {
            resources->finishDeferredDecode();
        }
    }
    currentWorld = index;
    worldUpdates = 0;
    // The notice of a default flown in place of the student's file belongs to the world that
    // parsed it; a world flown by a parse file makes its own at its parse.
    simpleItf.forgetFallbackNotice();
    mileStone.takeLocRead();
    registry.init[index](*this);
    // The world's file is read ahead at its next entry; what was read ahead for this one and not
    // used is forgotten.
    if (std::string read = mileStone.takeLocRead(); !read.empty()) {
        entryReads_->learn(index, std::move(read));
    }
    mileStone.takeReadAhead({});
    simpleItf.takeReadAhead({});
    dataFileAhead_ = {};
}

platform::FileRead Zelvane::entryDataFile(const std::string& path) {
    if (!dataFileAhead_.path.empty() && dataFileAhead_.path == path) {
        return std::exchange(dataFileAhead_, {});
    }
    return platform::readWholeFile(path, EntryReads::kDataFileLimit);
}

void Zelvane::switchWorld() {
    registry.destroy[currentWorld](*this);
    // The context goes before the module's destroy: it still points at the blocks that the
    // world's Destroy has just freed.
    dropPilotCallbacks();
    moduleDestroy();
    playClock.reset();

    int index = nextWorld;
    if (restartWorld) {
        restartWorld = false;
        index = currentWorld;
    }
    initNewWorld(index);
    if (!worldExists(index)) {
        // Nothing was entered (the message says why): the hub is entered instead, so the window
        // never stays without a live world. A registry without a hub enters nothing.
        if (!worldExists(0)) {
            return;
        }
        initNewWorld(0);
    }

    installPilotCallbacks(pilotItf);
    moduleInit();
    playClock.link(&pilotItf, &keyState);
}

void Zelvane::worldNoOp(double step) {
    (void)step;
}

void Zelvane::moduleUpdate() {
    if (pilotItf.updateItf != nullptr) {
        pilotItf.updateItf();
    }
}

void Zelvane::moduleDestroy() {
    if (pilotItf.destroyItf != nullptr) {
        pilotItf.destroyItf();
    }
}

void Zelvane::moduleInit() {
    if (pilotItf.initItf != nullptr) {
        pilotItf.initItf(&pilotItf.callbacks);
    }
}

// The modifiers play no part: Shift shows in the character the keyboard delivers.
void Zelvane::keyUp(int character, int keyCode, int modifiers) {
    (void)modifiers;
    keyUpToState(keyState, character, keyCode);
}

void Zelvane::keyDown(int character, int keyCode, int modifiers) {
    (void)modifiers;
    keyDownToState(keyState, character, keyCode);
}
