#pragma once

// A frame read back from a window (rows from the top, 0xAARRGGBB) and the questions the display
// tests ask of it by screen fraction.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zeltest {

class FramePixels {
public:
    FramePixels(int width, int height) : frameWidth(width), frameHeight(height) {}

    // The pixel's colour without alpha.
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y * frameWidth + x)] & 0xFFFFFF;
    }
    // The pixel row of a height fraction measured from the bottom.
    int row(double fy) const { return frameHeight - static_cast<int>(fy * frameHeight); }
    // Whether some pixel of the band of rows around fy between the two x fractions is near
    // white (every channel at least 0xC0): text, in the fonts' smoothed white.
    bool brightBetween(double x0, double x1, double fy) const {
        for (int y = row(fy) - 6; y <= row(fy) + 6; ++y) {
            for (int x = static_cast<int>(x0 * frameWidth); x < static_cast<int>(x1 * frameWidth);
                 ++x) {
                const std::uint32_t c = at(x, y);
                if ((c >> 16) >= 0xC0 && ((c >> 8) & 0xFF) >= 0xC0 && (c & 0xFF) >= 0xC0) {
                    return true;
                }
            }
        }
        return false;
    }

    std::vector<std::uint32_t> pixels;

private:
    int frameWidth;
    int frameHeight;
};

} // namespace zeltest
