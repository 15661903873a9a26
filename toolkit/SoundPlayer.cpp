/*
 * Translates names into loaded sounds and passes them to the framework's player, subject to the
 * category switches. The switches are read first by loadSounds, which fills the groups, effects
 * and songs, and again by the calls that play, so both moments matter. Named effects and songs are
 * found by their position in a constant table, which is also their position in the loaded vector.
 * Playing an alarm sets a mark that refreshAlarms later checks against the player, and that mark
 * decides which names stop accepts. The music calls share currentSong, which loopMusic sets.
 */
#include "toolkit/SoundPlayer.h"

#include "framework/Environment.h"
#include "framework/ResourceManager.h"
#include "framework/SoundPlayer.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

// Pairs the name callers use with the resource id it is fetched by. The two need not resemble each
// other: "Motor1" is fetched as SOUND_TRAINMOTORIDLE.
struct Entry {
    const char* name;
    const char* id;
};

// A row's position is also its index in effects_, and two rows are addressed by the fixed indices
// below. The array size has to equal the number of rows: a larger one would leave null names at
// the end, which the string comparison in effect cannot take.
const std::array<Entry, 36> kEffects = {{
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
    {"ElectricBeep", "SOUND_ELECBEEP"},
    {"Whistle", "SOUND_WHISTLE"},
    {"DigitalAlarm", "SOUND_DIGITALALARM"},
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
}};

// The row order is the index order of songs_, and the size must match the rows as for the effects.
const std::array<Entry, 18> kSongs = {{
    {"Island_AM", "MUSIC_ISLANDAM"},
    {"MINI_OTTBB", "MUSIC_MINIOTTBB"},
    {"StratLoop", "MUSIC_STRATLOOP"},
    {"Jelly", "MUSIC_JELLY"},
    {"BotExcerpt1", "MUSIC_BOTEXCERPT1"},
    {"N2", "MUSIC_N2"},
    {"BigComputer2", "MUSIC_BIGCOMPUTER2"},
    {"KaptainPolka", "MUSIC_KAPTAINPOLKA"},
    {"Carnival", "MUSIC_CARNIVAL"},
    {"RainRainWindyWindy", "MUSIC_RAINWINDY"},
    {"DWtD1", "MUSIC_DWTD1"},
    {"DWtD2", "MUSIC_DWTD2"},
    {"PixieA", "MUSIC_PIXIE_A"},
    {"PixieB", "MUSIC_PIXIE_B"},
    {"PixieC", "MUSIC_PIXIE_C"},
    {"PixieD", "MUSIC_PIXIE_D"},
    {"PixieEnd", "MUSIC_PIXIE_END"},
    {"Cucciolo", "MUSIC_CUCCIOLO"},
}};

const char* const kBeep = "ElectricBeep";
const char* const kAlarm = "DigitalAlarm";
// Positions in kEffects counted from 0: "ElectricBeep" is the 14th row and "DigitalAlarm" the
// 16th. Inserting or removing a row above them means changing these too, or refreshAlarms would
// ask about the wrong sounds.
constexpr std::size_t kBeepIndex = 13;
constexpr std::size_t kAlarmIndex = 15;

bool isAlarm(const std::string& name) {
    return name == kBeep || name == kAlarm;
}

// The ids PREFIX1 to PREFIXn.
std::vector<std::string> numbered(const char* prefix, int count) {
    std::vector<std::string> ids;
    for (int i = 1; i <= count; ++i) {
        ids.push_back(prefix + std::to_string(i));
    }
    return ids;
}

void unaware(const char* method, const std::string& name) {
    std::printf("SoundPlayer::%s: unaware of sound %s\n", method, name.c_str());
    std::fflush(stdout);
}

} // namespace

SoundPlayer::SoundPlayer() {
    // Seeded from the clock so that the random choices differ from run to run.
    random_.seedFromClock();
}

void SoundPlayer::loadSounds() {
    Tarn::ResourceManager* resources = Tarn::env().getResourceManager();
    loadSounds(Tarn::env().getSoundPlayer(), [resources](const std::string& id) {
        // Without a resource manager every look-up yields nullptr, and the tables still get their
        // full length.
        return resources == nullptr ? nullptr : resources->getSound(id);
    });
}

