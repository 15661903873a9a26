#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Prepares the image decoders. Call once on the main thread before images are decoded on
// other threads.
void initImageLoading();

// Pixel memory that starts out zero (transparent black) at the least cost, for a texture whose
// image fills only part of it: a large buffer comes straight from the system, whose fresh pages
// are zero (in huge pages where the system allows), so the padding is never written and no page
// of it is touched before the device reads it; a small one comes from calloc. Move-only.
class PixelBuffer {
public:
    PixelBuffer() = default;
    ~PixelBuffer() { release(); }
    PixelBuffer(PixelBuffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
          mapped_(std::exchange(other.mapped_, 0)) {}
    PixelBuffer& operator=(PixelBuffer&& other) noexcept {
        if (this != &other) {
            release();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
            mapped_ = std::exchange(other.mapped_, 0);
        }
        return *this;
    }
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    // Replaces the contents by size zero bytes; false (and empty) when the memory can't be had.
    bool allocate(std::size_t size);
    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::uint8_t& operator[](std::size_t at) { return data_[at]; }
    std::uint8_t operator[](std::size_t at) const { return data_[at]; }

private:
    void release();

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0; // the bytes mapped from the system; 0 for calloc's memory
};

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

// An image file larger than this is not read: a PNG of the largest image decoded, stored
// without compression, is only a little over kMaxImagePixels x 4 bytes.
constexpr std::uint64_t kMaxImageFileBytes = kMaxImagePixels * 4 + (std::uint64_t{1} << 24);

// Reads a whole image file into bytes: the one read of the file, whose header and pixels are
// then both taken from the bytes. Only a regular file is read. False with the reason in error
// when it can't be read ("there is no such file", "it is a folder", the system's reason).
bool readImageBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);
// The pixel size a PNG file's header announces; false for bytes that are no PNG or announce
// more than kMaxImageSide on a side.
bool pngImageSize(const std::vector<std::uint8_t>& bytes, int& width, int& height);

// Reads an image file in two steps, so that the caller can have the pixels written straight
// into memory it lays out itself (a texture's padded rows, say): open learns the size, read
// writes the rows. PNG files of 8 bits per channel without a transparency chunk (RGB, grey with
// alpha, RGBA: every picture the game ships) are decoded row by row into the caller's memory;
// every other file (other PNGs, any format SDL_image reads) is decoded whole by SDL_image at
// open and converted at read. Either way the pixels are the same: RGB and grey come out opaque,
// grey as three equal channels, and a colour-keyed pixel (a palette's transparent entry) with
// alpha 0. Safe on any thread once initImageLoading has run; touches no video state.
class ImageReader {
public:
    ImageReader();
    ~ImageReader();
    ImageReader(const ImageReader&) = delete;
    ImageReader& operator=(const ImageReader&) = delete;

    // Reads the file once, checks it and reads its size; false with the reason in error.
    bool open(const std::string& path, std::string& error);
    // The same with the file's bytes read before; the name (the file's path) gives the format's
    // hint by its extension for files other than PNG.
    bool open(std::vector<std::uint8_t> bytes, const std::string& name, std::string& error);
    int width() const { return width_; }
    int height() const { return height_; }
    // A PNG with 8 bits per channel and an alpha channel (RGBA or grey with alpha).
    bool eightBitsWithAlpha() const { return eightBitsWithAlpha_; }
    // Writes the height rows of width R, G, B, A pixels, top row first, each row starting
    // rowBytes after the one before (at least 4 x width); once, after a successful open. False
    // with the reason when the file's data is damaged (the rows may be partly written then).
    // Each row, once written, goes through eachRow when one is given: a change to every pixel
    // made while the row is fresh in the cache, not in a second pass over the image.
    using RowChange = void (*)(std::uint8_t* row, int width);
    bool read(std::uint8_t* pixels, std::size_t rowBytes, std::string& error,
              RowChange eachRow = nullptr);

    // libpng's reading state (see ImageFile.cpp).
    struct Png;

private:
    // Starts libpng on the file's bytes with the transforms to RGBA; false when the file needs
    // the whole-file path after all (a transparency chunk) or, with libpng's message in the
    // Png, when libpng refuses it.
    static bool startPng(Png& png);
    // Reads every row into the Png's row pointers, each then through eachRow if given; false
    // with libpng's message when the data is damaged.
    static bool readPngRows(Png& png, RowChange eachRow);
    bool readSurface(std::uint8_t* pixels, std::size_t rowBytes, RowChange eachRow);

    std::vector<std::uint8_t> bytes_; // the file, until its rows are read
    std::unique_ptr<Png> png_;
    void* surface_ = nullptr; // SDL_Surface of a file decoded whole
    int width_ = 0;
    int height_ = 0;
    bool eightBitsWithAlpha_ = false;
};

// Reads and decodes an image file whole (see ImageReader). On failure answers false with the
// reason in error.
bool loadImageFile(const std::string& path, ImageFile& image, std::string& error);

} // namespace platform
