#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zeltest {

// PNG colour types.
enum class PngColour { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

// Writes a PNG file. The samples are given per pixel, row by row, top row first, with as
// many channels as the colour type has (palette: one index per pixel), each in 0..255 for
// 8-bit files and 0..65535 for 16-bit ones. A palette file takes its entries as RGBA
// (entries with alpha below 255 go into the transparency chunk). Answers false on failure.
bool writePng(const std::string& path, int width, int height, PngColour colour, int bitDepth,
              const std::vector<std::uint16_t>& samples,
              const std::vector<std::uint32_t>& paletteRgba = {});

// An 8-bit RGBA PNG from 32-bit ARGB pixels.
bool writeRgbaPng(const std::string& path, int width, int height,
                  const std::vector<std::uint32_t>& argb);

// The width and height of a PNG file from its header; none (0, 0) when it can't be read.
struct PngSize {
    int width = 0;
    int height = 0;
};
PngSize pngSize(const std::string& path);

// The width in a PNG file's header; -1 when the file cannot be read that far.
int pngWidth(const std::string& path);

} // namespace zeltest
