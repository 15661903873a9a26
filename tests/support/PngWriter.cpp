/*
 * Writes PNG files through libpng and reads the size back from a file's header. Both writers first
 * check that the number of values matches the size given, then lay the pixels out as bytes and
 * hand them to writeRows, which opens the file and passes pointers to its rows on to encode. A
 * failure at any of these steps comes back as false, and a file already begun stays on disk.
 */
#include "support/PngWriter.h"

#include <cstdio>
#include <fstream>
#include <png.h>

namespace zeltest {

namespace {

int channels(PngColour colour) {
    switch (colour) {
    case PngColour::Grey:
    case PngColour::Palette:
        return 1;
    case PngColour::GreyAlpha:
        return 2;
    case PngColour::Rgb:
        return 3;
    case PngColour::Rgba:
        return 4;
    }
    // Reached only by a value that is none of the enumerators.
    return 1;
}

// libpng reports errors by jumping back here; nothing this function changes after the
// setjmp is read after the jump.
bool encode(std::FILE* file, png_uint_32 width, png_uint_32 height, int bitDepth, int colourType,
            std::vector<png_color>* palette, std::vector<png_byte>* alphas,
            std::vector<png_bytep>* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, bitDepth, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Only a palette picture brings entries here. Both chunks must be set before png_write_info,
    // which writes them out ahead of the pixels.
    if (!palette->empty()) {
        png_set_PLTE(png, info, palette->data(), static_cast<int>(palette->size()));
        png_set_tRNS(png, info, alphas->data(), static_cast<int>(alphas->size()), nullptr);
    }
    png_write_info(png, info);
    png_write_image(png, rows->data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Writes the rows of bytes, each rowBytes long, as a PNG file.
bool writeRows(const std::string& path, int width, int height, PngColour colour, int bitDepth,
               std::vector<png_byte>& pixels, std::size_t rowBytes, std::vector<png_color>* palette,
               std::vector<png_byte>* alphas) {
    // The rows point into pixels and copy nothing, so pixels must keep its size and place until
    // encode returns.
    std::vector<png_bytep> rows;
    rows.reserve(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        rows.push_back(&pixels[static_cast<std::size_t>(y) * rowBytes]);
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    // The enumerators carry PNG's own colour type numbers, so the cast is all libpng needs.
    const bool written =
        encode(file, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bitDepth,
               static_cast<int>(colour), palette, alphas, &rows);
    // fclose stands first so that the file is closed even when encoding failed; its result also
    // tells of buffered bytes that could not be written.
    return std::fclose(file) == 0 && written;
}

} // namespace

bool writePng(const std::string& path, int width, int height, PngColour colour, int bitDepth,
              const std::vector<std::uint16_t>& samples,
              const std::vector<std::uint32_t>& paletteRgba) {
    const int n = channels(colour);
    if (samples.size() != static_cast<std::size_t>(width) * height * n) {
        return false;
    }
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    if (colour == PngColour::Palette) {
        for (std::uint32_t entry : paletteRgba) {
            // An entry holds red in its top byte and alpha in its lowest: 0x11223380 gives the
            // colour 11 22 33 and the alpha 80.
            palette.push_back({static_cast<png_byte>(entry >> 24),
                               static_cast<png_byte>(entry >> 16),
                               static_cast<png_byte>(entry >> 8)});
            alphas.push_back(static_cast<png_byte>(entry));
        }
    }
    const int bytesPerSample = bitDepth == 16 ? 2 : 1;
    // For example, 3 pixels of 16-bit Rgb take 3 * 3 * 2 = 18 bytes a row.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * n * bytesPerSample;
    std::vector<png_byte> pixels(rowBytes * height);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (bytesPerSample == 2) {
            // PNG stores 16-bit samples high byte first: 0x1234 becomes 12 34, whatever the
            // machine's own order.
            pixels[i * 2] = static_cast<png_byte>(samples[i] >> 8);
            pixels[i * 2 + 1] = static_cast<png_byte>(samples[i]);
        } else {
            // Only the low byte is kept, so a sample above 255 wraps: 256 is written as 0.
            pixels[i] = static_cast<png_byte>(samples[i]);
        }
    }
    return writeRows(path, width, height, colour, bitDepth, pixels, rowBytes, &palette, &alphas);
}

// Straight to the bytes of the rows: a display test saves frames of millions of pixels, and a
// sample at a time through writePng's 16-bit samples costs it a second in the sanitizer build.
bool writeRgbaPng(const std::string& path, int width, int height,
                  const std::vector<std::uint32_t>& argb) {
    if (argb.size() != static_cast<std::size_t>(width) * height) {
        return false;
    }
    std::vector<png_byte> pixels(argb.size() * 4);
    png_byte* out = pixels.data();
    for (const std::uint32_t pixel : argb) {
        // ARGB has alpha on top, while PNG wants it last: 0x80112233 becomes 11 22 33 80.
        out[0] = static_cast<png_byte>(pixel >> 16);
        out[1] = static_cast<png_byte>(pixel >> 8);
        out[2] = static_cast<png_byte>(pixel);
        out[3] = static_cast<png_byte>(pixel >> 24);
        out += 4;
    }
    std::vector<png_color> noPalette;
    std::vector<png_byte> noAlphas;
    return writeRows(path, width, height, PngColour::Rgba, 8, pixels,
                     static_cast<std::size_t>(width) * 4, &noPalette, &noAlphas);
}

PngSize pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    // A missing file or one shorter than 24 bytes fails the read, and the size stays 0 by 0.
    if (!in) {
        return {};
    }
    // The signature (8 bytes), the IHDR chunk's length and type (8), then width and height.
    const auto bigEndian = [&header](int at) {
        return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
    };
    // Bytes 00 00 05 00 at 16 give a width of 5 * 256 = 1280.
    return {bigEndian(16), bigEndian(20)};
}

int pngWidth(const std::string& path) {
    const PngSize size = pngSize(path);
    return size.width > 0 ? size.width : -1;
}

} // namespace zeltest
