/*
 * Tests how the SoundPlayer tables turn names into playback, using the framework's player over an
 * engine that logs what it is told. Each resource id gets one WinSound with a source of the same
 * name, so a test calls the tables and compares the logged event strings, usually through
 * played(), which also empties the log. Fades and the hydraulic loop move on only when
 * framework->update() runs after the manual clock has advanced or a sound has ended. The on/off
 * switches are plain fields that tests flip before or after loading, since the two orders give
 * different results.
 */
#include "toolkit/SoundPlayer.h"

#include "framework/windows/WinSound.h"
#include "framework/windows/WinSoundPlayer.h"
#include "platform/Clock.h"
#include "support/Capture.h"
#include "support/FakeSoundEngine.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using zeltest::FakeSoundEngine;
using zeltest::StdoutCapture;

// The game's tables over the framework's player and a fake engine. Every id is a loaded sound
// whose source is named after the id, so the engine's events name the resource ids.
class SoundTables : public testing::Test {
protected:
    SoundTables() {
        platform::setClock(&clock);
        auto owned = std::make_unique<FakeSoundEngine>();
        // Taken before ownership moves into the player, so that tests can still reach the engine;
        // the pointer must not be used once framework is gone.
        engine = owned.get();
        framework = std::make_unique<Tarn::WinSoundPlayer>(std::move(owned));
    }
    // The clock is a member and dies right after this body, so the global pointer to it is cleared
    // first; otherwise it would dangle into the next test.
    ~SoundTables() override { platform::setClock(nullptr); }

    // The capture swallows the permission line that loadSounds prints, which one test checks on
    // its own.
    void load() {
        StdoutCapture quiet;
        tables.loadSounds(framework.get(), [this](const std::string& id) { return sound(id); });
    }

    // The loader callback given to loadSounds. It logs each request, repeats included, but makes a
    // sound only the first time, so one id always yields the same pointer and tests can compare
    // table entries with sounds[id].
    Tarn::WinSound* sound(const std::string& id) {
        fetched.push_back(id);
        auto& made = sounds[id];
        if (!made) {
            made = std::make_unique<Tarn::WinSound>(nullptr, id);
            made->setSource(engine, engine->source(id));
        }
        return made.get();
    }

    bool sounding(const std::string& id) { return engine->isSounding(engine->findSource(id)); }
    // Compares everything logged since the last clear, in exact order, then empties the log so the
    // next check sees only its own events.
    void played(const std::vector<std::string>& expected) {
        EXPECT_EQ(engine->events, expected);
        engine->events.clear();
    }

    platform::ManualClock clock;
    FakeSoundEngine* engine;
    std::unique_ptr<Tarn::WinSoundPlayer> framework;
    // Owns the sounds that the tables refer to by raw pointer. Declared after framework, so they
    // are destroyed before the player and the engine they point to.
    std::map<std::string, std::unique_ptr<Tarn::WinSound>> sounds;
    std::vector<std::string> fetched;
    SoundPlayer tables;
};

TEST_F(SoundTables, LoadFetchesEveryTableAndSaysSo) {
    StdoutCapture output;
    tables.loadSounds(framework.get(), [this](const std::string& id) { return sound(id); });
    EXPECT_EQ(output.text(), "*** permission to play all sounds/music\n");

    // The set folds repeated requests, so the count is of distinct ids, not of calls.
    const std::set<std::string> ids(fetched.begin(), fetched.end());
    // 86 sounds (effects, groups, hydraulics, thrust) and 18 songs.
    EXPECT_EQ(ids.size(), 104u);
    // The callback makes a sound for whatever string it is given, so the count alone would not
    // reveal a misspelled id; these samples pin the spelling.
    for (const char* id : {"SOUND_DEATH5", "SOUND_GLEE11", "SOUND_MUMBLE7", "SOUND_ROLLOVERBC4",
                           "SOUND_BREAK2", "SOUND_GROAN8", "SOUND_OOZE4", "SOUND_GUST6",
                           "SOUND_HYDRAULICSTART", "SOUND_HYDRAULICLOOP", "SOUND_THRUST",
                           "SOUND_HAPPYROBOTPING4", "MUSIC_PIXIE_END", "MUSIC_RAINWINDY"}) {
        EXPECT_EQ(ids.count(id), 1u) << id;
    }
    EXPECT_EQ(tables.thrustLoop, sounds["SOUND_THRUST"].get());
    // Order matters here: the start sound comes first and the loop second.
    EXPECT_EQ(tables.hydraulicSounds,
              (std::vector<Tarn::Sound*>{sounds["SOUND_HYDRAULICSTART"].get(),
                                         sounds["SOUND_HYDRAULICLOOP"].get()}));
}

