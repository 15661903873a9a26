/*
 * Runs the game's window and its drawing device on top of a platform::VideoDevice. Construction
 * merges the caller's size and mode with the stored command line, opens the window and then goes
 * through the same steps as after any reset. A frame is drawn between beginFrame and endFrame, in
 * window pixels, and a lost or failed device is waited for or reset along the way. Window events
 * pass from pumpMessages through onMessage to the game, keyboard and mouse. A reset releases the
 * resources before the mode changes and creates them again afterwards, so toggling waits while
 * resources load.
 */
#include "framework/windows/WinD3DInterface.h"

#include "framework/Game.h"
#include "framework/Keyboard.h"
#include "framework/Mouse.h"
#include "framework/PersistenceLayer.h"
#include "framework/ResourceManager.h"
#include "framework/TextNumbers.h"
#include "framework/windows/WinEnvironment.h"
#include "platform/Clock.h"
#include "platform/ImageFile.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace Tarn {

using platform::RenderState;
using platform::VideoResult;

namespace {

// How long a frame waits while the device is lost.
constexpr std::uint32_t kLostDeviceWaitMs = 100;

// The window when neither the game, config.txt nor the command line gives a usable size.
constexpr int kDefaultWidth = 968;
// Three quarters of the default width, 968 * 3 / 4 = 726: the same shape a "-width" option gives.
constexpr int kDefaultHeight = 726;

// Widths the "-width" option accepts.
constexpr int kMinCommandLineWidth = 64;
// Both ends give a whole height at three quarters: 64 gives 48 and 16384 gives 12288.
constexpr int kMaxCommandLineWidth = 16384;

// The arguments without the program name. They live outside any device because setCommandLine
// stores them before a device exists and the constructor reads them later.
std::vector<std::string>& commandLineArgs() {
    static std::vector<std::string> args;
    return args;
}

// The name shown in the usage line; the initial text stands until setCommandLine is given an
// argv[0].
std::string& programName() {
    static std::string name = "zelvane";
    return name;
}

std::size_t index(RenderState state) {
    return static_cast<std::size_t>(state);
}

// Every state as a freshly created device has it. Faces are never culled: strips and quads
// come in either winding.
constexpr std::array<std::uint32_t, platform::kRenderStateCount> kDefaultStates = [] {
    // Value-initialised, so a state without a line below would start at 0. setupDevice writes the
    // whole table to the device after each successful reset.
    std::array<std::uint32_t, platform::kRenderStateCount> states{};
    states[static_cast<std::size_t>(RenderState::ZEnable)] = 1;
    states[static_cast<std::size_t>(RenderState::ZWriteEnable)] = 1;
    states[static_cast<std::size_t>(RenderState::ZFunc)] = platform::CompareLessEqual;
    states[static_cast<std::size_t>(RenderState::AlphaTestEnable)] = 0;
    states[static_cast<std::size_t>(RenderState::AlphaRef)] = 0;
    states[static_cast<std::size_t>(RenderState::AlphaFunc)] = platform::CompareAlways;
    states[static_cast<std::size_t>(RenderState::AlphaBlendEnable)] = 0;
    states[static_cast<std::size_t>(RenderState::SrcBlend)] = platform::BlendOne;
    states[static_cast<std::size_t>(RenderState::DestBlend)] = platform::BlendZero;
    states[static_cast<std::size_t>(RenderState::BlendOp)] = platform::BlendOpAdd;
    states[static_cast<std::size_t>(RenderState::CullMode)] = platform::CullNone;
    states[static_cast<std::size_t>(RenderState::Lighting)] = 0;
    states[static_cast<std::size_t>(RenderState::ColorVertex)] = 1;
    states[static_cast<std::size_t>(RenderState::ScissorTestEnable)] = 0;
    return states;
}();

// The texture coordinates default to 0 for shapes drawn without a texture, such as those of
// fillRect and drawLine.
Vertex vertex(float x, float y, float z, std::uint32_t colour, float u = 0.0f, float v = 0.0f) {
    Vertex result;
    result.x = x;
    result.y = y;
    result.z = z;
    result.colour = colour;
    result.u = u;
    result.v = v;
    return result;
}

// KMOD_ALT is the mask of both Alt keys, so the left or the right one will do, with Enter on the
// main block or on the keypad.
bool isAltEnter(const SDL_KeyboardEvent& key) {
    return (key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER) &&
           (key.keysym.mod & KMOD_ALT) != 0;
}

} // namespace

// Has to run before a device is constructed, since the constructor reads the stored list once. A
// second call replaces the arguments, but the program name changes only when argv[0] is given.
void WinD3DInterface::setCommandLine(int argc, const char* const* argv) {
    commandLineArgs().clear();
    if (argc > 0 && argv != nullptr && argv[0] != nullptr) {
        std::string name = argv[0];
        // Only the part after the last slash is kept: "bin/game" becomes "game", and a name
        // without a slash stays whole.
        const std::size_t slash = name.find_last_of('/');
        programName() = slash == std::string::npos ? name : name.substr(slash + 1);
    }
    for (int i = 1; i < argc; ++i) {
        commandLineArgs().emplace_back(argv[i]);
    }
}

std::string WinD3DInterface::usageLine(const std::string& program) {
    return "Usage: " + program + " [-windowed] [-fullscreen] [-width N]\n";
}

