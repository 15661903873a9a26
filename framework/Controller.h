#pragma once

namespace Tarn {

class Game;

// The base of the mouse, the keyboard and the game pads. A device tells its listeners only
// while it is active: enabled and connected.
class Controller {
public:
    virtual ~Controller() = default;
    virtual void setEnabled(bool value) { enabled = value; }
    virtual bool isActive() { return enabled && connected; }
    virtual void setConnected(bool value) { connected = value; }
    virtual bool isConnected() { return connected; }

    bool enabled = true;
    bool connected = false;

protected:
    using Notice = void (Game::*)(int);
    // Stores the state and, when it changed while a game runs, tells the game through the
    // notice that fits, with the device's index.
    void changeConnected(bool value, int index, Notice connectedNotice, Notice disconnectedNotice);
};

} // namespace Tarn
