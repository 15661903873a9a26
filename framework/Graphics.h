#pragma once

namespace Tarn {

class Graphics {
public:
    virtual ~Graphics() = default;
};

} // namespace Tarn
