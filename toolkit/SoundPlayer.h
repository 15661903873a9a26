#pragma once

#include "toolkit/Random.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace Tarn {
class Sound;
class SoundPlayer;
} // namespace Tarn

// The game's vocabulary of sound over the framework's sound player: named effects, songs,
// random groups (death cries, glee, mumbles, rollovers, breaks, groans, ooze, gusts), the
// hydraulic sounds and the thrust loop, each category behind a switch.
//
// A switch that is off when loadSounds runs keeps its category from being fetched; switched
// off later it only keeps it from playing. The effects are always fetched. While an alarm
// ("ElectricBeep" or "DigitalAlarm") sounds, stop and setSpecVolume reach only the alarms,
// whatever the effects switch; once both alarms have stopped, the other names are reachable
// again. Main thread only.
class SoundPlayer {
public:
    // Finds the sound of a resource id, or nullptr.
    using SoundLookup = std::function<Tarn::Sound*(const std::string& id)>;

    SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Fetches the tables from the environment's resource manager, to play through the
    // environment's sound player. Runs once, after the group "common" has loaded.
    void loadSounds();
    // The same, with the player and the look-up given.
    void loadSounds(Tarn::SoundPlayer* soundPlayer, const SoundLookup& getSound);

    // One random member of a group, once, at the volume, when the group's switch is on.
    void playRandomDeath(float volume);
    void playRandomGlee(float volume);
    void playRandomGleeShort(float volume);
    void playRandomGleeLong(float volume);
    void playRandomMumble(float volume);
    void playRandomMumbleShort(float volume);
    void playRandomRollover(float volume);
    void playRandomBreak(float volume);
    void playRandomGroan(float volume);
    void playRandomOoze(float volume);
    void playRandomGust(float volume);

    // Plays a named effect ("Cheer", "Boom1", ...) when the effects switch is on. An urgent
    // call plays only the two alarms, and plays them whatever the switch.
    void play(const std::string& name, float volume, bool urgent = false, bool loop = false);
    void setSpecVolume(const std::string& name, float volume);
    void stop(const std::string& name);
    // Stops every sound and every sequence of the framework's player.
    void stopAll();

    // The hydraulic start sound, then the hydraulic loop looping, as one sequence.
    void startHydraulics();
    void stopHydraulics();

    // Makes the named song the current one and plays it; the song playing before stops.
    void loopMusic(const std::string& song, float volume, bool loop);
    void setMusicVolume(float volume);
    // Fades the current song out over the time, or stops it at once for a time not above 0.
    void fadeMusic(float seconds);
    void stopMusic();

    // Category switches.
    bool deathOn = true;
    bool gleeOn = true;
    bool mumbleOn = true;
    bool musicOn = true;
    bool thrustOn = true;
    bool rolloverOn = true;
    bool breakOn = true;
    bool groanOn = true;
    bool oozeOn = true;
    bool gustOn = true;
    bool hydraulicsOn = true;
    bool effectsOn = true;

    // Set while an alarm sounds (see above).
    bool alarmOn = false;

    // The framework's player, taken by loadSounds; worlds stop songs through it directly.
    Tarn::SoundPlayer* player = nullptr;
    // The song last chosen by loopMusic.
    Tarn::Sound* currentSong = nullptr;
    // Started and stopped by the craft, which keeps thrustLoopPlaying up to date.
    Tarn::Sound* thrustLoop = nullptr;
    bool thrustLoopPlaying = false;
    // The hydraulic start sound and loop; empty when the hydraulics switch was off at load.
    std::vector<Tarn::Sound*> hydraulicSounds;

private:
    struct Group {
        std::vector<Tarn::Sound*> sounds;
    };

    void playRandom(const Group& group, bool on, float volume);
    // The effect of that name, or nullptr after the message "SoundPlayer::<method>: unaware
    // of sound <name>".
    Tarn::Sound* effect(const std::string& name, const char* method);
    // Clears an alarm's mark once it no longer sounds (stopped by name, by stopAll, or ended).
    void refreshAlarms();
    bool sounding(std::size_t effectIndex);
    bool passesStopGate(const std::string& name);

    Random random_;
    Group death_;
    Group glee_;
    Group gleeShort_;
    Group gleeLong_;
    Group mumble_;
    Group mumbleShort_;
    Group rollover_;
    Group break_;
    Group groan_;
    Group ooze_;
    Group gust_;
    std::vector<Tarn::Sound*> effects_; // in the order of the name table
    std::vector<Tarn::Sound*> songs_;   // in the order of the song table
    bool beepSounding_ = false;
    bool alarmSounding_ = false;
};
