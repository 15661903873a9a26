#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

union SDL_Event;

namespace platform {

// One vertex of every draw: position in screen pixels and depth, 32-bit ARGB colour, texture
// coordinates. 24 bytes, the layout the framework's tri strips store.
struct Vertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    std::uint32_t colour = 0;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(Vertex) == 24, "a vertex is 24 bytes");

// A 4x4 matrix in the row-vector convention: a point (x, y, z, 1) is transformed as the row
// vector times the matrix, so in a product a * b the transform a is applied first.
struct Matrix {
    float m[4][4] = {};

    static Matrix identity();
    static Matrix scaling(float sx, float sy, float sz = 1.0f);
    static Matrix translation(float x, float y, float z = 0.0f);
    // Turns by the angle about the z axis: the upper-left block is [cos, sin; -sin, cos].
    static Matrix rotationZ(float radians);
    // A left-handed view from the eye towards the target with the given up direction.
    static Matrix lookAtLeftHanded(const float eye[3], const float target[3], const float up[3]);
    // A left-handed orthographic projection: x and y to [-1, 1], z from [zNear, zFar] to [0, 1].
    static Matrix orthoLeftHanded(float width, float height, float zNear, float zFar);

    Matrix operator*(const Matrix& other) const;
    // The products with the simple transforms above, bit for bit what operator* gives (signed
    // zeros, infinities and NaNs included) at a fraction of its cost: a scaling or turn changes
    // two rows or columns, a translation one. "then" applies the transform after this matrix
    // (*this * t), "first" before it (t * *this).
    Matrix thenScaled(float sx, float sy) const;
    Matrix thenRotatedZ(float radians) const;
    Matrix thenTranslated(float x, float y) const;
    Matrix firstScaled(float sx, float sy) const;
    Matrix firstRotatedZ(float radians) const;
    Matrix firstTranslated(float x, float y) const;
    bool operator==(const Matrix& other) const;
    // The point (x, y, z, 1) times the matrix; out receives x, y, z, w.
    void transform(float x, float y, float z, float out[4]) const;
};

enum class Primitive { TriangleStrip, LineStrip, LineList };

enum class Transform { World, View, Projection };

// The render states the framework sets, with the device defaults the layer above restores at
// every reset.
enum class RenderState {
    ZEnable,          // bool, depth test (and depth writes) on
    ZWriteEnable,     // bool
    ZFunc,            // CompareFunction
    AlphaTestEnable,  // bool
    AlphaRef,         // 0..255
    AlphaFunc,        // CompareFunction
    AlphaBlendEnable, // bool
    SrcBlend,         // BlendFactor
    DestBlend,        // BlendFactor
    BlendOp,          // BlendOperation
    CullMode,         // CullMode
    Lighting,         // bool; there is no lighting, the state is only kept
    ColorVertex,      // bool; vertex colours are always used, the state is only kept
    ScissorTestEnable // bool
};
constexpr int kRenderStateCount = 14;
const char* renderStateName(RenderState state);

// Compare functions: a pixel passes when its value compares so with the stored one.
enum CompareFunction : std::uint32_t {
    CompareNever = 1,
    CompareLess = 2,
    CompareEqual = 3,
    CompareLessEqual = 4,
    CompareGreater = 5,
    CompareNotEqual = 6,
    CompareGreaterEqual = 7,
    CompareAlways = 8
};

enum BlendFactor : std::uint32_t {
    BlendZero = 1,
    BlendOne,
    BlendSrcColor,
    BlendInvSrcColor,
    BlendSrcAlpha,
    BlendInvSrcAlpha,
    BlendDestAlpha,
    BlendInvDestAlpha,
    BlendDestColor,
    BlendInvDestColor,
    BlendSrcAlphaSat // source factor only
};

enum BlendOperation : std::uint32_t {
    BlendOpAdd = 1,
    BlendOpSubtract,
    BlendOpRevSubtract,
    BlendOpMin,
    BlendOpMax
};

enum CullMode : std::uint32_t { CullNone = 1, CullClockwise = 2, CullCounterClockwise = 3 };

// True when the value is one the state accepts.
bool isValidRenderStateValue(RenderState state, std::uint32_t value);

// The outcome of a device call.
enum class VideoResult {
    Ok,
    DeviceLost,     // the device can't be used now; try again later
    DeviceNotReset, // the device can be used again once it is reset
    InvalidCall,
    OutOfMemory,
    InvalidData,
    NotAvailable
};
const char* resultName(VideoResult result);
const char* resultDescription(VideoResult result);