TEST_F(SoundTables, SwitchesOffAtLoadKeepTheirCategoryAwayButNotTheEffects) {
    // The switches are cleared before load(), so they decide what is fetched at all.
    tables.deathOn = false;
    tables.musicOn = false;
    tables.hydraulicsOn = false;
    tables.thrustOn = false;
    tables.effectsOn = false;
    load();
    for (const std::string& id : fetched) {
        // rfind with position 0 can only match at the start of the string, so npos means that the
        // id lacks this prefix.
        EXPECT_EQ(id.rfind("SOUND_DEATH", 0), std::string::npos) << id;
        EXPECT_EQ(id.rfind("MUSIC_", 0), std::string::npos) << id;
        EXPECT_NE(id, "SOUND_THRUST");
    }
    // Effects are fetched even though effectsOn is false, unlike the other categories.
    EXPECT_NE(std::find(fetched.begin(), fetched.end(), "SOUND_CHEER"), fetched.end());
    EXPECT_TRUE(tables.hydraulicSounds.empty());
    EXPECT_EQ(tables.thrustLoop, nullptr);
    // Switching a category back on does not fetch it later, so its table is still empty and the
    // random pick must cope with that.
    tables.deathOn = true;
    tables.playRandomDeath(1.0f); // nothing was fetched for it
    EXPECT_TRUE(engine->events.empty());
}

TEST_F(SoundTables, EveryEffectNamePlaysItsSound) {
    load();
    const std::map<std::string, std::string> names = {
        {"Anticipation", "SOUND_ANTICIPATION"},
        {"Cheer", "SOUND_CHEER"},
        {"Gulp", "SOUND_GULP"},
        {"BigDoor1", "SOUND_BIGDOOR1"},
        {"Zap", "SOUND_ZAP"},
        {"Sparkler", "SOUND_SPARKLER"},
        {"Boom1", "SOUND_BOOM1"},
        {"TickTock", "SOUND_TICKTOCK"},
        {"Motor1", "SOUND_TRAINMOTORIDLE"},
        {"Warning3", "SOUND_WARNING3"},
        {"Splat1", "SOUND_SPLAT1"},
        {"Splat2", "SOUND_SPLAT2"},
        {"DownAndUp", "SOUND_DOWNANDUP"},
        {"Whistle", "SOUND_WHISTLE"},
        {"FireworkA", "SOUND_FIREWORKA"},
        {"FireworkB", "SOUND_FIREWORKB"},
        {"FireworkC", "SOUND_FIREWORKC"},
        {"FireworkD", "SOUND_FIREWORKD"},
        {"Pop", "SOUND_POP"},
        {"Pop1", "SOUND_POP1"},
        {"MissleWhistle", "SOUND_MISSLEWHISTLE"},
        {"Deflate", "SOUND_DEFLATE"},
        {"Inflate1", "SOUND_INFLATE1"},
        {"Inflate2", "SOUND_INFLATE2"},
        {"Inflate3", "SOUND_INFLATE3"},
        {"Chime1", "SOUND_CHIME1"},
        {"Bell1", "SOUND_BELL1"},
        {"Poof", "SOUND_POOF"},
        {"Whirl", "SOUND_WHIRL"},
        {"Buzzer", "SOUND_BUZZER"},
        {"BuzzerShort", "SOUND_BUZZERSHORT"},
        {"Laser", "SOUND_LASER"},
        {"PowerUp", "SOUND_POWERUP"},
        {"RobotPing4", "SOUND_HAPPYROBOTPING4"},
    };
    for (const auto& [name, id] : names) {
        // Earlier effects have not been ended, yet only one play event is expected each time: a
        // new effect does not cut off the others.
        tables.play(name, 0.5f);
        played({"play " + id});
        EXPECT_FLOAT_EQ(engine->latest(engine->findSource(id))->volume, 0.5f);
    }
    // Whirl was already started in the loop above, so a stop is logged as well, after the new
    // looped play.
    tables.play("Whirl", 1.0f, false, true);
    played({"play SOUND_WHIRL loop", "stop SOUND_WHIRL"});
}

