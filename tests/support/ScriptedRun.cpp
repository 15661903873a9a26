/*
 * Plays a scripted game run in a child process and tells the parent how it ended. A test first
 * prepares the run with files, a pilot module, worlds, screenshots and actions filed by frame;
 * play() then writes the profile, starts the child and hangs the script on the frame callback.
 * What the child changes in this object stays in the child, so it reports through shared memory,
 * its output and files under "harness/", which play() gathers into a RunOutcome. The readers of
 * records serve both sides, and inside the run they settle the game's records first.
 */
#include "support/ScriptedRun.h"

#include "framework/Environment.h"
#include "game/Zelvane.h"
#include "platform/GlVideoDevice.h"
#include "platform/SharedLibrary.h"
#include "support/Capture.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/LeakCheck.h"
#include "support/PngWriter.h"
#include "support/Settled.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <sstream>
#include <sys/mman.h>
#include <unistd.h>

#ifdef ZEL_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace fs = std::filesystem;

namespace zeltest {

namespace {

// A run that shows no frame for this long is stuck before or outside the frame loop (where the
// frame budget cannot reach it); the child then ends by the alarm signal.
constexpr unsigned kStuckSeconds = 120;
// The exit code of a child whose game ended normally but left memory unreachable.
constexpr int kLeakExitCode = 23;

// What the child tells the parent while it runs: shared memory, so that it is there however
// the child ends.
struct SharedStatus {
    // Set by the first frame callback; still 0 in the parent when the child ended before that.
    int loaded;
    int frames;
    // Set when the budget's last frame comes and nothing has asked the run to end.
    int overBudget;
    // The world after the latest frame's script; -1 until a frame has been reported.
    int world;
    int live;
};

// The character goes through unsigned char so that one above 127 is not sign-extended into the
// 16-bit field: '\xE9' becomes 0x00E9, not 0xFFE9.
SDL_Event keyEvent(bool down, SDLKey key, char typed) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.type = event.type;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.unicode = static_cast<Uint16>(static_cast<unsigned char>(typed));
    return event;
}

} // namespace

// The real window for runs with screenshots: OpenGL, counting its frames as the headless device
// does and taking the run's screenshots before each swap. A frame before drawFrom is not read:
// the game leaves its drawing out (as on the headless device; its strip charts sample all the
// same), and the window is neither cleared nor swapped, so a long flight to a shot costs what a
// headless one does. Events of the script go to SDL's own queue, which the window's pump reads.
class WindowRunDevice : public platform::GlVideoDevice, public FrameCount {
public:
    WindowRunDevice(ScriptedRun& run, const FrameCount& counting) : run_(run) {
        // Assigns the FrameCount base alone, so the device takes over the run's counting state
        // while its OpenGL part stays as constructed.
        static_cast<FrameCount&>(*this) = counting;
    }
    // framesShown counts the frames already presented, so the one being drawn is framesShown + 1.
    // With drawFrom at 100, reading begins while framesShown is 99.
    bool framesRead() const override { return framesShown + 1 >= run_.drawFrom; }
    platform::VideoResult clear(std::uint32_t argb, float depth) override {
        if (!framesRead()) {
            return platform::VideoResult::Ok;
        }
        return GlVideoDevice::clear(argb, depth);
    }
    platform::VideoResult draw(platform::Primitive primitive, int primitiveCount,
                               const platform::Vertex* vertices, int vertexCount,
                               platform::TextureId texture) override {
        if (!framesRead()) {
            return platform::VideoResult::Ok;
        }
        return GlVideoDevice::draw(primitive, primitiveCount, vertices, vertexCount, texture);
    }
    platform::VideoResult present() override {
        platform::VideoResult result = platform::VideoResult::Ok;
        // A screenshot asked for a frame before drawFrom is not taken, since shoot is reached only
        // for frames that are read.
        if (framesRead()) {
            if (counts()) {
                run_.shoot(framesShown + 1, *this);
            }
            result = GlVideoDevice::present();
        }
        // Stands outside the test above, so a frame that is not drawn is still presented to the
        // counting. SDL_PushEvent wants a pointer to a non-const event and copies what it points
        // to, so a local copy will do.
        presented([](const SDL_Event& event) {
            SDL_Event copy = event;
            SDL_PushEvent(&copy);
        });
        return result;
    }

private:
    ScriptedRun& run_;
};

