#pragma once

#include "platform/Joystick.h"

namespace platform {

// Joysticks through SDL 1.2: the joystick subsystem, SDL_JoystickOpen and the per-device
// axis, button and hat reads after SDL_JoystickUpdate.
class SdlJoystickSystem : public JoystickSystem {
public:
    ~SdlJoystickSystem() override;
    bool start() override;
    void stop() override;
    std::string lastError() const override { return lastError_; }
    int count() override;
    std::string name(int device) override;
    std::unique_ptr<JoystickDevice> open(int device) override;
    void update() override;

private:
    bool started_ = false;
    std::string lastError_;
};

} // namespace platform
