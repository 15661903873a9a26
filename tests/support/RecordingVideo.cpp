/*
 * Keeps the current matrices, render states and scissor rectangle up to date as they are set, and
 * has each recorded draw take a copy of the matrices and states. Results chosen by the test are
 * checked first, so a refused call returns before the work it would do. UseRecordingVideo installs
 * a factory that makes these devices and holds on to the newest. Calling forget between frames
 * hands the vertex lists back to later draws.
 */
#include "support/RecordingVideo.h"

namespace zeltest {

using platform::VideoResult;

VideoResult RecordingVideoDevice::open(const platform::VideoMode& mode,
                                       const std::string& caption) {
    // Noted before the size check, so a refused mode is in the list too.
    if (recording) {
        modes.push_back(mode);
    }
    // Each limit works alone and is inclusive: with largestWidth 800 and largestHeight 0, a width
    // of 800 passes at any height and 801 is refused.
    if ((largestWidth > 0 && mode.width > largestWidth) ||
        (largestHeight > 0 && mode.height > largestHeight)) {
        lastError_ = openError;
        return VideoResult::NotAvailable;
    }
    return NullVideoDevice::open(mode, caption);
}

VideoResult RecordingVideoDevice::setMode(const platform::VideoMode& mode) {
    // Unlike in open, a mode refused here is not recorded.
    if (modeResult != VideoResult::Ok) {
        return modeResult;
    }
    if (recording) {
        modes.push_back(mode);
    }
    return NullVideoDevice::setMode(mode);
}

VideoResult RecordingVideoDevice::clear(std::uint32_t argb, float depth) {
    if (cooperativeLevel != VideoResult::Ok) {
        return cooperativeLevel;
    }
    if (recording) {
        clears.push_back({argb, depth});
    }
    return VideoResult::Ok;
}

VideoResult RecordingVideoDevice::present() {
    if (cooperativeLevel != VideoResult::Ok) {
        return cooperativeLevel;
    }
    // Counted even with recording off; only a present that succeeds counts.
    ++presents;
    return VideoResult::Ok;
}

VideoResult RecordingVideoDevice::setTransform(platform::Transform which,
                                               const platform::Matrix& matrix) {
    switch (which) {
    case platform::Transform::World:
        world = matrix;
        break;
    case platform::Transform::View:
        view = matrix;
        break;
    case platform::Transform::Projection:
        projection = matrix;
        break;
    }
    return VideoResult::Ok;
}

VideoResult RecordingVideoDevice::setRenderState(platform::RenderState state, std::uint32_t value) {
    // A rejected value leaves both the current states and the list of changes as they were.
    if (!platform::isValidRenderStateValue(state, value)) {
        return VideoResult::InvalidCall;
    }
    states[static_cast<std::size_t>(state)] = value;
    if (recording) {
        // Setting a state to the value it already has adds an entry as well.
        stateChanges.emplace_back(state, value);
    }
    return VideoResult::Ok;
}

void RecordingVideoDevice::setScissorRect(int left, int top, int right, int bottom) {
    scissor[0] = left;
    scissor[1] = top;
    scissor[2] = right;
    scissor[3] = bottom;
}

VideoResult RecordingVideoDevice::draw(platform::Primitive primitive, int primitiveCount,
                                       const platform::Vertex* vertices, int vertexCount,
                                       platform::TextureId texture) {
    if (cooperativeLevel != VideoResult::Ok) {
        return cooperativeLevel;
    }
    // Vertices the primitives use: 4 primitives need 6 as a triangle strip, 5 as a line strip and
    // 8 as a line list.
    int needed = 0;
    switch (primitive) {
    case platform::Primitive::TriangleStrip:
        needed = primitiveCount + 2;
        break;
    case platform::Primitive::LineStrip:
        needed = primitiveCount + 1;
        break;
    case platform::Primitive::LineList:
        needed = primitiveCount * 2;
        break;
    }
    // Checked before the recording flag, so a bad draw fails in either mode. Vertices beyond those
    // needed are allowed, but not copied.
    if (primitiveCount < 1 || vertices == nullptr || needed > vertexCount) {
        return VideoResult::InvalidCall;
    }
    if (!recording) {
        return VideoResult::Ok;
    }
    // The vertex list of a draw forgotten before, if there is one: its memory is reused.
    std::vector<platform::Vertex> kept;
    if (!spareVertices_.empty()) {
        kept = std::move(spareVertices_.back());
        spareVertices_.pop_back();
    }
    kept.assign(vertices, vertices + needed);
    // The matrices and states go in by value, so later changes don't reach draws already recorded.
    draws.push_back(
        Draw{primitive, primitiveCount, std::move(kept), texture, world, view, projection, states});
    return VideoResult::Ok;
}

VideoResult RecordingVideoDevice::createTexture(const std::uint8_t* rgba, int width, int height,
                                                platform::TextureId& texture) {
    // Returns before the base class is called, so texture is left untouched.
    if (textureResult != VideoResult::Ok) {
        return textureResult;
    }
    const VideoResult result = NullVideoDevice::createTexture(rgba, width, height, texture);
    if (result == VideoResult::Ok && recording) {
        std::vector<std::uint8_t> pixels;
        if (keepTexturePixels) {
            // Four bytes per pixel, so a 2 by 3 texture copies 24; the cast comes first so that
            // the product is worked out in size_t.
            pixels.assign(rgba, rgba + static_cast<std::size_t>(width) * height * 4);
        }
        textures.push_back({texture, width, height, std::move(pixels)});
    }
    return result;
}

void RecordingVideoDevice::releaseTexture(platform::TextureId texture) {
    if (recording) {
        released.push_back(texture);
    }
}

void RecordingVideoDevice::forget() {
    modes.clear();
    for (Draw& draw : draws) {
        // Clearing a vector keeps its capacity. The lists must be moved out before draws.clear(),
        // which would free them.
        draw.vertices.clear();
        spareVertices_.push_back(std::move(draw.vertices));
    }
    draws.clear();
    clears.clear();
    stateChanges.clear();
    textures.clear();
    released.clear();
    presents = 0;
}

UseRecordingVideo::UseRecordingVideo() {
    // The lambda holds this, so the object must outlive its use as the factory. It reads setUp at
    // each call, so a test can assign setUp after construction, but before the device is made.
    platform::setVideoDeviceFactory([this] {
        last_ = std::make_shared<RecordingVideoDevice>();
        if (setUp) {
            setUp(*last_);
        }
        // Ownership is shared with the caller; making another device replaces last_.
        return last_;
    });
}

UseRecordingVideo::~UseRecordingVideo() {
    // Drops the lambda before the object it points to is gone; a factory set earlier is not put
    // back.
    platform::setVideoDeviceFactory(nullptr);
}

} // namespace zeltest
