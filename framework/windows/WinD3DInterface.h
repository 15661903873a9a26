#pragma once

#include "framework/windows/WinInput.h"
#include "framework/windows/WinTexture.h"
#include "platform/Video.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Tarn {

class Game;

using Vertex = platform::Vertex;

// The window and the drawing device: opens the game window, begins and ends frames in a
// screen space of one unit per pixel (x right, y down, depth z in [0, 1] with larger z in
// front), draws quads, strips and lines, makes textures from image files, survives mode
// changes (device loss and reset), and pumps the window's events to the game and the input
// devices. Every operation belongs to the main thread except decodeTexture and
// textureLimits, which the loader thread uses.
class WinD3DInterface {
public:
    // Opens the window through the device that platform::createVideoDevice chooses.
    WinD3DInterface(Game* game, int width, int height, const std::string& caption, bool windowed,
                    int refreshRate);
    WinD3DInterface(Game* game, int width, int height, const std::string& caption, bool windowed,
                    int refreshRate, std::shared_ptr<platform::VideoDevice> video);
    virtual ~WinD3DInterface();
    WinD3DInterface(const WinD3DInterface&) = delete;
    WinD3DInterface& operator=(const WinD3DInterface&) = delete;

    // The program's command line, for the window options "-windowed", "-fullscreen" and
    // "-width N" (the height is always three quarters of the width). Set before the
    // environment is initialised; empty by default.
    static void setCommandLine(int argc, const char* const* argv);

    struct DeviceOptions {
        std::optional<bool> windowed;
        int width = 0;                    // 0: not given
        std::vector<std::string> unknown; // the arguments that are none of the options
        std::string refused; // why the first refused option was refused ("-width needs a
                             // number from 64 to 16384, not wide"); empty when none was
    };
    // Reads the window options; prints a line for each refused one (which is then ignored) and,
    // for arguments that are none of them, the usage once; quiet prints nothing. The argument
    // after "-width" is its value, whatever it is.
    static DeviceOptions parseDeviceOptions(const std::vector<std::string>& args,
                                            const std::string& program, bool quiet = false);
    // "Usage: " and the program's name with the window options, ending in a line feed.
    static std::string usageLine(const std::string& program);

    // Starts a frame: false means draw nothing this frame, as after a lost display.
    bool beginFrame();
    // Whether the device wants the game to draw the frame begun (VideoDevice::framesRead).
    bool framesRead() const { return video_->framesRead(); }
    // Ends the frame and shows it.
    void endFrame();

    // A textured quad of srcW x srcH centred on the origin of the world matrix, showing the
    // source rectangle of the texture's image, in the colour (white draws the texture as it
    // is) at depth z. Without a valid texture it logs a warning naming the path.
    void drawImageQuad(const WinTexture* texture, const std::string& path, std::uint32_t colour,
                       float z, int srcX, int srcY, int srcW, int srcH);
    void fillRect(int x, int y, int width, int height, float z, std::uint32_t colour);
    // Corners in the order top-left, top-right, bottom-left, bottom-right (x, y pairs).
    void fillQuad(float z, const float corners[8], std::uint32_t colour);
    // One line at depth 0.
    void drawLine(int x1, int y1, int x2, int y2, std::uint32_t colour);
    // The first trunc((count - 2) x fraction) triangles of the strip.
    void drawTriStrip(double fraction, const Vertex* vertices, int count);
    // n vertices as n - 1 connected lines.
    void drawLineStrip(const Vertex* vertices, int n);
    // n vertices as n / 2 separate lines.
    void drawLineList(const Vertex* vertices, int n);

    // Loads an image file as a texture on the main thread: decodeTexture then uploadTexture.
    // Answers nothing (after the texture warnings) when the file can't be read or the texture
    // can't be made; info receives the file's size and scaled whether it had to be limited.
    std::unique_ptr<WinTexture> loadTexture(const std::string& path, ImageInfo& info, bool& scaled);
    // The second half of loading a texture: makes the device texture. Main thread only.
    std::unique_ptr<WinTexture> uploadTexture(DecodedTexture&& decoded);
    // The cached device limits, and whether the device uses the pixels; safe on any thread.
    TextureLimits textureLimits() const;

