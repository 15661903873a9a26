#pragma once

#include "platform/ImageFile.h"
#include "platform/Video.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tarn {

// What the device allows of a texture. Read from the device on the main thread at every
// device set-up and cached, so the loader thread can size textures without touching it.
struct TextureLimits {
    unsigned maxWidth = 4096;
    unsigned maxHeight = 4096;
    bool powerOfTwoOnly = false;
    // Whether the device uses the textures' pixels; without, an image is read for its size
    // only and its texture made without pixels.
    bool pixels = true;
};

// The size of an image file.
struct ImageInfo {
    int width = 0;
    int height = 0;
};

// Filters, as the texture messages print them.
constexpr unsigned kFilterNone = 1;
constexpr unsigned kFilterLinear = 3;

// How an image of a given size becomes a texture:
// - Each dimension is padded to the next power of two; the image sits in the texture's
//   top-left corner, the rest transparent black (filter none).
// - A dimension above the device's maximum is limited to the maximum, or on a device that
//   needs powers of two to the largest power of two strictly below it; then the whole image
//   is stretched over the whole texture (filter linear) and the texture counts as scaled.
// A dimension that is not limited is "default" (-1) in the request.
struct TexturePlan {
    int requestedWidth = -1;
    int requestedHeight = -1;
    unsigned filter = kFilterNone;
    int textureWidth = 0;
    int textureHeight = 0;
    bool scaled = false;
};

// Plans the texture of a width x height image; prints the warnings for limited dimensions.
TexturePlan planTexture(int width, int height, const TextureLimits& limits);

// The largest power of two strictly below the value; 1 for 2 or less.
unsigned largestPowerOfTwoBelow(unsigned value);
unsigned nextPowerOfTwo(unsigned value);

// A texture image decoded and laid out, ready for the device.
struct DecodedTexture {
    std::string path;
    ImageInfo image;             // the file's size
    TexturePlan plan;            // texture size, request, filter, scaled
    std::uint32_t colourKey = 0; // 0x00FFFFFF for PNGs with 8-bit channels and alpha, else 0
    platform::PixelBuffer rgba;  // plan.textureWidth x plan.textureHeight, R G B A bytes
};

// Reads an image file and lays it out as a texture under the limits: the first half of
// loading a texture, safe on the loader thread. Fully transparent white pixels of a
// colour-keyed file become transparent black. Prints the texture warnings and answers
// nothing when the file can't be read. An image that fits is decoded straight into the
// texture's rows; only the padding is cleared. Under limits without pixels only the file's
// header is read: rgba stays empty, and damage in the image data goes unseen.
std::optional<DecodedTexture> decodeTexture(const std::string& path, const TextureLimits& limits);
// The same from the file's bytes, read before (the path names the file in the warnings).
std::optional<DecodedTexture> decodeTexture(const std::string& path,
                                            std::vector<std::uint8_t> bytes,
                                            const TextureLimits& limits);

// A texture on the device. Released when destroyed (from any thread); after a device reset
// it is stale and draws as no texture.
class WinTexture {
public:
    WinTexture(std::shared_ptr<platform::VideoDevice> device, platform::TextureId id,
               const ImageInfo& image, const TexturePlan& plan);
    ~WinTexture();
    WinTexture(const WinTexture&) = delete;
    WinTexture& operator=(const WinTexture&) = delete;

    platform::TextureId id() const { return id_; }
    // The texture's own size (padded or limited).
    int width() const { return width_; }
    int height() const { return height_; }
    // The image file's size.
    int imageWidth() const { return image_.width; }
    int imageHeight() const { return image_.height; }
    bool scaled() const { return scaled_; }
    // False once the device lost the context the texture was made in.
    bool isValid() const;

private:
    std::shared_ptr<platform::VideoDevice> device_;
    platform::TextureId id_;
    ImageInfo image_;
    int width_;
    int height_;
    bool scaled_;
};

} // namespace Tarn
