#pragma once

#include "framework/ResourceLoader.h"

#include <string>

namespace platform {
class SoundEngine;
class SoundSource;
} // namespace platform

namespace Tarn {

class WinD3DInterface;

class WinResourceLoader : public ResourceLoader {
public:
    WinResourceLoader(const std::string& language, const std::string& fallbackLanguage,
                      WinD3DInterface* device)
        : ResourceLoader(language, fallbackLanguage) {
        (void)device;
    }

    bool loadSound(Sound* sound) override;
    std::unique_ptr<Sound> createSound(const std::string& path) override;

    // The engine that sound sources come from; none leaves every sound without a source.
    void setSoundEngine(platform::SoundEngine* engine) { soundEngine_ = engine; }
    // The engine's source of that file, added (decoded whole) when the engine has none yet;
    // nullptr without an engine or when the file can't be read.
    platform::SoundSource* getSoundSource(const std::string& fileName);

private:
    platform::SoundEngine* soundEngine_ = nullptr;
};

} // namespace Tarn
