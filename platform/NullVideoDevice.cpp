/*
 * Keeps the bookkeeping of a display without drawing: mode, caption, an event queue and a
 * generation counter. Opening, changing mode and closing each raise the generation, which
 * createTexture stamps into its handles and isTextureValid compares, so older textures lapse.
 * Posted events wait in a mutex-guarded queue until pollEvent takes them, oldest first.
 */
#include "platform/NullVideoDevice.h"

namespace platform {

VideoResult NullVideoDevice::open(const VideoMode& mode, const std::string& caption) {
    mode_ = mode;
    caption_ = caption;
    open_ = true;
    ++generation_;
    return VideoResult::Ok;
}

VideoResult NullVideoDevice::setMode(const VideoMode& mode) {
    mode_ = mode;
    ++generation_;
    return VideoResult::Ok;
}

void NullVideoDevice::close() {
    open_ = false;
    ++generation_;
}

bool NullVideoDevice::pollEvent(SDL_Event& event) {
    std::lock_guard<std::mutex> lock(eventsMutex_);
    // With nothing queued, the caller's event is left untouched.
    if (events_.empty()) {
        return false;
    }
    event = events_.front();
    events_.pop_front();
    return true;
}

void NullVideoDevice::post(const SDL_Event& event) {
    std::lock_guard<std::mutex> lock(eventsMutex_);
    events_.push_back(event);
}

VideoResult NullVideoDevice::clear(std::uint32_t argb, float depth) {
    (void)argb, (void)depth;
    return VideoResult::Ok;
}

VideoResult NullVideoDevice::setTransform(Transform which, const Matrix& matrix) {
    (void)which, (void)matrix;
    return VideoResult::Ok;
}

VideoResult NullVideoDevice::setRenderState(RenderState state, std::uint32_t value) {
    (void)state, (void)value;
    return VideoResult::Ok;
}

void NullVideoDevice::setScissorRect(int left, int top, int right, int bottom) {
    (void)left, (void)top, (void)right, (void)bottom;
}

VideoResult NullVideoDevice::draw(Primitive primitive, int primitiveCount, const Vertex* vertices,
                                  int vertexCount, TextureId texture) {
    (void)primitive, (void)primitiveCount, (void)vertices, (void)vertexCount, (void)texture;
    return VideoResult::Ok;
}

VideoResult NullVideoDevice::createTexture(const std::uint8_t* rgba, int width, int height,
                                           TextureId& texture) {
    (void)rgba;
    if (width <= 0 || height <= 0) {
        return VideoResult::InvalidCall;
    }
    // Raised before use and not reset by open or setMode, so ids start at 1 and don't restart with
    // a new generation.
    texture = TextureId{++nextTexture_, generation_};
    return VideoResult::Ok;
}

void NullVideoDevice::releaseTexture(TextureId texture) {
    (void)texture;
}

bool NullVideoDevice::isTextureValid(TextureId texture) const {
    // A texture made after the first open carries generation 1; setMode raises the counter to 2
    // and the handle fails here.
    return open_ && texture && texture.generation == generation_.load();
}

VideoResult NullVideoDevice::readPixels(int x, int y, int width, int height,
                                        std::vector<std::uint32_t>& argb) {
    (void)x, (void)y;
    // The buffer is resized and zeroed despite the NotAvailable answer: 4 by 2 gives 8 zeros, a
    // zero or negative side none.
    argb.assign(static_cast<std::size_t>(width > 0 && height > 0 ? width * height : 0), 0u);
    return VideoResult::NotAvailable;
}

} // namespace platform
