#pragma once

#include "game/UserProfile.h"
#include "game/WorldRegistry.h"
#include "support/FakeJoysticks.h"
#include "support/GameRun.h"
#include "support/RunRecords.h"
#include "support/ScopedCalendar.h"

#include <SDL.h>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

class Zelvane;

namespace zeltest {

// How a scripted run ended, as the parent process saw it.
struct RunOutcome {
    bool exited = false;     // ended by exit rather than a signal
    int exitCode = -1;       // its exit code (-1 after a signal)
    int signal = 0;          // the signal that ended it, if one did
    bool loaded = false;     // load complete was reached
    int frames = 0;          // frames shown after load complete
    bool overBudget = false; // the harness stopped it at its frame budget
    int budget = 0;
    int lastWorld = -1; // the current world and whether it was live at the last frame
    bool lastWorldLive = false;
    std::string console;  // what it printed on standard output, time prefixes removed
    std::string errors;   // what it printed on standard error (sanitizer reports, for one)
    std::string failures; // what the harness found wrong inside the run (failInRun), a line each

    // The last n console lines, for failure messages.
    std::string tail(int n = 15) const;
    // Success when the run ended on its own (not at its frame budget, not by a signal) with the
    // exit code and nothing failed inside it; otherwise the failure says how it ended and shows
    // the last console lines.
    ::testing::AssertionResult endedWith(int code) const;
};

// Which pilot module the program folder's "lib/" holds.
enum class PilotChoice {
    Shipped,   // "lib/cpuPilotF17.so", the build's own module
    Recording, // the tests' recording module as "lib/dynPilot.so"; the shipped one removed
    Autopilot, // the tests' autopilot (tests/pilots/autopilot.c) as "lib/dynPilot.so", the
               // first name tried, beside the shipped "lib/cpuPilotF17.so"
    None,      // no module: load complete takes the fatal path
};

// The real game, run headless by the program entry's own steps in a child process of its own,
// driven by a script of inputs by frame number and checked afterwards against the files it
// wrote into its temporary tree (GameRun's tree: program folder, data folder, HOME). The program
// folder's "res/" links every entry of the staged one, and "res/fixtures/" the tests' fixture
// folder (the crafts and the arena); the image group "fixtures" joins the game's manifest at
// load complete, so a test world can load it as a world loads its own.
//
//   zeltest::ScriptedRun run;
//   run.fileWorld(40, [](Zelvane& game) { return myWorld(game); });
//   run.enterWorld(1, 40);
//   run.holdKey(20, 200, SDLK_UP);
//   run.tapKey(400, SDLK_q, 'q');
//   run.endWhen = [](Zelvane& game) { return game.currentWorld == 0 && game.worldLive; };
//   ASSERT_TRUE(run.play(3000).endedWith(0));
//   ResearchLog log = run.researchLog();
//
// Frames count from load complete: frame 1 is the first frame shown after it (the loader thread
// runs on real time, so the frames before it vary). What is scripted at frame N happens after
// frame N has been shown: its events reach the game through the pump of frame N + 1. The clock
// is the tree's ManualClock, held still until load complete (so the environment's clock reads
// 0 there, whatever the loader took) and then moved 5 ms by every frame's sleep; the calendar is
// fixed (noon, 15 March 2017) unless the test changes `calendar`; the profile has a fixed key, name
// and e-mail. Standard input is at its end in the child, so no prompt waits.
class ScriptedRun : public GameRun {
public:
    using Action = std::function<void(Zelvane& game)>;
    using WorldMaker = std::function<WorldRegistry::World(Zelvane& game)>;

    ScriptedRun();

    // The folders: files a test places before the run.
    void writeData(const std::string& relative, const std::string& content) const;
    void writeProgram(const std::string& relative, const std::string& content) const;
    // A file of the data folder whose lines are enciphered with the game's line cipher (the
    // built-in table unless one is given), as the game keeps its persistence files: a seeded
    // "persistence/main.zvp" with completion records, say.
    void writeCodedData(const std::string& relative, const std::vector<std::string>& lines,
                        const MxCrypt2::Table* table = nullptr) const;
    // The program folder's res/ becomes a folder of its own (each entry linked to the build's),
    // so a test can add or replace a setting such as "res/cipher.txt".
    void ownResourceFolder();
    void usePilot(PilotChoice choice);
    // Writes the modules' level file "lib/pilotLevels.txt" of the run's program folder, read
    // by the module at every initItf. The run's "lib/" is a folder of its own holding copies of
    // the modules, so the build's program folder never gets the file.
    void writePilotLevels(const std::string& content) const;
    // Written as "persistence/profile.txt" just before the run.
    UserProfile profile;

    // The script, by frame number from 1.
    void at(int frame, Action action);
    // SDL key events as the keyboard delivers them; a key that types a character gives it.
    void keyDown(int frame, SDLKey key, char typed = 0);
    void keyUp(int frame, SDLKey key);
    // Down at the frame, up `frames` frames later.
    void holdKey(int frame, int frames, SDLKey key, char typed = 0);
    void tapKey(int frame, SDLKey key, char typed = 0) { holdKey(frame, 2, key, typed); }
    // The fake pads (zeltest::FakePad): stick axes, buttons and hats of pad `pad`.
    void axis(int frame, int pad, int axis, std::int16_t value);
    void button(int frame, int pad, int button, bool down);
    void hat(int frame, int pad, int hat, std::uint8_t bits);
    // The mouse: a move, the left button, and a click (move and press, release a frame later).
    void mouseMove(int frame, int x, int y);
    void mouseLeft(int frame, bool down);
    void click(int frame, int x, int y);
    // A click at screen fractions (x from the left, y from the bottom, as the game's menus
    // place their choices), in pixels of the run's window.
    void clickAt(int frame, double fx, double fy);
    // A switch to the world, asked for as a hub door asks: the restart flag cleared, the next
    // world set and the state 4, so the game's own switch runs at its next update.
    void enterWorld(int frame, int index);
    // The window's close event (SDL_QUIT).
    void closeWindow(int frame);

