/*
 * Wraps the mixer's decoder and engine so that a test can pause decoding, read back decoded bytes
 * and count plays. One mutex guards the hold flag, the thread ids and the decoded bytes; one
 * condition variable wakes both held decodes and readers waiting for a file. The factory set at
 * the end stacks the counting engine over the mixer's engine, which owns the probe, so the raw
 * pointers handed to the test are good only while that engine lives.
 */
#include "support/SoundProbe.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <chrono>
#include <cstring>

namespace zeltest {

ProbeDecoder::ProbeDecoder(std::unique_ptr<platform::MixerDecoder> inner)
    : inner_(std::move(inner)) {}

Mix_Chunk* ProbeDecoder::decode(const platform::SoundSource& source, std::int64_t frames,
                                const std::atomic<bool>& cancel) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        threads_.insert(std::this_thread::get_id());
        // The engine sets cancel without telling the probe: it is looked at every millisecond.
        while (held_ && !cancel) {
            changed_.wait_for(lock, std::chrono::milliseconds(1));
        }
    }
    // Runs without the lock, so hold and the queries do not block for the length of a decode. A
    // decode cancelled while held still gets here and leaves the outcome to the inner decoder.
    Mix_Chunk* chunk = inner_->decode(source, frames, cancel);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A null chunk still leaves an empty entry: samples waits for the entry, not for bytes, so
        // a failed decode ends its wait too.
        decoded_[source.name()] =
            chunk == nullptr ? std::vector<std::uint8_t>{}
                             : std::vector<std::uint8_t>(chunk->abuf, chunk->abuf + chunk->alen);
    }
    changed_.notify_all();
    return chunk;
}

void ProbeDecoder::hold(bool held) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = held;
    }
    changed_.notify_all();
}

std::vector<std::uint8_t> ProbeDecoder::samples(const std::string& fileName) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this, &fileName] { return decoded_.count(fileName) != 0; });
    return decoded_[fileName];
}

bool ProbeDecoder::decodedOn(std::thread::id thread) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return threads_.count(thread) != 0;
}

bool ProbeDecoder::hasDecoded(const std::string& fileName) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return decoded_.count(fileName) != 0;
}

ProbedMixer openProbedMixer(std::unique_ptr<platform::MixerDecoder> inner) {
    auto decoder = std::make_unique<ProbeDecoder>(std::move(inner));
    ProbedMixer mixer;
    // Taken before the move below empties the unique_ptr.
    mixer.decoder = decoder.get();
    mixer.engine = platform::MixerSoundEngine::open(std::move(decoder));
    if (mixer.engine == nullptr) {
        mixer.decoder = nullptr;
    }
    return mixer;
}

void waitUntilDecoded(platform::MixerSoundEngine& engine, platform::SoundSource* source) {
    while (!engine.isDecoded(source)) {
        std::this_thread::yield();
    }
}

platform::SoundInstance CountingSoundEngine::play(platform::SoundSource* source, bool loop) {
    const platform::SoundInstance instance = mixer_->play(source, loop);
    ++plays;
    // A play that starts owns a channel at once; one that waits for its source has none yet.
    if (instance && mixer_->mixerVolume(instance) < 0 && !mixer_->isFinished(instance)) {
        ++waited;
    }
    return instance;
}

UseProbedSound::UseProbedSound() {
    platform::setSoundEngineFactory([this]() -> std::unique_ptr<platform::SoundEngine> {
        // The decoder the engine would have taken: silence where the mix goes nowhere.
        const char* driver = SDL_getenv("SDL_AUDIODRIVER");
        const bool unheard = driver != nullptr && std::strcmp(driver, "dummy") == 0;
        ProbedMixer opened =
            openProbedMixer(unheard ? platform::silenceDecoder() : platform::fileDecoder());
        // Clears what an earlier engine may have left in the two pointers.
        if (opened.engine == nullptr) {
            engine = nullptr;
            decoder = nullptr;
            return nullptr;
        }
        auto counting = std::make_unique<CountingSoundEngine>(std::move(opened.engine));
        engine = counting.get();
        decoder = opened.decoder;
        return counting;
    });
}

UseProbedSound::~UseProbedSound() {
    // The factory captures this, so it must not outlast the object.
    platform::setSoundEngineFactory(nullptr);
}

} // namespace zeltest