// Reads the arguments from left to right, so a later valid option overrides an earlier one, and a
// refused width leaves an accepted one in place. With quiet set nothing is printed but the
// returned options are the same. An absent mode option leaves windowed without a value, which the
// constructor tells apart from false.
WinD3DInterface::DeviceOptions
WinD3DInterface::parseDeviceOptions(const std::vector<std::string>& args,
                                    const std::string& program, bool quiet) {
    DeviceOptions options;
    auto say = [quiet](const std::string& line) {
        if (!quiet) {
            std::fputs(line.c_str(), stdout);
        }
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-windowed") {
            options.windowed = true;
        } else if (arg == "-fullscreen") {
            options.windowed = false;
        } else if (arg == "-width") {
            // The next argument is the value, whatever it is.
            const bool hasValue = i + 1 < args.size();
            // The index moves on even when the value is then refused: in "-width -windowed" the
            // second word is spent as the value and doesn't choose the mode.
            const std::string value = hasValue ? args[++i] : std::string();
            // Text that isn't a whole number becomes 0, which lies below the smallest width, so
            // the one range test below refuses it too.
            const int width = Tarn::isWholeNumber(value) ? Tarn::toInt(value) : 0;
            if (width < kMinCommandLineWidth || width > kMaxCommandLineWidth) {
                const std::string need = "-width needs a number from " +
                                         std::to_string(kMinCommandLineWidth) + " to " +
                                         std::to_string(kMaxCommandLineWidth);
                // Only the first refusal is kept for the caller, while the message below is
                // printed for each one unless quiet is set.
                if (options.refused.empty()) {
                    options.refused = need + (hasValue ? ", not " + value : std::string());
                }
                say("WinD3DInterface::parseDeviceOptions: " + need + "; ignored.\n");
            } else {
                options.width = width;
            }
        } else if (arg == "-height") {
            // The value is skipped only when it is a number: "-height 600" leaves no stray
            // argument to report as unknown, while in "-height -windowed" the second word still
            // counts as an option.
            if (i + 1 < args.size() && Tarn::isWholeNumber(args[i + 1])) {
                ++i;
            }
            say("WinD3DInterface::parseDeviceOptions: -height is not accepted: the height is "
                "always three quarters of the width.\n");
        } else {
            // The usage once, however many arguments are not options.
            if (options.unknown.empty()) {
                say(usageLine(program));
            }
            options.unknown.push_back(arg);
        }
    }
    std::fflush(stdout);
    return options;
}

WinD3DInterface::WinD3DInterface(Game* game, int width, int height, const std::string& caption,
                                 bool windowed, int refreshRate)
    : WinD3DInterface(game, width, height, caption, windowed, refreshRate,
                      platform::createVideoDevice()) {}

// The command line outranks the parameters. The constructing thread is recorded as the main
// thread. When the window can't be opened the constructor still returns normally: opened_ isn't
// set, openFailure_ holds the reason, and neither the resources nor the game are told anything.
WinD3DInterface::WinD3DInterface(Game* game, int width, int height, const std::string& caption,
                                 bool windowed, int refreshRate,
                                 std::shared_ptr<platform::VideoDevice> video)
    : video_(std::move(video)), game_(game), caption_(caption),
      mainThread_(std::this_thread::get_id()), states_(kDefaultStates) {
    options_ = parseDeviceOptions(commandLineArgs(), programName());
    if (options_.windowed.has_value()) {
        windowed = *options_.windowed;
    }
    if (options_.width > 0) {
        width = options_.width;
        // Integer arithmetic: 1024 gives 768, and 1001 gives 750 with the fraction dropped.
        height = width * 3 / 4;
    }
    // Checked after the option has been applied. One unusable side replaces both, so 800 x 0
    // becomes 968 x 726 and not a mixture of the two sizes.
    if (width <= 0 || height <= 0) {
        std::printf("WinD3DInterface::WinD3DInterface: window size %d x %d refused; using %d x "
                    "%d.\n",
                    width, height, kDefaultWidth, kDefaultHeight);
        std::fflush(stdout);
        width = kDefaultWidth;
        height = kDefaultHeight;
    }
    // Kept apart from mode_, whose size is overwritten in full screen; toggleFullscreen goes back
    // to these two values.
    windowedWidth_ = width;
    windowedHeight_ = height;
    mode_.width = width;
    mode_.height = height;
    mode_.windowed = windowed;
    // Vertical sync goes with full screen only; toggleFullscreen keeps the same rule for the modes
    // it builds.
    mode_.vsync = !windowed;
    mode_.refreshRate = refreshRate;

    platform::initImageLoading();
    const VideoResult result = video_->open(mode_, caption_);
    if (result != VideoResult::Ok) {
        std::printf("WinD3DInterface::WinD3DInterface: could not open the game window (%d x %d).\n",
                    width, height);
        std::fflush(stdout);
        const std::string detail = video_->lastError();
        printResult(result, detail);
        // The result's name and then the device's own message; when that message is empty the
        // general description of the result takes its place.
        openFailure_ = std::string(platform::resultName(result)) + ": " +
                       (detail.empty() ? platform::resultDescription(result) : detail);
        return;
    }
    opened_ = true;
    printRenderer();
    // The reset that follows the device's creation: persists the mode and tells the game
    // its size.
    handleResetDevice();
}

void WinD3DInterface::printRenderer() {
    // Staff reading a student's console learn first what draws: a software renderer (a virtual
    // desktop without a graphics card) may draw too few frames a second for play to keep
    // real time. A device that draws nothing has no renderer to name.
    const platform::VideoCaps caps = video_->caps();
    if (caps.renderer.empty()) {
        return;
    }
    std::printf("Renderer: %s; OpenGL %s%s\n", caps.renderer.c_str(), caps.version.c_str(),
                caps.kind == platform::VideoCaps::Kind::Software
                    ? "; drawn in software, without a graphics card"
                    : "");
    std::fflush(stdout);
}

