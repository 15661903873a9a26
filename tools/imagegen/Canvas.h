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
// and gradients add up without rounding until the very end. A canvas holds the whole picture or
// a band of its rows; painting a band sets each of its pixels exactly as painting the whole
// picture would.
class Canvas {
public:
    // The whole picture, transparent.
    Canvas(int width, int height);

    // Makes this the transparent band of `rows` rows from `firstRow` down of a width x height
    // picture, keeping the memory it holds.
    void clear(int width, int height, int firstRow, int rows);

    int width() const { return width_; }
    int height() const { return height_; }
    // A pixel of the band, in the picture's coordinates.
    const Pixel& at(int x, int y) const { return pixels_[index(x, y)]; }

    // Paints one shape over what is there: its glow, then its fill, then its outline.
    void paint(const Shape& shape);

    // 8-bit straight RGBA of the picture, rows from the top, rows outside the band unpainted. A
    // fully transparent pixel takes the colour of the nearest pixel that is not, so a texture
    // filter that mixes neighbours never darkens the edges by blending in black.
    std::vector<std::uint8_t> toRgba8() const;

    // Writes the band's pixels that are not fully transparent, as 8-bit straight RGBA, into
    // their places in the picture's rows; answers how many it wrote.
    std::size_t writeRgba8(std::vector<std::uint8_t>& rgba) const;

private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y - firstRow_) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }
    void paintCopy(const Shape& shape, double degrees, Point offset);

    int width_;
    int height_;
    int firstRow_ = 0;
    int rows_;
    std::vector<Pixel> pixels_;
};

// Paints every shape of the entry on a transparent canvas of its size.
Canvas render(const ImageEntry& image);

// Paints pictures into 8-bit RGBA one after another, to the bit as render(image).toRgba8()
// does, in a band of rows at a time. Every shape paints a band that stays in the processor's
// cache, where a large picture in floating point (38 MB at 1098 x 1098) would stream from
// memory, and first be touched page by page, for each shape. The band, the picture and the
// working memory are kept from one picture to the next.
class RgbaPainter {
public:
    const std::vector<std::uint8_t>& paint(const ImageEntry& image);

private:
    Canvas band_{0, 0};
    std::vector<std::uint8_t> rgba_;
    std::vector<std::size_t> queue_;
};

// Whether the outermost ring of pixels of an 8-bit RGBA picture is fully transparent.
bool borderIsClear(const std::vector<std::uint8_t>& rgba, int width, int height);

} // namespace imagegen
