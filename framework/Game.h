#pragma once

namespace Tarn {

class Graphics;

// The interface through which the framework drives the game. Every operation but update and
// draw has an empty default body; the environment's frame loop says when each one runs.
class Game {
public:
    virtual ~Game() = default;

    virtual void init() {}
    virtual void drawFirstFrame(Graphics& graphics) { (void)graphics; }
    virtual void preLoad() {}
    // Runs once, on the loader thread.
    virtual void load() {}
    // Runs once, on the main thread, at the top of the first pass that finds the load done.
    virtual void loadComplete() {}
    virtual void update(float seconds) = 0;
    virtual void draw(Graphics& graphics) = 0;
    virtual void resized(int x, int y, int width, int height) {
        (void)x, (void)y, (void)width, (void)height;
    }
    virtual void fullscreenToggled(bool fullscreen) { (void)fullscreen; }
    virtual void shutdown() {}
    virtual void mouseConnected(int mouse) { (void)mouse; }
    virtual void mouseDisconnected(int mouse) { (void)mouse; }
    virtual void gamePadConnected(int pad) { (void)pad; }
    virtual void gamePadDisconnected(int pad) { (void)pad; }
    virtual void focusLost() {}
    virtual void focusGained() {}
    // The connection to the display is gone (the X server ended, a remote session dropped): the
    // frame loop ends after its current pass, as at a closed window.
    virtual void displayLost() {}
};

} // namespace Tarn
