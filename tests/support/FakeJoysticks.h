#pragma once

#include "platform/Joystick.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zeltest {

// A joystick attached to the fake system: its name and live state. Tests move its sticks
// and press its buttons; opened devices see the state as of the system's last update.
struct FakePad {
    std::string name;
    std::vector<std::int16_t> axes;
    std::vector<bool> buttons;
    std::vector<std::uint8_t> hats;
    bool failsToOpen = false;

    static FakePad make(const std::string& name, int axes, int buttons, int hats);
    // A generic pad's raw axes (no layout of its own): the auxiliary stick's x and the right
    // stick's x and y (up reads negative).
    static constexpr int kAuxX = 0;
    static constexpr int kRightX = 2;
    static constexpr int kRightY = 3;
    // The raw reading of an axis held at `position` (-1 to 1, clamped).
    static std::int16_t reading(double position);
};

// Joysticks without hardware: the pads a test attaches, opened and updated as SDL would.
class FakeJoystickSystem : public platform::JoystickSystem {
public:
    bool start() override;
    void stop() override;
    std::string lastError() const override { return error; }
    int count() override { return static_cast<int>(pads.size()); }
    std::string name(int device) override;
    std::unique_ptr<platform::JoystickDevice> open(int device) override;
    void update() override;

    std::vector<FakePad> pads;
    bool startFails = false;
    bool started = false;
    int updates = 0;
    int opens = 0;
    int openDevices = 0;        // devices not closed yet
    int openDevicesAtStop = -1; // what stop found still open
    std::string error;

    // The state every opened device reads, as of the last update.
    std::vector<FakePad> snapshot;
};

// Makes every joystick system created while it lives the fake one, which the test fills.
class UseFakeJoysticks {
public:
    UseFakeJoysticks();
    ~UseFakeJoysticks();
    UseFakeJoysticks(const UseFakeJoysticks&) = delete;
    UseFakeJoysticks& operator=(const UseFakeJoysticks&) = delete;

    FakeJoystickSystem& system() { return *system_; }
    FakePad& pad(int device) { return system_->pads[static_cast<std::size_t>(device)]; }

private:
    std::shared_ptr<FakeJoystickSystem> system_;
};

} // namespace zeltest
