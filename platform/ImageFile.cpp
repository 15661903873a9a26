#include "platform/ImageFile.h"

#include "platform/RegularFile.h"

#include <SDL.h>
#include <SDL_image.h>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <png.h>
#include <sys/mman.h>

namespace platform {

namespace {

// The PNG header: the signature, then the IHDR chunk with width, height, bit depth, colour
// type (2 RGB, 4 grey with alpha, 6 RGBA) and interlace method.
struct PngHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int interlace = 0;
};

// The signature every PNG file starts with.
const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t bigEndian(const std::uint8_t* at) {
    return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) |
           (std::uint32_t{at[2]} << 8) | std::uint32_t{at[3]};
}

bool readPngHeader(const std::vector<std::uint8_t>& bytes, PngHeader& png) {
    if (bytes.size() < 29 || std::memcmp(bytes.data(), kPngSignature, 8) != 0 ||
        std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
        return false;
    }
    png.width = bigEndian(bytes.data() + 16);
    png.height = bigEndian(bytes.data() + 20);
    png.bitDepth = bytes[24];
    png.colourType = bytes[25];
    png.interlace = bytes[28];
    return true;
}

// Whether a PNG file's chunks, walked from the signature to IEND, each lie inside the file. A
// chunk that runs past the end of a short file would only fail late in the decode; such a file
// is refused before it is decoded. A file that is not a PNG passes: it is the decoder's to
// refuse.
bool pngChunksFit(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kPngSignature, 8) != 0) {
        return true;
    }
    const std::size_t size = bytes.size();
    std::size_t at = 8;
    while (at + 8 <= size) {
        const std::uint32_t length = bigEndian(bytes.data() + at);
        // Length, type, data and CRC.
        if (length > 0x7FFFFFFFu || std::size_t{length} + 12 > size - at) {
            return false;
        }
        if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0) {
            return true;
        }
        at += 12 + std::size_t{length};
    }
    return false;
}

// What libpng found wrong, as the reason a picture is not read.
std::string damagedPng(const std::string& message) {
    return "the PNG file is damaged (" + message + ")";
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

// What libpng reports goes into the reader's message, and the read jumps back out of libpng.
[[noreturn]] void pngError(png_structp png, png_const_charp message) {
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text != nullptr) {
        *text = message != nullptr ? message : "unknown error";
    }
    png_longjmp(png, 1);
}

} // namespace

// A PNG read row by row by libpng, with the transforms that give R, G, B, A bytes.
struct ImageReader::Png {
    ~Png() {
        if (png != nullptr) {
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        }
    }
    // The file's bytes, read from the start.
    const std::vector<std::uint8_t>* bytes = nullptr;
    std::size_t at = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_bytep> rows;
    std::string message;
};

namespace {

// Whether the PNG reads straight into RGBA rows: 8 bits per channel, RGB, grey with alpha or
// RGBA, not interlaced (a transparency chunk is seen only once the header is read).
bool readsByRows(const PngHeader& png) {
    return png.bitDepth == 8 &&
           (png.colourType == 2 || png.colourType == 4 || png.colourType == 6) &&
           png.interlace == 0;
}

// libpng reads the file's bytes from memory; a read past their end is damage.
void readPngBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* p = static_cast<ImageReader::Png*>(png_get_io_ptr(png));
    if (length > p->bytes->size() - p->at) {
        png_error(png, "Read Error: the file ends early");
    }
    std::memcpy(out, p->bytes->data() + p->at, length);
    p->at += length;
}

} // namespace

// libpng jumps back here on an error: nothing in these two functions has a destructor to skip.
bool ImageReader::startPng(Png& p) {
    p.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &p.message, pngError, nullptr);
    if (p.png == nullptr) {
        return false;
    }
    p.info = png_create_info_struct(p.png);
    if (p.info == nullptr) {
        return false;
    }
    if (setjmp(png_jmpbuf(p.png))) {
        return false;
    }
    png_set_read_fn(p.png, &p, readPngBytes);
    png_read_info(p.png, p.info);
    if (png_get_valid(p.png, p.info, PNG_INFO_tRNS) != 0) {
        p.message.clear();
        return false;
    }
    const int colourType = png_get_color_type(p.png, p.info);
    if (colourType == PNG_COLOR_TYPE_RGB) {
        png_set_filler(p.png, 0xFF, PNG_FILLER_AFTER);
    } else if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(p.png);
    }
    png_read_update_info(p.png, p.info);
    return png_get_rowbytes(p.png, p.info) ==
           static_cast<std::size_t>(png_get_image_width(p.png, p.info)) * 4;
}