TEST_F(SoundTables, PlayGates) {
    load();
    struct Case {
        bool effectsOn;
        const char* name;
        bool urgent;
        const char* plays; // resource id, or nullptr
        const char* message;
    };
    // The urgent flag has to fit the name: Cheer stays silent when urgent, while the two alarms
    // play even with effects off. Names are case sensitive, and an unknown one is reported only
    // while effects are on.
    const Case cases[] = {
        {true, "Cheer", false, "SOUND_CHEER", ""},
        {true, "Cheer", true, nullptr, ""},
        {false, "Cheer", false, nullptr, ""},
        {false, "DigitalAlarm", true, "SOUND_DIGITALALARM", ""},
        {false, "ElectricBeep", true, "SOUND_ELECBEEP", ""},
        {true, "cheer", false, nullptr, "SoundPlayer::play: unaware of sound cheer\n"},
        {false, "cheer", false, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.urgent ? " urgent" : ""));
        tables.effectsOn = c.effectsOn;
        StdoutCapture output;
        tables.play(c.name, 1.0f, c.urgent);
        EXPECT_EQ(output.text(), c.message);
        played(c.plays == nullptr ? std::vector<std::string>{}
                                  : std::vector<std::string>{std::string("play ") + c.plays});
        // Ends an alarm started by this row so that it cannot influence the next one; the stop
        // events this may log are then dropped.
        tables.stopAll();
        engine->events.clear();
    }
}

TEST_F(SoundTables, DuringAnAlarmOnlyTheAlarmsCanBeStopped) {
    load();
    tables.play("Whirl", 1.0f, false, true);
    tables.play("DigitalAlarm", 1.0f, true, true);
    EXPECT_TRUE(tables.alarmOn);
    // Ignored without touching Whirl, because an alarm is sounding.
    tables.stop("Whirl");
    EXPECT_TRUE(sounding("SOUND_WHIRL"));
    tables.stop("DigitalAlarm");
    EXPECT_FALSE(sounding("SOUND_DIGITALALARM"));
    // Both alarms are quiet again: other names are reachable once more.
    EXPECT_FALSE(tables.alarmOn);
    tables.stop("Whirl");
    EXPECT_FALSE(sounding("SOUND_WHIRL"));

    // With the effects switched off, the alarm still reaches its own names.
    tables.effectsOn = false;
    // The alarm is started with effects off, so the volume change below can only get through
    // because of the alarm.
    tables.play("ElectricBeep", 1.0f, true, true);
    tables.setSpecVolume("ElectricBeep", 0.3f);
    EXPECT_FLOAT_EQ(engine->latest(engine->findSource("SOUND_ELECBEEP"))->volume, 0.3f);
    // stopAll ends the alarm, and with it the mark.
    tables.effectsOn = true;
    // ElectricBeep is already sounding from above, so this Whirl starts during an alarm.
    tables.play("Whirl", 1.0f, false, true);
    tables.play("ElectricBeep", 1.0f, true, true);
    // Goes straight to the framework, so the tables are not told. The calls below must find out
    // that the alarm is quiet, or alarmOn would keep Whirl from being stopped.
    framework->stopAll();
    tables.play("Whirl", 1.0f, false, true);
    tables.stop("Whirl");
    EXPECT_FALSE(tables.alarmOn);
    EXPECT_FALSE(sounding("SOUND_WHIRL"));
}

