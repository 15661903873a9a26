// The platform's image loader: pictures read into memory the caller lays out, as SDL_image reads
// them, and damaged PNG files refused before decoding, with a reason.
#include "platform/ImageFile.h"

#include "support/FileOpens.h"
#include "support/PngWriter.h"
#include "support/TempDir.h"

#include <SDL_image.h>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(ImageFile, PngWhoseChunksRunPastTheEndIsRefused) {
    zeltest::TempDir dir;
    const std::string good = dir.file("good.png");
    ASSERT_TRUE(zeltest::writeRgbaPng(good, 2, 2, {0xFF102030, 0xFF405060, 0x80708090, 0}));
    const std::string bytes = zeltest::readFile(good);
    // The signature, then IHDR (8 + 13 + 4 bytes): the next chunk's length starts at 33.
    ASSERT_EQ(bytes.substr(12, 4), "IHDR");
    std::string longChunk = bytes;
    longChunk[33] = '\x02'; // 33 MB more than the file holds
    const std::string noEnd = bytes.substr(0, bytes.size() - 12);

    platform::initImageLoading();
    platform::ImageFile image;
    std::string error;
    ASSERT_TRUE(platform::loadImageFile(good, image, error)) << error;
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.rgba.size(), 16u);
    for (const auto& [name, damaged] : std::vector<std::pair<std::string, std::string>>{
             {"long chunk", longChunk}, {"no IEND", noEnd}}) {
        SCOPED_TRACE(name);
        error.clear();
        EXPECT_FALSE(platform::loadImageFile(dir.write(name + ".png", damaged), image, error));
        EXPECT_EQ(error, "the PNG file is damaged: a chunk runs past its end, or it has no IEND");
        EXPECT_EQ(image.width, 0);
    }
}

// The pixel at (x, y) as SDL_image decodes the file, R G B A, a colour-keyed pixel transparent.
std::vector<int> sdlPixel(SDL_Surface* surface, int x, int y) {
    const auto* p = static_cast<const std::uint8_t*>(surface->pixels) +
                    static_cast<std::size_t>(y) * surface->pitch +
                    static_cast<std::size_t>(x) * surface->format->BytesPerPixel;
    std::uint32_t value = 0;
    for (int i = surface->format->BytesPerPixel - 1; i >= 0; --i) {
        value = (value << 8) | p[i];
    }
    Uint8 r, g, b, a;
    SDL_GetRGBA(value, surface->format, &r, &g, &b, &a);
    if ((surface->flags & SDL_SRCCOLORKEY) != 0 && value == surface->format->colorkey) {
        a = 0;
    }
    return {r, g, b, a};
}

// Read row by row into the caller's memory (the game's own pictures) or whole (any other kind),
// a picture comes out as SDL_image decodes it, the bytes past each row stay as they were, and
// the file is opened once.
TEST(ImageFile, RowsInTheCallersMemoryAreWhatSdlImageDecodes) {
    using zeltest::PngColour;
    struct Case {
        const char* what;
        PngColour colour;
        int bitDepth;
        int channels; // samples per pixel in the file
    };
    const Case cases[] = {
        {"RGBA 8", PngColour::Rgba, 8, 4},
        {"RGB 8", PngColour::Rgb, 8, 3},
        {"grey and alpha 8", PngColour::GreyAlpha, 8, 2},
        {"grey 8", PngColour::Grey, 8, 1},
        {"RGBA 16", PngColour::Rgba, 16, 4},
        {"palette", PngColour::Palette, 8, 1},
    };
    constexpr int kWidth = 5;
    constexpr int kHeight = 3;
    constexpr std::size_t kRowBytes = kWidth * 4 + 12;
    zeltest::TempDir dir;
    platform::initImageLoading();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint16_t> samples;
        for (int i = 0; i < kWidth * kHeight * c.channels; ++i) {
            const int value = (i * 37 + 11) % 256;
            samples.push_back(static_cast<std::uint16_t>(c.colour == PngColour::Palette ? i % 3
                                                         : c.bitDepth == 16 ? value * 257
                                                                            : value));
        }
        // A palette with one transparent entry: SDL_image keys it.
        const std::vector<std::uint32_t> palette = {0x102030FF, 0x40506000, 0x708090FF};
        const std::string file = dir.file(std::string(c.what) + ".png");
        ASSERT_TRUE(
            zeltest::writePng(file, kWidth, kHeight, c.colour, c.bitDepth, samples, palette));

        platform::ImageReader reader;
        std::string error;
        zeltest::FileOpens opened(dir.path());
        ASSERT_TRUE(reader.open(file, error)) << error;
        ASSERT_EQ(reader.width(), kWidth);
        ASSERT_EQ(reader.height(), kHeight);
        std::vector<std::uint8_t> memory(kRowBytes * kHeight, 0xAB);
        ASSERT_TRUE(reader.read(memory.data(), kRowBytes, error)) << error;
        EXPECT_EQ(opened.opens(std::string(c.what) + ".png"), 1)
            << "header and pixels from one read";

        SDL_Surface* surface = IMG_Load(file.c_str());
        ASSERT_NE(surface, nullptr);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const std::uint8_t* p = &memory[y * kRowBytes + x * 4];
                EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), sdlPixel(surface, x, y))
                    << x << ", " << y;
            }
            for (std::size_t i = kWidth * 4; i < kRowBytes; ++i) {
                EXPECT_EQ(memory[y * kRowBytes + i], 0xAB) << "past row " << y;
            }
        }
        SDL_FreeSurface(surface);
    }
}

} // namespace
