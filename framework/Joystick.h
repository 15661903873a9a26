#pragma once

namespace Tarn {

// A joystick of the platform, by device index. Opened only at init, closed only by destroy.
class Joystick {
public:
    explicit Joystick(int device) : deviceIndex(device) {}
    virtual ~Joystick() = default;

    void setOpen(bool open) { (void)open; }
    void poll() {}
    // Mapped axis 0..5 (left x, left y, auxiliary x, auxiliary y, right x, right y) as
    // raw value x sign / 32768.
    float getAxis(int mapped) const {
        (void)mapped;
        return 0.0f;
    }
    unsigned char getHat(int hat) const {
        (void)hat;
        return 0;
    }
    bool getButton(int button) const {
        (void)button;
        return false;
    }

    int deviceIndex;
    int mode = 0;
};

} // namespace Tarn
