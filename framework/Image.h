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

    // True while the image is counted but its decode is still to come (read at the start, decoded
    // in the background): it has its size but no texture, and drawing it draws nothing. Set and
    // read on the main thread, and on the loader thread during the initial load.
    bool isDecodePending() const { return decodePending_; }
    void setDecodePending(bool pending) { decodePending_ = pending; }

private:
    bool decodePending_ = false;
};

} // namespace Tarn
