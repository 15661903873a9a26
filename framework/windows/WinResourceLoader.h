#pragma once

#include "framework/ResourceLoader.h"

#include <string>

namespace Tarn {

class WinD3DInterface;

class WinResourceLoader : public ResourceLoader {
public:
    WinResourceLoader(const std::string& language, const std::string& fallbackLanguage,
                      WinD3DInterface* device) {
        (void)language, (void)fallbackLanguage, (void)device;
    }
};

} // namespace Tarn
