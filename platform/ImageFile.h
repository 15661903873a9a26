#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Prepares the image decoders. Call once on the main thread before images are decoded on
// other threads.
void initImageLoading();

// An image file decoded to 8-bit RGBA.
struct ImageFile {
    int width = 0;
    int height = 0;
    // A PNG with 8 bits per channel and an alpha channel (RGBA or grey with alpha).
    bool eightBitsWithAlpha = false;
    // width x height pixels as R, G, B, A bytes, top row first.
    std::vector<std::uint8_t> rgba;
};

// The largest image decoded: no device takes a texture wider or taller than 16384 pixels, and
// a larger image would only be scaled down after its whole decoded size (4 bytes a pixel) was
// held in memory. A PNG whose header announces more is refused before it is decoded.
constexpr std::uint32_t kMaxImageSide = 16384;
constexpr std::uint64_t kMaxImagePixels = std::uint64_t{1} << 26; // 256 MiB decoded

// Reads and decodes an image file (PNG, or any format SDL_image reads). A colour-keyed pixel
// (a palette's transparent entry) comes out with alpha 0. Safe on any thread once
// initImageLoading has run; touches no video state. On failure answers false with the
// reason in error.
bool loadImageFile(const std::string& path, ImageFile& image, std::string& error);

} // namespace platform