TEST_F(SoundTables, WithEffectsOffAndNoAlarmStopAndVolumeDoNothing) {
    load();
    // Started while effects are still on, so that the ignored calls below have a sounding target.
    tables.play("Whirl", 1.0f, false, true);
    tables.effectsOn = false;
    engine->events.clear();
    StdoutCapture output;
    tables.stop("Whirl");
    tables.stop("nothing");
    tables.setSpecVolume("Whirl", 0.1f);
    tables.setSpecVolume("nothing", 0.1f);
    EXPECT_EQ(output.text(), "");
    EXPECT_TRUE(sounding("SOUND_WHIRL"));
    EXPECT_FLOAT_EQ(engine->latest(engine->findSource("SOUND_WHIRL"))->volume, 1.0f);

    // The same unknown names are now reported, which shows that the silence above came from the
    // switch.
    tables.effectsOn = true;
    StdoutCapture messages;
    tables.stop("nothing");
    tables.setSpecVolume("nothing", 0.1f);
    EXPECT_EQ(messages.text(), "SoundPlayer::stop: unaware of sound nothing\n"
                               "SoundPlayer::setSpecVolume: unaware of sound nothing\n");
}

TEST_F(SoundTables, RandomGroupsPlayOnlyTheirOwnMembers) {
    load();
    struct Group {
        void (SoundPlayer::*play)(float);
        std::set<std::string> members;
    };
    const std::vector<Group> groups = {
        {&SoundPlayer::playRandomBreak, {"SOUND_BREAK1", "SOUND_BREAK2"}},
        {&SoundPlayer::playRandomMumbleShort, {"SOUND_MUMBLE5", "SOUND_MUMBLE7"}},
        {&SoundPlayer::playRandomGleeLong, {"SOUND_GLEE1", "SOUND_GLEE3", "SOUND_GLEE8"}},
        {&SoundPlayer::playRandomGleeShort,
         {"SOUND_GLEE2", "SOUND_GLEE4", "SOUND_GLEE5", "SOUND_GLEE6", "SOUND_GLEE7", "SOUND_GLEE9",
          "SOUND_GLEE10", "SOUND_GLEE11"}},
        {&SoundPlayer::playRandomRollover,
         {"SOUND_ROLLOVERBC1", "SOUND_ROLLOVERBC2", "SOUND_ROLLOVERBC3", "SOUND_ROLLOVERBC4"}},
        {&SoundPlayer::playRandomOoze,
         {"SOUND_OOZE1", "SOUND_OOZE2", "SOUND_OOZE3", "SOUND_OOZE4"}},
    };
    for (const Group& group : groups) {
        std::set<std::string> heard;
        // With even, independent draws, the chance of missing one of the eight short glees in 300
        // tries is about 8 x (7/8)^300, far below one in a billion.
        for (int i = 0; i < 300; ++i) {
            (tables.*group.play)(0.7f);
        }
        for (const std::string& event : engine->events) {
            // Other events, such as stops, are skipped. substr(5) drops "play ", and a " loop"
            // suffix would stay in the name and fail the comparison.
            if (event.rfind("play ", 0) == 0) {
                heard.insert(event.substr(5));
            }
        }
        EXPECT_EQ(heard, group.members);
        engine->events.clear();
    }
    // Cleared after loading, so this checks the switch at play time.
    tables.breakOn = false;
    tables.playRandomBreak(1.0f);
    EXPECT_TRUE(engine->events.empty());
}

