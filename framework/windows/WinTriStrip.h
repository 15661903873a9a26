#pragma once

#include "framework/TriStrip.h"

namespace Tarn {

class WinTriStrip : public TriStrip {
public:
    explicit WinTriStrip(int vertexCount) { (void)vertexCount; }
};

} // namespace Tarn
