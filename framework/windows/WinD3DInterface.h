#pragma once

#include <string>

namespace Tarn {

class Game;

// The window and the drawing device. Until the real window layer exists this is a headless
// device: frames begin and end, and no window messages arrive.
class WinD3DInterface {
public:
    WinD3DInterface(Game* game, int width, int height, const std::string& caption, bool windowed,
                    int refreshRate);
    virtual ~WinD3DInterface() = default;

    // Handles every pending window message (input, focus, close).
    void pumpMessages() {}
    bool beginFrame() { return true; }
    void endFrame() {}
    bool isWindowed() const { return windowed_; }

private:
    bool windowed_;
};

} // namespace Tarn