    // Runs once, at load complete's first frame, before that frame's script: files the test's
    // worlds (the registry is filled at load complete, so not earlier).
    void fileWorld(int index, WorldMaker maker);
    // Runs after every frame, after the frame's script, with the frame number: a closed-loop
    // script reads the game (its world, pilot record, crafts, play clock) and sets the inputs
    // of the next frame with the send functions and pad below.
    std::function<void(Zelvane& game, int frame)> everyFrame;
    // Inputs for the next frame, from inside the run (everyFrame or a step of at).
    void sendKey(bool down, SDLKey key, char typed = 0);
    void sendMouseMove(int x, int y);
    void sendMouseLeft(bool down);
    // A live pad of the fake joystick system (its axes, buttons and hats), inside the run.
    FakePad& pad(int index);
    // Runs in the child after the game has ended normally (not after a fatal path), to keep
    // what the test wants to see of the child's memory (see keep).
    std::function<void()> afterRun;
    // Runs in the child before the game starts, while the child has one thread: to put the
    // run's folders on a disk of the test's own (zeltest::SmallDisk), say.
    std::function<void()> beforeRun;
    // Checked after every frame: once true the window is closed, and the run ends.
    std::function<bool(Zelvane& game)> endWhen;

    // The pads attached to the fake joystick system when the run starts; inside the run, the
    // live ones a closed-loop script may move.
    std::vector<FakePad> pads;
    FakeJoystickSystem* joysticks() { return joysticks_; }

    // Screenshots, for display suites: a run with one uses the real window (OpenGL, under the X
    // display that scripts/test provides) instead of the null device, reads the frame back
    // before its swap and saves it as "artefacts/<name>.png" below the build folder. The check,
    // when given, looks at the frame inside the run (with the game as it drew it).
    struct Shot {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> argb; // top row first, opaque
        std::uint32_t rgb(int x, int y) const;
    };
    using ShotCheck = std::function<void(Zelvane& game, const Shot& shot)>;
    void screenshot(int frame, const std::string& name, ShotCheck check = {});
    // With the window, frames before this one are not read: the game updates them without
    // drawing, as headless, so a long flight to the frame stays fast; 0 draws every frame.
    int drawFrom = 0;
    // The real window even before a screenshot is asked for: a test that asks for its shots from
    // inside the run (screenshot called by everyFrame) sets it.
    bool window = false;
    // Headless, nothing reads the frames, and the game draws none of them: a run that only reads
    // the game's state updates it alone (a strip chart samples every frame all the same, so its
    // dumps are whole). A test that wants the worlds' drawing to run on the null device sets
    // this: for what the drawing prints, or for what is made as it draws (a survey's page).
    bool drawHeadless = false;

    // Keeps a text from inside the run (the child) for the test to read afterwards with kept.
    // Inside the run a text kept again unchanged is not written again, and kept answers from
    // memory: a script may keep its record at every frame.
    void keep(const std::string& name, const std::string& text) const;
    std::string kept(const std::string& name) const;
    // Inside the run, a test's assertion would not reach the test (the child ends on its own):
    // a fault found there is kept with this, and the outcome's endedWith fails with it.
    void failInRun(const std::string& message) const;

    // Runs the game in a child process until it ends on its own, the script closes the window,
    // endWhen holds, or `frameBudget` frames have been shown: the harness then closes the
    // window (the next frame's pump ends the run) and the outcome says so.
    RunOutcome play(int frameBudget);

    // The record of the recording module after the run (empty with another module).
    std::string moduleRecord() const { return kept("module"); }

    // What the run wrote, deciphered (with the course's table when the test gave one). Read
    // inside the run, the game's records handed over so far are written first (the game writes
    // them on a thread of its own), so the reader sees what the run has written up to then.
    ResearchLog researchLog(const MxCrypt2::Table* table = nullptr) const;
    // A file of the data folder's "persistence/" ("main.zvp", a world's file).
    KeyValueFile persistence(const std::string& name, const MxCrypt2::Table* table = nullptr) const;
    // A pass code below the data folder ("passcodes/...").
    PassCode passCode(const std::string& relative, const MxCrypt2::Table* table = nullptr) const;
    // A plain file below the data folder (a dump: "data/...") and "parseLog.txt" in the
    // program folder (the working folder of the run).
    std::vector<std::string> dataLines(const std::string& relative) const;
    std::vector<std::string> parseLog() const;

    ScopedCalendar calendar{2017, 3, 15, 12, 0, 0};

private:
    friend class WindowRunDevice;
    struct ShotRequest {
        int frame;
        std::string name;
        ShotCheck check;
    };
    // Inside the run: waits until the game's records handed over so far are written.
    void recordsWritten() const;
    // Takes the frame's screenshots from the device, before its swap.
    void shoot(int frame, platform::VideoDevice& device);
    void runScript(Zelvane& game, int frame);
    void post(const SDL_Event& event);

    // What the child has kept, while it runs (empty in the parent).
    mutable std::map<std::string, std::string> keptInRun_;
    bool inRun_ = false;
    std::multimap<int, Action> script_;
    std::vector<std::pair<int, WorldMaker>> worlds_;
    std::vector<ShotRequest> shots_;
    FakeJoystickSystem* joysticks_ = nullptr;
    int mouseX_ = 0;
    int mouseY_ = 0;
    bool mouseDown_ = false;
};

} // namespace zeltest