WinD3DInterface::~WinD3DInterface() {
    // No event reaches the game any more.
    game_ = nullptr;
    video_->close();
}

void WinD3DInterface::printResult(VideoResult result, const std::string& detail) {
    std::printf("%s\n%s\n", platform::resultName(result),
                detail.empty() ? platform::resultDescription(result) : detail.c_str());
    std::fflush(stdout);
}

// Returns true only when the screen has been cleared and a scene is open, so the caller draws
// nothing on false. The checks go from the worst case down: a display that is gone, a device that
// is lost, one that can be reset, and any other failure.
bool WinD3DInterface::beginFrame() {
    // A display that is gone shows no frame: none is drawn (the run ends at this pass's end).
    if (video_->connectionLost()) {
        return false;
    }
    const VideoResult level = video_->testCooperativeLevel();
    if (level == VideoResult::DeviceLost) {
        // The pause keeps the game loop from spinning while nothing can be drawn: at 100 ms a try
        // there are at most about ten a second.
        platform::clock().sleep(kLostDeviceWaitMs);
        return false;
    }
    if (level == VideoResult::DeviceNotReset) {
        // Resets to the mode already in use. This frame is given up even when the reset succeeds;
        // drawing resumes with the next call.
        resetDevice(mode_);
        platform::clock().sleep(kLostDeviceWaitMs);
        return false;
    }
    if (level != VideoResult::Ok) {
        printResult(level, video_->lastError());
        return false;
    }

    const VideoResult cleared = video_->clear(clearColour_, clearDepth_);
    if (cleared != VideoResult::Ok) {
        printResult(cleared, video_->lastError());
        return false;
    }
    // Set only after a successful clear, so endFrame presents nothing for a frame that was refused
    // above.
    inScene_ = true;

    // Screen space: a vertex (x, y, z) lands on pixel (x, y) with depth 1 - z. The eye looks
    // down the z axis at the centre of the window, with y pointing down.
    const auto w = static_cast<float>(video_->width());
    const auto h = static_cast<float>(video_->height());
    // In an 800 x 600 window the eye is at (400, 300, 1) and the view box covers x from 0 to 800
    // and y from 0 to 600. A vertex with z 0.25 gets depth 0.75 and one with z 0.75 gets 0.25, so
    // the larger z is nearer and wins the default less-or-equal depth test.
    const float eye[3] = {w / 2.0f, h / 2.0f, 1.0f};
    const float target[3] = {w / 2.0f, h / 2.0f, 0.0f};
    const float up[3] = {0.0f, -1.0f, 0.0f};
    setTransform(platform::Transform::World, platform::Matrix::identity());
    setTransform(platform::Transform::View, platform::Matrix::lookAtLeftHanded(eye, target, up));
    setTransform(platform::Transform::Projection,
                 platform::Matrix::orthoLeftHanded(w, h, 0.0f, 1.0f));

    // These last one frame: blending with the source alpha, and an alpha test that lets
    // everything through until someone chooses an alpha function.
    setRenderState(RenderState::AlphaTestEnable, 1);
    setRenderState(RenderState::AlphaRef, 1);
    setRenderState(RenderState::AlphaBlendEnable, 1);
    setRenderState(RenderState::ColorVertex, 1);
    setRenderState(RenderState::BlendOp, platform::BlendOpAdd);
    setRenderState(RenderState::SrcBlend, platform::BlendSrcAlpha);
    setRenderState(RenderState::DestBlend, platform::BlendInvSrcAlpha);
    return true;
}

// Does nothing unless beginFrame opened a scene. A reset in the middle of a frame also closes the
// scene, so what was drawn before it is not presented.
void WinD3DInterface::endFrame() {
    if (!inScene_) {
        return;
    }
    inScene_ = false;
    handleFailure(video_->present());
}

// Shared by endFrame and drawShape. A lost device is only waited for, since beginFrame tests it
// again on the next frame; one that is ready is reset to the current mode; any other failure is
// printed and the game goes on.
void WinD3DInterface::handleFailure(VideoResult result) {
    switch (result) {
    case VideoResult::Ok:
        return;
    case VideoResult::DeviceLost:
        platform::clock().sleep(kLostDeviceWaitMs);
        return;
    case VideoResult::DeviceNotReset:
        resetDevice(mode_);
        platform::clock().sleep(kLostDeviceWaitMs);
        return;
    default:
        printResult(result, video_->lastError());
        return;
    }
}

