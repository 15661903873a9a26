#pragma once

#include "framework/Environment.h"
#include "framework/Joystick.h"
#include "platform/Joystick.h"
#include "platform/Thread.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Tarn {

class Keyboard;
class WinD3DInterface;
class WinGamePad;
class WinGraphics;
class WinPersistenceLayer;
class WinResourceLoader;
class WinSoundPlayer;
class WinStorage;

// The environment over the platform layer. One global object, reached through env().
class WinEnvironment : public Environment {
public:
    WinEnvironment();
    ~WinEnvironment() override;

    void init(Game* game, int width, int height, bool fullscreen, const std::string& caption,
              const WideString& persistenceFile, const char* cipherKey) override;
    void destroy() override;
    void start() override;
    // Only sets a lock-free flag: the stop-signal handler calls it, and the loader thread reads
    // it between resources.
    void stop() override { stopping_ = true; }
    bool isStopping() override { return stopping_; }
    void setMouseKeysEnabled(bool enabled) override { mouseKeysEnabled_ = enabled; }
    bool areMouseKeysEnabled() override { return mouseKeysEnabled_; }
    float getTime() override;
    void pause() override;
    void resume() override;
    int getTargetFps() override { return targetFps_; }
    void setTargetFps(int fps) override;
    void setMaxStep(double seconds) override;
    void sleep(int milliseconds) override;
    Graphics* getGraphics() override;
    TriStrip* createTriStrip(int vertexCount) override;
    int getNumMice() override { return kMice; }
    Mouse* getMouse(int index) override;
    Mouse* getPrimaryMouse() override { return getMouse(0); }
    int getNumKeyboards() override { return 1; }
    Keyboard* getKeyboard(int index) override;
    int getNumReservedControllers() override { return 0; }
    Controller* getReservedController(int index) override;
    int getNumGamePads() override { return kGamePads; }
    GamePad* getGamePad(int index) override;
    Joystick* getJoystick(unsigned index) override;
    int getNumJoysticks() override { return joystickCount; }
    void showCursor(bool shown) override;
    float getJoystickLeftX(int joystick) override { return joystickAxis(joystick, 0); }
    float getJoystickLeftY(int joystick) override { return joystickAxis(joystick, 1); }
    float getJoystickAuxX(int joystick) override { return joystickAxis(joystick, 2); }
    float getJoystickAuxY(int joystick) override { return joystickAxis(joystick, 3); }
    float getJoystickRightX(int joystick) override { return joystickAxis(joystick, 4); }
    float getJoystickRightY(int joystick) override { return joystickAxis(joystick, 5); }
    unsigned char getJoystickHat(int joystick, int hat) override;
    int getJoystickMode(int joystick) override;
    bool getJoystickButton(int joystick, int button) override;
    bool getJoystickRawButton(int joystick, int button) override;
    bool isJoystickButtonA(int joystick) override {
        return namedButton(joystick, Joystick::kButtonA);
    }
    bool isJoystickButtonB(int joystick) override {
        return namedButton(joystick, Joystick::kButtonB);
    }
    bool isJoystickButtonX(int joystick) override {
        return namedButton(joystick, Joystick::kButtonX);
    }
    bool isJoystickButtonY(int joystick) override {
        return namedButton(joystick, Joystick::kButtonY);
    }
    bool isJoystickLeftShoulder(int joystick) override {
        return namedButton(joystick, Joystick::kLeftShoulder);
    }
    bool isJoystickRightShoulder(int joystick) override {
        return namedButton(joystick, Joystick::kRightShoulder);
    }
    bool isJoystickLeftTrigger(int joystick) override {
        return namedButton(joystick, Joystick::kLeftTrigger);
    }
    bool isJoystickRightTrigger(int joystick) override {
        return namedButton(joystick, Joystick::kRightTrigger);
    }
    bool isJoystickBack(int joystick) override { return namedButton(joystick, Joystick::kBack); }
    bool isJoystickStart(int joystick) override { return namedButton(joystick, Joystick::kStart); }
    bool isJoystickLeftStick(int joystick) override {
        return namedButton(joystick, Joystick::kLeftStick);
    }
    bool isJoystickRightStick(int joystick) override {
        return namedButton(joystick, Joystick::kRightStick);
    }
    ResourceManager* getResourceManager() override;
    PersistenceLayer* getPersistenceLayer() override;
    SoundPlayer* getSoundPlayer() override;
    void setMuted(bool muted) override;
    bool isMuted() override;
    void showErrorMessage(const std::string& text) override;
    std::string getMachineId() override;
    const char* getCipherKey() override { return cipherKey_; }
    bool isResizable() override { return true; }
    bool isFullscreen() override;
    void toggleFullscreen() override;
    // On the main thread, the end of resource work makes the textures of what was decoded
    // meanwhile off the main thread.
    void endResourceWork() override;
    void beginResourceWork() override;
    // On the main thread: makes the textures of the images decoded so far and, once a frame
    // period has passed since the resource work began or the last such frame, answers the
    // window's messages (a close stops the work) and shows a cleared frame, the veil the game
    // leaves on the screen while a world is entered.
    void whileResourcesLoad() override;
    void log(const char* format, ...) override TARN_PRINTF_FORMAT(2, 3);
    void reservedOperation(void* argument) override { (void)argument; }
    void dumpDeviceCaps(const char* path) override;
    void setLogFile(std::FILE* file) override { logFile_ = file; }
    int formatString(char* buffer, int size, const char* format, ...) override
        TARN_PRINTF_FORMAT(4, 5);
    int compareNoCase(const char* a, const char* b) override;
    Storage* getStorage() override;
    int getUiInset() override;

