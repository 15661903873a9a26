#pragma once

#include "platform/Video.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

struct SDL_Surface;

namespace platform {

// The drawing device over an SDL 1.2 window with an OpenGL context (fixed-function pipeline,
// client-side vertex arrays). Screen space and depth come from the transforms the layer above
// sets; OpenGL's depth range is mapped so that the stored depth equals Direct3D-style
// depth in [0, 1].
class GlVideoDevice : public VideoDevice {
public:
    GlVideoDevice() = default;
    ~GlVideoDevice() override;

    VideoResult open(const VideoMode& mode, const std::string& caption) override;
    VideoResult setMode(const VideoMode& mode) override;
    void close() override;
    void setCaption(const std::string& caption) override;
    int width() const override { return width_; }
    int height() const override { return height_; }
    VideoCaps caps() override;
    bool pollEvent(SDL_Event& event) override;
    VideoResult testCooperativeLevel() override;
    bool connectionLost() const override;
    VideoResult clear(std::uint32_t argb, float depth) override;
    VideoResult present() override;
    VideoResult setTransform(Transform which, const Matrix& matrix) override;
    VideoResult setRenderState(RenderState state, std::uint32_t value) override;
    void setScissorRect(int left, int top, int right, int bottom) override;
    VideoResult draw(Primitive primitive, int primitiveCount, const Vertex* vertices,
                     int vertexCount, TextureId texture) override;
    VideoResult createTexture(const std::uint8_t* rgba, int width, int height,
                              TextureId& texture) override;
    void releaseTexture(TextureId texture) override;
    bool isTextureValid(TextureId texture) const override { return isLive(texture); }
    VideoResult readPixels(int x, int y, int width, int height,
                           std::vector<std::uint32_t>& argb) override;
    std::string lastError() const override { return lastError_; }

private:
    // Vertices as OpenGL reads them: the colour as R, G, B, A bytes.
    struct GlVertex {
        float x, y, z;
        std::uint8_t r, g, b, a;
        float u, v;
    };

    bool onOwnerThread() const { return std::this_thread::get_id() == owner_; }
    // Whether OpenGL may be called: a window, and its display still there. Once the display is
    // lost every call leaves OpenGL alone (platform/DisplayConnection.h says why).
    bool drawable() const;
    // A call that would make something of the display after it was lost: said, and DeviceLost.
    VideoResult connectionLostResult();
    VideoResult applyMode(const VideoMode& mode);
    void setUpContext();
    void loadProjection();
    void applyAlphaFunction();
    void applyBlendFunction();
    void applyScissor();
    void deleteAllTextures();
    void deleteReleasedTextures();
    bool isLive(TextureId texture) const;

    SDL_Surface* screen_ = nullptr;
    bool videoStarted_ = false; // this device started SDL's video subsystem
    bool everOpened_ = false;
    std::thread::id owner_;
    int width_ = 0;
    int height_ = 0;
    std::string lastError_;

    std::atomic<std::uint32_t> generation_{0};
    std::set<std::uint32_t> liveTextures_; // names in the current context
    std::mutex releasedMutex_;
    std::vector<TextureId> released_; // released off the owner thread, deleted on it

    Matrix world_ = Matrix::identity();
    Matrix view_ = Matrix::identity();
    Matrix projection_ = Matrix::identity();
    std::uint32_t depthWrite_ = 1;
    std::uint32_t alphaRef_ = 0;
    std::uint32_t alphaFunc_ = CompareAlways;
    std::uint32_t srcBlend_ = BlendOne;
    std::uint32_t destBlend_ = BlendZero;
    int scissor_[4] = {0, 0, 0, 0};
    std::vector<GlVertex> scratch_;
};

} // namespace platform
