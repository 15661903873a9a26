#pragma once

// The fixture of the mission-world suites: the game on a volume of the test's own with the
// fixtures linked in, the hub entered and the frame test world filed, driven a 5 ms frame at a
// time on the test's clock.
#include "framework/Environment.h"
#include "framework/Keyboard.h"
#include "framework/ResourceManager.h"
#include "framework/windows/WinSound.h"
#include "framework/windows/WinSoundPlayer.h"
#include "game/KeyManager.h"
#include "game/Zelvane.h"
#include "support/Capture.h"
#include "support/FakeSoundEngine.h"
#include "support/Fixtures.h"
#include "support/FrameTestWorld.h"
#include "support/HeadlessTest.h"
#include "support/Settled.h"
#include "support/VolumeGame.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zeltest {

class MissionGame : public zeltest::HeadlessTest {
protected:
    MissionGame() { startEnvironment(968, 726, "caption"); }

    void TearDown() override {
        game_.reset();
        HeadlessTest::TearDown();
    }

    // The game on a fresh volume with the fixtures, the hub entered, the test world filed.
    Zelvane& loadGame() {
        zeltest::VolumeGame volume;
        volume.fixtures = true;
        game_ = volume.start(folder);
        EXPECT_TRUE(zeltest::addFixtureGroups(*Tarn::env().getResourceManager()));
        world.file(*game_);
        return *game_;
    }

    // An update a frame (5 ms) later; what it printed is added to console. The records a frame
    // handed over are written before the next (the game writes them on a thread of its own), so
    // what a test reads after a frame is what the frame wrote.
    void frame(int frames = 1) {
        zeltest::StdoutCapture out;
        for (int i = 0; i < frames; ++i) {
            clock.advance(5);
            game_->update(0.005f);
            zeltest::settled(game_->keyManager.records());
        }
        console += out.text();
    }
    template <class Condition> int runUntil(Condition condition, int most = 2000) {
        int frames = 0;
        while (!condition() && frames < most) {
            frame();
            ++frames;
        }
        EXPECT_TRUE(condition());
        return frames;
    }

    // The switch into the test world from wherever the game is.
    void enterTestWorld() {
        switchTo(FrameTestWorld::kIndex);
        ASSERT_EQ(game_->currentWorld, FrameTestWorld::kIndex);
    }
    // The switch into a world from wherever the game is, as a hub door asks for it.
    Zelvane& enterWorld(int index) {
        switchTo(index);
        EXPECT_EQ(game_->currentWorld, index);
        return *game_;
    }
    // The shipped default parse file of that name in the program folder's "parseDefaults/", and
    // the student's own file of the same name in the data folder's "parseFiles/" when given.
    void placeParseFiles(const std::string& name, const std::string& student = "") {
        const std::filesystem::path defaults = game_->programFolder + "parseDefaults";
        std::filesystem::create_directories(defaults);
        std::filesystem::copy_file(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults/" + name,
                                   defaults / name);
        if (!student.empty()) {
            const std::filesystem::path own = game_->dataFolder + "parseFiles";
            std::filesystem::create_directories(own);
            std::ofstream(own / name) << student;
        }
    }
    // The shipped default parse file of that name as the student's own, in the data folder's
    // "parseFiles/".
    void shippedParseFileAsOwn(const std::string& name) {
        const std::filesystem::path own = game_->dataFolder + "parseFiles";
        std::filesystem::create_directories(own);
        std::filesystem::copy_file(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults/" + name,
                                   own / name);
    }
    // The game loaded, the parse files placed and the world entered from the hub.
    Zelvane& enterWithParseFiles(int index, const std::string& name,
                                 const std::string& student = "") {
        loadGame();
        placeParseFiles(name, student);
        return enterWorld(index);
    }
    void runUntilRunning() {
        runUntil([&] { return game_->worldState == 2; });
    }

    // The game's sound tables over a recording engine, from here on: what the worlds play (by
    // sound id, "play SOUND_ZAP", with " loop" for a looping one) is in its events.
    zeltest::FakeSoundEngine& recordSounds() {
        auto owned = std::make_unique<zeltest::FakeSoundEngine>();
        zeltest::FakeSoundEngine* engine = owned.get();
        soundFramework_ = std::make_unique<Tarn::WinSoundPlayer>(std::move(owned));
        zeltest::StdoutCapture quiet;
        game_->soundPlayer.loadSounds(soundFramework_.get(), [this, engine](const std::string& id) {
            auto& made = sounds_[id];
            if (!made) {
                made = std::make_unique<Tarn::WinSound>(nullptr, id);
                made->setSource(engine, engine->source(id));
            }
            return made.get();
        });
        return *engine;
    }

    // A key of keyboard 0 pressed for the frames and released for as many.
    void pressKey(int code, int frames = 2) {
        Tarn::Keyboard* keyboard = Tarn::env().getKeyboard(0);
        keyboard->keyDown(0, code, 0);
        frame(frames);
        keyboard->keyUp(0, code, 0);
        frame(frames);
    }
    // Every line of a stored record below the data folder, deciphered.
    std::vector<std::string> storedRecord(const std::string& name) {
        zeltest::settled(game_->keyManager.records());
        KeyManager keys;
        std::ifstream in(game_->dataFolder + name, std::ios::binary);
        std::vector<std::string> lines;
        std::string line;
        while (keys.readCodedLine(in, line)) {
            lines.push_back(line);
        }
        return lines;
    }

    FrameTestWorld world;
    std::string console;

    std::unique_ptr<Zelvane> game_;

private:
    void switchTo(int index) {
        zeltest::StdoutCapture out;
        game_->nextWorld = index;
        game_->restartWorld = false;
        game_->switchWorld();
        zeltest::settled(game_->keyManager.records());
        console += out.text();
    }

    std::unique_ptr<Tarn::WinSoundPlayer> soundFramework_;
    std::map<std::string, std::unique_ptr<Tarn::WinSound>> sounds_;
};

} // namespace zeltest
