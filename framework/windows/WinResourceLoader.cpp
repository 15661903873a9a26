/*
 * Turns a resource path into a texture or a sound source. Image and sound lookups both start from
 * candidateFiles, so they share one order of language variants. An image is made at once on the
 * main thread, decoded by loadImage on another thread, or read by deferImage and decoded later by
 * a Deferred. The last two leave their pixels in the image, where upload collects them on the main
 * thread. Work queued for that thread checks a weak handle first and does nothing once the image
 * is gone.
 */
#include "framework/windows/WinResourceLoader.h"

#include "framework/Environment.h"
#include "framework/windows/WinD3DInterface.h"
#include "framework/windows/WinEnvironment.h"
#include "framework/windows/WinImage.h"
#include "framework/windows/WinSound.h"
#include "platform/ImageFile.h"
#include "platform/SoundEngine.h"

#include <mutex>
#include <unistd.h>
#include <utility>

namespace Tarn {

namespace {

// Guards testFactory, which createResourceLoader reads and setResourceLoaderFactory replaces.
std::mutex factoryMutex;
ResourceLoaderFactory testFactory;

} // namespace

std::unique_ptr<WinResourceLoader> createResourceLoader(const std::string& language,
                                                        const std::string& fallbackLanguage,
                                                        WinD3DInterface* device) {
    {
        // The lock is held while the factory runs, so the factory must not call
        // createResourceLoader or setResourceLoaderFactory itself: the mutex is not recursive.
        std::lock_guard<std::mutex> lock(factoryMutex);
        if (testFactory) {
            return testFactory(language, fallbackLanguage, device);
        }
    }
    return std::make_unique<WinResourceLoader>(language, fallbackLanguage, device);
}

void setResourceLoaderFactory(ResourceLoaderFactory factory) {
    std::lock_guard<std::mutex> lock(factoryMutex);
    testFactory = std::move(factory);
}

std::unique_ptr<Image> WinResourceLoader::createImage(const std::string& path) {
    return std::make_unique<WinImage>(this, path);
}

std::unique_ptr<Sound> WinResourceLoader::createSound(const std::string& path) {
    return std::make_unique<WinSound>(this, path);
}

// For path "img/a", language "de", fallback "en" and extension ".png" this gives "img/a.de.png",
// "img/a.en.png", "img/a.png". An empty language adds no entry. The plain file is added
// unconditionally and last, so the list is never empty; findImageFile and loadSound both rely on
// that.
std::vector<std::string> WinResourceLoader::candidateFiles(const std::string& path,
                                                           const std::string& extension) const {
    std::vector<std::string> candidates;
    if (!getLanguage().empty()) {
        candidates.push_back(path + "." + getLanguage() + extension);
    }
    if (!getFallbackLanguage().empty()) {
        candidates.push_back(path + "." + getFallbackLanguage() + extension);
    }
    candidates.push_back(path + extension);
    return candidates;
}

std::string WinResourceLoader::findImageFile(const std::string& path) const {
    const std::vector<std::string> candidates = candidateFiles(path, ".png");
    // Asked without opening: the file found is then opened once, by its read.
    for (std::size_t i = 0; i + 1 < candidates.size(); ++i) {
        if (::access(candidates[i].c_str(), R_OK) == 0) {
            return candidates[i];
        }
    }
    return candidates.back();
}

bool WinResourceLoader::loadImage(Image* image) {
    auto* winImage = static_cast<WinImage*>(image);
    const std::string& path = winImage->getPath();
    if (device_ == nullptr) {
        env().log("could not load texture: %s.png\n", path.c_str());
        return false;
    }
    const std::string file = findImageFile(path);
    bool loaded = false;
    // Both branches set loaded, with different meanings: on the main thread the texture exists,
    // elsewhere only the decode has succeeded. A texture that then fails to be made is logged by
    // upload, after this method has already answered true.
    if (winEnv().isMainThread()) {
        ImageInfo info;
        bool scaled = false;
        std::unique_ptr<WinTexture> texture = device_->loadTexture(file, info, scaled);
        if (texture != nullptr) {
            winImage->setTexture(std::move(texture), info.width, info.height, scaled);
            loaded = true;
        }
    } else {
        std::optional<DecodedTexture> decoded = decodeTexture(file, device_->textureLimits());
        if (decoded) {
            winImage->setDecoded(std::move(*decoded));
            // The raw image pointer is used only after the lifetime check, since the image may be
            // destroyed before the queue runs. The device is captured by value instead of through
            // this, so the work doesn't depend on the loader; the device itself must still exist
            // then.
            winEnv().runOnMainThread([device = device_, winImage, alive = winImage->lifetime()] {
                if (!alive.expired()) {
                    upload(device, winImage);
                }
            });
            loaded = true;
        }
    }
    if (!loaded) {
        env().log("could not load texture: %s.png\n", path.c_str());
    }
    return loaded;
}

// An image's file read at its group's load, decoded later. decode touches only this object; the
// image is reached in finish only, and only while it lives.
class WinResourceLoader::Deferred : public DeferredImage {
public:
    // The texture limits are copied here, so decode can run on another thread without asking the
    // device.
    Deferred(WinD3DInterface* device, WinImage* image, std::string file,
             std::vector<std::uint8_t> bytes)
        : device_(device), image_(image), alive_(image->lifetime()), file_(std::move(file)),
          bytes_(std::move(bytes)), limits_(device->textureLimits()) {}

