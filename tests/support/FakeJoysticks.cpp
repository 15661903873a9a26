/*
 * Keeps joysticks in memory for tests. The test edits the live pads, and start and update copy
 * them whole into a snapshot that opened devices read, so a moved stick shows only after the next
 * update. A device holds the system and an index rather than a pad, and counts itself in and out
 * of the system's open devices. The installed factory hands out one shared system, so the test and
 * the code it exercises work on the same pads.
 */
#include "support/FakeJoysticks.h"

#include <algorithm>
#include <cmath>

namespace zeltest {

namespace {

class FakeDevice : public platform::JoystickDevice {
public:
    FakeDevice(FakeJoystickSystem& system, int device) : system_(system), device_(device) {
        ++system_.openDevices;
    }
    // Writes to the system through a plain reference, so the system must outlive its devices.
    ~FakeDevice() override { --system_.openDevices; }
    FakeDevice(const FakeDevice&) = delete;
    FakeDevice& operator=(const FakeDevice&) = delete;

    int axisCount() const override { return static_cast<int>(pad().axes.size()); }
    int buttonCount() const override { return static_cast<int>(pad().buttons.size()); }
    int hatCount() const override { return static_cast<int>(pad().hats.size()); }
    std::int16_t axis(int index) const override {
        // An index past the end throws std::out_of_range, and so does a negative one, which the
        // cast turns into a huge value.
        return pad().axes.at(static_cast<std::size_t>(index));
    }
    bool button(int index) const override {
        return pad().buttons.at(static_cast<std::size_t>(index));
    }
    std::uint8_t hat(int index) const override {
        return pad().hats.at(static_cast<std::size_t>(index));
    }

private:
    // A pad attached since the last start or update lies beyond the snapshot and is read live:
    // with one pad in the snapshot and two attached, device 1 reads pads[1] directly.
    const FakePad& pad() const {
        const auto index = static_cast<std::size_t>(device_);
        return index < system_.snapshot.size() ? system_.snapshot[index] : system_.pads.at(index);
    }

    FakeJoystickSystem& system_;
    int device_;
};

} // namespace

FakePad FakePad::make(const std::string& name, int axes, int buttons, int hats) {
    FakePad pad;
    pad.name = name;
    pad.axes.assign(static_cast<std::size_t>(axes), 0);
    pad.buttons.assign(static_cast<std::size_t>(buttons), false);
    pad.hats.assign(static_cast<std::size_t>(hats), 0);
    return pad;
}

std::int16_t FakePad::reading(double position) {
    // Clamping comes first so that the result fits 16 bits. 1.0 gives 32767, -1.0 gives -32767,
    // and 0.5 gives 16383.5, which rounds away from zero to 16384.
    return static_cast<std::int16_t>(std::lround(std::clamp(position, -1.0, 1.0) * 32767.0));
}

bool FakeJoystickSystem::start() {
    started = !startFails;
    if (startFails) {
        error = "no joystick support";
    }
    // A device reads its state as it was when opened until the first update.
    snapshot = pads;
    return started;
}

void FakeJoystickSystem::stop() {
    // Copied here because devices closed after the stop still lower openDevices.
    openDevicesAtStop = openDevices;
    started = false;
}

std::string FakeJoystickSystem::name(int device) {
    return pads.at(static_cast<std::size_t>(device)).name;
}

std::unique_ptr<platform::JoystickDevice> FakeJoystickSystem::open(int device) {
    // Counts attempts, so an open that fails below is included.
    ++opens;
    if (pads.at(static_cast<std::size_t>(device)).failsToOpen) {
        error = "the device is busy";
        return nullptr;
    }
    return std::make_unique<FakeDevice>(*this, device);
}

void FakeJoystickSystem::update() {
    ++updates;
    snapshot = pads;
}

UseFakeJoysticks::UseFakeJoysticks() : system_(std::make_shared<FakeJoystickSystem>()) {
    platform::setJoystickSystemFactory([this] { return system_; });
}

UseFakeJoysticks::~UseFakeJoysticks() {
    // The factory captured this object, so it has to be cleared before the object goes.
    platform::setJoystickSystemFactory(nullptr);
}

} // namespace zeltest
