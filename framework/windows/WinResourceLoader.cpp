#include "framework/windows/WinResourceLoader.h"

#include "framework/Environment.h"
#include "framework/windows/WinSound.h"
#include "platform/SoundEngine.h"

#include <vector>

namespace Tarn {

std::unique_ptr<Sound> WinResourceLoader::createSound(const std::string& path) {
    return std::make_unique<WinSound>(this, path);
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
    std::vector<std::string> candidates;
    if (!getLanguage().empty()) {
        candidates.push_back(path + "." + getLanguage() + ".ogg");
    }
    if (!getFallbackLanguage().empty()) {
        candidates.push_back(path + "." + getFallbackLanguage() + ".ogg");
    }
    candidates.push_back(path + ".ogg");
    for (const std::string& candidate : candidates) {
        if (platform::SoundSource* source = getSoundSource(candidate)) {
            winSound->setSource(soundEngine_, source);
            return true;
        }
    }
    env().log("error loading sound '%s'\n", path.c_str());
    return false;
}

} // namespace Tarn
