#pragma once

#include "framework/Image.h"
#include "framework/windows/WinTexture.h"

#include <memory>
#include <optional>

namespace Tarn {

// An image over the device layer: it holds its texture while loaded.
//
// Loading on the loader thread goes in two halves: the file is decoded there and the image
// learns its size at once, while the texture is made later on the main thread from the
// decoded pixels the image keeps until then (see WinResourceLoader).
class WinImage : public Image {
public:
    using Image::Image;
    ~WinImage() override = default;

    // The loader finds the file and makes the texture, whatever the flag.
    bool load(bool all) override;
    // Gives the texture back, whatever the flag; the size stays.
    void unload(bool all) override;

    int getWidth() const override { return width_; }
    int getHeight() const override { return height_; }
    // True when the texture had to be made smaller than the file: the whole image is then
    // stretched over the texture.
    bool isScaled() const { return scaled_; }
    // None while unloaded, and between a decode on the loader thread and its upload.
    WinTexture* getTexture() const { return texture_.get(); }

    // Takes a texture made from the file, releasing the one held before.
    void setTexture(std::unique_ptr<WinTexture> texture, int width, int height, bool scaled);
    // The file's size, known before its decode (a decode later, see DeferredImage).
    void setSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    // Keeps pixels decoded off the main thread until their upload; the size is known now.
    void setDecoded(DecodedTexture&& decoded);
    // The decoded pixels waiting for their upload, if any; the image forgets them.
    std::optional<DecodedTexture> takeDecoded();
    // Expires when the image is deleted, so work queued for it can tell.
    std::weak_ptr<const char> lifetime() const { return alive_; }

private:
    std::unique_ptr<WinTexture> texture_;
    std::optional<DecodedTexture> decoded_;
    int width_ = -1;
    int height_ = -1;
    bool scaled_ = false;
    std::shared_ptr<const char> alive_ = std::make_shared<const char>('\0');
};

} // namespace Tarn
