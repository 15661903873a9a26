#include "framework/Joystick.h"

#include "framework/Environment.h"

#include <cstdio>

namespace Tarn {

namespace {

// The two pads with a layout of their own, under the names each platform's driver gives
// them.
bool isWindowsPadName(const std::string& name) {
    return name == "Controller (XBOX 360 For Windows)" || name == "Controller (Gamepad F310)";
}

bool isLinuxPadName(const std::string& name) {
    return name == "Microsoft X-Box 360 pad" || name == "Logitech Gamepad F310";
}

// Under the Windows names both triggers share raw axis 2: the left one pushes it up, the
// right one down.
constexpr int kSharedTriggerAxis = 2;
constexpr int kSharedTriggerThreshold = 15000;

// Under the Linux names each trigger has an axis of its own that rests at -32767 and reads
// 32767 fully pulled; a trigger past its midpoint counts as held.
constexpr int kLinuxLeftTriggerAxis = 2;
constexpr int kLinuxRightTriggerAxis = 5;

} // namespace

Joystick::Joystick(int device, std::shared_ptr<platform::JoystickSystem> system)
    : deviceIndex(device), system_(std::move(system)) {}

Joystick::~Joystick() {
    setOpen(false);
}

void Joystick::setOpen(bool open) {
    if (!open) {
        if (handle != nullptr) {
            axes.clear();
            buttons.clear();
            hats.clear();
        }
        handle.reset();
        axisCount = 0;
        buttonCount = 0;
        hatCount = 0;
        return;
    }
    if (handle == nullptr && system_ != nullptr) {
        name = system_->name(deviceIndex);
        handle = system_->open(deviceIndex);
        env().log("   %i. %s\n", deviceIndex, name.c_str());
        if (handle == nullptr) {
            std::printf("Joystick::setOpen: could not open joystick %i (%s); it reads as "
                        "centred with every button released.\n",
                        deviceIndex, system_->lastError().c_str());
            std::fflush(stdout);
        } else {
            axisCount = handle->axisCount();
            buttonCount = handle->buttonCount();
            hatCount = handle->hatCount();
            axes.assign(static_cast<std::size_t>(axisCount > 0 ? axisCount : 0), 0);
            buttons.assign(static_cast<std::size_t>(buttonCount > 0 ? buttonCount : 0), 0);
            hats.assign(static_cast<std::size_t>(hatCount > 0 ? hatCount : 0), 0);
            env().log("       Axes: %i; Buttons: %i; Hats: %i;\n", axisCount, buttonCount,
                      hatCount);
        }
    }
    applyKnownLayout();
}

void Joystick::applyKnownLayout() {
    if (isWindowsPadName(name)) {
        std::printf("Remapping for XBox\n");
        std::fflush(stdout);
        mode = 1;
        layout = Layout::WindowsPad;
        // Right stick: x on raw 4, y stays on raw 3. Raw buttons A 0, B 1, X 2, Y 3, the
        // shoulders 4 and 5, Back 6, Start 7, the stick presses 8 and 9.
        axisMap[4] = 4;
        buttonMap[kButtonX] = 2;
        buttonMap[kButtonA] = 0;
        buttonMap[kButtonB] = 1;
        buttonMap[kButtonY] = 3;
        buttonMap[kLeftShoulder] = 4;
        buttonMap[kRightShoulder] = 5;
        buttonMap[kBack] = 6;
        buttonMap[kStart] = 7;
        buttonMap[kLeftStick] = 8;
        buttonMap[kRightStick] = 9;
    } else if (isLinuxPadName(name)) {
        std::printf("Remapping for XBox\n");
        std::fflush(stdout);
        mode = 1;
        layout = Layout::LinuxPad;
        // Left stick raw 0 and 1, right stick raw 3 and 4. Raw buttons A 0, B 1, X 2, Y 3,
        // the shoulders 4 and 5, Back 6, Start 7, (Guide 8), the stick presses 9 and 10.
        axisMap = {0, 1, 0, 1, 3, 4};
        buttonMap[kButtonX] = 2;
        buttonMap[kButtonA] = 0;
        buttonMap[kButtonB] = 1;
        buttonMap[kButtonY] = 3;
        buttonMap[kLeftShoulder] = 4;
        buttonMap[kRightShoulder] = 5;
        buttonMap[kBack] = 6;
        buttonMap[kStart] = 7;
        buttonMap[kLeftStick] = 9;
        buttonMap[kRightStick] = 10;
    }
}

void Joystick::poll() {
    if (handle == nullptr) {
        return;
    }
    for (int i = 0; i < static_cast<int>(axes.size()); ++i) {
        axes[static_cast<std::size_t>(i)] = handle->axis(i);
    }
    for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
        buttons[static_cast<std::size_t>(i)] = handle->button(i) ? 1 : 0;
    }
    for (int i = 0; i < static_cast<int>(hats.size()); ++i) {
        hats[static_cast<std::size_t>(i)] = handle->hat(i);
    }
}

std::int16_t Joystick::rawAxis(int raw) const {
    return raw >= 0 && raw < static_cast<int>(axes.size()) ? axes[static_cast<std::size_t>(raw)]
                                                           : std::int16_t{0};
}

bool Joystick::getButton(int logical) const {
    if (logical < 1 || logical > kLogicalButtons) {
        return false;
    }
    if (layout == Layout::WindowsPad && (logical == kLeftTrigger || logical == kRightTrigger)) {
        if (axisCount <= kSharedTriggerAxis) {
            return false;
        }
        const int value = rawAxis(kSharedTriggerAxis);
        return logical == kLeftTrigger ? value > kSharedTriggerThreshold
                                       : value < -kSharedTriggerThreshold;
    }
    if (layout == Layout::LinuxPad && (logical == kLeftTrigger || logical == kRightTrigger)) {
        const int axis = logical == kLeftTrigger ? kLinuxLeftTriggerAxis : kLinuxRightTriggerAxis;
        return axis < axisCount && rawAxis(axis) > 0;
    }
    return getRawButton(buttonMap[static_cast<std::size_t>(logical)]);
}

float Joystick::getAxis(int mapped) const {
    if (mapped < 0 || mapped >= kMappedAxes) {
        return 0.0f;
    }
    const auto index = static_cast<std::size_t>(mapped);
    return static_cast<float>(rawAxis(axisMap[index])) * axisSigns[index] / 32768.0f;
}

std::uint8_t Joystick::getHat(int hat) const {
    return hat >= 0 && hat < static_cast<int>(hats.size()) ? hats[static_cast<std::size_t>(hat)]
                                                           : std::uint8_t{0};
}

bool Joystick::getRawButton(int raw) const {
    return raw >= 0 && raw < static_cast<int>(buttons.size()) &&
           buttons[static_cast<std::size_t>(raw)] != 0;
}

} // namespace Tarn
