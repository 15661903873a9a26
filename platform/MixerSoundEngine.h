#pragma once

#include "platform/SoundEngine.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <sys/types.h>
#include <thread>
#include <unordered_map>
#include <vector>

namespace platform {

class MixerSource;

// The sound engine over SDL_mixer 1.2.
//
// Sources. Adding one reads only the file's headers. A source that plays longer than
// kStreamSeconds (the game's songs) is streamed from its file through the mixer's music
// channel, which plays one such source at a time: playing another ends the one before, as the
// game does with its songs anyway. A shorter one (every effect) is decoded whole into the mixer's
// format on the engine's decoder thread, in the order the sources were added, from the moment
// each is added: the game's sounds, added during its first load, are decoded then, ahead of
// their first play. Nothing is decoded on the thread that plays: a play that comes
// before its source is decoded moves the source to the head of the queue and waits (see
// SoundEngine) until an update finds it decoded. Ogg Vorbis files at the mixer's rate are
// decoded straight into the buffer they play from; any other file is decoded by SDL_mixer when
// it is added. On SDL's dummy driver, which sends the mix nowhere (a headless run), such a file
// is not decoded unless asked for at open: its buffer is silence of the file's length, so that
// its plays start, last and end as they would where they are heard.
//
// Instances. Each instance plays on one mixing channel (or on the music channel). Channels are
// reused once their sound has ended, so an instance is its channel plus the number it was started
// under: a channel remembers the instance that last started on it, and an instance whose channel
// has moved on is finished. The mixer reports a channel's end on its audio thread; that report
// only sets a flag. The mixer keeps volumes as integers from 0 to 128 per channel and has no
// master volume, so the engine keeps master and instance volumes as floats and sends their
// product.
class MixerSoundEngine : public SoundEngine {
public:
    // Sources that play longer than this are streamed.
    static constexpr float kStreamSeconds = 5.0f;

    // Opens the audio device; nullptr when it does not open. With decodeUnheard, sounds are
    // decoded on the dummy driver too (for tests of the decoder).
    static std::unique_ptr<MixerSoundEngine> open(bool decodeUnheard = false);
    ~MixerSoundEngine() override;

    SoundSource* findSource(const std::string& fileName) override;
    SoundSource* addSource(const std::string& fileName) override;
    void removeSource(SoundSource* source) override;

    SoundInstance play(SoundSource* source, bool loop) override;
    void unpause(SoundInstance instance) override;
    void stop(SoundInstance instance) override;
    void setVolume(SoundInstance instance, float volume) override;
    float getVolume(SoundInstance instance) override;
    bool isFinished(SoundInstance instance) override;
    void release(SoundInstance instance) override;

    void stopAll() override;
    void setMasterVolume(float volume) override;
    float getMasterVolume() override { return masterVolume_; }
    void update() override;

    // Mixing channels allocated so far (the music channel aside).
    int channelCount() const { return static_cast<int>(channels_.size()); }
    // The mixer's volume (0 to 128) of the channel the instance plays on; -1 when the
    // instance no longer owns a channel.
    int mixerVolume(SoundInstance instance) const;
    // Whether the source is streamed rather than decoded.
    static bool isStreamed(const SoundSource* source);
    // Whether the source is decoded and ready to play now (a streamed one always is).
    bool isDecoded(SoundSource* source);
    // A copy of what a decoded source plays, in the mixer's format, once the decoder thread has
    // decoded it (taken next when it still waits); empty for a streamed source or one that
    // decoded to nothing. Not while the decoder is held.
    std::vector<std::uint8_t> samples(SoundSource* source);
    // While held the decoder thread starts no new decode (the one under way ends), so that a
    // test can play sources that are not decoded yet.
    void holdDecoder(bool held);
    // Sources decoded on another thread than the decoder's (the thread that plays decodes
    // none: this stays 0).
    int decodesElsewhere() const { return decodesElsewhere_; }
    // Plays of a source; those that found it not decoded yet and waited; and those of them that
    // were skipped because their source was decoded too late.
    int plays() const { return plays_; }
    int waitedPlays() const { return waitedPlays_; }
    int skippedPlays() const { return skippedPlays_; }

private:
    // The channel of an instance that waits for its source.
    static constexpr int kWaiting = -2;
    struct Instance {
        int channel; // kWaiting, or -1 once a waiting instance finished without starting
        float volume;
        // While waiting: the source, the play's loop flag and time, whether it was unpaused and
        // whether it was released meanwhile.
        MixerSource* waitingFor = nullptr;
        bool loop = false;
        bool unpaused = false;
        bool released = false;
        std::chrono::steady_clock::time_point playedAt{};
    };
    struct Channel {
        std::uint64_t owner = 0; // the instance last started on the channel
        float volume = 1.0f;     // that instance's volume
    };

