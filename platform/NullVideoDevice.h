#pragma once

#include "platform/Video.h"

#include <SDL.h>
#include <atomic>
#include <deque>
#include <mutex>

namespace platform {

// A device without a window, for headless runs and tests: every call succeeds and draws
// nothing. Window events come only from post.
class NullVideoDevice : public VideoDevice {
public:
    VideoResult open(const VideoMode& mode, const std::string& caption) override;
    VideoResult setMode(const VideoMode& mode) override;
    void close() override;
    void setCaption(const std::string& caption) override { caption_ = caption; }
    int width() const override { return mode_.width; }
    int height() const override { return mode_.height; }
    VideoCaps caps() override { return {VideoCaps::Kind::Reference, 4096, 4096, false, {}, {}}; }
    bool pollEvent(SDL_Event& event) override;
    VideoResult testCooperativeLevel() override { return VideoResult::Ok; }
    VideoResult clear(std::uint32_t argb, float depth) override;
    VideoResult present() override { return VideoResult::Ok; }
    VideoResult setTransform(Transform which, const Matrix& matrix) override;
    VideoResult setRenderState(RenderState state, std::uint32_t value) override;
    void setScissorRect(int left, int top, int right, int bottom) override;
    VideoResult draw(Primitive primitive, int primitiveCount, const Vertex* vertices,
                     int vertexCount, TextureId texture) override;
    VideoResult createTexture(const std::uint8_t* rgba, int width, int height,
                              TextureId& texture) override;
    void releaseTexture(TextureId texture) override;
    bool isTextureValid(TextureId texture) const override;
    VideoResult readPixels(int x, int y, int width, int height,
                           std::vector<std::uint32_t>& argb) override;
    std::string lastError() const override { return {}; }

    // Queues a window event for the pump.
    void post(const SDL_Event& event);
    const VideoMode& mode() const { return mode_; }
    const std::string& caption() const { return caption_; }
    bool isOpen() const { return open_; }
    // The generation of the current context: it grows at every open and mode change.
    std::uint32_t generation() const { return generation_; }

protected:
    VideoMode mode_;
    std::string caption_;
    bool open_ = false;
    std::atomic<std::uint32_t> generation_{0};
    std::uint32_t nextTexture_ = 0;

private:
    std::mutex eventsMutex_;
    std::deque<SDL_Event> events_;
};

} // namespace platform
