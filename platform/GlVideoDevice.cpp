#include "platform/GlVideoDevice.h"

#include "platform/DisplayConnection.h"
#include "platform/GlCheck.h"

#include <GL/gl.h>
#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace platform {

namespace {

// Connecting to the display: how often, and the wait before the first retry (doubled for
// each further one).
constexpr int kConnectAttempts = 6;
constexpr Uint32 kFirstRetryDelayMs = 10;

// Pins every shared library loaded so far. Closing SDL's video subsystem unloads the GL driver
// that the context brought in; the driver's own allocations would then be reported as leaks
// of an unknown module, which no suppression by library name can match. Pinned libraries
// stay mapped until the process ends.
void pinLoadedLibraries() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
                static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
            }
            return 0;
        },
        &names);
    for (const std::string& name : names) {
        // Promotes an already loaded library to "never unload"; loads nothing new.
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

GLenum compareFunction(std::uint32_t value) {
    switch (value) {
    case CompareNever:
        return GL_NEVER;
    case CompareLess:
        return GL_LESS;
    case CompareEqual:
        return GL_EQUAL;
    case CompareLessEqual:
        return GL_LEQUAL;
    case CompareGreater:
        return GL_GREATER;
    case CompareNotEqual:
        return GL_NOTEQUAL;
    case CompareGreaterEqual:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

GLenum blendFactor(std::uint32_t value) {
    switch (value) {
    case BlendZero:
        return GL_ZERO;
    case BlendSrcColor:
        return GL_SRC_COLOR;
    case BlendInvSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case BlendSrcAlpha:
        return GL_SRC_ALPHA;
    case BlendInvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case BlendDestAlpha:
        return GL_DST_ALPHA;
    case BlendInvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case BlendDestColor:
        return GL_DST_COLOR;
    case BlendInvDestColor:
        return GL_ONE_MINUS_DST_COLOR;
    case BlendSrcAlphaSat:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

GLenum blendEquation(std::uint32_t value) {
    switch (value) {
    case BlendOpSubtract:
        return GL_FUNC_SUBTRACT;
    case BlendOpRevSubtract:
        return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOpMin:
        return GL_MIN;
    case BlendOpMax:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

void enable(GLenum capability, bool on) {
    if (on) {
        ZEL_GL_CHECK(glEnable(capability));
    } else {
        ZEL_GL_CHECK(glDisable(capability));
    }
}

// OpenGL clips z to [-w, w] and stores (z/w + 1) / 2; the transforms above produce depth in
// [0, 1]. This maps z to 2z - w, so the stored depth is exactly that depth and anything
// outside [0, 1] is clipped.
Matrix depthToOpenGl() {
    Matrix result = Matrix::identity();
    result.m[2][2] = 2.0f;
    result.m[3][2] = -1.0f;
    return result;
}

} // namespace

GlVideoDevice::~GlVideoDevice() {
    close();
}

VideoResult GlVideoDevice::open(const VideoMode& mode, const std::string& caption) {
    owner_ = std::this_thread::get_id();
    // An OpenGL window needs X11. Without this SDL would fall back, when X can't be reached,
    // to a text-terminal driver that takes over the console only to fail.
    setenv("SDL_VIDEODRIVER", "x11", 0);
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        // An X server busy with other clients' connections can turn one away for a moment:
        // try a few times, waiting a little longer each time.
        for (int attempt = 1; SDL_InitSubSystem(SDL_INIT_VIDEO) < 0; ++attempt) {
            if (attempt == kConnectAttempts) {
                lastError_ = SDL_GetError();
                return VideoResult::NotAvailable;
            }
            SDL_Delay(kFirstRetryDelayMs << (attempt - 1));
        }
        videoStarted_ = true;
        forgetDisplayConnection();
    }
    SDL_WM_SetCaption(caption.c_str(), caption.c_str());
    // Typed characters arrive with their key presses, and held keys repeat.
    SDL_EnableUNICODE(1);
    SDL_EnableKeyRepeat(SDL_DEFAULT_REPEAT_DELAY, SDL_DEFAULT_REPEAT_INTERVAL);
    const VideoResult result = applyMode(mode);
    if (result != VideoResult::Ok) {
        if (videoStarted_) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            videoStarted_ = false;
        }
        return result;
    }
    everOpened_ = true;
    return VideoResult::Ok;
}

VideoResult GlVideoDevice::applyMode(const VideoMode& mode) {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, mode.vsync ? 1 : 0);
    const Uint32 flags = SDL_OPENGL | (mode.windowed ? 0u : static_cast<Uint32>(SDL_FULLSCREEN));
    screen_ = SDL_SetVideoMode(mode.width, mode.height, 0, flags);
    ++generation_;
    liveTextures_.clear();
    if (screen_ == nullptr) {
        lastError_ = SDL_GetError();
        width_ = 0;
        height_ = 0;
        return VideoResult::NotAvailable;
    }
    pinLoadedLibraries();
    watchDisplayConnection();
    width_ = screen_->w;
    height_ = screen_->h;
    setUpContext();
    return VideoResult::Ok;
}

void GlVideoDevice::setUpContext() {
    ZEL_GL_CHECK(glViewport(0, 0, width_, height_));
    ZEL_GL_CHECK(glDisable(GL_LIGHTING));
    ZEL_GL_CHECK(glEnableClientState(GL_VERTEX_ARRAY));
    ZEL_GL_CHECK(glEnableClientState(GL_COLOR_ARRAY));
    ZEL_GL_CHECK(glEnableClientState(GL_TEXTURE_COORD_ARRAY));
    ZEL_GL_CHECK(glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE));
    ZEL_GL_CHECK(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    ZEL_GL_CHECK(glPixelStorei(GL_PACK_ALIGNMENT, 1));
    ZEL_GL_CHECK(glMatrixMode(GL_MODELVIEW));
    ZEL_GL_CHECK(glLoadMatrixf(&world_.m[0][0]));
    loadProjection();
}

VideoResult GlVideoDevice::setMode(const VideoMode& mode) {
    if (!everOpened_) {
        return VideoResult::InvalidCall;
    }
    if (displayConnectionLost()) {
        return connectionLostResult();
    }
    // The context may not survive the change: every texture goes first, so none leaks if it
    // does survive.
    deleteAllTextures();
    return applyMode(mode);
}

void GlVideoDevice::close() {
    if (screen_ != nullptr) {
        deleteAllTextures();
    }
    screen_ = nullptr;
    ++generation_;
    liveTextures_.clear();
    everOpened_ = false;
    width_ = 0;
    height_ = 0;
    // On a lost connection SDL's video stays as it is, for the process's end: its shut-down
    // unbinds the OpenGL context, and the driver would then finish what it was given to draw into
    // a window that is gone.
    if (videoStarted_ && !displayConnectionLost()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted_ = false;
        forgetDisplayConnection();
    }
}

void GlVideoDevice::setCaption(const std::string& caption) {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_WM_SetCaption(caption.c_str(), caption.c_str());
    }
}

VideoCaps GlVideoDevice::caps() {
    VideoCaps caps;
    if (!drawable()) {
        return caps;
    }
    GLint maxSize = 0;
    ZEL_GL_CHECK(glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize));
    caps.maxTextureWidth = static_cast<unsigned>(maxSize);
    caps.maxTextureHeight = static_cast<unsigned>(maxSize);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    checkGlErrors("glGetString", __FILE__, __LINE__);
    const bool version2 = version != nullptr && std::atoi(version) >= 2;
    const bool npotExtension =
        extensions != nullptr && std::strstr(extensions, "GL_ARB_texture_non_power_of_two");
    caps.powerOfTwoTexturesOnly = !version2 && !npotExtension;
    const bool software = renderer != nullptr && (std::strstr(renderer, "llvmpipe") != nullptr ||
                                                  std::strstr(renderer, "softpipe") != nullptr ||
                                                  std::strstr(renderer, "swrast") != nullptr ||
                                                  std::strstr(renderer, "Software") != nullptr);
    caps.kind = software ? VideoCaps::Kind::Software : VideoCaps::Kind::Hardware;
    caps.renderer = renderer != nullptr ? renderer : "";
    caps.version = version != nullptr ? version : "";
    return caps;
}

bool GlVideoDevice::pollEvent(SDL_Event& event) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return false;
    }
    return SDL_PollEvent(&event) != 0;
}

