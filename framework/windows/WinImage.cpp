#include "framework/windows/WinImage.h"

#include "framework/ResourceLoader.h"

namespace Tarn {

bool WinImage::load(bool all) {
    (void)all;
    return getLoader() != nullptr && getLoader()->loadImage(this);
}

void WinImage::unload(bool all) {
    (void)all;
    texture_.reset();
    // An upload still waiting would otherwise give an unloaded image a texture.
    decoded_.reset();
}

void WinImage::setTexture(std::unique_ptr<WinTexture> texture, int width, int height, bool scaled) {
    texture_ = std::move(texture);
    decoded_.reset();
    width_ = width;
    height_ = height;
    scaled_ = scaled;
}

void WinImage::setDecoded(DecodedTexture&& decoded) {
    // The texture from before belongs to an older load: it goes now, as a main-thread load
    // would replace it.
    texture_.reset();
    width_ = decoded.image.width;
    height_ = decoded.image.height;
    scaled_ = decoded.plan.scaled;
    decoded_ = std::move(decoded);
}

std::optional<DecodedTexture> WinImage::takeDecoded() {
    std::optional<DecodedTexture> decoded = std::move(decoded_);
    decoded_.reset();
    return decoded;
}

} // namespace Tarn
