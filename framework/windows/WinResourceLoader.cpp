#include "framework/windows/WinResourceLoader.h"

#include "framework/Environment.h"
#include "framework/windows/WinD3DInterface.h"
#include "framework/windows/WinEnvironment.h"
#include "framework/windows/WinImage.h"
#include "framework/windows/WinSound.h"
#include "platform/SoundEngine.h"

#include <cstdio>

namespace Tarn {

std::unique_ptr<Image> WinResourceLoader::createImage(const std::string& path) {
    return std::make_unique<WinImage>(this, path);
}

std::unique_ptr<Sound> WinResourceLoader::createSound(const std::string& path) {
    return std::make_unique<WinSound>(this, path);
}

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
    for (std::size_t i = 0; i + 1 < candidates.size(); ++i) {
        if (std::FILE* file = std::fopen(candidates[i].c_str(), "rb")) {
            std::fclose(file);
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

void WinResourceLoader::upload(WinD3DInterface* device, WinImage* image) {
    // Unloaded (or loaded again, with its own upload queued) since the decode: nothing to do.
    std::optional<DecodedTexture> decoded = image->takeDecoded();
    if (!decoded) {
        return;
    }
    const ImageInfo info = decoded->image;
    const bool scaled = decoded->plan.scaled;
    std::unique_ptr<WinTexture> texture = device->uploadTexture(std::move(*decoded));
    if (texture == nullptr) {
        env().log("could not load texture: %s.png\n", image->getPath().c_str());
        return;
    }
    image->setTexture(std::move(texture), info.width, info.height, scaled);
}

platform::SoundSource* WinResourceLoader::getSoundSource(const std::string& fileName) {
    if (soundEngine_ == nullptr) {
        return nullptr;
    }
    if (platform::SoundSource* existing = soundEngine_->findSource(fileName)) {
        return existing;
    }
    return soundEngine_->addSource(fileName);
}

bool WinResourceLoader::loadSound(Sound* sound) {
    auto* winSound = static_cast<WinSound*>(sound);
    const std::string& path = winSound->getPath();
    // Without an engine (no audio device) no sound could ever play: none is looked for, and
    // the environment has said once that the game runs without sound.
    if (soundEngine_ == nullptr) {
        return false;
    }
    for (const std::string& candidate : candidateFiles(path, ".ogg")) {
        if (platform::SoundSource* source = getSoundSource(candidate)) {
            winSound->setSource(soundEngine_, source);
            return true;
        }
    }
    env().log("error loading sound '%s'\n", path.c_str());
    return false;
}

} // namespace Tarn