bool GlVideoDevice::connectionLost() const {
    return probeDisplayConnection();
}

bool GlVideoDevice::drawable() const {
    return screen_ != nullptr && !displayConnectionLost();
}

VideoResult GlVideoDevice::connectionLostResult() {
    lastError_ = "the connection to the display is lost";
    return VideoResult::DeviceLost;
}

VideoResult GlVideoDevice::testCooperativeLevel() {
    if (screen_ != nullptr) {
        return VideoResult::Ok;
    }
    // A window that never opened stays lost; one lost in a mode change may come back.
    return everOpened_ ? VideoResult::DeviceNotReset : VideoResult::DeviceLost;
}

VideoResult GlVideoDevice::clear(std::uint32_t argb, float depth) {
    if (screen_ == nullptr) {
        return testCooperativeLevel();
    }
    // A frame's first call asks the driver for the window's size: the system is asked first
    // whether the server is still there.
    if (probeDisplayConnection()) {
        return VideoResult::Ok;
    }
    deleteReleasedTextures();
    ZEL_GL_CHECK(glViewport(0, 0, width_, height_));
    ZEL_GL_CHECK(glClearColor(static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
                              static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                              static_cast<float>(argb & 0xFF) / 255.0f,
                              static_cast<float>(argb >> 24) / 255.0f));
    ZEL_GL_CHECK(glClearDepth(static_cast<double>(depth)));
    // A clear always reaches the whole depth buffer, even while depth writes are off.
    ZEL_GL_CHECK(glDepthMask(GL_TRUE));
    ZEL_GL_CHECK(glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
    ZEL_GL_CHECK(glDepthMask(depthWrite_ != 0 ? GL_TRUE : GL_FALSE));
    return VideoResult::Ok;
}

VideoResult GlVideoDevice::present() {
    if (screen_ == nullptr) {
        return testCooperativeLevel();
    }
    if (probeDisplayConnection()) {
        return VideoResult::Ok;
    }
    SDL_GL_SwapBuffers();
    return VideoResult::Ok;
}

VideoResult GlVideoDevice::setTransform(Transform which, const Matrix& matrix) {
    switch (which) {
    case Transform::World:
        world_ = matrix;
        if (drawable()) {
            ZEL_GL_CHECK(glMatrixMode(GL_MODELVIEW));
            ZEL_GL_CHECK(glLoadMatrixf(&world_.m[0][0]));
        }
        return VideoResult::Ok;
    case Transform::View:
        view_ = matrix;
        break;
    case Transform::Projection:
        projection_ = matrix;
        break;
    }
    if (drawable()) {
        loadProjection();
    }
    return VideoResult::Ok;
}

// A row-vector matrix stored row by row is the column-major form of its transpose, which is
// the column-vector matrix OpenGL expects: the matrices load as they are.
void GlVideoDevice::loadProjection() {
    const Matrix viewProjection = view_ * projection_ * depthToOpenGl();
    ZEL_GL_CHECK(glMatrixMode(GL_PROJECTION));
    ZEL_GL_CHECK(glLoadMatrixf(&viewProjection.m[0][0]));
    ZEL_GL_CHECK(glMatrixMode(GL_MODELVIEW));
}

VideoResult GlVideoDevice::setRenderState(RenderState state, std::uint32_t value) {
    if (!isValidRenderStateValue(state, value)) {
        return VideoResult::InvalidCall;
    }
    if (!drawable()) {
        return testCooperativeLevel();
    }
    switch (state) {
    case RenderState::ZEnable:
        enable(GL_DEPTH_TEST, value != 0);
        break;
    case RenderState::ZWriteEnable:
        depthWrite_ = value;
        ZEL_GL_CHECK(glDepthMask(value != 0 ? GL_TRUE : GL_FALSE));
        break;
    case RenderState::ZFunc:
        ZEL_GL_CHECK(glDepthFunc(compareFunction(value)));
        break;
    case RenderState::AlphaTestEnable:
        enable(GL_ALPHA_TEST, value != 0);
        break;
    case RenderState::AlphaRef:
        alphaRef_ = value;
        applyAlphaFunction();
        break;
    case RenderState::AlphaFunc:
        alphaFunc_ = value;
        applyAlphaFunction();
        break;
    case RenderState::AlphaBlendEnable:
        enable(GL_BLEND, value != 0);
        break;
    case RenderState::SrcBlend:
        srcBlend_ = value;
        applyBlendFunction();
        break;
    case RenderState::DestBlend:
        destBlend_ = value;
        applyBlendFunction();
        break;
    case RenderState::BlendOp:
        ZEL_GL_CHECK(glBlendEquation(blendEquation(value)));
        break;
    case RenderState::CullMode:
        // Screen space has y downwards, so a triangle clockwise on the screen is
        // counter-clockwise in OpenGL's window coordinates: the front face there.
        enable(GL_CULL_FACE, value != CullNone);
        ZEL_GL_CHECK(glFrontFace(GL_CCW));
        ZEL_GL_CHECK(glCullFace(value == CullClockwise ? GL_FRONT : GL_BACK));
        break;
    case RenderState::Lighting:
    case RenderState::ColorVertex:
        break;
    case RenderState::ScissorTestEnable:
        enable(GL_SCISSOR_TEST, value != 0);
        break;
    }
    return VideoResult::Ok;
}

void GlVideoDevice::applyAlphaFunction() {
    ZEL_GL_CHECK(glAlphaFunc(compareFunction(alphaFunc_), static_cast<float>(alphaRef_) / 255.0f));
}

void GlVideoDevice::applyBlendFunction() {
    ZEL_GL_CHECK(glBlendFunc(blendFactor(srcBlend_), blendFactor(destBlend_)));
}

void GlVideoDevice::setScissorRect(int left, int top, int right, int bottom) {
    scissor_[0] = left;
    scissor_[1] = top;
    scissor_[2] = right;
    scissor_[3] = bottom;
    if (drawable()) {
        applyScissor();
    }
}

void GlVideoDevice::applyScissor() {
    const int w = scissor_[2] - scissor_[0];
    const int h = scissor_[3] - scissor_[1];
    if (w >= 0 && h >= 0) {
        ZEL_GL_CHECK(glScissor(scissor_[0], height_ - scissor_[3], w, h));
    }
}

VideoResult GlVideoDevice::draw(Primitive primitive, int primitiveCount, const Vertex* vertices,
                                int vertexCount, TextureId texture) {
    if (!drawable()) {
        return testCooperativeLevel();
    }
    GLenum mode = GL_TRIANGLE_STRIP;
    int needed = 0;
    switch (primitive) {
    case Primitive::TriangleStrip:
        mode = GL_TRIANGLE_STRIP;
        needed = primitiveCount + 2;
        break;
    case Primitive::LineStrip:
        mode = GL_LINE_STRIP;
        needed = primitiveCount + 1;
        break;
    case Primitive::LineList:
        mode = GL_LINES;
        needed = primitiveCount * 2;
        break;
    }
    if (primitiveCount < 1 || vertices == nullptr || needed > vertexCount) {
        return VideoResult::InvalidCall;
    }
    scratch_.resize(static_cast<std::size_t>(needed));
    for (int i = 0; i < needed; ++i) {
        const Vertex& in = vertices[i];
        GlVertex& out = scratch_[static_cast<std::size_t>(i)];
        out.x = in.x;
        out.y = in.y;
        out.z = in.z;
        out.r = static_cast<std::uint8_t>(in.colour >> 16);
        out.g = static_cast<std::uint8_t>(in.colour >> 8);
        out.b = static_cast<std::uint8_t>(in.colour);
        out.a = static_cast<std::uint8_t>(in.colour >> 24);
        out.u = in.u;
        out.v = in.v;
    }
    constexpr GLsizei stride = sizeof(GlVertex);
    ZEL_GL_CHECK(glVertexPointer(3, GL_FLOAT, stride, &scratch_[0].x));
    ZEL_GL_CHECK(glColorPointer(4, GL_UNSIGNED_BYTE, stride, &scratch_[0].r));
    ZEL_GL_CHECK(glTexCoordPointer(2, GL_FLOAT, stride, &scratch_[0].u));
    if (isLive(texture)) {
        ZEL_GL_CHECK(glEnable(GL_TEXTURE_2D));
        ZEL_GL_CHECK(glBindTexture(GL_TEXTURE_2D, texture.name));
    } else {
        ZEL_GL_CHECK(glDisable(GL_TEXTURE_2D));
    }
    const bool lines = primitive != Primitive::TriangleStrip;
    if (lines) {
        // Pixel centres lie on whole coordinates for lines, so a line between whole
        // coordinates lights exactly the pixels it names instead of straddling two rows.
        const Matrix shifted = world_.thenTranslated(0.5f, 0.5f);
        ZEL_GL_CHECK(glLoadMatrixf(&shifted.m[0][0]));
    }
    ZEL_GL_CHECK(glDrawArrays(mode, 0, needed));
    if (lines) {
        ZEL_GL_CHECK(glLoadMatrixf(&world_.m[0][0]));
    }
    return VideoResult::Ok;
}

bool GlVideoDevice::isLive(TextureId texture) const {
    return texture && texture.generation == generation_.load() &&
           liveTextures_.count(texture.name) != 0;
}

VideoResult GlVideoDevice::createTexture(const std::uint8_t* rgba, int width, int height,
                                         TextureId& texture) {
    texture = TextureId{};
    if (!onOwnerThread()) {
        lastError_ = "textures are made on the main thread only";
        return VideoResult::InvalidCall;
    }
    if (screen_ == nullptr) {
        return testCooperativeLevel();
    }
    if (displayConnectionLost()) {
        return connectionLostResult();
    }
    if (rgba == nullptr || width <= 0 || height <= 0) {
        return VideoResult::InvalidCall;
    }
    deleteReleasedTextures();
    GLuint name = 0;
    ZEL_GL_CHECK(glGenTextures(1, &name));
    ZEL_GL_CHECK(glBindTexture(GL_TEXTURE_2D, name));
    ZEL_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
    ZEL_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
    ZEL_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    ZEL_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    ZEL_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0));
    // Running out of texture memory is an outcome to report, not a programming error.
    discardGlErrors();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    const GLenum error = glGetError();
    discardGlErrors();
    if (error != GL_NO_ERROR) {
        ZEL_GL_CHECK(glDeleteTextures(1, &name));
        lastError_ = error == GL_OUT_OF_MEMORY ? "out of texture memory" : "texture refused";
        return error == GL_OUT_OF_MEMORY ? VideoResult::OutOfMemory : VideoResult::InvalidCall;
    }
    liveTextures_.insert(name);
    texture = TextureId{name, generation_.load()};
    return VideoResult::Ok;
}

