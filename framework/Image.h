#pragma once

#include "framework/Resource.h"

namespace Tarn {

// A picture file (PNG) drawn through the graphics context. Width and height are the file's
// pixel size, -1 until the image is first loaded; they keep their values after an unload.
class Image : public Resource {
public:
    using Resource::Resource;

    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
};

} // namespace Tarn
