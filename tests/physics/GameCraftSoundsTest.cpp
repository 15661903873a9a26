/*
 * Checks that the craft's sound calls reach the engine as the right plays and stops, and that the
 * flags in the shared tables gate them. The fixture builds a framework player around a fake
 * engine, and load() fills the tables through a lookup that makes sounds on demand. Tests then
 * call the craft sounds and compare the engine's event log, so load() has to come first wherever
 * sound is expected.
 */
#include "physics/GameCraftSounds.h"

#include "framework/windows/WinSound.h"
#include "framework/windows/WinSoundPlayer.h"
#include "platform/Clock.h"
#include "support/Capture.h"
#include "support/FakeSoundEngine.h"
#include "toolkit/SoundPlayer.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using zeltest::FakeSoundEngine;

// The game's tables over the framework's player and a fake engine whose sources are named after
// the resource ids.
class CraftSoundTables : public testing::Test {
protected:
    CraftSoundTables() {
        platform::setClock(&clock);
        auto owned = std::make_unique<FakeSoundEngine>();
        // Taken before the move, since the player owns the engine afterwards; the pointer is good
        // only while the player lives.
        engine = owned.get();
        framework = std::make_unique<Tarn::WinSoundPlayer>(std::move(owned));
    }
    ~CraftSoundTables() override { platform::setClock(nullptr); }

    void load() {
        zeltest::StdoutCapture quiet;
        tables.loadSounds(framework.get(), [this](const std::string& id) {
            // A reference into the map, so a repeated id gets the sound already made for it.
            auto& made = sounds[id];
            if (!made) {
                made = std::make_unique<Tarn::WinSound>(nullptr, id);
                made->setSource(engine, engine->source(id));
            }
            return made.get();
        });
        // Drops whatever loading logged, so tests can compare exact event lists.
        engine->events.clear();
    }

    platform::ManualClock clock;
    FakeSoundEngine* engine;
    std::unique_ptr<Tarn::WinSoundPlayer> framework;
    std::map<std::string, std::unique_ptr<Tarn::WinSound>> sounds;
    // Declared after the sounds and player it is loaded with, so it is destroyed before them.
    SoundPlayer tables;
    GameCraftSounds craftSounds{tables};
};

TEST_F(CraftSoundTables, ThrustLoopKeepsTheTablesMark) {
    load();
    EXPECT_TRUE(craftSounds.thrustEnabled());
    EXPECT_FALSE(craftSounds.thrustLoopPlaying());
    craftSounds.startThrustLoop();
    EXPECT_TRUE(tables.thrustLoopPlaying);
    EXPECT_TRUE(craftSounds.thrustLoopPlaying());
    craftSounds.setThrustLoopVolume(0.25f);
    EXPECT_EQ(engine->latest(engine->findSource("SOUND_THRUST"))->volume, 0.25f);
    craftSounds.stopThrustLoop();
    EXPECT_FALSE(tables.thrustLoopPlaying);
    // The volume change in between adds no event.
    EXPECT_EQ(engine->events,
              (std::vector<std::string>{"play SOUND_THRUST loop", "stop SOUND_THRUST"}));

    tables.thrustOn = false;
    EXPECT_FALSE(craftSounds.thrustEnabled());
}

TEST_F(CraftSoundTables, RandomGroupsPlayOneOfTheirMembers) {
    load();
    craftSounds.playRandomBreak(1.0f);
    craftSounds.playRandomGleeLong(1.0f);
    tables.deathOn = false;
    craftSounds.playRandomDeath(1.0f);
    // Three calls but two events, because deathOn is off.
    ASSERT_EQ(engine->events.size(), 2u);
    EXPECT_TRUE(engine->events[0] == "play SOUND_BREAK1" ||
                engine->events[0] == "play SOUND_BREAK2");
    EXPECT_TRUE(engine->events[1] == "play SOUND_GLEE1" ||
                engine->events[1] == "play SOUND_GLEE3" || engine->events[1] == "play SOUND_GLEE8");
}

TEST_F(CraftSoundTables, SilentUntilTheTablesAreLoaded) {
    // No load() here, so the tables are still empty.
    craftSounds.startThrustLoop();
    craftSounds.setThrustLoopVolume(0.5f);
    craftSounds.stopThrustLoop();
    craftSounds.playRandomGroan(1.0f);
    EXPECT_FALSE(tables.thrustLoopPlaying);
    EXPECT_TRUE(engine->events.empty());
}

} // namespace