// The quad is centred on the origin, so the world transform decides where it lands: a source width
// of 32 gives corners at x -16 and 16. The source rectangle is in pixels of the image and only
// selects the texture coordinates and the size of the quad.
void WinD3DInterface::drawImageQuad(const WinTexture* texture, const std::string& path,
                                    std::uint32_t colour, float z, int srcX, int srcY, int srcW,
                                    int srcH) {
    if (texture == nullptr || !texture->isValid()) {
        env().log("WARNING: trying to draw image with NULL texture (%s)\n", path.c_str());
        return;
    }
    // A scaled texture holds the whole image stretched over it; otherwise the image sits in
    // the top-left corner of a larger texture.
    const auto w = static_cast<float>(texture->scaled() ? texture->imageWidth() : texture->width());
    const auto h =
        static_cast<float>(texture->scaled() ? texture->imageHeight() : texture->height());
    // The far edges are summed as floats: a source rectangle from a font description may lie
    // anywhere in the int range.
    const float u0 = static_cast<float>(srcX) / w;
    const float u1 = (static_cast<float>(srcX) + static_cast<float>(srcW)) / w;
    const float v0 = static_cast<float>(srcY) / h;
    const float v1 = (static_cast<float>(srcY) + static_cast<float>(srcH)) / h;
    const float hx = static_cast<float>(srcW) / 2.0f;
    const float hy = static_cast<float>(srcH) / 2.0f;
    // Strip order: top left, top right, bottom left, bottom right. The second and third corners
    // are the diagonal that the two triangles share.
    const Vertex quad[4] = {vertex(-hx, -hy, z, colour, u0, v0), vertex(hx, -hy, z, colour, u1, v0),
                            vertex(-hx, hy, z, colour, u0, v1), vertex(hx, hy, z, colour, u1, v1)};
    const VideoResult result =
        video_->draw(platform::Primitive::TriangleStrip, 2, quad, 4, texture->id());
    // A lost device is passed over in silence here, without the wait or reset drawShape would
    // make; the next beginFrame deals with it.
    if (result != VideoResult::Ok && result != VideoResult::DeviceLost &&
        result != VideoResult::DeviceNotReset) {
        printResult(result, video_->lastError());
    }
}

// Takes window coordinates, unlike the centred quad of drawImageQuad, as long as the world
// transform is the identity beginFrame sets. An x of 10 and a width of 5 give edges at 10 and 15.
void WinD3DInterface::fillRect(int x, int y, int width, int height, float z, std::uint32_t colour) {
    const auto left = static_cast<float>(x);
    const auto top = static_cast<float>(y);
    const auto right = static_cast<float>(x + width);
    const auto bottom = static_cast<float>(y + height);
    const Vertex quad[4] = {vertex(left, top, z, colour), vertex(right, top, z, colour),
                            vertex(left, bottom, z, colour), vertex(right, bottom, z, colour)};
    drawShape(platform::Primitive::TriangleStrip, 2, quad, 4);
}

// The corners are four x, y pairs in strip order, so the second and third form the shared
// diagonal; corner 2 is corners[4] and corners[5]. Corners listed around the outline would make
// the two triangles overlap instead of filling the shape.
void WinD3DInterface::fillQuad(float z, const float corners[8], std::uint32_t colour) {
    Vertex quad[4];
    for (int i = 0; i < 4; ++i) {
        quad[i] = vertex(corners[2 * i], corners[2 * i + 1], z, colour);
    }
    drawShape(platform::Primitive::TriangleStrip, 2, quad, 4);
}

// The line has z 0, which the projection of beginFrame turns into depth 1, the farthest there is.
void WinD3DInterface::drawLine(int x1, int y1, int x2, int y2, std::uint32_t colour) {
    const Vertex line[2] = {vertex(static_cast<float>(x1), static_cast<float>(y1), 0.0f, colour),
                            vertex(static_cast<float>(x2), static_cast<float>(y2), 0.0f, colour)};
    drawShape(platform::Primitive::LineList, 1, line, 2);
}

// Draws the leading part of a strip, counted in whole triangles. Ten vertices hold 8 triangles: a
// fraction of 0.5 draws 4, 0.3 gives 2.4 and draws 2, and 0.1 gives 0.8 and draws none.
void WinD3DInterface::drawTriStrip(double fraction, const Vertex* vertices, int count) {
    if (vertices == nullptr || count < 3) {
        return;
    }
    const double triangles = (count - 2) * fraction;
    // Never more triangles than the strip holds; NaN and negative fractions draw none.
    if (!(triangles >= 1.0)) {
        return;
    }
    // The upper bound is tested before the conversion, because converting a double too large for
    // an int is undefined.
    const int drawn = triangles >= count - 2 ? count - 2 : static_cast<int>(triangles);
    drawShape(platform::Primitive::TriangleStrip, drawn, vertices, count);
}

// n points make n - 1 joined segments, so fewer than two points draw nothing.
void WinD3DInterface::drawLineStrip(const Vertex* vertices, int n) {
    if (vertices != nullptr && n - 1 >= 1) {
        drawShape(platform::Primitive::LineStrip, n - 1, vertices, n);
    }
}

// Each line takes two points of its own and an odd last point is left out: 7 points draw 3 lines.
void WinD3DInterface::drawLineList(const Vertex* vertices, int n) {
    if (vertices != nullptr && n / 2 >= 1) {
        drawShape(platform::Primitive::LineList, n / 2, vertices, n);
    }
}

// The way for every shape without a texture; the empty texture id says so to the device. A failure
// is handled at once, which can mean a reset in the middle of the frame.
void WinD3DInterface::drawShape(platform::Primitive primitive, int primitiveCount,
                                const Vertex* vertices, int vertexCount) {
    handleFailure(video_->draw(primitive, primitiveCount, vertices, vertexCount, {}));
}

// Decodes the file within the current limits and then uploads the pixels. info and scaled are
// written only on success; when null is returned they keep what the caller had in them.
std::unique_ptr<WinTexture> WinD3DInterface::loadTexture(const std::string& path, ImageInfo& info,
                                                         bool& scaled) {
    if (!onMainThread()) {
        std::printf("WinD3DInterface::loadTexture: called off the main thread; '%s' not loaded.\n",
                    path.c_str());
        std::fflush(stdout);
        return nullptr;
    }
    std::optional<DecodedTexture> decoded = decodeTexture(path, textureLimits());
    if (!decoded) {
        return nullptr;
    }
    // Both values are taken out before decoded is given up to uploadTexture.
    const ImageInfo image = decoded->image;
    const bool limited = decoded->plan.scaled;
    std::unique_ptr<WinTexture> texture = uploadTexture(std::move(*decoded));
    if (texture != nullptr) {
        info = image;
        scaled = limited;
    }
    return texture;
}

