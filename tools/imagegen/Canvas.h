#pragma once

#include "tools/imagegen/ImageDescription.h"

#include <cstdint>
#include <vector>

namespace imagegen {

// Premultiplied colour, each channel 0 to 1.
struct Pixel {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 0;
};

// A picture being painted, in premultiplied floating-point colour so that anti-aliased edges
// and gradients add up without rounding until the very end.
class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    const Pixel& at(int x, int y) const { return pixels_[index(x, y)]; }

    // Paints one shape over what is there: its glow, then its fill, then its outline.
    void paint(const Shape& shape);

    // 8-bit straight RGBA, rows from the top. A fully transparent pixel takes the colour of
    // the nearest pixel that is not, so a texture filter that mixes neighbours never darkens
    // the edges by blending in black.
    std::vector<std::uint8_t> toRgba8() const;

private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }
    void paintCopy(const Shape& shape, double degrees, Point offset);

    int width_;
    int height_;
    std::vector<Pixel> pixels_;
};

// Paints every shape of the entry on a transparent canvas of its size.
Canvas render(const ImageEntry& image);

// Whether the outermost ring of pixels of an 8-bit RGBA picture is fully transparent.
bool borderIsClear(const std::vector<std::uint8_t>& rgba, int width, int height);

} // namespace imagegen
