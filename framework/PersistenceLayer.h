#pragma once

namespace Tarn {

class PersistenceLayer {
public:
    virtual ~PersistenceLayer() = default;
};

} // namespace Tarn
