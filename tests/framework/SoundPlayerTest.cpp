/*
 * Checks how Tarn::WinSoundPlayer plays, fades, sequences and stops sounds, using a fake engine
 * and a hand-moved clock in place of real audio and real time. A test starts sounds through the
 * player, moves time with advance() or finishes a sound with engine->end(), and then calls
 * player->update(), which is where fades progress and sequences move on. Results are read back
 * from the engine's event list, its instance counts and the volume of a sound's current instance.
 * The fixture shares one clock, engine and player between these steps, so the order of the calls
 * inside a test matters.
 */
#include "framework/windows/WinSound.h"
#include "framework/windows/WinSoundPlayer.h"
#include "platform/Clock.h"
#include "support/FakeSoundEngine.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using zeltest::FakeSoundEngine;

class SoundPlayerTest : public testing::Test {
protected:
    // The clock is installed before the player is built. The player takes ownership of the engine,
    // so the raw pointer is fetched before the move and stays usable while the player keeps that
    // engine.
    SoundPlayerTest() {
        platform::setClock(&clock);
        auto owned = std::make_unique<FakeSoundEngine>();
        engine = owned.get();
        player = std::make_unique<Tarn::WinSoundPlayer>(std::move(owned));
    }
    // The destructor body runs before the members are destroyed, so the global clock pointer is
    // cleared while the clock it points to still exists.
    ~SoundPlayerTest() override { platform::setClock(nullptr); }

    // A loaded sound named after its file.
    Tarn::WinSound& sound(const std::string& name) {
        // Each sound lives in its own heap allocation, so references handed out earlier stay valid
        // when the vector grows.
        auto& made = sounds.emplace_back(std::make_unique<Tarn::WinSound>(nullptr, name));
        made->setSource(engine, engine->source(name + ".ogg"));
        return *made;
    }

    void advance(int milliseconds) { clock.advance(static_cast<std::uint32_t>(milliseconds)); }
    // Reads the instance the sound points to now, so after a second play() this is the new
    // instance's volume and not the old one's.
    float volumeOf(Tarn::WinSound& s) { return engine->getVolume(s.currentInstance); }

    platform::ManualClock clock;
    FakeSoundEngine* engine;
    std::unique_ptr<Tarn::WinSoundPlayer> player;
    std::vector<std::unique_ptr<Tarn::WinSound>> sounds;
};

TEST_F(SoundPlayerTest, PlayingAgainRestartsTheSoundAndLetsTheOldInstanceGo) {
    Tarn::WinSound& a = sound("a");
    player->play(&a, 0.7f, false);
    EXPECT_TRUE(player->isPlaying(&a));
    EXPECT_TRUE(engine->isSounding(a.getSource()));
    EXPECT_FLOAT_EQ(volumeOf(a), 0.7f);

    player->play(&a, 0.3f, true);
    EXPECT_TRUE(player->isPlaying(&a));
    EXPECT_EQ(engine->plays(a.getSource()), 2);
    EXPECT_EQ(engine->liveInstances(), 1);
    EXPECT_TRUE(engine->latest(a.getSource())->loop);
    EXPECT_FLOAT_EQ(volumeOf(a), 0.3f);
    // The order matters: the new instance starts first and the old one is stopped afterwards,
    // which leaves one live instance.
    const std::vector<std::string> events = {"play a.ogg", "play a.ogg loop", "stop a.ogg"};
    EXPECT_EQ(engine->events, events);
}

TEST_F(SoundPlayerTest, FinishedAndStoppedInstancesAreLetGo) {
    Tarn::WinSound& a = sound("a");
    Tarn::WinSound& b = sound("b");
    player->play(&a, 1.0f, false);
    player->play(&b, 1.0f, false);
    // One sound finishes by itself and the other is stopped by the player; both ways must bring
    // the live count back to zero.
    engine->end(a.getSource());
    EXPECT_FALSE(player->isPlaying(&a));
    player->stop(&b);
    EXPECT_FALSE(player->isPlaying(&b));
    EXPECT_EQ(engine->liveInstances(), 0);
}

TEST_F(SoundPlayerTest, SoundsWithoutASourceOrWithoutAnEngineStaySilent) {
    Tarn::WinSound unloaded(nullptr, "unloaded");
    player->play(&unloaded, 1.0f, false);
    player->play(nullptr, 1.0f, false);
    EXPECT_FALSE(player->isPlaying(&unloaded));
    EXPECT_TRUE(engine->events.empty());

    Tarn::WinSoundPlayer silent(nullptr);
    // This sound has a source from the fixture's engine, so the silence below comes from the
    // player having no engine and not from a missing source.
    Tarn::WinSound& a = sound("a");
    silent.play(&a, 1.0f, true);
    silent.fadeIn(&a, 1.0f, true);
    silent.playSequence({&a, &a}, true);
    silent.update();
    silent.setMasterVolume(1.0f);
    EXPECT_FALSE(silent.isPlaying(&a));
    // Without an engine the volume set above is not kept, and the getter answers 0.
    EXPECT_FLOAT_EQ(silent.getMasterVolume(), 0.0f);
    EXPECT_TRUE(engine->events.empty());
}

