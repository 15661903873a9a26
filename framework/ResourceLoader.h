#pragma once

namespace Tarn {

class ResourceLoader {
public:
    virtual ~ResourceLoader() = default;
};

} // namespace Tarn