// Makes the device texture from pixels decoded earlier, and returns null after printing the
// requested size, filter and colour key when the device refuses. It makes no thread check of its
// own; loadTexture does that before it calls.
std::unique_ptr<WinTexture> WinD3DInterface::uploadTexture(DecodedTexture&& decoded) {
    platform::TextureId id;
    const VideoResult result = video_->createTexture(decoded.rgba.data(), decoded.plan.textureWidth,
                                                     decoded.plan.textureHeight, id);
    if (result != VideoResult::Ok) {
        std::printf("WARNING: D3DXCreateTextureFromFileEx failed for '%s'\n", decoded.path.c_str());
        std::printf("w=%d h=%d filter=0x%x colorKey=0x%x\n", decoded.plan.requestedWidth,
                    decoded.plan.requestedHeight, decoded.plan.filter, decoded.colourKey);
        std::fflush(stdout);
        printResult(result, video_->lastError());
        return nullptr;
    }
    return std::make_unique<WinTexture>(video_, id, decoded.image, decoded.plan);
}

// The size limits are copied under the lock because setupDevice may be replacing them. The pixels
// in use are asked of the device on each call and are not part of what is stored.
TextureLimits WinD3DInterface::textureLimits() const {
    TextureLimits limits;
    {
        std::lock_guard<std::mutex> lock(limitsMutex_);
        limits = limits_;
    }
    limits.pixels = video_->texturePixelsUsed();
    return limits;
}

// A value out of range for its state is refused before anything changes, so the table and the
// device both keep the earlier value.
void WinD3DInterface::setRenderState(RenderState state, std::uint32_t value) {
    if (!platform::isValidRenderStateValue(state, value)) {
        std::printf("WinD3DInterface::setRenderState: value %u for %s out of range.\n", value,
                    platform::renderStateName(state));
        std::fflush(stdout);
        return;
    }
    // Recorded before the device answers, so getRenderState returns the value last asked for even
    // while the device is lost.
    states_[index(state)] = value;
    const VideoResult result = video_->setRenderState(state, value);
    if (result != VideoResult::Ok && result != VideoResult::DeviceLost &&
        result != VideoResult::DeviceNotReset) {
        printResult(result, video_->lastError());
    }
}

// Answers from the table kept by setRenderState and doesn't ask the device.
std::uint32_t WinD3DInterface::getRenderState(RenderState state) const {
    return states_[index(state)];
}

void WinD3DInterface::setTransform(platform::Transform which, const platform::Matrix& matrix) {
    if (which == platform::Transform::World) {
        // Counts calls and not differences: setting an equal matrix counts too, as do the identity
        // matrices set by beginFrame and setupDevice.
        ++worldMatrixChanges_;
    }
    video_->setTransform(which, matrix);
}

void WinD3DInterface::setScissorRect(int left, int top, int right, int bottom) {
    video_->setScissorRect(left, top, right, bottom);
}

void WinD3DInterface::getPreferredSize(int& width, int& height) {
    winEnv().getConfiguredScreenSize(width, height);
}

// Only builds the mode to ask for; mode_ itself changes in resetDevice, once the device has
// accepted the new one.
void WinD3DInterface::toggleFullscreen() {
    platform::VideoMode next = mode_;
    next.windowed = !mode_.windowed;
    next.vsync = !next.windowed;
    if (next.windowed) {
        next.width = windowedWidth_;
        next.height = windowedHeight_;
    } else {
        int width = 0;
        int height = 0;
        getPreferredSize(width, height);
        // The command line outranks the configured size: with 1280 x 960 configured, "-width 800"
        // gives 800 x 600.
        if (options_.width > 0) {
            width = options_.width;
            height = width * 3 / 4;
        }
        // Without a size of its own, full screen keeps the window's size.
        if (width > 0 && height > 0) {
            next.width = width;
            next.height = height;
        }
    }
    resetDevice(next);
}

// Releases the resources, changes the mode and sets everything up again. When the new mode is
// refused the device returns to the last one that worked, and the resources are restored for that
// one. mode_ must be settled before handleResetDevice, which stores it.
void WinD3DInterface::resetDevice(const platform::VideoMode& mode) {
    inScene_ = false;
    // After a failed attempt the resources are already gone.
    if (!resetFailing_) {
        handleDeviceLost();
    }
    VideoResult result = video_->setMode(mode);
    if (result == VideoResult::Ok) {
        // Assigned only on success, so mode_ names the last mode that worked and can serve as the
        // fallback below.
        mode_ = mode;
    } else {
        if (!resetFailing_) {
            std::printf("WinD3DInterface::resetDevice: could not set the %s mode %d x %d.\n",
                        mode.windowed ? "windowed" : "full-screen", mode.width, mode.height);
            std::fflush(stdout);
            printResult(result, video_->lastError());
        }
        // Back to the mode that worked.
        if (!(mode.windowed == mode_.windowed && mode.width == mode_.width &&
              mode.height == mode_.height)) {
            // Skipped when the refused mode has the size and window state of the current one: that
            // is the plain retry of a lost device, and asking again at once would only repeat it.
            result = video_->setMode(mode_);
        }
        if (result != VideoResult::Ok) {
            // The device stays lost; every frame tries again, quietly.
            resetFailing_ = true;
            return;
        }
    }
    resetFailing_ = false;
    opened_ = true;
    handleResetDevice();
}

