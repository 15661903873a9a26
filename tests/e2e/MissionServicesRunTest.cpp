// The mission worlds' services in the whole game, with the frame test world: its level submenu
// chosen by keys, its parse file flying the craft, the pass code it earns, a dump on the right
// shoulder and Q back to the hub.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/FrameTestWorld.h"
#include "support/ScriptedRun.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zeltest::FrameTestWorld;

// The right shoulder: logical button 6, button 5 of the generic pad.
constexpr std::size_t kRightShoulder = 5;

TEST(MissionServicesRun, SubmenuParseFilePassCodeDumpAndQuit) {
    zeltest::ScriptedRun run;
    run.pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
    auto world = std::make_shared<FrameTestWorld>();
    world->rules.submenu = true;
    world->loadsInterface = true;
    world->lengths.intro = 0.5f;
    world->passHeight = 10.0;
    run.writeData("parseFiles/frameTest.txt", FrameTestWorld::parseFileText());
    run.fileWorld(FrameTestWorld::kIndex, [world](Zelvane& game) { return world->entries(game); });
    run.at(1, [](Zelvane& game) { game.selectOnEntry = true; });
    run.enterWorld(1, FrameTestWorld::kIndex);

    // Closed loop, one step at a time, each key held for two frames: Down and Return in the
    // submenu; once running the up arrow until the pass code is written; the right shoulder;
    // Q.
    struct Script {
        int stage = 0;
        int since = 0;
        bool submenuShown = false;
        double passedAt = 0.0;
    };
    auto script = std::make_shared<Script>();
    run.everyFrame = [&run, world, script](Zelvane& game, int) {
        Script& s = *script;
        ++s.since;
        const auto next = [&s] {
            ++s.stage;
            s.since = 0;
        };
        const bool inWorld = game.currentWorld == FrameTestWorld::kIndex && game.worldLive;
        switch (s.stage) {
        case 0:
            if (inWorld && world->menu.active) {
                s.submenuShown = game.crafts == nullptr && !game.selectOnEntry;
                run.sendKey(true, SDLK_DOWN);
                next();
            }
            break;
        case 1:
        case 3:
        case 6:
        case 8:
            if (s.since == 2) {
                const SDLKey keys[] = {SDLK_DOWN,    SDLK_UNKNOWN, SDLK_RETURN,  SDLK_UNKNOWN,
                                       SDLK_UNKNOWN, SDLK_UP,      SDLK_UNKNOWN, SDLK_q};
                run.sendKey(false, keys[s.stage - 1]);
                next();
            }
            break;
        case 2:
            run.sendKey(true, SDLK_RETURN, '\r');
            next();
            break;
        case 4:
            if (inWorld && !world->menu.active && game.worldState == 2) {
                run.sendKey(true, SDLK_UP);
                next();
            }
            break;
        case 5:
            if (!world->passLine.empty()) {
                s.passedAt = game.crafts[0]->masses[0].y;
                next(); // stage 6 lets the up arrow go
            }
            break;
        case 7:
            if (s.since == 1) {
                run.pad(0).buttons[kRightShoulder] = true;
            } else if (s.since == 4) {
                run.pad(0).buttons[kRightShoulder] = false;
                run.sendKey(true, SDLK_q, 'q');
                next(); // stage 8 lets Q go
            }
            break;
        default:
            break;
        }
    };
    run.endWhen = [script](Zelvane& game) {
        return script->stage == 9 && game.currentWorld == 0 && game.worldLive;
    };
    run.afterRun = [&run, world, script] {
        run.keep("seen", std::to_string(script->submenuShown) + "\n" +
                             std::to_string(world->secondStages) + "\n" +
                             std::to_string(world->level) + "\n" + world->passLine + "\n" +
                             std::to_string(script->passedAt) + "\n" +
                             std::to_string(world->dump.letter) + "\n");
    };
    const zeltest::RunOutcome outcome = run.play(4000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(outcome.lastWorld, 0);

    std::istringstream seen(run.kept("seen"));
    std::string submenuShown, secondStages, level, passLine, passedAt, letter;
    std::getline(seen, submenuShown);
    std::getline(seen, secondStages);
    std::getline(seen, level);
    std::getline(seen, passLine);
    std::getline(seen, passedAt);
    std::getline(seen, letter);
    // The submenu showed (no craft yet, selectOnEntry cleared); Down and Return chose "Hard",
    // stored as integer score 0 of the world's file.
    EXPECT_EQ(submenuShown, "1");
    EXPECT_EQ(secondStages, "1");
    EXPECT_EQ(level, "1");
    EXPECT_EQ(run.persistence(FrameTestWorld::kMilestoneFile).values("val"),
              std::vector<std::string>{"1"});
    // The parse file flew the craft up through the pass height; the overlay names the file.
    EXPECT_EQ(outcome.console.find("Unable to load interface."), std::string::npos);
    EXPECT_GT(std::stod(passedAt), 10.0);
    EXPECT_EQ(passLine, "Pass Code File: passFrameTest.txt");
    EXPECT_EQ(run.passCode(FrameTestWorld::kPassCodeFile).text(), "FrameTest,1");
    // One dump of the level's first letter, with the strip chart's samples.
    // The console names the file as the game reaches the data folder (from its program folder).
    const std::string line = "Dump Data: ";
    const std::size_t at = outcome.console.find(line);
    ASSERT_NE(at, std::string::npos) << outcome.tail(40);
    const std::string named =
        outcome.console.substr(at + line.size(), outcome.console.find('\n', at) - at - line.size());
    EXPECT_EQ(std::filesystem::weakly_canonical(run.programFolder() / named),
              std::filesystem::weakly_canonical(run.dataFolder() / "data" / "frameTest1a.txt"));
    EXPECT_EQ(outcome.console.find(line, at + 1), std::string::npos);
    EXPECT_GT(run.dataLines("data/frameTest1a.txt").size(), 10u);
    EXPECT_TRUE(run.dataLines("data/frameTest1b.txt").empty());
    EXPECT_EQ(letter, std::to_string(static_cast<int>('b')));
}

} // namespace
