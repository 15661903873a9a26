#pragma once

// The fixture of the lift mission's game-object suites: the lift entered from the hub on the
// mission fixture, with or without the shipped default parse file in the program folder (without
// it the interface does not load), and the texts of a billboard.
#include "game/Zelvane.h"
#include "support/Capture.h"
#include "worlds/MissionGame.h"
#include "worlds/wLift.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace zeltest {

class LiftGame : public MissionGame {
protected:
    // Enters the lift. With `defaults` the shipped "lift.txt" is the program folder's default;
    // with `student` also the data folder's own parse file.
    Zelvane& enterLift(bool defaults = false, const std::string& student = "") {
        Zelvane& game = loadGame();
        if (defaults) {
            const std::filesystem::path shipped = game.programFolder + "parseDefaults";
            std::filesystem::create_directories(shipped);
            std::filesystem::copy_file(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults/lift.txt",
                                       shipped / "lift.txt");
        }
        if (!student.empty()) {
            std::ofstream(game.dataFolder + "parseFiles/lift.txt") << student;
        }
        zeltest::StdoutCapture quiet;
        game.nextWorld = lift::kWorld;
        game.restartWorld = false;
        game.switchWorld();
        console += quiet.text();
        EXPECT_EQ(game.currentWorld, lift::kWorld);
        return game;
    }
    // The entry's record in the game object.
    lift::WorldValues& mission() { return game_->liftMission; }
    // A billboard's texts joined by "|".
    static std::string board(const Zelvane& game, int b) {
        std::string text;
        const Billboard& bb = game.billboards[b];
        for (int i = 0; i < bb.stringCount; ++i) {
            text += (i > 0 ? "|" : "") + bb.strings[static_cast<std::size_t>(i)].text;
        }
        return text;
    }
};

} // namespace zeltest
