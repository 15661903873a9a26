#include "framework/ResourceManager.h"

namespace Tarn {

ResourceManager::ResourceManager(ResourceLoader* loader, const char* cipherKey,
                                 const std::string& language, const std::string& fallbackLanguage) {
    (void)loader, (void)cipherKey, (void)language, (void)fallbackLanguage;
}

} // namespace Tarn