// Pixels lie row by row: in a shot 640 wide, (3, 2) is index 2 * 640 + 3 = 1283. A point outside
// gives 0, which is also what a black pixel gives, so a check for black should keep within the
// shot.
std::uint32_t ScriptedRun::Shot::rgb(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return 0;
    }
    return argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x)] &
           0xFFFFFFu;
}

// Call this before play(): the run gets its window device only if a shot is already on the list
// when the child sets itself up.
void ScriptedRun::screenshot(int frame, const std::string& name, ShotCheck check) {
    shots_.push_back({frame, name, std::move(check)});
}

// Goes through the whole list, so several requests may share a frame, each with its own read-back
// and check. One that cannot be read back is noted as a failure and the others still get their
// turn.
void ScriptedRun::shoot(int frame, platform::VideoDevice& device) {
    for (const ShotRequest& request : shots_) {
        if (request.frame != frame) {
            continue;
        }
        Shot shot;
        shot.width = device.width();
        shot.height = device.height();
        if (device.readPixels(0, 0, shot.width, shot.height, shot.argb) !=
            platform::VideoResult::Ok) {
            failInRun("the frame of " + request.name + " does not read back");
            continue;
        }
        for (std::uint32_t& pixel : shot.argb) {
            // Makes each pixel opaque, since the alpha left in the frame buffer would otherwise
            // show as transparency in the PNG.
            pixel |= 0xFF000000u;
        }
        const fs::path path = fs::path(ZEL_BINARY_DIR) / "artefacts" / (request.name + ".png");
        fs::create_directories(path.parent_path());
        if (!writeRgbaPng(path.string(), shot.width, shot.height, shot.argb)) {
            failInRun("cannot write " + path.string());
        }
        if (request.check && Zelvane::current() != nullptr) {
            request.check(*Zelvane::current(), shot);
        }
    }
}

std::string RunOutcome::tail(int n) const {
    std::vector<std::string> lines;
    std::istringstream in(console);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    // With 10 lines and n = 4 this starts at index 6. The comparison comes first because the sizes
    // are unsigned: 3 - 4 would wrap to a huge index instead of going below zero.
    const std::size_t from =
        lines.size() > static_cast<std::size_t>(n) ? lines.size() - static_cast<std::size_t>(n) : 0;
    std::string text;
    for (std::size_t i = from; i < lines.size(); ++i) {
        text += "  | " + lines[i] + "\n";
    }
    return text;
}

::testing::AssertionResult RunOutcome::endedWith(int code) const {
    std::ostringstream how;
    // The first cause that applies names the failure: the budget, then a signal, then the wrong
    // exit code, then failures noted inside the run. The budget leads because a run stopped there
    // would otherwise be described only by the signal or code it ended with.
    if (overBudget) {
        how << "stopped at its frame budget of " << budget << " frames";
    } else if (!exited) {
        how << "ended by signal " << signal << " after " << frames << " frames";
    } else if (exitCode != code) {
        how << "ended with exit code " << exitCode << " (expected " << code << ") after " << frames
            << " frames";
    } else if (!failures.empty()) {
        how << "ended with exit code " << exitCode << " but failed inside: " << failures;
    } else {
        return ::testing::AssertionSuccess();
    }
    how << (loaded ? "" : ", before load complete") << "; last world " << lastWorld
        << (lastWorldLive ? " (live)" : " (not live)") << "; last console lines:\n"
        << tail();
    if (!errors.empty()) {
        how << "standard error:\n" << errors.substr(0, 4000);
    }
    return ::testing::AssertionFailure() << how.str();
}

