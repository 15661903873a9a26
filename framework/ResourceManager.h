#pragma once

#include <string>

namespace Tarn {

class ResourceLoader;

// Owns every resource declared in the manifest, loads and unloads them by group.
class ResourceManager {
public:
    ResourceManager(ResourceLoader* loader, const char* cipherKey, const std::string& language,
                    const std::string& fallbackLanguage);
    virtual ~ResourceManager() = default;
};

} // namespace Tarn