TEST_F(SoundTables, SongsPlayOneAtATime) {
    load();
    tables.loopMusic("Jelly", 0.5f, true);
    played({"play MUSIC_JELLY loop"});
    EXPECT_EQ(tables.currentSong, sounds["MUSIC_JELLY"].get());
    // The old song is stopped before the new one starts.
    tables.loopMusic("N2", 1.0f, true);
    played({"stop MUSIC_JELLY", "play MUSIC_N2 loop"});

    StdoutCapture output;
    // An unknown name must leave the current song playing and currentSong unchanged.
    tables.loopMusic("Nope", 1.0f, true);
    EXPECT_EQ(output.text(), "SoundPlayer::loopMusic: unable to find song Nope\n");
    EXPECT_EQ(tables.currentSong, sounds["MUSIC_N2"].get());
    EXPECT_TRUE(sounding("MUSIC_N2"));

    tables.setMusicVolume(0.25f);
    EXPECT_FLOAT_EQ(engine->latest(engine->findSource("MUSIC_N2"))->volume, 0.25f);
    // A fade of zero seconds stops the song at once, without waiting for an update.
    tables.fadeMusic(0.0f);
    EXPECT_FALSE(sounding("MUSIC_N2"));

    tables.loopMusic("Carnival", 0.8f, true);
    // Fades from 0.8 to silence over 2 s: after 1000 ms the volume is 0.4, and after 2000 ms the
    // song is stopped. Nothing changes until update() reads the clock.
    tables.fadeMusic(2.0f);
    clock.advance(1000);
    framework->update();
    EXPECT_NEAR(engine->latest(engine->findSource("MUSIC_CARNIVAL"))->volume, 0.4f, 1e-5);
    clock.advance(1000);
    framework->update();
    EXPECT_FALSE(sounding("MUSIC_CARNIVAL"));

    tables.loopMusic("PixieA", 1.0f, false);
    tables.stopMusic();
    EXPECT_FALSE(sounding("MUSIC_PIXIE_A"));
}

TEST_F(SoundTables, WithMusicOffNothingHappensToSongs) {
    load(); // the songs are fetched; the settings turn the music off afterwards
    // Jelly is left playing, so the calls below would have something to change if the switch were
    // ignored.
    tables.loopMusic("Jelly", 1.0f, true);
    tables.musicOn = false;
    engine->events.clear();
    StdoutCapture output;
    tables.loopMusic("Jelly", 0.5f, true);
    tables.loopMusic("Nope", 0.5f, true);
    tables.setMusicVolume(0.1f);
    tables.fadeMusic(0.0f);
    tables.stopMusic();
    EXPECT_EQ(output.text(), "");
    EXPECT_TRUE(engine->events.empty());

    // Before any song was chosen there is nothing to change.
    SoundPlayer fresh;
    // Hides the permission line; the sounds already made are handed out again to this second set
    // of tables.
    StdoutCapture quiet;
    fresh.loadSounds(framework.get(), [this](const std::string& id) { return sound(id); });
    fresh.setMusicVolume(0.1f);
    fresh.fadeMusic(1.0f);
    fresh.stopMusic();
    EXPECT_TRUE(engine->events.empty());
}

TEST_F(SoundTables, HydraulicsStartThenLoopAndStopForGood) {
    load();
    tables.startHydraulics();
    played({"play SOUND_HYDRAULICSTART"});
    // The loop follows only when the start sound has ended and an update has noticed it.
    engine->end(engine->findSource("SOUND_HYDRAULICSTART"));
    framework->update();
    played({"play SOUND_HYDRAULICLOOP loop"});
    tables.stopHydraulics();
    played({"stop SOUND_HYDRAULICLOOP"});

    // Stopped while the start sound plays, or just after it ended: the loop never comes.
    tables.startHydraulics();
    tables.stopHydraulics();
    framework->update();
    tables.startHydraulics();
    // The start sound is over but no update has run yet, so the loop is still pending when the
    // stop arrives.
    engine->end(engine->findSource("SOUND_HYDRAULICSTART"));
    tables.stopHydraulics();
    framework->update();
    // The single play is the one from the first run; neither of the two cancelled starts added
    // another.
    EXPECT_EQ(engine->plays(engine->findSource("SOUND_HYDRAULICLOOP")), 1);

    tables.hydraulicsOn = false;
    engine->events.clear();
    tables.startHydraulics();
    EXPECT_TRUE(engine->events.empty());
}

} // namespace
