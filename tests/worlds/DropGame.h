#pragma once

// The fixture of the drop mission's game suites: the mission game with the drop world entered on
// a stored level and start point, the shipped default parse file (and a student's own when
// given), and what the recording device saw of a drawing.
#include "support/DropFiles.h"
#include "support/RecordingGraphics.h"
#include "worlds/MissionGame.h"
#include "worlds/wDrop.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace zeltest {

class DropGame : public zeltest::MissionGame {
protected:
    // The drop world entered with the shipped default parse file, its milestone file stored with
    // the level, the start and the events given (and the student's own file when given).
    Zelvane& enterDrop(int level, int start, const std::set<int>& achieved = {},
                       const std::string& student = "") {
        Zelvane& game = loadGame();
        const std::filesystem::path defaults = game.programFolder + "parseDefaults";
        std::filesystem::create_directories(defaults);
        std::ofstream(defaults / "drop.txt") << zeltest::shippedDropDefault();
        if (!student.empty()) {
            std::ofstream(game.dataFolder + "parseFiles/drop.txt") << student;
        }
        {
            std::ofstream out(game.dataFolder + "persistence/drop.zvp", std::ios::binary);
            for (const std::string& line : zeltest::dropMilestoneLines(
                     game.keyManager.getUserName(), achieved, level, start)) {
                game.keyManager.writeCodedLine(line, out);
            }
        }
        zeltest::StdoutCapture quiet;
        game.selectOnEntry = false;
        game.nextWorld = drop::kWorld;
        game.restartWorld = false;
        game.switchWorld();
        EXPECT_EQ(game.currentWorld, drop::kWorld);
        return game;
    }
    // The entry's record in the game object.
    DropMission& mission() { return *game_->dropMission; }
    // A new environment for a further game in the same test.
    void freshEnvironment() {
        game_.reset();
        stopEnvironment();
        startEnvironment(968, 726, "caption");
    }
    void setFeedback(Zelvane& game, int code) {
        KeyManager& keys = game.keyManager;
        keys.setProfile(keys.getUserKey(), keys.getUserName(), keys.getEmail(), keys.getUserId(),
                        code);
    }
    // How many images of the slot a drawing holds.
    static int drawn(const Zelvane& game, const zeltest::RecordingGraphics& g, int slot) {
        Tarn::Image* image = game.imageManager.slot(slot).image;
        int n = 0;
        for (const auto& call : g.of(zeltest::RecordingGraphics::Kind::Image)) {
            n += call.image == image ? 1 : 0;
        }
        return n;
    }
    zeltest::RecordingGraphics drawFrame(Zelvane& game) {
        zeltest::RecordingGraphics g;
        game.wDropDraw(g);
        game.wDropDrawOverlay(g);
        return g;
    }
};

} // namespace zeltest
