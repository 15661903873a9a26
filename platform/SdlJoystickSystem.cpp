/*
 * Reaches joysticks through SDL 1.2 and hands out the system that does so, or the one a test's
 * factory makes in its place. A caller starts the system, opens a device by its index below
 * count(), then calls update() before each round of reads, since a device answers with the state
 * SDL last took in. The started flag guards every call that needs the subsystem.
 */
#include "platform/SdlJoystickSystem.h"

#include <SDL.h>
#include <mutex>

namespace platform {

namespace {

// Owns the SDL handle and closes it once, hence no copies. Destroy it before the system stops,
// while the joystick subsystem is still up.
class SdlJoystickDevice : public JoystickDevice {
public:
    explicit SdlJoystickDevice(SDL_Joystick* joystick) : joystick_(joystick) {}
    ~SdlJoystickDevice() override { SDL_JoystickClose(joystick_); }
    SdlJoystickDevice(const SdlJoystickDevice&) = delete;
    SdlJoystickDevice& operator=(const SdlJoystickDevice&) = delete;

    int axisCount() const override { return SDL_JoystickNumAxes(joystick_); }
    int buttonCount() const override { return SDL_JoystickNumButtons(joystick_); }
    int hatCount() const override { return SDL_JoystickNumHats(joystick_); }
    std::int16_t axis(int index) const override { return SDL_JoystickGetAxis(joystick_, index); }
    bool button(int index) const override { return SDL_JoystickGetButton(joystick_, index) != 0; }
    std::uint8_t hat(int index) const override { return SDL_JoystickGetHat(joystick_, index); }

private:
    SDL_Joystick* joystick_;
};

} // namespace

SdlJoystickSystem::~SdlJoystickSystem() {
    stop();
}

bool SdlJoystickSystem::start() {
    // A repeated start changes nothing, so one stop() ends it however often it was started.
    if (started_) {
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_NOPARACHUTE) < 0) {
        lastError_ = SDL_GetError();
        return false;
    }
    started_ = true;
    return true;
}

void SdlJoystickSystem::stop() {
    if (started_) {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        started_ = false;
    }
}

int SdlJoystickSystem::count() {
    return started_ ? SDL_NumJoysticks() : 0;
}

std::string SdlJoystickSystem::name(int device) {
    const char* name = started_ ? SDL_JoystickName(device) : nullptr;
    // SDL may give no name, and a std::string must not be built from a null pointer.
    return name == nullptr ? std::string() : std::string(name);
}

std::unique_ptr<JoystickDevice> SdlJoystickSystem::open(int device) {
    SDL_Joystick* joystick = started_ ? SDL_JoystickOpen(device) : nullptr;
    if (joystick == nullptr) {
        lastError_ = SDL_GetError();
        return nullptr;
    }
    return std::make_unique<SdlJoystickDevice>(joystick);
}

void SdlJoystickSystem::update() {
    if (started_) {
        SDL_JoystickUpdate();
    }
}

namespace {

std::mutex factoryMutex;
JoystickSystemFactory testFactory;

} // namespace

std::shared_ptr<JoystickSystem> createJoystickSystem() {
    {
        // The lock is held while the factory runs, so a factory must not call createJoystickSystem
        // or setJoystickSystemFactory itself.
        std::lock_guard<std::mutex> lock(factoryMutex);
        if (testFactory) {
            return testFactory();
        }
    }
    return std::make_shared<SdlJoystickSystem>();
}

// An empty factory brings the SDL system back.
void setJoystickSystemFactory(JoystickSystemFactory factory) {
    std::lock_guard<std::mutex> lock(factoryMutex);
    testFactory = std::move(factory);
}

} // namespace platform