TEST_F(SoundPlayerTest, MasterVolumeIsTheEngines) {
    EXPECT_FLOAT_EQ(player->getMasterVolume(), 1.0f);
    player->setMasterVolume(0.25f);
    EXPECT_FLOAT_EQ(engine->getMasterVolume(), 0.25f);
    EXPECT_FLOAT_EQ(player->getMasterVolume(), 0.25f);
}

TEST_F(SoundPlayerTest, FadeOutLowersTheVolumeLinearlyThenStops) {
    Tarn::WinSound& a = sound("a");
    player->play(&a, 0.8f, true);
    player->fadeOut(&a, 2.0f);
    // The fade starts from the playing volume: after 500 of 2000 ms it is 0.8 * (1 - 0.25) = 0.6,
    // and after 1500 ms 0.8 * 0.25 = 0.2. At 2000 ms the sound is stopped.
    advance(500);
    player->update();
    EXPECT_NEAR(volumeOf(a), 0.6f, 1e-5);
    advance(1000);
    player->update();
    EXPECT_NEAR(volumeOf(a), 0.2f, 1e-5);
    EXPECT_TRUE(player->isPlaying(&a));
    advance(500);
    player->update();
    EXPECT_FALSE(player->isPlaying(&a));
    EXPECT_EQ(engine->events.back(), "stop a.ogg");
}

TEST_F(SoundPlayerTest, FadeInRaisesTheVolumeToFull) {
    Tarn::WinSound& a = sound("a");
    player->fadeIn(&a, 1.0f, true);
    EXPECT_FLOAT_EQ(volumeOf(a), 0.0f);
    EXPECT_TRUE(engine->latest(a.getSource())->loop);
    advance(250);
    player->update();
    EXPECT_NEAR(volumeOf(a), 0.25f, 1e-5);
    // 2250 ms have now passed in a 1000 ms fade, so the volume must be held at 1 and not
    // overshoot.
    advance(2000);
    player->update();
    EXPECT_FLOAT_EQ(volumeOf(a), 1.0f);
    EXPECT_TRUE(player->isPlaying(&a));
    // The fade is over: a later volume stays.
    player->setVolume(&a, 0.5f);
    player->update();
    EXPECT_FLOAT_EQ(volumeOf(a), 0.5f);
}

TEST_F(SoundPlayerTest, FadesOfNoTimeOrNegativeTimeEndAtTheNextUpdate) {
    // A zero duration gives t = 0 / 0 (not a number) at once; a negative one would run on
    // forever with a growing volume.
    struct Case {
        float seconds;
        int elapsed;
    };
    // The first case updates at the very time the fade began, the second some time later. In the
    // third, 300 ms over -1 s gives a progress of -0.3, which never reaches an end at 1.
    for (const Case& c : {Case{0.0f, 0}, Case{0.0f, 300}, Case{-1.0f, 300}}) {
        SCOPED_TRACE(c.seconds);
        Tarn::WinSound& in = sound("in");
        player->fadeIn(&in, c.seconds, false);
        Tarn::WinSound& out = sound("out");
        player->play(&out, 0.8f, false);
        player->fadeOut(&out, c.seconds);
        advance(c.elapsed);
        player->update();
        EXPECT_FLOAT_EQ(volumeOf(in), 1.0f);
        EXPECT_FALSE(player->isPlaying(&out));
        // A fade still running would overwrite this volume at the next update.
        player->setVolume(&in, 0.5f);
        advance(300);
        player->update();
        EXPECT_FLOAT_EQ(volumeOf(in), 0.5f);
        player->stopAll();
    }
}

TEST_F(SoundPlayerTest, TwoFadeOutsShareTheSoundsFade) {
    Tarn::WinSound& a = sound("a");
    player->play(&a, 1.0f, true);
    player->fadeOut(&a, 4.0f);
    advance(1000);
    player->update();
    EXPECT_NEAR(volumeOf(a), 0.75f, 1e-5);
    player->fadeOut(&a, 1.0f); // from 0.75 over one second, for both entries
    // Halfway through the new fade the volume is 0.75 * 0.5 = 0.375. Had the first fade kept its
    // own timing, it would be at 1 - 1.5 / 4 = 0.625.
    advance(500);
    player->update();
    EXPECT_NEAR(volumeOf(a), 0.375f, 1e-5);
    advance(500);
    player->update();
    EXPECT_FALSE(player->isPlaying(&a));
    // Both entries ended together: a new play is not faded any more.
    player->play(&a, 0.9f, false);
    advance(500);
    player->update();
    EXPECT_FLOAT_EQ(volumeOf(a), 0.9f);
}

