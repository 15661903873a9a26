#pragma once

namespace Tarn {

class Storage {
public:
    virtual ~Storage() = default;
};

} // namespace Tarn
