#pragma once

namespace Tarn {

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
};

} // namespace Tarn
