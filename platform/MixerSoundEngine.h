#pragma once

#include "platform/SoundEngine.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;

namespace platform {

class MixerSource;

// What the engine's decoder thread makes of each short source, one source at a time: its samples
// in the mixer's format (16-bit, kMixerRate, as many channels as the mixer).
class MixerDecoder {
public:
    virtual ~MixerDecoder() = default;
    // The chunk the source plays, which the engine then owns; `frames` is the length its file's
    // last page gives. Null when nothing decodes, or when cancel is set meanwhile (the source is
    // removed or the engine closes).
    virtual Mix_Chunk* decode(const SoundSource& source, std::int64_t frames,
                              const std::atomic<bool>& cancel) = 0;
};

// The decoder of an engine that is heard: it decodes each Ogg Vorbis file straight into the
// buffer it plays from (or leaves an unusual file to SDL_mixer's own loader), and names a file
// that turns out damaged on standard output, playing what decoded before the damage.
std::unique_ptr<MixerDecoder> fileDecoder();
// The decoder of an engine whose mix goes nowhere (SDL's dummy driver): silence of each file's
// length, so that plays start, last and end as they would where they are heard.
std::unique_ptr<MixerDecoder> silenceDecoder();

// The sound engine over SDL_mixer 1.2.
//
// Sources. Adding one reads only the file's headers. A source that plays longer than
// kStreamSeconds (the game's songs) is streamed from its file through the mixer's music
// channel, which plays one such source at a time: playing another ends the one before, as the
// game does with its songs anyway. A shorter one (every effect) is decoded whole into the mixer's
// format on the engine's decoder thread by its MixerDecoder, in the order the sources were added,
// from the moment each is added: the game's sounds, added during its first load, are decoded
// then, ahead of their first play. Nothing is decoded on the thread that plays: a play that comes
// before its source is decoded moves the source to the head of the queue and waits (see
// SoundEngine) until an update finds it decoded. Ogg Vorbis files at the mixer's rate are
// decoded by the decoder; any other file is decoded by SDL_mixer when it is added. On SDL's dummy
// driver, which sends the mix nowhere (a headless run), the engine's own decoder decodes no file:
// it makes silence of the file's length. A file whose last page does not end its stream (cut short)
// is named on standard output when it is added, and plays what it holds.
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

    // Opens the audio device; nullptr when it does not open. Without a decoder the engine takes
    // fileDecoder, or silenceDecoder on SDL's dummy driver.
    static std::unique_ptr<MixerSoundEngine> open(std::unique_ptr<MixerDecoder> decoder = nullptr);
    ~MixerSoundEngine() override;

    SoundSource* findSource(const std::string& fileName) override;
    SoundSource* addSource(const std::string& fileName, std::string& why) override;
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

    // The mixer's volume (0 to 128) of the channel the instance plays on; -1 when the
    // instance no longer owns a channel.
    int mixerVolume(SoundInstance instance) const;
    // Whether the source is decoded and ready to play now (a streamed one always is).
    bool isDecoded(SoundSource* source);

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
        std::uint32_t playedAt = 0; // the platform clock's ticks
    };
    struct Channel {
        std::uint64_t owner = 0; // the instance last started on the channel
        float volume = 1.0f;     // that instance's volume
    };

    explicit MixerSoundEngine(std::unique_ptr<MixerDecoder> decoder);
    // Mixing channels allocated so far (the music channel aside).
    int channelCount() const { return static_cast<int>(channels_.size()); }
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
    // Says, once per file, that a play of it was skipped.
    void sayLate(const MixerSource& source, std::uint32_t lateMilliseconds);

    std::mutex sourcesMutex_;
    std::map<std::string, std::unique_ptr<SoundSource>> sources_;

    // The states of decoded sources, the queue and the thread's work, under the decoder lock.
    std::mutex decodeMutex_;
    std::condition_variable decodeChanged_;
    std::deque<MixerSource*> decodeQueue_;
    MixerSource* decoding_ = nullptr; // the source the thread decodes
    std::atomic<bool> cancelDecoding_{false};
    bool decoderStopping_ = false;
    // What the decoder thread decodes with; set before the thread starts.
    std::unique_ptr<MixerDecoder> decoder_;
    std::thread decoderThread_;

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
    // The files a skipped play was said of (main thread).
    std::set<std::string> saidLate_;
    std::uint64_t lastInstance_ = 0;
    float masterVolume_ = 1.0f;
};

} // namespace platform