    // A failed decode leaves decoded_ empty and is reported by finish, which can reach the image
    // for its path.
    void decode() override {
        decoded_ = decodeTexture(file_, std::move(bytes_), limits_);
        bytes_.clear();
    }

    bool finish() override {
        // Must come first: every step below goes through image_, which dangles once the image is
        // destroyed.
        if (alive_.expired()) {
            return false;
        }
        // Loaded meanwhile on the main thread (a device reset reloads every image): done.
        if (image_->getTexture() != nullptr) {
            return true;
        }
        if (!decoded_) {
            env().log("could not load texture: %s.png\n", image_->getPath().c_str());
            return false;
        }
        // The pixels go through the image even when the upload follows directly, because upload
        // takes them from there.
        image_->setDecoded(std::move(*decoded_));
        decoded_.reset();
        if (!winEnv().isMainThread()) {
            // Finished on the loader thread (a group loaded there after the start's): the
            // texture is made on the main thread, as for an image that thread decodes itself.
            winEnv().runOnMainThread([device = device_, image = image_, alive = alive_] {
                if (!alive.expired()) {
                    upload(device, image);
                }
            });
            // True here means that the upload is queued, not that the texture exists.
            return true;
        }
        upload(device_, image_);
        // upload returns nothing, so its success is read from the image.
        return image_->getTexture() != nullptr;
    }

private:
    WinD3DInterface* device_;
    WinImage* image_;
    std::weak_ptr<const char> alive_;
    std::string file_;
    std::vector<std::uint8_t> bytes_;
    TextureLimits limits_;
    std::optional<DecodedTexture> decoded_;
};

// Answers nullptr without logging when there is no device or the file can't be read; the caller
// has to deal with that. Otherwise the bytes move into the Deferred, and its decode doesn't go
// back to the disk.
std::unique_ptr<DeferredImage> WinResourceLoader::deferImage(Image* image) {
    auto* winImage = static_cast<WinImage*>(image);
    if (device_ == nullptr) {
        return nullptr;
    }
    const std::string file = findImageFile(winImage->getPath());
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!platform::readImageBytes(file, bytes, error)) {
        return nullptr;
    }
    int width = 0;
    int height = 0;
    // The size is known before any pixel is decoded. Bytes whose size can't be read leave the
    // image's size alone and are still deferred, so the failure comes out at the decode.
    if (platform::pngImageSize(bytes, width, height)) {
        winImage->setSize(width, height);
    }
    return std::make_unique<Deferred>(device_, winImage, file, std::move(bytes));
}

void WinResourceLoader::upload(WinD3DInterface* device, WinImage* image) {
    // Unloaded (or loaded again, with its own upload queued) since the decode: nothing to do.
    std::optional<DecodedTexture> decoded = image->takeDecoded();
    if (!decoded) {
        return;
    }
    // Size and scaling are copied out first, because the next call moves the decoded texture away.
    const ImageInfo info = decoded->image;
    const bool scaled = decoded->plan.scaled;
    std::unique_ptr<WinTexture> texture = device->uploadTexture(std::move(*decoded));
    if (texture == nullptr) {
        env().log("could not load texture: %s.png\n", image->getPath().c_str());
        return;
    }
    image->setTexture(std::move(texture), info.width, info.height, scaled);
}

platform::SoundSource* WinResourceLoader::getSoundSource(const std::string& fileName,
                                                         std::string& why) {
    if (soundEngine_ == nullptr) {
        return nullptr;
    }
    // A file the engine already has is not added twice. In that case, and without an engine, why
    // is left as it was; only addSource is given it to fill.
    if (platform::SoundSource* existing = soundEngine_->findSource(fileName)) {
        return existing;
    }
    return soundEngine_->addSource(fileName, why);
}

// Tries the candidates in order and stops at the first that yields a source, so a broken language
// variant falls through to the next file. Failures are collected and logged only when every
// candidate has failed.
bool WinResourceLoader::loadSound(Sound* sound) {
    auto* winSound = static_cast<WinSound*>(sound);
    const std::string& path = winSound->getPath();
    // Without an engine (no audio device) no sound could ever play: none is looked for, and
    // the environment has said once that the game runs without sound.
    if (soundEngine_ == nullptr) {
        return false;
    }
    // The files that are there and do not read are named with the engine's reason; when none
    // is there, the plain file is named.
    const std::vector<std::string> candidates = candidateFiles(path, ".ogg");
    std::vector<std::string> failures;
    std::string plainMissing;
    for (const std::string& candidate : candidates) {
        std::string why;
        if (platform::SoundSource* source = getSoundSource(candidate, why)) {
            winSound->setSource(soundEngine_, source);
            return true;
        }
        if (::access(candidate.c_str(), F_OK) == 0) {
            failures.push_back("'" + candidate + "': " + why);
        } else if (&candidate == &candidates.back()) {
            plainMissing = "'" + candidate + "': " + why;
        }
    }
    // Empty means that no candidate exists, the plain file included, so plainMissing was filled in
    // the last round.
    if (failures.empty()) {
        failures.push_back(plainMissing);
    }
    for (const std::string& failure : failures) {
        env().log("error loading sound %s\n", failure.c_str());
    }
    return false;
}

} // namespace Tarn