TEST_F(SoundPlayerTest, FadesOfSilentSoundsDoNothing) {
    Tarn::WinSound unloaded(nullptr, "unloaded");
    player->fadeIn(&unloaded, 1.0f, false); // recorded, then ends without effect
    Tarn::WinSound& idle = sound("idle");
    player->fadeOut(&idle, 1.0f); // not playing: nothing
    // The duration still reads -1 because fadeOut() set up no fade on a sound that is not playing.
    EXPECT_FLOAT_EQ(idle.fadeDuration, -1.0f);
    advance(2000);
    player->update();
    EXPECT_TRUE(engine->events.empty());
}

TEST_F(SoundPlayerTest, SequencesPlayTheirSoundsInTurn) {
    Tarn::WinSound& a = sound("a");
    Tarn::WinSound& b = sound("b");
    Tarn::WinSound& c = sound("c");

    // Looping: the first two once each, then the last loops on by itself.
    player->playSequence({&a, &b, &c}, true);
    // The first sound is still playing, so this update must not start the second.
    player->update();
    EXPECT_EQ(engine->events, (std::vector<std::string>{"play a.ogg"}));
    engine->end(a.getSource());
    player->update();
    engine->end(b.getSource());
    player->update();
    EXPECT_EQ(engine->events,
              (std::vector<std::string>{"play a.ogg", "play b.ogg", "play c.ogg loop"}));
    // Once the last sound has started, further updates must not start it again.
    player->update();
    EXPECT_EQ(engine->events.size(), 3u);

    // Not looping: the second starts when the first ends; then the sequence is gone.
    engine->events.clear();
    // The third sound is still looping from the part above; it does not hold up this sequence.
    player->playSequence({&a, &b}, false);
    engine->end(a.getSource());
    player->update();
    engine->end(b.getSource());
    player->update();
    player->update();
    EXPECT_EQ(engine->events, (std::vector<std::string>{"play a.ogg", "play b.ogg"}));

    // A looping sequence of one sound plays it once, without looping.
    engine->events.clear();
    Tarn::WinSound& d = sound("d");
    player->playSequence({&d}, true);
    engine->end(d.getSource());
    player->update();
    player->update();
    EXPECT_EQ(engine->events, (std::vector<std::string>{"play d.ogg"}));
    // An empty sequence is accepted and adds no event, so the count stays at the one play from
    // before.
    player->playSequence({}, true);
    EXPECT_EQ(engine->events.size(), 1u);
}

TEST_F(SoundPlayerTest, StopAllEndsEverySoundAndEverySequence) {
    Tarn::WinSound& start = sound("start");
    Tarn::WinSound& loop = sound("loop");
    Tarn::WinSound& music = sound("music");
    player->play(&music, 1.0f, true);
    player->playSequence({&start, &loop}, true);
    player->stopAll();
    EXPECT_FALSE(player->isPlaying(&music));
    EXPECT_FALSE(player->isPlaying(&start));
    // Clearing the list here means that anything found in it later happened after stopAll().
    engine->events.clear();
    player->stop(&music);
    // The first sound of the sequence is no longer playing, so a surviving sequence would start
    // its loop in these updates.
    player->update();
    player->update();
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(engine->events.empty()) << engine->events.front();
    EXPECT_EQ(engine->liveInstances(), 0);
}

TEST_F(SoundPlayerTest, StoppingASoundDropsTheSequencesWaitingToPlayIt) {
    Tarn::WinSound& start = sound("start");
    Tarn::WinSound& loop = sound("loop");
    Tarn::WinSound& other = sound("other");

    // Stopped while its first sound plays.
    player->playSequence({&start, &loop}, true);
    player->stop(&start);
    // The loop has not started yet, so this call has no instance to stop; its effect is to drop
    // the sequence that would play it.
    player->stop(&loop);
    player->update();
    EXPECT_FALSE(player->isPlaying(&loop));

    // The first sound has ended and the next update would start the loop.
    player->playSequence({&start, &loop}, true);
    engine->end(start.getSource());
    player->stop(&start);
    player->stop(&loop);
    player->update();
    EXPECT_FALSE(player->isPlaying(&loop));
    // The count covers both rounds above: the loop was not started even briefly in either.
    EXPECT_EQ(engine->plays(loop.getSource()), 0);

    // Stopping another sound leaves a sequence alone.
    player->playSequence({&start, &loop}, true);
    // The sequence does not contain this sound, so it must still move on to its loop when the
    // first sound ends.
    player->stop(&other);
    engine->end(start.getSource());
    player->update();
    EXPECT_TRUE(player->isPlaying(&loop));
    EXPECT_TRUE(engine->latest(loop.getSource())->loop);
}

} // namespace
