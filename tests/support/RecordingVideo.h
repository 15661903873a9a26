#pragma once

#include "platform/NullVideoDevice.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zeltest {

// A headless drawing device that records what the layers above ask of it: every draw with
// its vertices (positions, z, colours, texture coordinates), its texture, the transforms and
// every render state in force at that moment; state changes, clears, presents, textures,
// mode changes. Tests can make it report a lost device or refuse textures.
class RecordingVideoDevice : public platform::NullVideoDevice {
public:
    using States = std::array<std::uint32_t, platform::kRenderStateCount>;

    struct Draw {
        platform::Primitive primitive;
        int primitiveCount;
        std::vector<platform::Vertex> vertices; // the vertices the primitives use
        platform::TextureId texture;
        platform::Matrix world;
        platform::Matrix view;
        platform::Matrix projection;
        States states;

        std::uint32_t state(platform::RenderState which) const {
            return states[static_cast<std::size_t>(which)];
        }
    };
    struct Clear {
        std::uint32_t colour;
        float depth;
    };
    struct Texture {
        platform::TextureId id;
        int width;
        int height;
        std::vector<std::uint8_t> rgba;
    };

    platform::VideoResult open(const platform::VideoMode& mode,
                               const std::string& caption) override;
    platform::VideoResult setMode(const platform::VideoMode& mode) override;
    std::string lastError() const override { return lastError_; }
    bool texturePixelsUsed() const override { return keepTexturePixels; }
    platform::VideoResult testCooperativeLevel() override { return cooperativeLevel; }
    platform::VideoCaps caps() override { return reportedCaps.value_or(NullVideoDevice::caps()); }
    platform::VideoResult clear(std::uint32_t argb, float depth) override;
    platform::VideoResult present() override;
    platform::VideoResult setTransform(platform::Transform which,
                                       const platform::Matrix& matrix) override;
    platform::VideoResult setRenderState(platform::RenderState state, std::uint32_t value) override;
    void setScissorRect(int left, int top, int right, int bottom) override;
    platform::VideoResult draw(platform::Primitive primitive, int primitiveCount,
                               const platform::Vertex* vertices, int vertexCount,
                               platform::TextureId texture) override;
    platform::VideoResult createTexture(const std::uint8_t* rgba, int width, int height,
                                        platform::TextureId& texture) override;
    void releaseTexture(platform::TextureId texture) override;

    std::uint32_t state(platform::RenderState which) const {
        return states[static_cast<std::size_t>(which)];
    }
    // Forgets what was recorded so far (the current states and transforms stay). The lists keep
    // their memory, the draws' vertex lists too, and the next records reuse it: a long run that
    // forgets every frame records its frames without allocating.
    void forget();

    // What the device answers while it is asked whether it can draw, and for draws and
    // presents; Ok by default.
    platform::VideoResult cooperativeLevel = platform::VideoResult::Ok;
    // Makes createTexture fail with this result while it isn't Ok.
    platform::VideoResult textureResult = platform::VideoResult::Ok;
    // Whether every texture made keeps a copy of its pixels in textures[].rgba. Without, the
    // device uses no texture's pixels, so images are not decoded (texturePixelsUsed): only a
    // test that reads the pixels sets it.
    bool keepTexturePixels = false;
    // Whether draws, clears, state changes, textures made and released, and modes are recorded
    // (the current states, transforms and presents are kept all the same). A run that never
    // reads its frames clears it: the draws are still checked as the device checks them, but
    // not copied.
    bool recording = true;
    // What the device reports of itself while set (its texture limits); a headless device's
    // otherwise. The layer above reads it when it sets the device up.
    std::optional<platform::VideoCaps> reportedCaps;
    // Makes setMode fail with this result while it isn't Ok.
    platform::VideoResult modeResult = platform::VideoResult::Ok;
    // open refuses a mode wider or taller than this with NotAvailable and the error text
    // below (0: any size opens).
    int largestWidth = 0;
    int largestHeight = 0;
    std::string openError = "no screen takes this size";

    std::vector<platform::VideoMode> modes; // every mode opened or set, in order
    std::vector<Draw> draws;
    std::vector<Clear> clears;
    std::vector<std::pair<platform::RenderState, std::uint32_t>> stateChanges;
    std::vector<Texture> textures;             // every texture made
    std::vector<platform::TextureId> released; // every texture released
    int presents = 0;
    int scissor[4] = {0, 0, 0, 0};
    States states{};
    platform::Matrix world = platform::Matrix::identity();
    platform::Matrix view = platform::Matrix::identity();
    platform::Matrix projection = platform::Matrix::identity();

private:
    std::string lastError_;
    // The emptied vertex lists of forgotten draws, for the next draws.
    std::vector<std::vector<platform::Vertex>> spareVertices_;
};

// Makes every drawing device created while it lives a recording one; the last one made is
// kept for the test to look at, even after its owner is gone.
class UseRecordingVideo {
public:
    UseRecordingVideo();
    ~UseRecordingVideo();
    UseRecordingVideo(const UseRecordingVideo&) = delete;
    UseRecordingVideo& operator=(const UseRecordingVideo&) = delete;

    RecordingVideoDevice& device() { return *last_; }
    bool made() const { return last_ != nullptr; }
    // Runs on every device made, before its owner uses it.
    std::function<void(RecordingVideoDevice&)> setUp;

private:
    std::shared_ptr<RecordingVideoDevice> last_;
};

} // namespace zeltest
