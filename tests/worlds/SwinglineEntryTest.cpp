// Swingline entered in the real game, run headless from its program folder with a fresh data
// folder: the entry through the registry, the level menu driven by keys, the records it writes,
// and leaving for the hub from the running level and from the menu.
#include "framework/Environment.h"
#include "framework/Keyboard.h"
#include "game/KeyManager.h"
#include "game/Zelvane.h"
#include "support/GameRun.h"
#include "worlds/wSwing2.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// A run whose frames count from the first frame after load complete, with the shipped default
// parse file in its program folder.
struct SwingRun : zeltest::GameRun {
    SwingRun() {
        ready = [] {
            return Zelvane::current() != nullptr && Zelvane::current()->isLoadComplete();
        };
        std::filesystem::copy_file(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults/swing2.txt",
                                   programFolder() / "parseDefaults" / "swing2.txt");
        onFrame = [this](int frame) {
            const auto step = script.find(frame);
            if (step != script.end()) {
                step->second(*Zelvane::current());
            }
        };
    }
    std::vector<std::string> record(const std::string& name) const {
        KeyManager keys;
        std::ifstream in(dataFolder() / name, std::ios::binary);
        std::vector<std::string> lines;
        std::string line;
        while (keys.readCodedLine(in, line)) {
            lines.push_back(line);
        }
        return lines;
    }
    std::map<int, std::function<void(Zelvane&)>> script;
};

void enterSwingline(Zelvane& game, bool withMenu) {
    game.selectOnEntry = withMenu;
    game.restartWorld = false;
    game.nextWorld = swing2::kWorld;
    game.worldState = 4;
}