    MixerSoundEngine();
    static void channelDone(int channel);
    static void musicDone();
    // The channel the instance still owns (kMusic for the music channel), or -1.
    int channelOf(SoundInstance instance) const;
    Channel& channelState(int channel);
    const Channel& channelState(int channel) const;
    void applyVolume(int channel);
    bool growChannels();
    // Starts the source, which is ready, paused on a free mixing channel or the music channel;
    // -1 when it can't.
    int startPaused(MixerSource& source, bool loop);
    // Gives the channel to the instance at its volume.
    void own(int channel, std::uint64_t instance, float volume);
    // A waiting instance ends without a sound; a released one is forgotten.
    void endWaiting(std::unordered_map<std::uint64_t, Instance>::iterator it);

    // The decoder: a source waits in the queue until the thread decodes it.
    void queueDecode(MixerSource* source);
    // Whether the source is ready to play; if it still waits in the queue it goes to the head.
    bool readyOrFirst(MixerSource& source);
    void decoderLoop();
    // A fork (a test's child) comes while the engine's other threads rest, so that the child
    // inherits no lock one of them held, their allocator's included (a sanitizer's allocator
    // is not locked around a fork): the decoder thread between two sources (the decode under
    // way ends, the next waits until the fork is made) and the audio thread paused between two
    // mixing buffers. The decoder lock is held across the fork.
    static void beforeFork();
    static void afterFork();

    std::mutex sourcesMutex_;
    std::map<std::string, std::unique_ptr<SoundSource>> sources_;

    // The states of decoded sources, the queue and the thread's work, under the decoder lock.
    std::mutex decodeMutex_;
    std::condition_variable decodeChanged_;
    std::deque<MixerSource*> decodeQueue_;
    MixerSource* decoding_ = nullptr; // the source the thread decodes
    std::atomic<bool> cancelDecoding_{false};
    // The process that opened the engine, the only one its decoder thread runs in.
    const pid_t process_;
    bool decoderStopping_ = false;
    bool decoderHeld_ = false;
    // Whether the thread waits for work, holding nothing; whether a fork waits for that.
    bool decoderRests_ = false;
    bool forkWaits_ = false;
    std::thread decoder_;
    std::atomic<int> decodesElsewhere_{0};
    // Whether the decoder thread decodes, or makes silence of each source's length (the mix
    // goes nowhere). Set before the thread starts.
    bool decodes_ = true;

    std::vector<Channel> channels_;
    Channel music_;
    // The music (a Mix_Music) the music channel was last started with; null once halted.
    const void* playingMusic_ = nullptr;
    // Set on the audio thread when a channel's sound ends (the last entry for the music
    // channel); cleared when a new one starts.
    std::unique_ptr<std::atomic<bool>[]> ended_;
    std::unordered_map<std::uint64_t, Instance> instances_;
    // The instances that wait for their sources, in the order they were played.
    std::vector<std::uint64_t> waiting_;
    int plays_ = 0;
    int waitedPlays_ = 0;
    int skippedPlays_ = 0;
    std::uint64_t lastInstance_ = 0;
    float masterVolume_ = 1.0f;
};

} // namespace platform