// The counterpart of handleResetDevice: it destroys what that one creates again, and must run
// before the device changes its mode. Without a resource manager there is nothing to release.
void WinD3DInterface::handleDeviceLost() {
    if (ResourceManager* resources = env().getResourceManager()) {
        std::printf("handleDeviceLost(): calling rm->destroyResources()... ");
        // Flushed before the call, so the console shows which step is running even if it takes
        // long or doesn't return.
        std::fflush(stdout);
        resources->destroyResources(false);
        std::printf("done\n");
        std::fflush(stdout);
    }
}

// Runs after the first opening and after every successful reset, with mode_ already up to date.
// The game hears its size last, when the resources and the device states are in place again.
void WinD3DInterface::handleResetDevice() {
    // The mode this device is in, not the environment's view of it: during the reset that
    // follows creation the environment doesn't hold this device yet.
    if (PersistenceLayer* persistence = env().getPersistenceLayer()) {
        persistence->setValue("fullscreen", mode_.windowed ? "false" : "true", true);
    }
    if (ResourceManager* resources = env().getResourceManager()) {
        std::printf("handleResetDevice(): calling rm->initResources()... ");
        std::fflush(stdout);
        resources->initResources(false);
        std::printf("done\n");
        std::fflush(stdout);
    }
    setupDevice();
    if (game_ != nullptr) {
        game_->resized(0, 0, video_->width(), video_->height());
    }
}

void WinD3DInterface::setupDevice() {
    const platform::VideoCaps caps = video_->caps();
    if (caps.maxTextureWidth > 0 && caps.maxTextureHeight > 0) {
        // textureLimits may read from another thread, so the three values are replaced together
        // under the lock. A device that reports no positive size leaves the earlier limits
        // standing.
        std::lock_guard<std::mutex> lock(limitsMutex_);
        limits_ =
            TextureLimits{caps.maxTextureWidth, caps.maxTextureHeight, caps.powerOfTwoTexturesOnly};
    }
    setTransform(platform::Transform::World, platform::Matrix::identity());
    setTransform(platform::Transform::View, platform::Matrix::identity());
    // Every state starts from its default again: what the graphics context set before the
    // reset (depth test, depth writes, depth and alpha functions) is gone.
    for (int i = 0; i < platform::kRenderStateCount; ++i) {
        // Goes through setRenderState so that the table and the device agree again; values set
        // before the reset would otherwise linger in the table.
        setRenderState(static_cast<RenderState>(i), kDefaultStates[static_cast<std::size_t>(i)]);
    }
    // The scissor rectangle is set to the whole window at its new size; one left from the old mode
    // could cut off part of the picture.
    setScissorRect(0, 0, video_->width(), video_->height());
}

void WinD3DInterface::requestToggle() {
    // While resources load (the initial load, or a world's group), textures are being made for
    // other threads; a reset now would drop and reload them under their feet. The toggle waits
    // for the load to finish.
    if (winEnv().isLoadingResources()) {
        // Flips the flag and doesn't just set it: two requests during one load cancel out and
        // leave the mode as it was.
        togglePending_ = !togglePending_;
        return;
    }
    toggleFullscreen();
}

// Called once per pass of the game loop. A toggle put off during loading is made up first, then
// the waiting events are all delivered, and the display is checked last.
void WinD3DInterface::pumpMessages() {
    if (togglePending_ && !winEnv().isLoadingResources()) {
        togglePending_ = false;
        toggleFullscreen();
    }
    SDL_Event event;
    while (video_->pollEvent(event)) {
        onMessage(event);
    }
    // A lost display ends the run as a closed window does, the game told first so that it can
    // record why.
    if (video_->connectionLost() && !displayLostSaid_) {
        // The connection stays lost on later passes, so the flag keeps the game from being told a
        // second time.
        displayLostSaid_ = true;
        env().log("The connection to the display was lost: the run ends.\n");
        if (game_ != nullptr) {
            game_->displayLost();
        }
        env().stop();
    }
}

void WinD3DInterface::onMessage(const SDL_Event& event) {
    switch (event.type) {
    case SDL_ACTIVEEVENT:
        // The state is a set of bits, and only the one for keyboard focus counts: the pointer
        // leaving the window alone doesn't make the game lose focus.
        if ((event.active.state & SDL_APPINPUTFOCUS) != 0 && game_ != nullptr) {
            if (event.active.gain != 0) {
                game_->focusGained();
            } else {
                game_->focusLost();
            }
        }
        break;
    case SDL_QUIT:
        env().stop();
        break;
    case SDL_KEYDOWN:
        // Held keys repeat; Alt+Enter toggles once per press.
        if (isAltEnter(event.key)) {
            if (!altEnterHeld_) {
                altEnterHeld_ = true;
                requestToggle();
            }
        }
        {
            // Alt+Enter comes through here as well, so the keyboard hears it like any other key.
            // onKeyboard must come before onCharacter, because it sets the modifiers that
            // onCharacter tests.
            const KeyMessage key = translateKey(event.key);
            onKeyboard(key);
            if (key.character != 0) {
                onCharacter(key.character);
            }
        }
        break;
    case SDL_KEYUP:
        // The release of Enter ends the press whatever Alt is doing, so letting go of Alt first
        // doesn't leave the toggle blocked.
        if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
            altEnterHeld_ = false;
        }
        onKeyboard(translateKey(event.key));
        break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // One event tells only of a move or of one button, so the last state goes in with it and
        // the result is kept for the next event.
        mouseState_ = translateMouse(event, mouseState_);
        onMouse(mouseState_);
        break;
    default:
        break;
    }
}

