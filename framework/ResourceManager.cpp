#include "framework/ResourceManager.h"

namespace Tarn {

ResourceManager::ResourceManager(ResourceLoader* loader, const char* cipherKey,
                                 const std::string& language, const std::string& fallbackLanguage) {
    (void)loader, (void)cipherKey, (void)language, (void)fallbackLanguage;
}

Sound* ResourceManager::getSound(const std::string& id) {
    (void)id;
    return nullptr;
}

} // namespace Tarn
