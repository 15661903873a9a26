#pragma once

#include "framework/PersistenceLayer.h"
#include "framework/WideString.h"

namespace Tarn {

class WinPersistenceLayer : public PersistenceLayer {
public:
    WinPersistenceLayer(const WideString& fileName, const char* cipherKey) {
        (void)fileName, (void)cipherKey;
    }
};

} // namespace Tarn
