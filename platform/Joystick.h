#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// One opened joystick. Its readings are the state as of the last JoystickSystem::update.
class JoystickDevice {
public:
    virtual ~JoystickDevice() = default;
    virtual int axisCount() const = 0;
    virtual int buttonCount() const = 0;
    virtual int hatCount() const = 0;
    // A raw axis, -32768 to 32767; a stick pushed up or left reads negative.
    virtual std::int16_t axis(int index) const = 0;
    virtual bool button(int index) const = 0;
    // The hat's position bits: up 1, right 2, down 4, left 8; 0 when centred.
    virtual std::uint8_t hat(int index) const = 0;
};

// The platform's joysticks, numbered from 0. One implementation over SDL 1.2's joystick
// API; tests install a fake through setJoystickSystemFactory.
class JoystickSystem {
public:
    virtual ~JoystickSystem() = default;
    // Starts the platform's joystick support; false, with lastError telling why, when it
    // can't.
    virtual bool start() = 0;
    // Ends the platform's joystick support; every device must be closed first.
    virtual void stop() = 0;
    virtual std::string lastError() const = 0;
    // The number of joysticks attached when the support started.
    virtual int count() = 0;
    // The device's name as the platform reports it; empty when it has none.
    virtual std::string name(int device) = 0;
    // Opens a device; nothing when it can't be opened.
    virtual std::unique_ptr<JoystickDevice> open(int device) = 0;
    // Reads the current state of every opened device.
    virtual void update() = 0;
};

// The joystick system in use: a test's factory when one is installed, else SDL's.
std::shared_ptr<JoystickSystem> createJoystickSystem();
using JoystickSystemFactory = std::function<std::shared_ptr<JoystickSystem>()>;
// Installs the factory createJoystickSystem uses; an empty one restores SDL's.
void setJoystickSystemFactory(JoystickSystemFactory factory);

} // namespace platform