ScriptedRun::ScriptedRun() {
    profile.userKey = "HARNESSKEY000001";
    profile.userName = "Test Pilot";
    profile.email = "pilot@example.org";
    profile.userId = 42;
    profile.feedbackCode = 0;
    // The fixtures beside the tests (crafts, arena) reach the run as the program folder's
    // "res/fixtures/"; their image group joins the game's manifest at load complete.
    ownResourceFolder();
    // This has to follow ownResourceFolder: while "res" is still a link, the new link would land
    // in the shipped folder behind it.
    fs::create_directory_symlink(fs::path(ZEL_FIXTURE_DIR), programFolder() / "res" / "fixtures");
    // The shipped parse files beside the program, as the build stages them.
    const fs::path defaults = fs::path(ZEL_PROGRAM_DIR) / "parseDefaults";
    if (fs::is_directory(defaults)) {
        for (const auto& entry : fs::directory_iterator(defaults)) {
            // A parse file that the run's folder already holds is kept.
            fs::copy_file(entry.path(), programFolder() / "parseDefaults" / entry.path().filename(),
                          fs::copy_options::skip_existing);
        }
    }
}

void ScriptedRun::writeData(const std::string& relative, const std::string& content) const {
    tree.write("zelNoDelete/" + relative, content);
}

void ScriptedRun::writeProgram(const std::string& relative, const std::string& content) const {
    tree.write("zelvane101/" + relative, content);
}

// Each line is enciphered on its own and ended by a line feed, which is the form decipheredLines
// reads back. Content written with a table of its own needs that table again when it is read.
void ScriptedRun::writeCodedData(const std::string& relative, const std::vector<std::string>& lines,
                                 const MxCrypt2::Table* table) const {
    MxCrypt2 cipher(11);
    if (table != nullptr) {
        cipher.useTable(*table);
    }
    std::string content;
    for (const std::string& line : lines) {
        cipher.encode(line);
        content += cipher.getResult() + "\n";
    }
    writeData(relative, content);
}

// Replaces the link to the shipped resources by a real folder with one link per entry, so a run
// can add to "res" without touching what was shipped. A second call finds a real folder and does
// nothing.
void ScriptedRun::ownResourceFolder() {
    const fs::path res = programFolder() / "res";
    if (!fs::is_symlink(res)) {
        return;
    }
    // The target has to be read before the link goes. Removing a symbolic link takes away the link
    // alone, not the folder it points to.
    const fs::path shipped = fs::read_symlink(res);
    fs::remove(res);
    fs::create_directory(res);
    for (const auto& entry : fs::directory_iterator(shipped)) {
        fs::create_symlink(entry.path(), res / entry.path().filename());
    }
}

void ScriptedRun::usePilot(PilotChoice choice) {
    const fs::path lib = programFolder() / "lib";
    // Both modules go first, so the latest choice is the one that counts. It also clears the way
    // for copy_file, which fails if its target exists; removing a file that is not there is no
    // error.
    fs::remove(lib / "cpuPilotF17.so");
    fs::remove(lib / "dynPilot.so");
    switch (choice) {
    case PilotChoice::Shipped:
        copyShippedPilotModule(programFolder());
        break;
    case PilotChoice::Recording:
        fs::copy_file(fs::path(ZEL_TEST_MODULE_DIR) / "recordingPilot.so", lib / "dynPilot.so");
        break;
    case PilotChoice::Autopilot:
        copyShippedPilotModule(programFolder());
        fs::copy_file(fs::path(ZEL_TEST_MODULE_DIR) / "autopilot.so", lib / "dynPilot.so");
        break;
    case PilotChoice::None:
        break;
    }
}

void ScriptedRun::writePilotLevels(const std::string& content) const {
    const fs::path lib = programFolder() / "lib";
    // GameRun makes "lib/" a folder of the run's own; a link would lead the file into the
    // build's program folder.
    ASSERT_TRUE(fs::is_directory(lib) && !fs::is_symlink(lib)) << lib;
    // Reached only when the assertion holds, as ASSERT_TRUE returns from the function when it
    // fails.
    writeProgram("lib/pilotLevels.txt", content);
}

void ScriptedRun::at(int frame, Action action) {
    script_.emplace(frame, std::move(action));
}

void ScriptedRun::post(const SDL_Event& event) {
    // Must stay the same condition as the one in play() that picks WindowRunDevice; otherwise
    // input would go to a queue that the run's device does not read. In a headless run without a
    // device the event is dropped.
    if (window || !shots_.empty()) {
        SDL_Event copy = event;
        SDL_PushEvent(&copy);
    } else if (FrameCountingVideoDevice* shown = device()) {
        shown->post(event);
    }
}

void ScriptedRun::sendKey(bool down, SDLKey key, char typed) {
    // A release carries no character, as SDL translates one only for a press.
    post(keyEvent(down, key, down ? typed : 0));
}