    // Sets a render state; a value the state doesn't take is ignored with a message.
    void setRenderState(platform::RenderState state, std::uint32_t value);
    std::uint32_t getRenderState(platform::RenderState state) const;
    void setTransform(platform::Transform which, const platform::Matrix& matrix);
    // Counts every setting of the world matrix (frame starts and resets set it too), so the
    // graphics context can tell whether the matrix it set last is still the device's.
    std::uint64_t worldMatrixChanges() const { return worldMatrixChanges_; }
    void setScissorRect(int left, int top, int right, int bottom);
    void setClearColor(std::uint32_t argb) { clearColour_ = argb; }
    std::uint32_t getClearColor() const { return clearColour_; }
    void setClearDepth(float depth) { clearDepth_ = depth; }
    float getClearDepth() const { return clearDepth_; }

    // The window's client area in pixels.
    int width() const { return video_->width(); }
    int height() const { return video_->height(); }
    bool isWindowed() const { return mode_.windowed; }
    // Switches between a window and full screen: the device is lost and reset around the
    // change.
    void toggleFullscreen();
    // Writes the device's capability listing.
    void dumpCaps(std::ostream& out);

    // Handles every pending window event: focus, close, input and the Alt+Enter toggle. A lost
    // display connection is taken once as a close, after the game's displayLost.
    void pumpMessages();
    void onMessage(const SDL_Event& event);
    // Window input, handed on to the keyboard and mouse 0 as the keyboard documents: every
    // key press (repeats included) and release, then the character a press typed, and every
    // mouse message. The mouse keys see each key first.
    void onKeyboard(const KeyMessage& key);
    void onCharacter(std::uint16_t character);
    void onMouse(const MouseMessage& mouse);
    // The size for full screen: the configured screen size when config.txt has both keys,
    // else the values passed in.
    void getPreferredSize(int& width, int& height);

    // Releases what the device loses in a mode change: every image's and font's texture.
    void handleDeviceLost();
    // Rebuilds after a mode change (and once right after the window opens): persists the
    // mode, reloads textures, sets the device up again and tells the game its size.
    void handleResetDevice();
    // Reads the device's limits and sets every state to its default.
    void setupDevice();

    // Writes a result's name and description (or the platform's own detail) on two lines.
    static void printResult(platform::VideoResult result, const std::string& detail = "");

    platform::VideoDevice& video() { return *video_; }
    const platform::VideoMode& mode() const { return mode_; }
    // Whether the window opened at construction (or a later reset made it work).
    bool isOpen() const { return opened_; }
    // Why the window did not open: the result's name and the platform's detail; empty when
    // it opened.
    const std::string& openFailure() const { return openFailure_; }
    // The windowed size asked for at construction, after the command line's options.
    int requestedWidth() const { return windowedWidth_; }
    int requestedHeight() const { return windowedHeight_; }

private:
    // Names the renderer and its version on the console, once, when the window opens.
    void printRenderer();
    void resetDevice(const platform::VideoMode& mode);
    // The common answer to a failed draw or present: wait out a lost device, reset one that
    // can be reset, print anything else.
    void handleFailure(platform::VideoResult result);
    void drawShape(platform::Primitive primitive, int primitiveCount, const Vertex* vertices,
                   int vertexCount);
    void requestToggle();
    bool onMainThread() const { return std::this_thread::get_id() == mainThread_; }

    std::shared_ptr<platform::VideoDevice> video_;
    Game* game_;
    std::string caption_;
    platform::VideoMode mode_;
    int windowedWidth_;
    int windowedHeight_;
    DeviceOptions options_;
    std::thread::id mainThread_;
    std::uint64_t worldMatrixChanges_ = 0;
    std::uint32_t clearColour_ = 0;
    float clearDepth_ = 1.0f;
    std::array<std::uint32_t, platform::kRenderStateCount> states_{};
    bool inScene_ = false;
    bool opened_ = false;
    std::string openFailure_;
    bool resetFailing_ = false;
    bool togglePending_ = false;
    bool altEnterHeld_ = false;
    bool displayLostSaid_ = false;
    // The modifiers of the last key message, for the character it types.
    int keyModifiers_ = 0;
    // The buttons as the last mouse event left them, and what was last reported to mouse 0.
    MouseMessage mouseState_;
    int reportedMouseX_ = -1;
    int reportedMouseY_ = -1;
    bool reportedLeftDown_ = false;

    mutable std::mutex limitsMutex_;
    TextureLimits limits_;
};

} // namespace Tarn
