// The game's pictures and sounds on any content: the input is an image file read by the
// platform's image loader (as an image resource loads) and a sound file added to the sound
// engine and decoded by its decoder thread (as a sound resource loads), both from the scratch
// folder.
//
// The game ships PNG pictures and Ogg Vorbis sounds only, so each decoder takes the bytes when
// they open as its format does (the PNG signature, "OggS"): the image loader limits the size
// a PNG header may announce, not that of the other formats SDL_image reads.
#include "fuzz/FuzzSupport.h"
#include "platform/ImageFile.h"
#include "platform/MixerSoundEngine.h"

#include <SDL_mixer.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The file decoder (sounds are decoded though nothing is heard), keeping what each decode made.
class WatchedDecoder : public platform::MixerDecoder {
public:
    Mix_Chunk* decode(const platform::SoundSource& source, std::int64_t frames,
                      const std::atomic<bool>& cancel) override {
        Mix_Chunk* chunk = inner_->decode(source, frames, cancel);
        std::lock_guard<std::mutex> lock(mutex_);
        made_[&source] = chunk == nullptr ? 0 : chunk->alen;
        return chunk;
    }
    // The bytes the source decoded to, forgotten here; false when the decoder never had it.
    bool take(const platform::SoundSource* source, std::size_t& bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = made_.find(source);
        if (it == made_.end()) {
            return false;
        }
        bytes = it->second;
        made_.erase(it);
        return true;
    }

private:
    std::unique_ptr<platform::MixerDecoder> inner_ = platform::fileDecoder();
    std::mutex mutex_;
    std::map<const platform::SoundSource*, std::size_t> made_;
};

WatchedDecoder* decoder = nullptr;
std::unique_ptr<platform::MixerSoundEngine> engine;

bool startsWith(const std::uint8_t* data, std::size_t size, const char* magic, std::size_t n) {
    return size >= n &&
           std::string(reinterpret_cast<const char*>(data), n) == std::string(magic, n);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::initImageLoading();
    auto watched = std::make_unique<WatchedDecoder>();
    decoder = watched.get();
    engine = platform::MixerSoundEngine::open(std::move(watched));
    zelfuzz::check(engine != nullptr, "the sound engine opens on the dummy driver");
    std::atexit([] { engine.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string imagePath = zelfuzz::scratchFolder() + "/image.png";
    static const std::string soundPath = zelfuzz::scratchFolder() + "/sound.ogg";

    if (startsWith(data, size, "\x89PNG\r\n\x1a\n", 8)) {
        zelfuzz::writeFile(imagePath, data, size);
        platform::ImageFile image;
        std::string error;
        if (platform::loadImageFile(imagePath, image, error)) {
            zelfuzz::check(image.width > 0 && image.height > 0 &&
                               image.rgba.size() == static_cast<std::size_t>(image.width) *
                                                        static_cast<std::size_t>(image.height) * 4,
                           "a decoded picture holds its pixels");
        } else {
            zelfuzz::check(!error.empty(), "a picture that does not decode says why");
        }
    }

    if (startsWith(data, size, "OggS", 4)) {
        zelfuzz::writeFile(soundPath, data, size);
        std::string why;
        if (platform::SoundSource* source = engine->addSource(soundPath, why)) {
            zelfuzz::check(source->seconds() >= 0.0f, "a decoded sound lasts no less than nothing");
            // Decoded by the engine's decoder thread (a short sound), waited for here, or not at
            // all (a long one, streamed when played, or one the mixer's own loader read whole).
            while (!engine->isDecoded(source)) {
                std::this_thread::yield();
            }
            std::size_t bytes = 0;
            if (decoder->take(source, bytes)) {
                zelfuzz::check(bytes % 4 == 0, "a decoded sound holds whole stereo frames");
            }
            engine->removeSource(source);
        } else {
            zelfuzz::check(!why.empty(), "a sound that does not load says why");
        }
        zelfuzz::check(engine->findSource(soundPath) == nullptr, "a removed sound is gone");
    }
    return 0;
}