// Works only inside the run, where play() points joysticks_ at the fake system; at() throws for an
// index the run has no pad for. To set pads up beforehand, fill the member pads, which play()
// copies in.
FakePad& ScriptedRun::pad(int index) {
    return joysticks_->pads.at(static_cast<std::size_t>(index));
}

void ScriptedRun::keyDown(int frame, SDLKey key, char typed) {
    at(frame, [this, key, typed](Zelvane&) { sendKey(true, key, typed); });
}

void ScriptedRun::keyUp(int frame, SDLKey key) {
    at(frame, [this, key](Zelvane&) { sendKey(false, key); });
}

// The key counts as held for exactly `frames` frames: holdKey(10, 5, ...) presses at frame 10 and
// releases at frame 15.
void ScriptedRun::holdKey(int frame, int frames, SDLKey key, char typed) {
    keyDown(frame, key, typed);
    keyUp(frame + frames, key);
}

void ScriptedRun::axis(int frame, int pad, int axis, std::int16_t value) {
    at(frame, [this, pad, axis, value](Zelvane&) {
        // The captured number hides the method of the same name, hence this->pad. The value stays
        // on the axis until another action changes it.
        this->pad(pad).axes.at(static_cast<std::size_t>(axis)) = value;
    });
}

void ScriptedRun::button(int frame, int pad, int button, bool down) {
    at(frame, [this, pad, button, down](Zelvane&) {
        this->pad(pad).buttons.at(static_cast<std::size_t>(button)) = down;
    });
}

void ScriptedRun::hat(int frame, int pad, int hat, std::uint8_t bits) {
    at(frame, [this, pad, hat, bits](Zelvane&) {
        this->pad(pad).hats.at(static_cast<std::size_t>(hat)) = bits;
    });
}

void ScriptedRun::sendMouseMove(int x, int y) {
    // Remembered because a button event carries a position too: sendMouseLeft reports the last one
    // set here.
    mouseX_ = x;
    mouseY_ = y;
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.type = SDL_MOUSEMOTION;
    event.motion.x = static_cast<Uint16>(x);
    event.motion.y = static_cast<Uint16>(y);
    // Reports the held button, so that a move between press and release reads as a drag.
    event.motion.state = mouseDown_ ? SDL_BUTTON_LMASK : 0;
    post(event);
}

void ScriptedRun::sendMouseLeft(bool down) {
    mouseDown_ = down;
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.type = event.type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = static_cast<Uint16>(mouseX_);
    event.button.y = static_cast<Uint16>(mouseY_);
    post(event);
}

void ScriptedRun::mouseMove(int frame, int x, int y) {
    at(frame, [this, x, y](Zelvane&) { sendMouseMove(x, y); });
}

void ScriptedRun::mouseLeft(int frame, bool down) {
    at(frame, [this, down](Zelvane&) { sendMouseLeft(down); });
}

void ScriptedRun::click(int frame, int x, int y) {
    // The move and the press share a frame, and the move has to run first, since the press takes
    // its position from it. The release follows a frame later, so the game gets a frame with the
    // button down.
    mouseMove(frame, x, y);
    mouseLeft(frame, true);
    mouseLeft(frame + 1, false);
}

// The place is given as fractions of the screen, with fy counted from the bottom while the mouse
// counts from the top. On an 800 by 600 screen (0.25, 0.9) becomes (200, 60). The sum is done
// inside the action because only the running game knows its screen size.
void ScriptedRun::clickAt(int frame, double fx, double fy) {
    at(frame, [this, fx, fy](Zelvane& game) {
        sendMouseMove(static_cast<int>(std::lround(fx * game.screenWidth)),
                      static_cast<int>(std::lround((1.0 - fy) * game.screenHeight)));
        sendMouseLeft(true);
    });
    mouseLeft(frame + 1, false);
}

void ScriptedRun::enterWorld(int frame, int index) {
    at(frame, [index](Zelvane& game) {
        game.restartWorld = false;
        game.nextWorld = index;
        game.worldState = 4;
    });
}

void ScriptedRun::closeWindow(int frame) {
    at(frame, [this](Zelvane&) {
        SDL_Event event{};
        event.type = SDL_QUIT;
        post(event);
    });
}