void SoundPlayer::loadSounds(Tarn::SoundPlayer* soundPlayer, const SoundLookup& getSound) {
    std::printf("*** permission to play all sounds/music\n");
    std::fflush(stdout);
    player = soundPlayer;

    // A switch that is off gives an empty group, which playRandom passes over. Turning the switch
    // on later therefore stays silent until loadSounds runs again.
    auto fetch = [&getSound](bool on, const std::vector<std::string>& ids) {
        Group group;
        if (on) {
            for (const std::string& id : ids) {
                group.sounds.push_back(getSound(id));
            }
        }
        return group;
    };
    death_ = fetch(deathOn, numbered("SOUND_DEATH", 5));
    glee_ = fetch(gleeOn, numbered("SOUND_GLEE", 11));
    // The short and long lists together hold each of the eleven glee sounds once, so a sound added
    // to the full group belongs in one of them as well.
    gleeShort_ = fetch(gleeOn, {"SOUND_GLEE2", "SOUND_GLEE4", "SOUND_GLEE5", "SOUND_GLEE6",
                                "SOUND_GLEE7", "SOUND_GLEE9", "SOUND_GLEE10", "SOUND_GLEE11"});
    gleeLong_ = fetch(gleeOn, {"SOUND_GLEE1", "SOUND_GLEE3", "SOUND_GLEE8"});
    mumble_ = fetch(mumbleOn, numbered("SOUND_MUMBLE", 7));
    mumbleShort_ = fetch(mumbleOn, {"SOUND_MUMBLE5", "SOUND_MUMBLE7"});
    rollover_ = fetch(rolloverOn, numbered("SOUND_ROLLOVERBC", 4));
    break_ = fetch(breakOn, numbered("SOUND_BREAK", 2));
    groan_ = fetch(groanOn, numbered("SOUND_GROAN", 8));
    ooze_ = fetch(oozeOn, numbered("SOUND_OOZE", 4));
    gust_ = fetch(gustOn, numbered("SOUND_GUST", 6));
    // The order matters: startHydraulics plays the vector as a sequence, the start sound first.
    hydraulicSounds = fetch(hydraulicsOn, {"SOUND_HYDRAULICSTART", "SOUND_HYDRAULICLOOP"}).sounds;

    // Cleared first, so that loading again replaces the entries and the indices still match the
    // table.
    effects_.clear();
    for (const Entry& entry : kEffects) {
        // A sound that isn't found is stored as nullptr, not left out, since a gap would shift
        // every later index.
        effects_.push_back(getSound(entry.id));
    }
    songs_.clear();
    if (musicOn) {
        for (const Entry& entry : kSongs) {
            songs_.push_back(getSound(entry.id));
        }
    }
    thrustLoop = thrustOn ? getSound("SOUND_THRUST") : nullptr;
}

void SoundPlayer::playRandom(const Group& group, bool on, float volume) {
    if (!on || player == nullptr || group.sounds.empty()) {
        return;
    }
    // With the five death sounds, a random value of 0.73 gives 3.65, cut to index 3, which is
    // SOUND_DEATH4.
    const int count = static_cast<int>(group.sounds.size());
    // In single precision, as u is; u stays below 1, so the index stays below the count.
    int index = static_cast<int>(static_cast<float>(count) * random_.uniform());
    index = std::min(index, count - 1);
    player->play(group.sounds[static_cast<std::size_t>(index)], volume, false);
}

void SoundPlayer::playRandomDeath(float volume) {
    playRandom(death_, deathOn, volume);
}

void SoundPlayer::playRandomGlee(float volume) {
    playRandom(glee_, gleeOn, volume);
}

void SoundPlayer::playRandomGleeShort(float volume) {
    playRandom(gleeShort_, gleeOn, volume);
}

void SoundPlayer::playRandomGleeLong(float volume) {
    playRandom(gleeLong_, gleeOn, volume);
}

void SoundPlayer::playRandomMumble(float volume) {
    playRandom(mumble_, mumbleOn, volume);
}

void SoundPlayer::playRandomMumbleShort(float volume) {
    playRandom(mumbleShort_, mumbleOn, volume);
}

void SoundPlayer::playRandomRollover(float volume) {
    playRandom(rollover_, rolloverOn, volume);
}

void SoundPlayer::playRandomBreak(float volume) {
    playRandom(break_, breakOn, volume);
}

void SoundPlayer::playRandomGroan(float volume) {
    playRandom(groan_, groanOn, volume);
}

void SoundPlayer::playRandomOoze(float volume) {
    playRandom(ooze_, oozeOn, volume);
}

void SoundPlayer::playRandomGust(float volume) {
    playRandom(gust_, gustOn, volume);
}

// Returns nullptr in two cases: with the message for a name not in the table, and silently for a
// known name whose sound isn't loaded. Names must match exactly, case included.
Tarn::Sound* SoundPlayer::effect(const std::string& name, const char* method) {
    for (std::size_t i = 0; i < kEffects.size(); ++i) {
        if (name == kEffects[i].name) {
            return i < effects_.size() ? effects_[i] : nullptr;
        }
    }
    unaware(method, name);
    return nullptr;
}

bool SoundPlayer::sounding(std::size_t effectIndex) {
    return player != nullptr && effectIndex < effects_.size() &&
           player->isPlaying(effects_[effectIndex]);
}

