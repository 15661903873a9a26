#pragma once

#include "framework/ResourceLoader.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class SoundEngine;
class SoundSource;
} // namespace platform

namespace Tarn {

class WinD3DInterface;
class WinImage;

// Makes images over the device layer and sounds over the sound engine.
//
// Images load on either thread. On the main thread the device makes the texture at once. On
// another thread (the initial load) the file is only decoded; the image learns its size and
// keeps the pixels, and the texture is made on the main thread from the environment's queue
// of main-thread work, which runs empty before the game's loadComplete.
class WinResourceLoader : public ResourceLoader {
public:
    WinResourceLoader(const std::string& language, const std::string& fallbackLanguage,
                      WinD3DInterface* device)
        : ResourceLoader(language, fallbackLanguage), device_(device) {}

    bool loadSound(Sound* sound) override;
    bool loadImage(Image* image) override;
    // Reads the file (the one read of it) and gives the image the size its header announces;
    // the decode runs later on any thread and the texture is made on the main thread.
    std::unique_ptr<DeferredImage> deferImage(Image* image) override;
    std::unique_ptr<Image> createImage(const std::string& path) override;
    std::unique_ptr<Sound> createSound(const std::string& path) override;

    // The engine that sound sources come from; none leaves every sound without a source, and
    // then loadSound answers false without looking for the file or saying anything.
    void setSoundEngine(platform::SoundEngine* engine) { soundEngine_ = engine; }
    // The engine's source of that file, added when the engine has none yet; nullptr without an
    // engine or when the file can't be read (why then says why).
    platform::SoundSource* getSoundSource(const std::string& fileName, std::string& why);

    // The files tried for a resource path, in order: the language variant, the fallback's
    // (when there is a fallback), the plain file. The extension includes its dot.
    std::vector<std::string> candidateFiles(const std::string& path,
                                            const std::string& extension) const;
    // The image file of a path: the first candidate that may be read (asked of the system, not
    // opened), else the plain file unchecked.
    std::string findImageFile(const std::string& path) const;

private:
    class Deferred;

    // Makes the texture of pixels decoded off the main thread; main thread only.
    static void upload(WinD3DInterface* device, WinImage* image);

    WinD3DInterface* device_;
    platform::SoundEngine* soundEngine_ = nullptr;
};

// The one place where the environment's resource loader is made: a test's factory wins;
// otherwise a WinResourceLoader.
std::unique_ptr<WinResourceLoader> createResourceLoader(const std::string& language,
                                                        const std::string& fallbackLanguage,
                                                        WinD3DInterface* device);
using ResourceLoaderFactory = std::function<std::unique_ptr<WinResourceLoader>(
    const std::string& language, const std::string& fallbackLanguage, WinD3DInterface* device)>;
// Installs the factory createResourceLoader uses; an empty one restores the WinResourceLoader.
void setResourceLoaderFactory(ResourceLoaderFactory factory);

} // namespace Tarn