bool ImageReader::readPngRows(Png& p, RowChange eachRow) {
    if (setjmp(png_jmpbuf(p.png))) {
        return false;
    }
    // Like SDL_image, nothing after the image data is read: a damaged trailing chunk costs
    // nothing that is drawn. The file is not interlaced (readsByRows): each row is read once,
    // whole, as png_read_image would read it (png_read_update_info has started the rows).
    const auto width = static_cast<int>(png_get_image_width(p.png, p.info));
    for (png_bytep row : p.rows) {
        png_read_row(p.png, row, nullptr);
        if (eachRow != nullptr) {
            eachRow(row, width);
        }
    }
    return true;
}

namespace {

// Buffers from this size on are mapped from the system: they are texture-sized, and calloc
// would clear memory it reuses. Huge pages are 2 MiB apart.
constexpr std::size_t kMappedFrom = std::size_t{1} << 22;
constexpr std::size_t kHugePage = std::size_t{1} << 21;

} // namespace

bool PixelBuffer::allocate(std::size_t size) {
    release();
    if (size == 0) {
        return true;
    }
    if (size < kMappedFrom) {
        data_ = static_cast<std::uint8_t*>(std::calloc(size, 1));
        size_ = data_ != nullptr ? size : 0;
        return data_ != nullptr;
    }
    // A huge page must start on a 2 MiB boundary: map one more, keep the aligned part.
    const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* mapped = ::mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return false;
    }
    auto* start = static_cast<std::uint8_t*>(mapped);
    const std::size_t lead =
        (kHugePage - reinterpret_cast<std::uintptr_t>(start) % kHugePage) % kHugePage;
    if (lead > 0) {
        ::munmap(start, lead);
    }
    ::munmap(start + lead + rounded, kHugePage - lead);
    data_ = start + lead;
    size_ = size;
    mapped_ = rounded;
    // Only advice: without huge pages the pages are ordinary ones, zero all the same.
    ::madvise(data_, mapped_, MADV_HUGEPAGE);
    return true;
}

void PixelBuffer::release() {
    if (mapped_ != 0) {
        ::munmap(data_, mapped_);
    } else {
        std::free(data_);
    }
    data_ = nullptr;
    size_ = 0;
    mapped_ = 0;
}

void initImageLoading() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG); });
}

ImageReader::ImageReader() = default;

ImageReader::~ImageReader() {
    if (surface_ != nullptr) {
        SDL_FreeSurface(static_cast<SDL_Surface*>(surface_));
    }
}

bool readImageBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    bytes.clear();
    // Only a regular file is read: a folder in an image's place has no content, and a named pipe
    // would hold the loader forever.
    std::string content;
    std::string reason;
    const WholeFile read = readWholeFile(path, content, reason, kMaxImageFileBytes);
    if (read != WholeFile::Read) {
        error = read == WholeFile::Missing ? "there is no such file" : reason;
        return false;
    }
    bytes.assign(content.begin(), content.end());
    return true;
}

bool pngImageSize(const std::vector<std::uint8_t>& bytes, int& width, int& height) {
    PngHeader png;
    if (!readPngHeader(bytes, png) || png.width > kMaxImageSide || png.height > kMaxImageSide) {
        return false;
    }
    width = static_cast<int>(png.width);
    height = static_cast<int>(png.height);
    return true;
}

bool ImageReader::open(const std::string& path, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!readImageBytes(path, bytes, error)) {
        return false;
    }
    return open(std::move(bytes), path, error);
}