void key(int character, int code, bool down) {
    Tarn::Keyboard* keyboard = Tarn::env().getKeyboard(0);
    if (down) {
        keyboard->keyDown(character, code, 0);
    } else {
        keyboard->keyUp(character, code, 0);
    }
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

TEST(SwinglineGame, EnteredFromTheHubPlaysPracticeAndLeavesWithQ) {
    SwingRun run;
    struct Seen {
        int world = -1, level = -1, plays = -1, finalWorld = -1;
        bool menu = true, parsed = false, recorder = false;
        double zoom = 0.0;
    } seen;
    run.script[1] = [](Zelvane& game) { enterSwingline(game, false); };
    run.script[2] = [&](Zelvane& game) {
        const swing2::World& w = swing2::state();
        seen.world = game.currentWorld;
        seen.menu = w.menuActive;
        seen.level = w.level;
        seen.parsed = game.parseOk;
        seen.plays = game.mileStone.getLocNPlay();
        seen.recorder = game.locRecorder.isFileOpen() &&
                        std::filesystem::exists(run.programFolder() / "locRecorder.txt");
        seen.zoom = game.view.zoom;
        key('q', -1, true);
    };
    run.script[3] = [](Zelvane&) { key('q', -1, false); };
    run.script[900] = [&seen](Zelvane& game) { seen.finalWorld = game.currentWorld; };
    ASSERT_EQ(run.run(900), 0) << run.output;

    EXPECT_EQ(seen.world, swing2::kWorld);
    EXPECT_FALSE(seen.menu);
    EXPECT_EQ(seen.level, 0);
    EXPECT_TRUE(seen.parsed) << run.output;
    EXPECT_EQ(seen.plays, 1);
    EXPECT_TRUE(seen.recorder);
    EXPECT_DOUBLE_EQ(seen.zoom, 4.5);
    EXPECT_EQ(seen.finalWorld, 0);
    EXPECT_EQ(count(run.output, "Loading Swingline resources\n"), 1u) << run.output;
    EXPECT_EQ(count(run.output, "Simple Swing2 interface successfully loaded.\n"), 1u);
    EXPECT_EQ(count(run.output, "Unloading Swingline resources\n"), 1u);

    const std::vector<std::string> milestones = run.record("persistence/swing2.zvp");
    ASSERT_GT(milestones.size(), 2u);
    EXPECT_EQ(milestones[1], "locNPlay:1");
    int starts = 0;
    for (const std::string& line : run.record("log.txt")) {
        starts += line.find(",12,0,S,0,0") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(starts, 1);
}

TEST(SwinglineGame, TheMenuIgnoresEscapeAndChoosesSlide) {
    SwingRun run;
    struct Seen {
        bool menu = false, craftDuringMenu = true, menuAfterEscape = false, menuAfter = true;
        std::array<bool, 6> enabled{};
        int worldAfterEscape = -1, stored = -1, level = -1;
        double top = 0.0, zoom = 0.0;
    } seen;
    run.script[1] = [](Zelvane& game) { enterSwingline(game, true); };
    run.script[2] = [&seen](Zelvane& game) {
        const swing2::World& w = swing2::state();
        seen.menu = w.menuActive;
        seen.craftDuringMenu = game.crafts != nullptr;
        if (w.menu && !w.menu->menu.categories.empty()) {
            for (int e = 0; e < 6; ++e) {
                seen.enabled[e] = w.menu->menu.categories[0].elements[e].enabled;
            }
        }
        key(0, Tarn::Keyboard::kEscape, true);
    };
    run.script[3] = [](Zelvane&) { key(0, Tarn::Keyboard::kEscape, false); };
    run.script[60] = [&seen](Zelvane& game) {
        seen.menuAfterEscape = swing2::state().menuActive;
        seen.worldAfterEscape = game.currentWorld;
        key(0, Tarn::Keyboard::kDown, true);
    };
    run.script[61] = [](Zelvane&) { key(0, Tarn::Keyboard::kDown, false); };
    run.script[63] = [](Zelvane&) { key(0, Tarn::Keyboard::kEnter, true); };
    run.script[64] = [](Zelvane&) { key(0, Tarn::Keyboard::kEnter, false); };
    run.script[66] = [&seen](Zelvane& game) {
        const swing2::World& w = swing2::state();
        seen.menuAfter = w.menuActive;
        seen.stored = game.mileStone.getLocIScore(0);
        seen.level = w.level;
        seen.top = game.view.topMax;
        seen.zoom = game.view.zoom;
    };
    ASSERT_EQ(run.run(66), 0) << run.output;

    EXPECT_TRUE(seen.menu);
    EXPECT_FALSE(seen.craftDuringMenu);
    const std::array<bool, 6> firstVisit = {true, true, false, false, false, false};
    EXPECT_EQ(seen.enabled, firstVisit);
    EXPECT_TRUE(seen.menuAfterEscape);
    EXPECT_EQ(seen.worldAfterEscape, swing2::kWorld);
    EXPECT_FALSE(seen.menuAfter);
    EXPECT_EQ(seen.stored, 1);
    EXPECT_EQ(seen.level, 1);
    EXPECT_DOUBLE_EQ(seen.top, 78.0);
    EXPECT_DOUBLE_EQ(seen.zoom, 9.14);
    int starts = 0;
    for (const std::string& line : run.record("log.txt")) {
        starts += line.find(",12,1,S,0,0") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(starts, 1);
}

TEST(SwinglineGame, QInTheMenuGoesToTheHub) {
    SwingRun run;
    int world = -1;
    bool select = true;
    run.script[1] = [](Zelvane& game) { enterSwingline(game, true); };
    run.script[2] = [](Zelvane&) { key('q', -1, true); };
    run.script[3] = [](Zelvane&) { key('q', -1, false); };
    run.script[400] = [&](Zelvane& game) {
        world = game.currentWorld;
        select = game.selectOnEntry;
    };
    ASSERT_EQ(run.run(400), 0) << run.output;
    EXPECT_EQ(world, 0);
    EXPECT_FALSE(select);
    EXPECT_EQ(count(run.output, "Unloading Swingline resources\n"), 1u);
}

} // namespace