void WinD3DInterface::onKeyboard(const KeyMessage& key) {
    // Updated before the return below, so a key without a code still leaves the right modifiers
    // for the character that follows it.
    keyModifiers_ = (key.alt ? Keyboard::kAlt : 0) | (key.shift ? Keyboard::kShift : 0) |
                    (key.ctrl ? Keyboard::kCtrl : 0);
    // A key Windows has no code for reaches the listeners only through the character it
    // types.
    if (key.virtualKey == 0) {
        return;
    }
    // Called for presses and releases alike, and before the keyboard is looked up, so it works
    // without one.
    winEnv().handleMouseKeys(key.virtualKey, key.down);
    Keyboard* keyboard = env().getKeyboard(0);
    if (keyboard == nullptr) {
        return;
    }
    const int keyCode = keyCodeOf(key.virtualKey);
    // An ordinary key is named by its virtual-key code, a special key by keyCode with character 0.
    // With Ctrl held, an ordinary key of code 65 arrives as keyDown(65, kOrdinaryKey, kCtrl);
    // pressed alone it returns below and is heard through onCharacter.
    const int character = keyCode == Keyboard::kOrdinaryKey ? key.virtualKey : 0;
    // A release is passed on with or without modifiers and carries the virtual-key code. After a
    // press delivered as a typed character the two values can therefore differ.
    if (!key.down) {
        keyboard->keyUp(character, keyCode, keyModifiers_);
        return;
    }
    // A plain key pressed alone arrives through the character it types. (One that types
    // nothing and has no special code, such as Page Up, is heard only when released: its
    // code would read as a typed character.)
    if (keyModifiers_ == 0 && character != 0) {
        return;
    }
    keyboard->keyDown(character, keyCode, keyModifiers_);
}

void WinD3DInterface::onCharacter(std::uint16_t character) {
    // Every typed character is delivered, also one equal to the last key delivered: a key
    // typed again after the same key pressed with a modifier is a new press.
    Keyboard* keyboard = env().getKeyboard(0);
    // With a modifier held, onKeyboard has already delivered the press of a key that has a code;
    // passing its character on too would report one press twice.
    if (keyboard != nullptr && keyModifiers_ == 0 && character != 0) {
        keyboard->keyDown(character, Keyboard::kOrdinaryKey, 0);
    }
}

// Compares each message with what was last reported, so an unchanged position or button makes no
// call. Without a mouse the reported values stay as they are, and the difference is delivered once
// there is one.
void WinD3DInterface::onMouse(const MouseMessage& mouse) {
    Mouse* primary = env().getMouse(0);
    if (primary == nullptr) {
        return;
    }
    // A message may carry a move, a left-button change and a wheel turn together; each is
    // reported, the move first so that a click lands where the pointer now is.
    if (mouse.x != reportedMouseX_ || mouse.y != reportedMouseY_) {
        reportedMouseX_ = mouse.x;
        reportedMouseY_ = mouse.y;
        primary->move(static_cast<float>(mouse.x), static_cast<float>(mouse.y));
    }
    if (mouse.left != reportedLeftDown_) {
        reportedLeftDown_ = mouse.left;
        if (mouse.left) {
            primary->buttonDown();
        } else {
            primary->buttonUp();
        }
    }
    // The wheel amount is a turn and not a lasting state, so it is passed on whenever it isn't 0,
    // with nothing remembered.
    if (mouse.wheelDelta != 0) {
        primary->wheel(mouse.wheelDelta);
    }
}

