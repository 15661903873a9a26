// The staff's page's recipe for giving a hub door another world, followed as written in a run's own
// program folder: its commands run there with the folder's own copy of the hub's room, and the
// hub's door 1 then shows the recipe's label and leads to the recipe's world.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/HubPlayer.h"
#include "support/ScriptedRun.h"
#include "support/ShellRun.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Door 1 of the shipped room, the one the recipe changes.
constexpr int kDoor = 1;
constexpr double kDoorX = 9.8;
constexpr double kDoorY = 3.4;

// The commands of the recipe: the first indented block of its section, a line that ends
// in a backslash going on in the next.
std::vector<std::string> recipeCommands() {
    std::ifstream page(std::string(ZEL_SOURCE_DIR) + "/docs/staff.md");
    std::vector<std::string> commands;
    bool inSection = false;
    bool continued = false;
    for (std::string line; std::getline(page, line);) {
        if (line.rfind("## ", 0) == 0) {
            inSection = line == "## Giving a door another world";
            continue;
        }
        if (!inSection) {
            continue;
        }
        if (line.rfind("    ", 0) != 0) {
            if (!commands.empty() && !line.empty()) {
                break; // the block has ended
            }
            continue;
        }
        std::string part = line.substr(line.find_first_not_of(' '));
        const bool goesOn = !part.empty() && part.back() == '\\';
        if (goesOn) {
            part.pop_back();
        }
        if (continued) {
            commands.back() += " " + part;
        } else {
            commands.push_back(part);
        }
        continued = goesOn;
    }
    return commands;
}

// What the commands' substitution puts after the keyword: the text from "/keyword" to the next
// slash.
std::string replacement(const std::string& commands, const std::string& keyword) {
    const std::size_t at = commands.find("/" + keyword);
    if (at == std::string::npos) {
        return "";
    }
    const std::size_t start = at + 1 + keyword.size();
    return commands.substr(start, commands.find('/', start) - start);
}

// The run's program folder gets a "res/menu/" of its own, with its own copy of the hub's room,
// so the recipe writes there and never into the build's; and the tool beside the program, as
// in a program folder the build or the installation lays out.
void ownHubRoom(zeltest::ScriptedRun& run) {
    const fs::path menu = run.programFolder() / "res" / "menu";
    const fs::path shipped = fs::read_symlink(menu);
    fs::remove(menu);
    fs::create_directory(menu);
    for (const auto& entry : fs::directory_iterator(shipped)) {
        if (entry.path().filename() == "boundary.bnd") {
            fs::copy_file(entry.path(), menu / "boundary.bnd");
        } else {
            fs::create_symlink(entry.path(), menu / entry.path().filename());
        }
    }
    fs::create_symlink(fs::path(ZEL_PROGRAM_DIR) / "datafile", run.programFolder() / "datafile");
}

TEST(wMenuEndToEnd, TheStaffPageDoorRecipeLeadsDoorOneToDrop) {
    const std::vector<std::string> commands = recipeCommands();
    ASSERT_EQ(commands.size(), 3u);
    std::string all;
    for (const std::string& command : commands) {
        all += command + "\n";
    }
    const std::string world = replacement(all, "setEventFlag:");
    const std::string label = replacement(all, "setLabel:");
    ASSERT_EQ(world, "23") << all; // the test's name says Drop
    ASSERT_FALSE(label.empty()) << all;
    const int target = std::stoi(world);

    zeltest::ScriptedRun run;
    run.ownResourceFolder();
    ownHubRoom(run);
    const zeltest::TempDir streams;
    for (const std::string& command : commands) {
        const zeltest::ShellRun done = zeltest::runShell(
            streams, "cd " + zeltest::shellWord(run.programFolder().string()) + " && " + command);
        ASSERT_EQ(done.status, 0) << command << "\n" << done.errors;
    }

    zeltest::HubPlayer player;
    player.run = &run;
    run.everyFrame = [&](Zelvane& game, int frame) {
        if (frame == 1) {
            run.keep("label", game.boundary.patches[kDoor].label);
        }
        if (game.currentWorld == 0 && game.worldLive && game.worldState == 2) {
            player.steer(game.crafts[0]->masses[0], kDoorX, kDoorY);
        } else if (game.currentWorld != 0) {
            player.releaseAll();
            run.keep("entered", std::to_string(game.currentWorld));
        }
    };
    run.endWhen = [target](Zelvane& game) { return game.currentWorld == target && game.worldLive; };
    const zeltest::RunOutcome outcome = run.play(4000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(run.kept("label"), label);
    EXPECT_EQ(run.kept("entered"), std::to_string(target));
    const std::vector<zeltest::LogEntry> missions = run.researchLog().ofKind('M');
    ASSERT_FALSE(missions.empty());
    EXPECT_EQ(missions.front().rest(),
              (std::vector<std::string>{"0", "1", std::to_string(target), "0"}));
}

} // namespace