bool ImageReader::open(std::vector<std::uint8_t> bytes, const std::string& name,
                       std::string& error) {
    bytes_ = std::move(bytes);
    // The size is read from the header before anything is decoded: a small file can announce
    // an image of gigabytes.
    PngHeader png;
    const bool isPng = readPngHeader(bytes_, png);
    if (isPng && (png.width > kMaxImageSide || png.height > kMaxImageSide ||
                  std::uint64_t{png.width} * png.height > kMaxImagePixels)) {
        error = "the image is too large to decode (" + std::to_string(png.width) + " x " +
                std::to_string(png.height) + " pixels; at most " + std::to_string(kMaxImageSide) +
                " on a side and " + std::to_string(kMaxImagePixels) + " pixels)";
        return false;
    }
    if (!pngChunksFit(bytes_)) {
        error = "the PNG file is damaged: a chunk runs past its end, or it has no IEND";
        return false;
    }
    if (isPng) {
        eightBitsWithAlpha_ = png.bitDepth == 8 && (png.colourType == 4 || png.colourType == 6);
    }
    if (isPng && readsByRows(png)) {
        png_ = std::make_unique<Png>();
        png_->bytes = &bytes_;
        if (startPng(*png_)) {
            width_ = static_cast<int>(png_get_image_width(png_->png, png_->info));
            height_ = static_cast<int>(png_get_image_height(png_->png, png_->info));
            return true;
        }
        if (!png_->message.empty()) {
            error = damagedPng(png_->message);
            return false;
        }
        png_.reset();
    }
    // Decoded whole by SDL_image from the same bytes; the name's extension is its hint of the
    // format, as for a file SDL_image opens itself.
    SDL_RWops* source = SDL_RWFromConstMem(bytes_.data(), static_cast<int>(bytes_.size()));
    const std::size_t dot = name.find_last_of('.');
    std::string type = dot == std::string::npos ? "" : name.substr(dot + 1);
    SDL_Surface* surface = source == nullptr ? nullptr : IMG_LoadTyped_RW(source, 1, type.data());
    if (surface == nullptr) {
        error = std::string("it is not an image the game can decode (") + IMG_GetError() + ")";
        return false;
    }
    bytes_.clear();
    bytes_.shrink_to_fit();
    surface_ = surface;
    width_ = surface->w;
    height_ = surface->h;
    return true;
}

bool ImageReader::read(std::uint8_t* pixels, std::size_t rowBytes, std::string& error,
                       RowChange eachRow) {
    if (png_ != nullptr) {
        png_->rows.resize(static_cast<std::size_t>(height_));
        for (int y = 0; y < height_; ++y) {
            png_->rows[static_cast<std::size_t>(y)] =
                pixels + static_cast<std::size_t>(y) * rowBytes;
        }
        const bool read = readPngRows(*png_, eachRow);
        if (!read) {
            error = damagedPng(png_->message);
        }
        png_.reset();
        bytes_.clear();
        bytes_.shrink_to_fit();
        return read;
    }
    if (surface_ == nullptr) {
        error = "no image is open";
        return false;
    }
    return readSurface(pixels, rowBytes, eachRow);
}

bool ImageReader::readSurface(std::uint8_t* pixels, std::size_t rowBytes, RowChange eachRow) {
    auto* surface = static_cast<SDL_Surface*>(surface_);
    const bool mustLock = SDL_MUSTLOCK(surface);
    if (mustLock) {
        SDL_LockSurface(surface);
    }
    const SDL_PixelFormat* format = surface->format;
    const bool keyed = (surface->flags & SDL_SRCCOLORKEY) != 0;
    const int bytesPerPixel = format->BytesPerPixel;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) +
                          static_cast<std::size_t>(y) * surface->pitch;
        std::uint8_t* out = pixels + static_cast<std::size_t>(y) * rowBytes;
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
        if (eachRow != nullptr) {
            eachRow(pixels + static_cast<std::size_t>(y) * rowBytes, surface->w);
        }
    }
    if (mustLock) {
        SDL_UnlockSurface(surface);
    }
    SDL_FreeSurface(surface);
    surface_ = nullptr;
    return true;
}

bool loadImageFile(const std::string& path, ImageFile& image, std::string& error) {
    image = ImageFile{};
    ImageReader reader;
    if (!reader.open(path, error)) {
        return false;
    }
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(reader.width()) * reader.height() * 4);
    if (!reader.read(rgba.data(), static_cast<std::size_t>(reader.width()) * 4, error)) {
        return false;
    }
    image.width = reader.width();
    image.height = reader.height();
    image.eightBitsWithAlpha = reader.eightBitsWithAlpha();
    image.rgba = std::move(rgba);
    return true;
}

} // namespace platform