void GlVideoDevice::releaseTexture(TextureId texture) {
    if (!texture) {
        return;
    }
    if (!onOwnerThread()) {
        std::lock_guard<std::mutex> lock(releasedMutex_);
        released_.push_back(texture);
        return;
    }
    if (isLive(texture)) {
        if (drawable()) {
            ZEL_GL_CHECK(glDeleteTextures(1, &texture.name));
        }
        liveTextures_.erase(texture.name);
    }
}

void GlVideoDevice::deleteReleasedTextures() {
    std::vector<TextureId> released;
    {
        std::lock_guard<std::mutex> lock(releasedMutex_);
        released.swap(released_);
    }
    for (TextureId texture : released) {
        releaseTexture(texture);
    }
}

void GlVideoDevice::deleteAllTextures() {
    deleteReleasedTextures();
    if (drawable()) {
        for (GLuint name : liveTextures_) {
            ZEL_GL_CHECK(glDeleteTextures(1, &name));
        }
    }
    liveTextures_.clear();
}

VideoResult GlVideoDevice::readPixels(int x, int y, int width, int height,
                                      std::vector<std::uint32_t>& argb) {
    argb.clear();
    if (screen_ == nullptr) {
        return testCooperativeLevel();
    }
    if (displayConnectionLost()) {
        return connectionLostResult();
    }
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > width_ || y + height > height_) {
        return VideoResult::InvalidCall;
    }
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    ZEL_GL_CHECK(glReadBuffer(GL_BACK));
    ZEL_GL_CHECK(
        glReadPixels(x, height_ - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, &rgba[0]));
    argb.resize(static_cast<std::size_t>(width) * height);
    // OpenGL's rows run bottom up.
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* in = &rgba[static_cast<std::size_t>(height - 1 - row) * width * 4];
        for (int col = 0; col < width; ++col) {
            const std::uint8_t* p = in + col * 4;
            argb[static_cast<std::size_t>(row) * width + col] = (std::uint32_t{p[3]} << 24) |
                                                                (std::uint32_t{p[0]} << 16) |
                                                                (std::uint32_t{p[1]} << 8) | p[2];
        }
    }
    return VideoResult::Ok;
}

} // namespace platform