// The maker needs a game, so it waits here until frame 1, where play() files its world ahead of
// that frame's script.
void ScriptedRun::fileWorld(int index, WorldMaker maker) {
    worlds_.emplace_back(index, std::move(maker));
}

void ScriptedRun::keep(const std::string& name, const std::string& text) const {
    if (inRun_) {
        // Text that has not changed is not written again, so a test can keep the same thing at
        // every frame without a file write each time.
        const auto known = keptInRun_.find(name);
        if (known != keptInRun_.end() && known->second == text) {
            return;
        }
        keptInRun_[name] = text;
    }
    tree.write("harness/" + name, text);
}

std::string ScriptedRun::kept(const std::string& name) const {
    // Inside the run the remembered text answers without a read. The parent never sees the child's
    // map and goes to the file, which outlives the child.
    if (inRun_) {
        const auto known = keptInRun_.find(name);
        if (known != keptInRun_.end()) {
            return known->second;
        }
    }
    return readFile(tree.file("harness/" + name));
}

// Adds a line to the text kept as "failures". play() reads it back in the parent, and endedWith
// then fails the run even if its exit code was the expected one.
void ScriptedRun::failInRun(const std::string& message) const {
    keep("failures", kept("failures") + message + "\n");
}

void ScriptedRun::recordsWritten() const {
    // Only the child has a game whose records may still be on their way to the file; in the parent
    // this does nothing.
    if (inRun_ && Zelvane::current() != nullptr) {
        settled(Zelvane::current()->keyManager.records());
    }
}

ResearchLog ScriptedRun::researchLog(const MxCrypt2::Table* table) const {
    recordsWritten();
    return readResearchLog((dataFolder() / "log.txt").string(), table);
}

KeyValueFile ScriptedRun::persistence(const std::string& name, const MxCrypt2::Table* table) const {
    recordsWritten();
    return readCodedKeyValues((dataFolder() / "persistence" / name).string(), table);
}

PassCode ScriptedRun::passCode(const std::string& relative, const MxCrypt2::Table* table) const {
    recordsWritten();
    return readPassCode((dataFolder() / relative).string(), table);
}

std::vector<std::string> ScriptedRun::dataLines(const std::string& relative) const {
    recordsWritten();
    return textLines((dataFolder() / relative).string());
}

std::vector<std::string> ScriptedRun::parseLog() const {
    return textLines((programFolder() / "parseLog.txt").string());
}

void ScriptedRun::runScript(Zelvane& game, int frame) {
    // A frame without actions gives an empty range. Actions filed for frames the run does not
    // reach are dropped without a word.
    const auto [first, last] = script_.equal_range(frame);
    for (auto step = first; step != last; ++step) {
        step->second(game);
    }
}

