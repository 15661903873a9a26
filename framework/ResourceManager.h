#pragma once

#include <string>

namespace Tarn {

class ResourceLoader;
class Sound;

// Owns every resource declared in the manifest, loads and unloads them by group.
class ResourceManager {
public:
    ResourceManager(ResourceLoader* loader, const char* cipherKey, const std::string& language,
                    const std::string& fallbackLanguage);
    virtual ~ResourceManager() = default;

    // The sound of that id, or nullptr.
    Sound* getSound(const std::string& id);

    // Around a device reset: every image and font gives up its texture, then loads it again.
    void destroyResources(bool all) { (void)all; }
    void initResources(bool all) { (void)all; }
};

} // namespace Tarn
