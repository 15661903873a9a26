#include "framework/windows/WinTexture.h"

#include "framework/windows/WinD3DInterface.h"
#include "platform/ImageFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Tarn {

unsigned largestPowerOfTwoBelow(unsigned value) {
    unsigned power = 1;
    while (power * 2 < value) {
        power *= 2;
    }
    return power;
}

unsigned nextPowerOfTwo(unsigned value) {
    unsigned power = 1;
    while (power < value && power < (1u << 31)) {
        power *= 2;
    }
    return power;
}

namespace {

// One dimension of the plan; answers the texture's size in that dimension.
int planDimension(const char* name, char letter, int size, unsigned maximum, bool powerOfTwoOnly,
                  int& requested, bool& limited) {
    const auto unsignedSize = static_cast<unsigned>(size);
    if (unsignedSize > maximum) {
        std::printf("WARNING: Maximum texture %s exceeded. %c = %d; max = %u\n", name, letter, size,
                    maximum);
        std::printf("         Scaling.\n");
        std::fflush(stdout);
        requested = static_cast<int>(powerOfTwoOnly ? largestPowerOfTwoBelow(maximum) : maximum);
        limited = true;
        return requested;
    }
    unsigned padded = nextPowerOfTwo(unsignedSize);
    // Padding never goes past a maximum that isn't itself a power of two, unless the device
    // insists on powers of two.
    if (!powerOfTwoOnly && padded > maximum) {
        padded = maximum;
    }
    return static_cast<int>(padded);
}

// Stretches an image over a texture of another size with bilinear filtering (pixel centres
// mapped onto pixel centres, edges clamped).
void stretch(const std::vector<std::uint8_t>& source, int sourceWidth, int sourceHeight,
             std::uint8_t* target, int targetWidth, int targetHeight) {
    const float scaleX = static_cast<float>(sourceWidth) / static_cast<float>(targetWidth);
    const float scaleY = static_cast<float>(sourceHeight) / static_cast<float>(targetHeight);
    auto at = [&](int x, int y, int channel) {
        return static_cast<float>(
            source[(static_cast<std::size_t>(y) * sourceWidth + x) * 4 + channel]);
    };
    for (int y = 0; y < targetHeight; ++y) {
        const float sy = std::clamp((static_cast<float>(y) + 0.5f) * scaleY - 0.5f, 0.0f,
                                    static_cast<float>(sourceHeight - 1));
        const int y0 = static_cast<int>(sy);
        const int y1 = std::min(y0 + 1, sourceHeight - 1);
        const float fy = sy - static_cast<float>(y0);
        for (int x = 0; x < targetWidth; ++x) {
            const float sx = std::clamp((static_cast<float>(x) + 0.5f) * scaleX - 0.5f, 0.0f,
                                        static_cast<float>(sourceWidth - 1));
            const int x0 = static_cast<int>(sx);
            const int x1 = std::min(x0 + 1, sourceWidth - 1);
            const float fx = sx - static_cast<float>(x0);
            for (int c = 0; c < 4; ++c) {
                const float top = at(x0, y0, c) * (1.0f - fx) + at(x1, y0, c) * fx;
                const float bottom = at(x0, y1, c) * (1.0f - fx) + at(x1, y1, c) * fx;
                const float value = top * (1.0f - fy) + bottom * fy;
                target[(static_cast<std::size_t>(y) * targetWidth + x) * 4 + c] =
                    static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f)));
            }
        }
    }
}

// Fully transparent white becomes transparent black in a row of an image, so filtering at the
// edges of transparent areas doesn't bleed white.
constexpr auto kTransparentWhite =
    std::bit_cast<std::uint32_t>(std::array<std::uint8_t, 4>{0xFF, 0xFF, 0xFF, 0x00});

void blackenPixels(std::uint8_t* pixels, int count) {
    for (int x = 0; x < count; ++x, pixels += 4) {
        std::uint32_t pixel;
        std::memcpy(&pixel, pixels, sizeof pixel);
        if (pixel == kTransparentWhite) {
            std::memset(pixels, 0, 3);
        }
    }
}

// Four pixels at a time: xor-ed with the key, a pixel equal to it leaves a zero 32-bit lane, and
// (lane - 1) & ~lane has its top bit set in some lane exactly when one lane is zero. Only such
// groups are looked at pixel by pixel; most have no transparent white.
void blackenTransparentWhite(std::uint8_t* row, int width) {
    constexpr std::uint64_t kKeys = std::uint64_t{kTransparentWhite} * 0x0000000100000001u;
    constexpr std::uint64_t kLaneOnes = 0x0000000100000001u;
    constexpr std::uint64_t kLaneTops = 0x8000000080000000u;
    int x = 0;
    for (; x + 4 <= width; x += 4, row += 16) {
        std::uint64_t pairs[2];
        std::memcpy(pairs, row, sizeof pairs);
        const std::uint64_t first = pairs[0] ^ kKeys;
        const std::uint64_t second = pairs[1] ^ kKeys;
        if ((((first - kLaneOnes) & ~first) | ((second - kLaneOnes) & ~second)) & kLaneTops) {
            blackenPixels(row, 4);
        }
    }
    blackenPixels(row, width - x);
}