RunOutcome ScriptedRun::play(int frameBudget) {
    // Mapped before the child starts, so that both processes see the same pages.
    void* shared = ::mmap(nullptr, sizeof(SharedStatus), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        ADD_FAILURE() << "no shared memory for the run's status";
        return {};
    }
    auto* status = new (shared) SharedStatus{0, 0, 0, -1, 0};

    std::string profileText = "UserKey:" + profile.userKey + "\nUserName:" + profile.userName +
                              "\nEmail:" + profile.email +
                              "\nUserId:" + std::to_string(profile.userId) +
                              "\nFeedbackCode:" + std::to_string(profile.feedbackCode) + "\n";
    // Written at the start of play() rather than in the constructor, so changes a test makes to
    // profile count. A profile.txt the test wrote itself is replaced.
    writeData("persistence/profile.txt", profileText);

    const ChildRun child = runInChild(
        [&] {
            // From here keep, kept and recordsWritten behave as inside the run; the parent's copy
            // of the flag is not touched.
            inRun_ = true;
            keptInRun_.clear();
            ::alarm(kStuckSeconds);
            // Lives until the child exits, so joysticks_ also stays valid in afterRun.
            UseFakeJoysticks fake;
            fake.system().pads = pads;
            joysticks_ = &fake.system();
            void* module = nullptr;
            bool ending = false;

            captureOutput = false;
            // Nothing reads the frames' drawing (see onFrame): the device checks the draws but
            // records none of them.
            recording = false;
            // onFrame uses the current game without a null check and relies on this.
            ready = [] {
                return Zelvane::current() != nullptr && Zelvane::current()->isLoadComplete();
            };
            onFrame = [&](int frame) {
                ::alarm(kStuckSeconds);
                Zelvane& game = *Zelvane::current();
                // Written before the script runs, so if an action crashes the child the parent
                // still learns at which frame. The world is written after the script, to show what
                // its actions brought about.
                status->loaded = 1;
                status->frames = frame;
                // A device of the test's own may record: it forgets every frame, so long runs stay
                // small.
                if (device() != nullptr) {
                    device()->forget();
                }
                // The fixture images and the test's worlds are added before runScript, so actions
                // filed for frame 1 can already use them.
                if (frame == 1) {
                    clock.held = false;
                    if (!addFixtureGroups(*Tarn::env().getResourceManager())) {
                        failInRun("the fixture manifest does not read");
                    }
                    module = game.pilotItf.module;
                    for (const auto& [index, maker] : worlds_) {
                        game.registry.file(index, maker(game));
                    }
                }
                runScript(game, frame);
                if (everyFrame) {
                    everyFrame(game, frame);
                }
                status->world = game.currentWorld;
                status->live = game.worldLive ? 1 : 0;
                // The flag makes sure the quit event is posted once, even if the game takes
                // further frames to end.
                if (!ending && endWhen && endWhen(game)) {
                    ending = true;
                    SDL_Event quit{};
                    quit.type = SDL_QUIT;
                    post(quit);
                }
                // Comes after the test of endWhen: with a budget of 100, a run whose condition
                // comes true at frame 100 is ending and not over budget.
                if (!ending && frame >= frameBudget) {
                    status->overBudget = 1;
                }
            };
            if (window || !shots_.empty()) {
                deviceFactory = [this](const FrameCount& counting) {
                    return std::make_shared<WindowRunDevice>(*this, counting);
                };
            }
            // Runs after the settings above, so a test can replace them here, the device factory
            // included; the clock and drawFrames are set afterwards and cannot be changed this
            // way.
            if (beforeRun) {
                beforeRun();
            }
            // Held until frame 1 lets it go, so the game loads under a held clock.
            clock.held = true;
            drawFrames = drawHeadless;
            int code = run(frameBudget);
            if (afterRun) {
                afterRun();
            }
            // Null if no frame was reached or the game had no pilot module.
            if (module != nullptr) {
                using Record = const char* (*)();
                const auto record = reinterpret_cast<Record>(
                    platform::libraryFunction(module, "recordingPilotRecord"));
                if (record != nullptr) {
                    // The parent can read this text with kept("module").
                    keep("module", record());
                } else {
                    // Not the recording module. The loader keeps the failed look-up's record for
                    // this thread until dlerror has read it and is called again; the display
                    // suites' leak check below walks no thread-local storage.
                    ::dlerror();
                    ::dlerror();
                }
            }
#ifdef ZEL_LEAK_CHECK
            // Looked for only after a normal end, so that a leak does not hide the code of an
            // earlier failure. The recoverable check returns its finding instead of ending the
            // process, which leaves the exit code to be chosen here.
            if (code == 0 && __lsan_do_recoverable_leak_check() != 0) {
                code = kLeakExitCode;
            }
#endif
            // _exit skips the flushing that exit would do, so console text still in the buffers
            // would be lost without this.
            std::fflush(stdout);
            std::fflush(stderr);
            ::_exit(code);
        },
        true);

    // The child is over by now, so the status no longer changes; it is copied out before the
    // memory is unmapped.
    RunOutcome outcome;
    outcome.exited = child.exited;
    outcome.exitCode = child.status;
    outcome.signal = child.signal;
    outcome.loaded = status->loaded != 0;
    outcome.frames = status->frames;
    outcome.overBudget = status->overBudget != 0;
    outcome.budget = frameBudget;
    outcome.lastWorld = status->world;
    outcome.lastWorldLive = status->live != 0;
    outcome.console = withoutTimePrefixes(child.output);
    outcome.errors = child.errors;
    outcome.failures = kept("failures");
    ::munmap(shared, sizeof(SharedStatus));
    return outcome;
}

} // namespace zeltest