    // Reads "config.txt" of the working folder into the configuration, replacing it.
    void readConfig();
    // Replaces width and height by the configured screen size when both keys are present.
    void getConfiguredScreenSize(int& width, int& height);
    void loaderThread(Game* game);
    void updateFrame();
    // Once a second: the frame rate, and whether play keeps real time.
    void reportFps();
    void pollGamePads();
    // While the mouse keys are enabled, the key with virtual-key code 191 ('/') is mouse 1's
    // left button. Sees every key press (repeats included) and release before the keyboard
    // does.
    void handleMouseKeys(int virtualKey, bool down);

    // Work that must run on the main thread (GPU uploads of what the loader thread decoded).
    // On the main thread the task runs at once; on another thread it is queued, and the main
    // thread runs every queued task before the game's loadComplete and at the end of its own
    // resource work.
    void runOnMainThread(std::function<void()> task);
    void runQueuedMainThreadWork();
    bool isMainThread() const { return std::this_thread::get_id() == mainThread_; }
    // True from the start of the loader thread until the pass that completes the load.
    bool isInitialLoadRunning() const { return initialLoadRunning_; }
    // True while resources load: the initial load, or resource work on any thread.
    bool isLoadingResources() const { return initialLoadRunning_ || resourceWork_ > 0; }

    const std::map<std::string, std::string>& configuration() const { return configuration_; }
    const std::string& language() const { return language_; }
    const std::string& fallbackLanguage() const { return fallbackLanguage_; }
    int framePeriod() const { return framePeriod_; }
    WinD3DInterface* d3d() { return d3d_.get(); }

private:
    static constexpr int kMice = 4;
    static constexpr int kGamePads = 4;
    static constexpr int kJoysticks = 4;

    Joystick* openedJoystick(int joystick);
    float joystickAxis(int joystick, int mapped);
    bool namedButton(int joystick, int logicalButton);
    std::uint32_t ticks() const;
    void splitLanguages();
    void resetLoopState();
    // Judges a report's second: says once when the frame rate stays too low for play to keep
    // real time, and again only after it has kept real time for a while.
    void judgePlaySpeed(int frames, std::uint32_t elapsedMs);
    // Releases every member in dependency order: users before what they use, the sound
    // player (owner of the sound engine) after the resources that hold its sounds.
    void releaseMembers();

    std::unique_ptr<WinPersistenceLayer> persistence_;
    std::unique_ptr<ResourceManager> resourceManager_;
    // Set at load complete: the deferred pictures' decode starts after the next frame.
    bool decodeAfterFrame_ = false;
    std::unique_ptr<WinResourceLoader> resourceLoader_;
    std::unique_ptr<WinGraphics> graphics_;
    std::unique_ptr<WinSoundPlayer> soundPlayer_;
    std::unique_ptr<WinStorage> storage_;
    std::map<std::string, std::string> configuration_;
    std::unique_ptr<WinD3DInterface> d3d_;
    std::array<std::unique_ptr<Mouse>, kMice> mice_;
    std::array<std::unique_ptr<WinGamePad>, kGamePads> gamePads_;
    std::array<std::unique_ptr<Joystick>, kJoysticks> joysticks_;
    std::unique_ptr<Keyboard> keyboard_;
    float savedMasterVolume_ = -1.0f;
    std::atomic<bool> stopping_{false};
    bool mouseKeysEnabled_ = false;
    std::FILE* logFile_ = nullptr;
    // Read by the log on the loader thread while the main thread moves it past pauses.
    std::atomic<std::uint32_t> startTick_{0};
    std::uint32_t pauseStartTick_ = 0;
    std::uint32_t pendingPausedTime_ = 0;
    int pauseDepth_ = 0;
    int targetFps_ = 0;
    int framePeriod_ = 0;
    std::uint32_t lastUpdateTick_ = 0;
    int framesSinceReport_ = 0;
    std::uint32_t lastReportTick_ = 0;
    // The longest step in microseconds (0: none set), and the play the updates since the last
    // report gave: each update's time, cut to that step.
    std::int64_t maxStepMicros_ = 0;
    std::int64_t playedMicros_ = 0;
    // Seconds in a row whose frame rate kept play below real time (or, once that was said,
    // kept it at real time), and whether the slow play has been said and not yet recovered.
    int slowSeconds_ = 0;
    int recoveredSeconds_ = 0;
    bool slowPlaySaid_ = false;
    const char* cipherKey_ = nullptr;
    bool mouseKeyButtonHeld_ = false;

    std::string language_;
    std::string fallbackLanguage_;
    std::shared_ptr<platform::JoystickSystem> joystickSystem_;
    bool initialLoadRunning_ = false;
    // Resource work under way (begin and end nest), and when the main thread last kept the
    // window alive during it.
    std::atomic<int> resourceWork_{0};
    std::uint32_t lastKeptAlive_ = 0;

    // The load semaphore: published by the loader thread, polled by the main thread.
    std::atomic<platform::Semaphore*> loadSemaphore_{nullptr};
    // Set by the loader thread when the game's load has returned, just before the semaphore.
    std::atomic<bool> loadDone_{false};
    platform::Thread loader_;
    std::thread::id mainThread_;
    std::mutex mainThreadQueueMutex_;
    std::vector<std::function<void()>> mainThreadQueue_;
};

// The environment as its own type, for the framework's Windows-side classes and for tests.
WinEnvironment& winEnv();

} // namespace Tarn