void printCreateFailure(const DecodedTexture& texture, platform::VideoResult result,
                        const std::string& detail) {
    std::printf("WARNING: D3DXCreateTextureFromFileEx failed for '%s'\n", texture.path.c_str());
    std::printf("w=%d h=%d filter=0x%x colorKey=0x%x\n", texture.plan.requestedWidth,
                texture.plan.requestedHeight, texture.plan.filter, texture.colourKey);
    std::fflush(stdout);
    WinD3DInterface::printResult(result, detail);
}

} // namespace

TexturePlan planTexture(int width, int height, const TextureLimits& limits) {
    TexturePlan plan;
    bool limitedWidth = false;
    bool limitedHeight = false;
    plan.textureWidth = planDimension("width", 'w', width, limits.maxWidth, limits.powerOfTwoOnly,
                                      plan.requestedWidth, limitedWidth);
    plan.textureHeight = planDimension("height", 'h', height, limits.maxHeight,
                                       limits.powerOfTwoOnly, plan.requestedHeight, limitedHeight);
    plan.scaled = limitedWidth || limitedHeight;
    plan.filter = plan.scaled ? kFilterLinear : kFilterNone;
    return plan;
}

namespace {

std::optional<DecodedTexture> decodeTexture(const std::string& path,
                                            std::vector<std::uint8_t>* bytes,
                                            const TextureLimits& limits) {
    platform::ImageReader reader;
    std::string error;
    // One line: the file as it was looked for, and why it gives no picture.
    const auto unreadable = [&path, &error] {
        std::printf("WARNING: the image '%s' cannot be read: %s\n", path.c_str(), error.c_str());
        std::fflush(stdout);
        return std::nullopt;
    };
    if (!(bytes != nullptr ? reader.open(std::move(*bytes), path, error)
                           : reader.open(path, error))) {
        return unreadable();
    }

    DecodedTexture texture;
    texture.path = path;
    const int width = reader.width();
    const int height = reader.height();
    texture.image = ImageInfo{width, height};
    texture.plan = planTexture(width, height, limits);
    texture.colourKey = reader.eightBitsWithAlpha() ? 0x00FFFFFFu : 0u;

    const int w = texture.plan.textureWidth;
    const int h = texture.plan.textureHeight;
    if (w <= 0 || h <= 0 || width <= 0 || height <= 0) {
        printCreateFailure(texture, platform::VideoResult::InvalidCall, "empty texture");
        return std::nullopt;
    }
    if (!limits.pixels) {
        return texture;
    }
    // A colour-keyed file's rows are blackened as they are decoded.
    const platform::ImageReader::RowChange keyed =
        texture.colourKey != 0 ? blackenTransparentWhite : nullptr;
    // The texture starts transparent black.
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    if (!texture.rgba.allocate(rowBytes * static_cast<std::size_t>(h))) {
        printCreateFailure(texture, platform::VideoResult::OutOfMemory, "");
        return std::nullopt;
    }
    if (texture.plan.scaled) {
        // The whole image first, then stretched over every texel.
        std::vector<std::uint8_t> image(static_cast<std::size_t>(width) * height * 4);
        if (!reader.read(image.data(), static_cast<std::size_t>(width) * 4, error, keyed)) {
            return unreadable();
        }
        stretch(image, width, height, texture.rgba.data(), w, h);
        return texture;
    }
    // The image's rows go straight into the texture's top-left corner; the rest stays as it
    // is, transparent black.
    if (!reader.read(texture.rgba.data(), rowBytes, error, keyed)) {
        return unreadable();
    }
    return texture;
}

} // namespace

std::optional<DecodedTexture> decodeTexture(const std::string& path, const TextureLimits& limits) {
    return decodeTexture(path, nullptr, limits);
}

std::optional<DecodedTexture> decodeTexture(const std::string& path,
                                            std::vector<std::uint8_t> bytes,
                                            const TextureLimits& limits) {
    return decodeTexture(path, &bytes, limits);
}

WinTexture::WinTexture(std::shared_ptr<platform::VideoDevice> device, platform::TextureId id,
                       const ImageInfo& image, const TexturePlan& plan)
    : device_(std::move(device)), id_(id), image_(image), width_(plan.textureWidth),
      height_(plan.textureHeight), scaled_(plan.scaled) {}

WinTexture::~WinTexture() {
    device_->releaseTexture(id_);
}

bool WinTexture::isValid() const {
    return device_->isTextureValid(id_);
}

} // namespace Tarn