// The marks are set only in play and cleared only here. An alarm that ends by itself is noticed at
// the next call, and the player is asked only about an alarm that is marked.
void SoundPlayer::refreshAlarms() {
    beepSounding_ = beepSounding_ && sounding(kBeepIndex);
    alarmSounding_ = alarmSounding_ && sounding(kAlarmIndex);
    alarmOn = beepSounding_ || alarmSounding_;
}

void SoundPlayer::play(const std::string& name, float volume, bool urgent, bool loop) {
    // An urgent "Cheer" is dropped even with effects on, while an urgent "ElectricBeep" plays even
    // with them off. The test comes before the look-up, so a dropped name prints no message.
    if (urgent ? !isAlarm(name) : !effectsOn) {
        return;
    }
    Tarn::Sound* sound = effect(name, "play");
    if (sound == nullptr || player == nullptr) {
        return;
    }
    player->play(sound, volume, loop);
    // An alarm is marked whether or not the call was urgent, since the stop gate depends on what
    // sounds and not on how it was started.
    if (name == kBeep) {
        beepSounding_ = true;
    } else if (name == kAlarm) {
        alarmSounding_ = true;
    }
    alarmOn = beepSounding_ || alarmSounding_;
}

bool SoundPlayer::passesStopGate(const std::string& name) {
    // Refreshed first, so that an alarm which has already ended no longer blocks the other names.
    // While "DigitalAlarm" sounds, "Cheer" is refused and both alarm names pass, even with effects
    // off.
    refreshAlarms();
    if (alarmOn) {
        return isAlarm(name);
    }
    return effectsOn;
}

void SoundPlayer::setSpecVolume(const std::string& name, float volume) {
    refreshAlarms();
    if (!effectsOn && !alarmOn) {
        return;
    }
    Tarn::Sound* sound = effect(name, "setSpecVolume");
    if (sound != nullptr && player != nullptr) {
        player->setVolume(sound, volume);
    }
}

void SoundPlayer::stop(const std::string& name) {
    if (!passesStopGate(name)) {
        return;
    }
    Tarn::Sound* sound = effect(name, "stop");
    if (sound != nullptr && player != nullptr) {
        player->stop(sound);
    }
    // Refreshed again so that alarmOn takes account of the stop just made.
    refreshAlarms();
}

// Bypasses both the switches and the alarm gate. currentSong stays set, so the music calls still
// refer to the same song afterwards.
void SoundPlayer::stopAll() {
    if (player != nullptr) {
        player->stopAll();
    }
    refreshAlarms();
}

void SoundPlayer::startHydraulics() {
    if (hydraulicsOn && player != nullptr && !hydraulicSounds.empty()) {
        player->playSequence(hydraulicSounds, true);
    }
}

void SoundPlayer::stopHydraulics() {
    // Does nothing once hydraulicsOn is off, so a running sequence has to be stopped before the
    // switch is turned off.
    if (!hydraulicsOn || player == nullptr) {
        return;
    }
    // Either the start sound or the loop may be the one playing, so both are stopped.
    for (Tarn::Sound* sound : hydraulicSounds) {
        player->stop(sound);
    }
}

void SoundPlayer::loopMusic(const std::string& song, float volume, bool loop) {
    if (!musicOn) {
        return;
    }
    for (std::size_t i = 0; i < kSongs.size(); ++i) {
        if (song != kSongs[i].name) {
            continue;
        }
        Tarn::Sound* chosen = i < songs_.size() ? songs_[i] : nullptr;
        // Leaves before currentSong changes, so that it never names a song no player was asked to
        // play.
        if (player == nullptr) {
            return;
        }
        // No song is left playing where nothing can reach it.
        if (currentSong != nullptr && currentSong != chosen) {
            player->stop(currentSong);
        }
        currentSong = chosen;
        player->play(chosen, volume, loop);
        return;
    }
    // Reached only for a name not in the table; the current song plays on.
    std::printf("SoundPlayer::loopMusic: unable to find song %s\n", song.c_str());
    std::fflush(stdout);
}

void SoundPlayer::setMusicVolume(float volume) {
    if (musicOn && player != nullptr && currentSong != nullptr) {
        player->setVolume(currentSong, volume);
    }
}

void SoundPlayer::fadeMusic(float seconds) {
    if (!musicOn || player == nullptr || currentSong == nullptr) {
        return;
    }
    // Zero, negative and NaN times all take the immediate stop. currentSong is kept either way.
    if (seconds > 0.0f) {
        player->fadeOut(currentSong, seconds);
    } else {
        player->stop(currentSong);
    }
}

void SoundPlayer::stopMusic() {
    if (musicOn && player != nullptr && currentSong != nullptr) {
        player->stop(currentSong);
    }
}