// Writes the device's abilities under Direct3D capability names. The entries are fixed here except
// the type, the two that depend on software drawing, the power-of-two pair and the texture sizes.
void WinD3DInterface::dumpCaps(std::ostream& out) {
    const platform::VideoCaps caps = video_->caps();
    const TextureLimits limits = textureLimits();
    const bool software = caps.kind == platform::VideoCaps::Kind::Software;
    // A kind that is neither hardware nor software is listed as the reference type.
    const char* type = caps.kind == platform::VideoCaps::Kind::Hardware ? "D3DDEVTYPE_HAL"
                       : software                                       ? "D3DDEVTYPE_SW"
                                                                        : "D3DDEVTYPE_REF";
    struct Capability {
        const char* name;
        bool value;
    };
    using Capabilities = std::vector<Capability>;
    // Prints one line per capability under a heading; the heading brings its own line breaks, so
    // the first entry starts on a new line.
    auto section = [&out](const char* heading, const Capabilities& capabilities) {
        out << heading;
        for (const Capability& capability : capabilities) {
            out << "\t " << capability.name << " = " << (capability.value ? "true\n" : "false\n");
        }
    };
    // What this device does: the blend factors, compare functions, texture operations and
    // address modes it implements, presentation with and without vertical sync.
    const Capabilities blend = {{"D3DPBLENDCAPS_BOTHINVSRCALPHA", false},
                                {"D3DPBLENDCAPS_BOTHSRCALPHA", false},
                                {"D3DPBLENDCAPS_DESTALPHA", true},
                                {"D3DPBLENDCAPS_DESTCOLOR", true},
                                {"D3DPBLENDCAPS_INVDESTALPHA", true},
                                {"D3DPBLENDCAPS_INVDESTCOLOR", true},
                                {"D3DPBLENDCAPS_INVSRCALPHA", true},
                                {"D3DPBLENDCAPS_INVSRCCOLOR", true},
                                {"D3DPBLENDCAPS_ONE", true},
                                {"D3DPBLENDCAPS_SRCALPHA", true},
                                {"D3DPBLENDCAPS_SRCALPHASAT", true},
                                {"D3DPBLENDCAPS_SRCCOLOR", true},
                                {"D3DPBLENDCAPS_ZERO", true}};
    // Used twice below, for the depth comparison and for the alpha comparison.
    const Capabilities compare = {{"D3DPCMPCAPS_GREATER", true},
                                  {"D3DPCMPCAPS_GREATEREQUAL", true},
                                  {"D3DPCMPCAPS_LESS", true},
                                  {"D3DPCMPCAPS_LESSEQUAL", true}};

    out << "type: " << type << "\n";
    section("\nCaps3:\n", {{"D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD", true}});
    section("\nPresentationIntervals:\n", {{"D3DPRESENT_INTERVAL_DEFAULT", false},
                                           {"D3DPRESENT_INTERVAL_ONE", true},
                                           {"D3DPRESENT_INTERVAL_TWO", false},
                                           {"D3DPRESENT_INTERVAL_THREE", false},
                                           {"D3DPRESENT_INTERVAL_FOUR", false},
                                           {"D3DPRESENT_INTERVAL_IMMEDIATE", true}});
    section("\nDevCaps (D3D):\n", {{"D3DDEVCAPS_CANRENDERAFTERFLIP", true},
                                   {"D3DDEVCAPS_DRAWPRIMTLVERTEX", true},
                                   {"D3DDEVCAPS_HWRASTERIZATION", !software},
                                   {"D3DDEVCAPS_PUREDEVICE", false},
                                   {"D3DDEVCAPS_SEPARATETEXTUREMEMORIES", false},
                                   {"D3DDEVCAPS_TEXTURENONLOCALVIDMEM", false},
                                   {"D3DDEVCAPS_TEXTUREVIDEOMEMORY", !software},
                                   {"D3DDEVCAPS_TLVERTEXSYSTEMMEMORY", true},
                                   {"D3DDEVCAPS_TLVERTEXVIDEOMEMORY", false}});
    section("\nPrimitiveMiscCaps:\n", {{"D3DPMISCCAPS_MASKZ", true},
                                       {"D3DPMISCCAPS_BLENDOP", true},
                                       {"D3DPMISCCAPS_SEPARATEALPHABLEND", false}});
    section("\nRasterCaps:\n", {{"D3DPRASTERCAPS_SCISSORTEST", true},
                                {"D3DPRASTERCAPS_ZBUFFERLESSHSR", false},
                                {"D3DPRASTERCAPS_ZTEST", true}});
    section("\nZCmpCaps:\n", compare);
    section("\nSrcBlendCaps:\n", blend);
    // SRCALPHASAT is a source factor only.
    out << "\nDestBlendCaps:\n";
    // Written out here because one entry differs from the source list: the same table is walked,
    // and that entry is turned to false by its name.
    for (const Capability& capability : blend) {
        const bool value =
            capability.value && std::string(capability.name) != "D3DPBLENDCAPS_SRCALPHASAT";
        out << "\t " << capability.name << " = " << (value ? "true\n" : "false\n");
    }
    section("\nAlphaCmpCaps:\n", compare);
    // The power-of-two entries are opposites, so one of the two is true on any device.
    section("\nTextureCaps:\n", {{"D3DPTEXTURECAPS_ALPHA", true},
                                 {"D3DPTEXTURECAPS_MIPMAP", true},
                                 {"D3DPTEXTURECAPS_NONPOW2CONDITIONAL", !limits.powerOfTwoOnly},
                                 {"D3DPTEXTURECAPS_POW2", limits.powerOfTwoOnly},
                                 {"D3DPTEXTURECAPS_SQUAREONLY", false}});
    section("\nTextureFilterCaps:\n", {{"D3DPTFILTERCAPS_MAGFLINEAR", true},
                                       {"D3DPTFILTERCAPS_MINFLINEAR", true},
                                       {"D3DPTFILTERCAPS_MIPFLINEAR", true}});
    section("\nTextureAddressCaps:\n", {{"D3DPTADDRESSCAPS_BORDER", true},
                                        {"D3DPTADDRESSCAPS_CLAMP", true},
                                        {"D3DPTADDRESSCAPS_INDEPENDENTUV", true},
                                        {"D3DPTADDRESSCAPS_MIRROR", true},
                                        {"D3DPTADDRESSCAPS_MIRRORONCE", false},
                                        {"D3DPTADDRESSCAPS_WRAP", true}});
    section("\nLineCaps:\n", {{"D3DLINECAPS_ALPHACMP", true},
                              {"D3DLINECAPS_ANTIALIAS", false},
                              {"D3DLINECAPS_BLEND", true},
                              {"D3DLINECAPS_ZTEST", true}});
    out << "\nMaxTextureWidth = " << limits.maxWidth;
    out << "\nMaxTextureHeight = " << limits.maxHeight;
    // The longest strip is a full side by one texel, so the larger side is also the ratio: limits
    // of 4096 x 2048 give 4096.
    out << "\nMaxTextureAspectRatio = " << std::max(limits.maxWidth, limits.maxHeight);
    section("\nTextureOpCaps:\n", {{"D3DTEXOPCAPS_ADD", true},
                                   {"D3DTEXOPCAPS_ADDSIGNED", true},
                                   {"D3DTEXOPCAPS_MODULATE", true},
                                   {"D3DTEXOPCAPS_MODULATEALPHA_ADDCOLOR", false},
                                   {"D3DTEXOPCAPS_MODULATECOLOR_ADDALPHA", false},
                                   {"D3DTEXOPCAPS_SELECTARG1", true},
                                   {"D3DTEXOPCAPS_SELECTARG2", true},
                                   {"D3DTEXOPCAPS_SUBTRACT", true}});
}

} // namespace Tarn
