#pragma once

#include "framework/WideString.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace Tarn {

class Game;
class Graphics;
class TriStrip;
class Mouse;
class Keyboard;
class Controller;
class GamePad;
class Joystick;
class ResourceManager;
class PersistenceLayer;
class SoundPlayer;
class Storage;

#define TARN_PRINTF_FORMAT(formatIndex, firstArgument)                                             \
    __attribute__((format(printf, formatIndex, firstArgument)))

// The framework's root object: window and device, drawing, resources, sound, input, storage
// and persistence, the frame loop with its loader thread, the clock and the log. Exactly one
// exists, reached through env().
class Environment {
public:
    virtual ~Environment() = default;

    virtual void init(Game* game, int width, int height, bool fullscreen,
                      const std::string& caption, const WideString& persistenceFile,
                      const char* cipherKey);
    virtual void destroy();
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isStopping() = 0;
    virtual void setMouseKeysEnabled(bool enabled) = 0;
    virtual bool areMouseKeysEnabled() = 0;
    virtual float getTime() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual int getTargetFps() = 0;
    virtual void setTargetFps(int fps) = 0;
    // The longest step the game takes from one update, in seconds (none until set): a longer
    // frame is cut to it, so below 1 / step frames a second play runs slower than real time.
    // Once it is set, the frame-rate report says when that lasts.
    virtual void setMaxStep(double seconds) = 0;
    virtual void sleep(int milliseconds) = 0;
    virtual Graphics* getGraphics() = 0;
    virtual TriStrip* createTriStrip(int vertexCount) = 0;
    virtual int getNumMice() = 0;
    virtual Mouse* getMouse(int index) = 0;
    virtual Mouse* getPrimaryMouse() = 0;
    virtual int getNumKeyboards() = 0;
    virtual Keyboard* getKeyboard(int index) = 0;
    virtual int getNumReservedControllers() = 0;
    virtual Controller* getReservedController(int index) = 0;
    virtual int getNumGamePads() = 0;
    virtual GamePad* getGamePad(int index) = 0;
    virtual Joystick* getJoystick(unsigned index) = 0;
    virtual int getNumJoysticks() = 0;
    virtual void showCursor(bool shown) = 0;
    virtual float getJoystickLeftX(int joystick) = 0;
    virtual float getJoystickLeftY(int joystick) = 0;
    virtual float getJoystickAuxX(int joystick) = 0;
    virtual float getJoystickAuxY(int joystick) = 0;
    virtual float getJoystickRightX(int joystick) = 0;
    virtual float getJoystickRightY(int joystick) = 0;
    virtual unsigned char getJoystickHat(int joystick, int hat) = 0;
    virtual int getJoystickMode(int joystick) = 0;
    virtual bool getJoystickButton(int joystick, int button) = 0;
    // A raw button of the joystick, as the device numbers it.
    virtual bool getJoystickRawButton(int joystick, int button) = 0;
    virtual bool isJoystickButtonA(int joystick) = 0;
    virtual bool isJoystickButtonB(int joystick) = 0;
    virtual bool isJoystickButtonX(int joystick) = 0;
    virtual bool isJoystickButtonY(int joystick) = 0;
    virtual bool isJoystickLeftShoulder(int joystick) = 0;
    virtual bool isJoystickRightShoulder(int joystick) = 0;
    virtual bool isJoystickLeftTrigger(int joystick) = 0;
    virtual bool isJoystickRightTrigger(int joystick) = 0;
    virtual bool isJoystickBack(int joystick) = 0;
    virtual bool isJoystickStart(int joystick) = 0;
    virtual bool isJoystickLeftStick(int joystick) = 0;
    virtual bool isJoystickRightStick(int joystick) = 0;
    virtual ResourceManager* getResourceManager() = 0;
    virtual PersistenceLayer* getPersistenceLayer() = 0;
    virtual SoundPlayer* getSoundPlayer() = 0;
    virtual void setMuted(bool muted) = 0;
    virtual bool isMuted() = 0;
    virtual void showErrorMessage(const std::string& text) = 0;
    virtual std::string getMachineId() = 0;
    virtual const char* getCipherKey() = 0;
    virtual bool isResizable() = 0;
    virtual bool isFullscreen() = 0;
    virtual void toggleFullscreen() = 0;
    virtual void endResourceWork() = 0;
    virtual void beginResourceWork() = 0;
    // Called about every two milliseconds by a thread that waits while other threads load its
    // resources: on the main thread the environment keeps the window alive then (messages
    // answered, frames shown); elsewhere nothing.
    virtual void whileResourcesLoad() {}
    virtual void log(const char* format, ...) TARN_PRINTF_FORMAT(2, 3) = 0;
    virtual void reservedOperation(void* argument) = 0;
    virtual void dumpDeviceCaps(const char* path) = 0;
    virtual void setLogFile(std::FILE* file) = 0;
    virtual int formatString(char* buffer, int size, const char* format, ...)
        TARN_PRINTF_FORMAT(4, 5) = 0;
    virtual int compareNoCase(const char* a, const char* b) = 0;
    virtual Storage* getStorage() = 0;
    virtual int getUiInset() = 0;

    int joystickCount = 0;
    Game* game = nullptr;
};

// The one environment, constructed before the program entry runs.
Environment& env();

} // namespace Tarn
