#pragma once

#include "framework/Graphics.h"

namespace Tarn {

class WinD3DInterface;

class WinGraphics : public Graphics {
public:
    explicit WinGraphics(WinD3DInterface* device) { (void)device; }
};

} // namespace Tarn
