#include "game/Zelvane.h"

#include "framework/Environment.h"
#include "framework/Graphics.h"
#include "framework/Keyboard.h"
#include "framework/ResourceManager.h"
#include "game/Console.h"
#include "game/FolderSearch.h"
#include "game/Settings.h"
#include "game/StopSignals.h"

#include <cstdlib>

namespace {

Zelvane* theGame = nullptr;

} // namespace

Zelvane* Zelvane::instance() {
    if (theGame == nullptr) {
        theGame = new Zelvane();
    }
    return theGame;
}

Zelvane* Zelvane::instance(const std::vector<std::string>& volumeRoots) {
    if (theGame == nullptr) {
        theGame = new Zelvane(volumeRoots);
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
    consoleLine("Zelvane FAILURE!!!");
    consoleLine("  " + reason);
    consoleLine("  Press enter to quit.");
    waitForKey();
    std::exit(1);
}

Zelvane::Zelvane() : Zelvane(defaultVolumeRoots()) {}

Zelvane::Zelvane(const std::vector<std::string>& volumeRoots) {
    courseNumber = 101;
    const GameFolders folders = findGameFolders(volumeRoots, courseNumber);
    if (!folders.failure.empty()) {
        fatalError(folders.failure);
    }
    programFolder = folders.programFolder;
    dataFolder = folders.dataFolder;

    random.seedFromClock();
    nextControlTick = 0.002f;
    controlTickPeriod = 0.02f;
    worldLive = false;
    pilotItf.names.nameCount = 0;
    selectOnEntry = false;
    worldState = 4;
    restartWorld = false;
    mustLoad = true;
}

Zelvane::~Zelvane() {
    // Removing a listener that was never added (the window closed during the first load) does
    // nothing; the keyboard is gone when the environment was never set up or already destroyed.
    if (Tarn::Keyboard* keyboard = Tarn::env().getKeyboard(0)) {
        keyboard->removeListener(this);
    }
}

void Zelvane::load() {
    Tarn::ResourceManager* resources = Tarn::env().getResourceManager();
    resources->parseResourceFile(programFolder + "res/resources.xml", programFolder, nullptr);
    resources->loadResourceGroup("common");
    mustLoad = true;
}

void Zelvane::loadComplete() {
    consoleLine("Entering loadComplete");

    Tarn::env().getKeyboard(0)->addListener(this);

    const bool musicOn = readMusicOn(dataFolder);

    // The research log opens here (key manager).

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

    // The milestones are set up here (key manager, width, folders, mouse, random generator).

    imageManager.view = &view;

    // The worlds are registered here, entering world 0.
    // The pilot callback table is installed here.
    // The play clock is given the pilot record and the key-state record here.
    // The controller mode of joystick 0 is asked for here ("===> Gamepad type = ").
    // The pilot module is loaded and its init called here.

    loadCompleted_ = true;
}

void Zelvane::actOnStopSignal() {
    if (stopSignalled() && !Tarn::env().isStopping()) {
        Tarn::env().stop();
    }
}

void Zelvane::update(float seconds) {
    (void)seconds;
    actOnStopSignal();
}

void Zelvane::draw(Tarn::Graphics& graphics) {
    (void)graphics;
    actOnStopSignal();
}

void Zelvane::keyUp(int character, int keyCode, int modifiers) {
    (void)character, (void)keyCode, (void)modifiers;
}

void Zelvane::keyDown(int character, int keyCode, int modifiers) {
    (void)character, (void)keyCode, (void)modifiers;
}
