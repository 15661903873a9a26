#pragma once

#include "framework/Resource.h"

namespace Tarn {

// A sound file, played through the sound player.
class Sound : public Resource {
public:
    using Resource::Resource;
};

} // namespace Tarn
