#pragma once

#include "platform/Joystick.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tarn {

// A joystick of the platform, by device index. Opened only at init, closed only by destroy.
// The environment polls it every unpaused frame; between polls its readings stay as they
// were.
//
// Six mapped axes (left x, left y, auxiliary x, auxiliary y, right x, right y) each read one
// raw axis times a sign, so that a stick pushed right or up reads positive. Twelve logical
// buttons, numbered 1 to 12, each read one raw button through the button map. Two known pads
// get a layout of their own (mode 1), so that the same logical button is the same physical
// button on either platform's driver.
class Joystick {
public:
    // The logical buttons of the named buttons.
    static constexpr int kButtonX = 1;
    static constexpr int kButtonA = 2;
    static constexpr int kButtonB = 3;
    static constexpr int kButtonY = 4;
    static constexpr int kLeftShoulder = 5;
    static constexpr int kRightShoulder = 6;
    static constexpr int kLeftTrigger = 7;
    static constexpr int kRightTrigger = 8;
    static constexpr int kBack = 9;
    static constexpr int kStart = 10;
    static constexpr int kLeftStick = 11;
    static constexpr int kRightStick = 12;
    static constexpr int kLogicalButtons = 12;
    static constexpr int kMappedAxes = 6;

    // Which raw layout the mapping reads.
    enum class Layout {
        Default,    // the map as constructed
        WindowsPad, // the two pads under their Windows names: one shared trigger axis
        LinuxPad    // the same pads under their Linux names: one axis per trigger
    };

    Joystick(int device, std::shared_ptr<platform::JoystickSystem> system);
    virtual ~Joystick();
    Joystick(const Joystick&) = delete;
    Joystick& operator=(const Joystick&) = delete;

    // Opens the device (logging its name and counts) or closes it. Opening a known pad,
    // whether newly or again, applies its layout.
    void setOpen(bool open);
    // Reads every axis, button and hat of an open device.
    void poll();
    // Logical button 1 to 12; false for any other number and for a raw button the device
    // lacks.
    bool getButton(int logical) const;
    // Mapped axis 0 to 5 as raw value x sign / 32768; 0.0 for any other number and for a raw
    // axis the device lacks.
    float getAxis(int mapped) const;
    // The hat's bits (up 1, right 2, down 4, left 8); 0 for a hat the device lacks.
    std::uint8_t getHat(int hat) const;
    // A raw button as the device numbers it; false for one it lacks.
    bool getRawButton(int raw) const;
    bool isOpen() const { return handle != nullptr; }

    int deviceIndex;
    std::string name;
    std::unique_ptr<platform::JoystickDevice> handle;
    // 0 as constructed, 1 once a known pad's layout applies.
    int mode = 0;
    Layout layout = Layout::Default;
    int axisCount = 0;
    int buttonCount = 0;
    int hatCount = 0;
    std::vector<std::int16_t> axes;
    std::vector<std::uint8_t> buttons; // 1 pressed, 0 released
    std::vector<std::uint8_t> hats;
    std::array<int, kMappedAxes> axisMap{0, 1, 0, 1, 2, 3};
    std::array<float, kMappedAxes> axisSigns{1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f};
    // Indexed by logical button; entry 0 is unused. Logical n reads raw n - 1.
    std::array<int, kLogicalButtons + 1> buttonMap{-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

private:
    void applyKnownLayout();
    std::int16_t rawAxis(int raw) const;

    std::shared_ptr<platform::JoystickSystem> system_;
};

} // namespace Tarn
