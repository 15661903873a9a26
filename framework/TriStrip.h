#pragma once

namespace Tarn {

class TriStrip {
public:
    virtual ~TriStrip() = default;
};

} // namespace Tarn
