#include "platform/ImageFile.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

// The PNG header: the signature, then the IHDR chunk with width, height, bit depth and
// colour type (4 grey with alpha, 6 RGBA).
struct PngHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int colourType = 0;
};

bool readPngHeader(const std::string& path, PngHeader& png) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    unsigned char header[26];
    const bool complete = std::fread(header, 1, sizeof header, file) == sizeof header;
    std::fclose(file);
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!complete || std::memcmp(header, signature, 8) != 0 ||
        std::memcmp(header + 12, "IHDR", 4) != 0) {
        return false;
    }
    auto bigEndian = [&](int at) {
        return (std::uint32_t{header[at]} << 24) | (std::uint32_t{header[at + 1]} << 16) |
               (std::uint32_t{header[at + 2]} << 8) | std::uint32_t{header[at + 3]};
    };
    png.width = bigEndian(16);
    png.height = bigEndian(20);
    png.bitDepth = header[24];
    png.colourType = header[25];
    return true;
}

// Whether a PNG file's chunks, walked from the signature to IEND, each lie inside the file. The
// decoder trusts a chunk's length and, given one that runs past the end of a short file, spends
// minutes on reads that return nothing; such a file is refused before it is decoded. A file that
// is not a PNG passes: it is the decoder's to refuse.
bool pngChunksFit(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return true;
    }
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char head[8];
    bool fits = true;
    if (std::fread(head, 1, 8, file) == 8 && std::memcmp(head, signature, 8) == 0 &&
        std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        long at = 8;
        fits = false;
        while (at + 8 <= size && std::fseek(file, at, SEEK_SET) == 0 &&
               std::fread(head, 1, 8, file) == 8) {
            const std::uint32_t length = (std::uint32_t{head[0]} << 24) |
                                         (std::uint32_t{head[1]} << 16) |
                                         (std::uint32_t{head[2]} << 8) | std::uint32_t{head[3]};
            // Length, type, data and CRC.
            if (length > 0x7FFFFFFFu || static_cast<long>(length) > size - at - 12) {
                break;
            }
            if (std::memcmp(head + 4, "IEND", 4) == 0) {
                fits = true;
                break;
            }
            at += 12 + static_cast<long>(length);
        }
    }
    std::fclose(file);
    return fits;
}

std::uint32_t readPixel(const std::uint8_t* p, int bytesPerPixel) {
    switch (bytesPerPixel) {
    case 1:
        return p[0];
    case 2: {
        std::uint16_t value;
        std::memcpy(&value, p, sizeof value);
        return value;
    }
    case 3:
        if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
            return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16);
        }
        return std::uint32_t{p[2]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[0]} << 16);
    default: {
        std::uint32_t value;
        std::memcpy(&value, p, sizeof value);
        return value;
    }
    }
}

} // namespace

void initImageLoading() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG); });
}

bool loadImageFile(const std::string& path, ImageFile& image, std::string& error) {
    image = ImageFile{};
    // The size is read from the header before anything is decoded: a small file can announce
    // an image of gigabytes.
    PngHeader png;
    const bool isPng = readPngHeader(path, png);
    if (isPng && (png.width > kMaxImageSide || png.height > kMaxImageSide ||
                  std::uint64_t{png.width} * png.height > kMaxImagePixels)) {
        error = "the image is too large to decode (" + std::to_string(png.width) + " x " +
                std::to_string(png.height) + " pixels; at most " + std::to_string(kMaxImageSide) +
                " on a side and " + std::to_string(kMaxImagePixels) + " pixels)";
        return false;
    }
    if (!pngChunksFit(path)) {
        error = "the PNG file is damaged: a chunk runs past its end, or it has no IEND";
        return false;
    }
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (surface == nullptr) {
        error = IMG_GetError();
        return false;
    }
    if (isPng) {
        image.eightBitsWithAlpha =
            png.bitDepth == 8 && (png.colourType == 4 || png.colourType == 6);
    }
    image.width = surface->w;
    image.height = surface->h;
    image.rgba.resize(static_cast<std::size_t>(surface->w) * surface->h * 4);
    const bool mustLock = SDL_MUSTLOCK(surface);
    if (mustLock) {
        SDL_LockSurface(surface);
    }
    const SDL_PixelFormat* format = surface->format;
    const bool keyed = (surface->flags & SDL_SRCCOLORKEY) != 0;
    const int bytesPerPixel = format->BytesPerPixel;
    std::uint8_t* out = image.rgba.data();
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) +
                          static_cast<std::size_t>(y) * surface->pitch;
        for (int x = 0; x < surface->w; ++x) {
            const std::uint32_t pixel = readPixel(row + x * bytesPerPixel, bytesPerPixel);
            Uint8 r, g, b, a;
            SDL_GetRGBA(pixel, surface->format, &r, &g, &b, &a);
            if (keyed && pixel == format->colorkey) {
                a = 0;
            }
            out[0] = r;
            out[1] = g;
            out[2] = b;
            out[3] = a;
            out += 4;
        }
    }
    if (mustLock) {
        SDL_UnlockSurface(surface);
    }
    SDL_FreeSurface(surface);
    return true;
}

} // namespace platform