// The window's mode.
struct VideoMode {
    int width = 0;
    int height = 0;
    bool windowed = true;
    bool vsync = false;
    int refreshRate = 0; // full screen only; 0 = the display's own
};

struct VideoCaps {
    enum class Kind { Hardware, Software, Reference };
    Kind kind = Kind::Reference;
    unsigned maxTextureWidth = 0;
    unsigned maxTextureHeight = 0;
    bool powerOfTwoTexturesOnly = false;
    // What draws, as the driver names it, and its version; empty for a device that draws
    // nothing.
    std::string renderer;
    std::string version;
};

// A texture of a device. A texture belongs to the context it was made in: after a mode change
// or a close the id is stale, and the device ignores it.
struct TextureId {
    std::uint32_t name = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return name != 0; }
};

// The window and the drawing device. One implementation draws with OpenGL in an SDL 1.2
// window; a headless one draws nothing. Every call but releaseTexture and texturePixelsUsed
// belongs to the thread that opened the device.
class VideoDevice {
public:
    virtual ~VideoDevice() = default;

    // Creates the window and its drawing context.
    virtual VideoResult open(const VideoMode& mode, const std::string& caption) = 0;
    // Changes the mode. Every texture of the old context is gone afterwards.
    virtual VideoResult setMode(const VideoMode& mode) = 0;
    virtual void close() = 0;
    virtual void setCaption(const std::string& caption) = 0;
    // The client area in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual VideoCaps caps() = 0;
    // The next pending window event; false when there is none.
    virtual bool pollEvent(SDL_Event& event) = 0;
    // Ok while the device can draw.
    virtual VideoResult testCooperativeLevel() = 0;
    // Whether the connection to the display is gone (an X server that ended): nothing is shown
    // any more, and no event will come. Every call goes on doing nothing harmful. The answer may
    // ask the system, on the device's thread, whether the server is still there.
    virtual bool connectionLost() const { return false; }

    virtual VideoResult clear(std::uint32_t argb, float depth) = 0;
    virtual VideoResult present() = 0;
    virtual VideoResult setTransform(Transform which, const Matrix& matrix) = 0;
    // The layer above checks values with isValidRenderStateValue first.
    virtual VideoResult setRenderState(RenderState state, std::uint32_t value) = 0;
    virtual void setScissorRect(int left, int top, int right, int bottom) = 0;
    // Draws primitiveCount primitives from the vertices; a stale or empty texture draws
    // untextured.
    virtual VideoResult draw(Primitive primitive, int primitiveCount, const Vertex* vertices,
                             int vertexCount, TextureId texture) = 0;

    // Makes a texture from rows of RGBA bytes, top row first, with linear filtering, no mip
    // levels and coordinates clamped to the edge.
    virtual VideoResult createTexture(const std::uint8_t* rgba, int width, int height,
                                      TextureId& texture) = 0;
    // May be called from any thread; a stale id is ignored.
    virtual void releaseTexture(TextureId texture) = 0;
    // True while the texture exists in the current context.
    virtual bool isTextureValid(TextureId texture) const = 0;

    // Reads back a rectangle of the frame being drawn (before present), top row first, as
    // 32-bit ARGB.
    virtual VideoResult readPixels(int x, int y, int width, int height,
                                   std::vector<std::uint32_t>& argb) = 0;
    // The last error's text from the platform, for messages; empty when there is none.
    virtual std::string lastError() const = 0;
    // Whether anything reads the frame about to be drawn. A device whose frames nobody looks at
    // (a headless run that only reads the game's state) answers false, and the frame loop then
    // leaves the game's drawing out; the frame is still cleared and presented.
    virtual bool framesRead() const { return true; }
    // Whether the device uses the pixels of the textures made on it. One that answers false (the
    // tests' recording device, unless it keeps them) has images read only for their size, never
    // decoded. The headless device answers true: a headless start is timed as a player's
    // start, which decodes. May be called from any thread: the answer does not change while
    // images load.
    virtual bool texturePixelsUsed() const { return true; }
};

// The one place where the drawing device is chosen. A test's factory wins; otherwise the
// variable ZEL_VIDEO picks "null" (headless) or "gl"; otherwise SDL_VIDEODRIVER=dummy means
// headless, and anything else the OpenGL window.
std::shared_ptr<VideoDevice> createVideoDevice();
using VideoDeviceFactory = std::function<std::shared_ptr<VideoDevice>()>;
// Installs the factory createVideoDevice uses; an empty one restores the choice above.
void setVideoDeviceFactory(VideoDeviceFactory factory);

} // namespace platform
