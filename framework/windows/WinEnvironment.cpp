#include "framework/windows/WinEnvironment.h"

#include "framework/Game.h"
#include "framework/GamePad.h"
#include "framework/Joystick.h"
#include "framework/Keyboard.h"
#include "framework/Md5.h"
#include "framework/Mouse.h"
#include "framework/PersistenceLayer.h"
#include "framework/ResourceManager.h"
#include "framework/Storage.h"
#include "framework/XmlFile.h"
#include "framework/windows/WinD3DInterface.h"
#include "framework/windows/WinGamePad.h"
#include "framework/windows/WinGraphics.h"
#include "framework/windows/WinPersistenceLayer.h"
#include "framework/windows/WinResourceLoader.h"
#include "framework/windows/WinSoundPlayer.h"
#include "framework/windows/WinStorage.h"
#include "framework/windows/WinTriStrip.h"
#include "platform/Clock.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <fstream>
#include <sys/statvfs.h>
#include <tinyxml.h>

namespace Tarn {

namespace {

WinEnvironment theEnvironment;

// Seconds in a row that change the verdict on the play's speed: a single slow second is a world
// being entered (its pictures load within one frame), not a machine that draws too slowly.
constexpr int kSecondsToJudge = 2;

} // namespace

Environment& env() {
    return theEnvironment;
}

WinEnvironment& winEnv() {
    return theEnvironment;
}

WinEnvironment::WinEnvironment() = default;

// The global object goes at process exit, also when a fatal path calls std::exit with the
// environment still initialised, or with the initial load still running. It only releases its
// members, in the order destroy does, so no member outlives one it still uses (sounds stop
// through the sound player, textures are freed through the device); after destroy there is
// nothing left to release.
WinEnvironment::~WinEnvironment() {
    // The loader thread works on the members released below: it finishes first.
    loader_.join();
    delete loadSemaphore_.exchange(nullptr);
    releaseMembers();
}

std::uint32_t WinEnvironment::ticks() const {
    return platform::clock().ticks();
}

void WinEnvironment::init(Game* gameObject, int width, int height, bool fullscreen,
                          const std::string& caption, const WideString& persistenceFile,
                          const char* cipherKey) {
    mainThread_ = std::this_thread::get_id();
    Environment::init(gameObject, width, height, fullscreen, caption, persistenceFile, cipherKey);
    setXmlFileHooks(storageXmlFileHooks());
    cipherKey_ = cipherKey;

    storage_ = std::make_unique<WinStorage>();
    persistence_ = std::make_unique<WinPersistenceLayer>(persistenceFile, cipherKey, *storage_);

    for (int i = 0; i < kMice; ++i) {
        mice_[static_cast<std::size_t>(i)] = std::make_unique<Mouse>(i);
        mice_[static_cast<std::size_t>(i)]->setConnected(false);
    }
    mice_[0]->setConnected(true);

    for (int i = 0; i < kGamePads; ++i) {
        gamePads_[static_cast<std::size_t>(i)] = std::make_unique<WinGamePad>(i);
    }

    joystickSystem_ = platform::createJoystickSystem();
    if (!joystickSystem_->start()) {
        std::fprintf(stderr, "Could not initialize SDL: %s\n",
                     joystickSystem_->lastError().c_str());
        std::exit(1);
    }
    joystickCount = std::clamp(joystickSystem_->count(), 0, kJoysticks);
    log("Number of active joysticks: %i\n", joystickCount);
    for (int i = 0; i < kJoysticks; ++i) {
        joysticks_[static_cast<std::size_t>(i)] = std::make_unique<Joystick>(i, joystickSystem_);
        if (i < joystickCount) {
            joysticks_[static_cast<std::size_t>(i)]->setOpen(true);
        }
    }

    keyboard_ = std::make_unique<Keyboard>();
    keyboard_->setConnected(true);

    readConfig();

    soundPlayer_ = std::make_unique<WinSoundPlayer>();
    savedMasterVolume_ = -1.0f;
    if (soundPlayer_->engine() == nullptr) {
        // Said once here (the engine said why just before); the loader then looks for no sound.
        log("no audio device: the game runs without sound\n");
    }

    int configuredWidth = width;
    int configuredHeight = height;
    getConfiguredScreenSize(configuredWidth, configuredHeight);
    auto refresh = configuration_.find("refreshrate");
    const int refreshRate =
        refresh == configuration_.end() ? 0 : std::atoi(refresh->second.c_str());

    d3d_ = std::make_unique<WinD3DInterface>(gameObject, configuredWidth, configuredHeight, caption,
                                             !fullscreen, refreshRate);
    // A size from config.txt that no screen here can take is not the game's fault: the game's
    // own size is tried instead (unless the command line chose the size).
    const bool configuredSizeTried =
        d3d_->requestedWidth() == configuredWidth && d3d_->requestedHeight() == configuredHeight;
    if (!d3d_->isOpen() && configuredSizeTried &&
        (configuredWidth != width || configuredHeight != height)) {
        log("config.txt: the window cannot open at %d x %d; using the game's own size, %d x "
            "%d\n",
            configuredWidth, configuredHeight, width, height);
        d3d_.reset();
        d3d_ = std::make_unique<WinD3DInterface>(gameObject, width, height, caption, !fullscreen,
                                                 refreshRate);
    }
    // Without a window the game cannot be played; running headless has to be asked for.
    if (!d3d_->isOpen()) {
        std::fprintf(stderr,
                     "The game window cannot open (%s). To run without a window, set "
                     "ZEL_VIDEO=null.\n",
                     d3d_->openFailure().c_str());
        std::exit(1);
    }

    splitLanguages();
    resourceLoader_ = createResourceLoader(language_, fallbackLanguage_, d3d_.get());
    resourceLoader_->setSoundEngine(soundPlayer_->engine());
    resourceManager_ = std::make_unique<ResourceManager>(resourceLoader_.get(), cipherKey,
                                                         language_, fallbackLanguage_);

    graphics_ = std::make_unique<WinGraphics>(d3d_.get());

    resetLoopState();
}

void WinEnvironment::resetLoopState() {
    stopping_ = false;
    framePeriod_ = 0;
    startTick_ = ticks();
    lastUpdateTick_ = startTick_;
    framesSinceReport_ = 0;
    playedMicros_ = 0;
    slowSeconds_ = 0;
    recoveredSeconds_ = 0;
    slowPlaySaid_ = false;
    pauseDepth_ = 0;
    pendingPausedTime_ = 0;
    mouseKeysEnabled_ = false;
    logFile_ = nullptr;
    mouseKeyButtonHeld_ = false;
}

void WinEnvironment::splitLanguages() {
    std::vector<std::string> words;
    auto it = configuration_.find("language");
    const std::string value = it == configuration_.end() ? std::string() : it->second;
    std::string word;
    for (char c : value + ",") {
        if (c == ',' || c == ' ') {
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (words.empty()) {
        words.push_back("en");
    }
    // The languages become parts of file names ("x.<language>.png",
    // "properties/text.<language>.xml"), so only plain words are taken.
    auto plain = [](const std::string& candidate) {
        return std::all_of(candidate.begin(), candidate.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '-' || c == '_';
        });
    };
    language_ = words[0];
    if (!plain(language_)) {
        log("config.txt: language \"%s\" refused (only letters, digits, '-' and '_'); using "
            "\"en\"\n",
            language_.c_str());
        language_ = "en";
    }
    fallbackLanguage_ = words.size() > 1 ? words[1] : std::string();
    if (!plain(fallbackLanguage_)) {
        log("config.txt: fallback language \"%s\" refused (only letters, digits, '-' and '_'); "
            "using none\n",
            fallbackLanguage_.c_str());
        fallbackLanguage_.clear();
    }
}

void WinEnvironment::readConfig() {
    // The configuration is what the file holds now: a second reading starts afresh.
    configuration_.clear();
    TiXmlDocument document;
    std::string reason;
    const XmlRead read = loadXmlFile(document, "config.txt", kRecordFileLimit, reason);
    if (read == XmlRead::TooDeep) {
        log("config.txt nests its elements deeper than %d levels; not read.\n", kMaxXmlDepth);
    } else if (read == XmlRead::TooLarge) {
        log("config.txt not read: %s.\n", reason.c_str());
    }
    if (read != XmlRead::Read) {
        return;
    }
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr) {
        return;
    }
    for (const TiXmlElement* element = root->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        const char* name = element->Attribute("name");
        const char* value = element->Attribute("value");
        if (name != nullptr && value != nullptr) {
            configuration_[name] = value;
        }
    }
}

void WinEnvironment::getConfiguredScreenSize(int& width, int& height) {
    auto w = configuration_.find("screen_width");
    auto h = configuration_.find("screen_height");
    if (w != configuration_.end() && h != configuration_.end()) {
        width = std::atoi(w->second.c_str());
        height = std::atoi(h->second.c_str());
    }
}

void WinEnvironment::destroy() {
    Environment::destroy();
    releaseMembers();
}

void WinEnvironment::releaseMembers() {
    persistence_.reset();
    for (auto& mouse : mice_) {
        mouse.reset();
    }
    for (auto& pad : gamePads_) {
        pad.reset();
    }
    for (auto& joystick : joysticks_) {
        joystick.reset();
    }
    resourceManager_.reset();
    keyboard_.reset();
    // The graphics context draws through the device: it goes first.
    graphics_.reset();
    d3d_.reset();
    resourceLoader_.reset();
    soundPlayer_.reset();
    storage_.reset();
    // XML files read after this go straight to the C library again, as before init.
    setXmlFileHooks(standardXmlFileHooks());
    configuration_.clear();
    // Every joystick closed itself above.
    if (joystickSystem_ != nullptr) {
        joystickSystem_->stop();
        joystickSystem_.reset();
    }
    joystickCount = 0;
    startTick_ = 0;
    std::lock_guard<std::mutex> lock(mainThreadQueueMutex_);
    mainThreadQueue_.clear();
}

void WinEnvironment::loaderThread(Game* gameObject) {
    auto* semaphore = new platform::Semaphore(0);
    loadSemaphore_.store(semaphore);
    gameObject->load();
    loadDone_ = true;
    semaphore->post();
}

void WinEnvironment::start() {
    mainThread_ = std::this_thread::get_id();
    game->init();
    d3d_->beginFrame();
    game->drawFirstFrame(*graphics_);
    d3d_->endFrame();
    game->preLoad();

    loadSemaphore_.store(nullptr);
    loadDone_ = false;
    initialLoadRunning_ = true;
    Game* loading = game;
    // The clock starts before the loader thread does: its log lines read the start tick.
    startTick_ = ticks();
    lastReportTick_ = startTick_;
    if (!loader_.start([this, loading] { loaderThread(loading); })) {
        // Without the load the game would never complete its start.
        std::fprintf(stderr, "WinEnvironment::start: the loader thread cannot start.\n");
        std::exit(1);
    }

    while (!stopping_) {
        const std::uint32_t passStart = ticks();

        platform::Semaphore* semaphore = loadSemaphore_.load();
        if (semaphore != nullptr && semaphore->tryWait()) {
            loader_.join();
            delete semaphore;
            loadSemaphore_.store(nullptr);
            runQueuedMainThreadWork();
            initialLoadRunning_ = false;
            game->loadComplete();
            decodeAfterFrame_ = true;
        }

        d3d_->pumpMessages();

        if (pauseDepth_ == 0) {
            updateFrame();
        }

        if (d3d_->beginFrame()) {
            if (d3d_->framesRead()) {
                game->draw(*graphics_);
            }
            d3d_->endFrame();
        }
        // The pictures the start left for later (what only worlds draw) are decoded in the
        // background once the first screen is up.
        if (decodeAfterFrame_ && resourceManager_ != nullptr) {
            decodeAfterFrame_ = false;
            resourceManager_->startDeferredDecode();
        }

        reportFps();

        if (pendingPausedTime_ != 0) {
            startTick_ += pendingPausedTime_;
            pendingPausedTime_ = 0;
        }

        const int remaining = framePeriod_ - static_cast<int>(ticks() - passStart);
        if (remaining > 0 && initialLoadRunning_) {
            // The pass ends as soon as the load does: load complete waits for no frame period.
            platform::clock().sleepUnless(static_cast<std::uint32_t>(remaining), loadDone_);
        } else if (remaining > 0) {
            sleep(remaining);
        }
    }

    // A window closed while the initial load still runs must not leave the loader thread
    // working on objects that destroy is about to free; the loader stops at the next resource.
    // What it queued for the main thread (texture uploads) is dropped: nothing draws again.
    loader_.join();
    if (platform::Semaphore* semaphore = loadSemaphore_.exchange(nullptr)) {
        delete semaphore;
    }
    {
        std::lock_guard<std::mutex> lock(mainThreadQueueMutex_);
        mainThreadQueue_.clear();
    }
    initialLoadRunning_ = false;

    game->shutdown();
}

void WinEnvironment::updateFrame() {
    pollGamePads();
    joystickSystem_->update();
    for (int i = 0; i < joystickCount; ++i) {
        joysticks_[static_cast<std::size_t>(i)]->poll();
    }
    soundPlayer_->update();
    const std::uint32_t now = ticks();
    const std::uint32_t elapsed = now - lastUpdateTick_;
    game->update(static_cast<float>(elapsed / 1000.0));
    ++framesSinceReport_;
    playedMicros_ += std::min(std::int64_t{elapsed} * 1000, maxStepMicros_);
    lastUpdateTick_ = now;
}

void WinEnvironment::reportFps() {
    const std::uint32_t now = ticks();
    const std::uint32_t elapsed = now - lastReportTick_;
    if (elapsed > 1000) {
        log("fps=%3.0f\n", framesSinceReport_ * 1000.0 / elapsed);
        judgePlaySpeed(framesSinceReport_, elapsed);
        lastReportTick_ = now;
        framesSinceReport_ = 0;
        playedMicros_ = 0;
    }
}

void WinEnvironment::judgePlaySpeed(int frames, std::uint32_t elapsedMs) {
    // Without a longest step every frame is played whole; while the start loads nothing plays.
    if (maxStepMicros_ <= 0 || initialLoadRunning_) {
        slowSeconds_ = 0;
        recoveredSeconds_ = 0;
        return;
    }
    const std::int64_t elapsedMicros = std::int64_t{elapsedMs} * 1000;
    // Below 1 / step frames a second the mean frame is longer than the step. Counted in whole
    // microseconds, a rate of exactly 1 / step keeps real time.
    const bool slow = std::int64_t{frames} * maxStepMicros_ < elapsedMicros;
    if (slowPlaySaid_) {
        recoveredSeconds_ = slow ? 0 : recoveredSeconds_ + 1;
        if (recoveredSeconds_ >= kSecondsToJudge) {
            slowPlaySaid_ = false;
            slowSeconds_ = 0;
        }
        return;
    }
    slowSeconds_ = slow ? slowSeconds_ + 1 : 0;
    if (slowSeconds_ < kSecondsToJudge) {
        return;
    }
    slowPlaySaid_ = true;
    recoveredSeconds_ = 0;
    // The share of real time is what the updates played: frames of uneven length lose more
    // than their mean rate would say.
    log("The frame rate (%.0f a second) stays below %.0f, the rate at which play keeps real "
        "time: play runs at %.2f of real time.\n",
        frames * 1000.0 / elapsedMs, 1e6 / static_cast<double>(maxStepMicros_),
        static_cast<double>(playedMicros_) / static_cast<double>(elapsedMicros));
}

void WinEnvironment::pollGamePads() {
    // There are no game pads on this platform (the game reads its controllers through the
    // joysticks): every pad reads as one that isn't connected, with every button released
    // and sticks and triggers at rest.
    for (auto& pad : gamePads_) {
        pad->setConnected(false);
        for (int button = 0; button < GamePad::kButtons; ++button) {
            if (pad->buttons[button]) {
                pad->buttonUp(button);
            }
        }
        pad->leftTrigger = 0.0f;
        pad->rightTrigger = 0.0f;
        pad->leftStick = TarnLib::Vector2(0.0f, 0.0f);
        pad->rightStick = TarnLib::Vector2(0.0f, 0.0f);
    }
}

void WinEnvironment::handleMouseKeys(int virtualKey, bool down) {
    constexpr int kMouseKey = 191;
    if (!mouseKeysEnabled_ || virtualKey != kMouseKey) {
        return;
    }
    Mouse* mouse = getMouse(1);
    if (mouse == nullptr) {
        return;
    }
    if (down && !mouseKeyButtonHeld_) {
        mouseKeyButtonHeld_ = true;
        mouse->buttonDown();
    } else if (!down && mouseKeyButtonHeld_) {
        mouseKeyButtonHeld_ = false;
        mouse->buttonUp();
    }
}

void WinEnvironment::runOnMainThread(std::function<void()> task) {
    if (isMainThread()) {
        task();
        return;
    }
    std::lock_guard<std::mutex> lock(mainThreadQueueMutex_);
    mainThreadQueue_.push_back(std::move(task));
}

void WinEnvironment::beginResourceWork() {
    ++resourceWork_;
    if (isMainThread()) {
        lastKeptAlive_ = ticks();
    }
}

void WinEnvironment::endResourceWork() {
    --resourceWork_;
    if (isMainThread()) {
        runQueuedMainThreadWork();
    }
}

void WinEnvironment::whileResourcesLoad() {
    if (!isMainThread() || d3d_ == nullptr) {
        return;
    }
    // Textures are made as their images are decoded, so the pixels go as soon as they can.
    runQueuedMainThreadWork();
    // Without a frame rate there are no frames to keep showing.
    const std::uint32_t now = ticks();
    if (framePeriod_ <= 0 || now - lastKeptAlive_ < static_cast<std::uint32_t>(framePeriod_)) {
        return;
    }
    lastKeptAlive_ = now;
    d3d_->pumpMessages();
    if (d3d_->beginFrame()) {
        d3d_->endFrame();
    }
}

void WinEnvironment::runQueuedMainThreadWork() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(mainThreadQueueMutex_);
        tasks.swap(mainThreadQueue_);
    }
    for (auto& task : tasks) {
        task();
    }
}

float WinEnvironment::getTime() {
    return static_cast<float>((ticks() - startTick_) / 1000.0);
}

void WinEnvironment::pause() {
    if (pauseDepth_ == 0) {
        pauseStartTick_ = ticks();
    }
    ++pauseDepth_;
}

void WinEnvironment::resume() {
    --pauseDepth_;
    if (pauseDepth_ == 0) {
        pendingPausedTime_ += ticks() - pauseStartTick_;
    }
}

void WinEnvironment::setTargetFps(int fps) {
    targetFps_ = fps;
    framePeriod_ = fps > 0 ? static_cast<int>(1000.0 / fps) : 0;
}

void WinEnvironment::setMaxStep(double seconds) {
    maxStepMicros_ = seconds > 0.0 ? std::llround(seconds * 1e6) : 0;
}

void WinEnvironment::sleep(int milliseconds) {
    if (milliseconds > 0) {
        platform::clock().sleep(static_cast<std::uint32_t>(milliseconds));
    }
}

Graphics* WinEnvironment::getGraphics() {
    return graphics_.get();
}

TriStrip* WinEnvironment::createTriStrip(int vertexCount) {
    return new WinTriStrip(vertexCount);
}

Mouse* WinEnvironment::getMouse(int index) {
    return index >= 0 && index < kMice ? mice_[static_cast<std::size_t>(index)].get() : nullptr;
}

Keyboard* WinEnvironment::getKeyboard(int index) {
    (void)index;
    return keyboard_.get();
}

Controller* WinEnvironment::getReservedController(int index) {
    (void)index;
    return nullptr;
}

GamePad* WinEnvironment::getGamePad(int index) {
    return index >= 0 && index < kGamePads ? gamePads_[static_cast<std::size_t>(index)].get()
                                           : nullptr;
}

Joystick* WinEnvironment::getJoystick(unsigned index) {
    return index < kJoysticks ? joysticks_[index].get() : nullptr;
}

void WinEnvironment::showCursor(bool shown) {
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

Joystick* WinEnvironment::openedJoystick(int joystick) {
    if (joystick < 0 || joystick >= joystickCount) {
        return nullptr;
    }
    return joysticks_[static_cast<std::size_t>(joystick)].get();
}

float WinEnvironment::joystickAxis(int joystick, int mapped) {
    Joystick* device = openedJoystick(joystick);
    return device == nullptr ? 0.0f : device->getAxis(mapped);
}

unsigned char WinEnvironment::getJoystickHat(int joystick, int hat) {
    Joystick* device = openedJoystick(joystick);
    return device == nullptr ? 0 : device->getHat(hat);
}

int WinEnvironment::getJoystickMode(int joystick) {
    Joystick* device = openedJoystick(joystick);
    return device == nullptr ? -99 : device->mode;
}

bool WinEnvironment::getJoystickButton(int joystick, int button) {
    Joystick* device = openedJoystick(joystick);
    return device != nullptr && button >= 0 && device->getButton(button);
}

bool WinEnvironment::getJoystickRawButton(int joystick, int button) {
    Joystick* device = openedJoystick(joystick);
    return device != nullptr && device->getRawButton(button);
}

bool WinEnvironment::namedButton(int joystick, int logicalButton) {
    Joystick* device = openedJoystick(joystick);
    return device != nullptr && device->getButton(logicalButton);
}

ResourceManager* WinEnvironment::getResourceManager() {
    return resourceManager_.get();
}

PersistenceLayer* WinEnvironment::getPersistenceLayer() {
    return persistence_.get();
}

SoundPlayer* WinEnvironment::getSoundPlayer() {
    return soundPlayer_.get();
}

Storage* WinEnvironment::getStorage() {
    return storage_.get();
}

void WinEnvironment::setMuted(bool muted) {
    if (muted) {
        savedMasterVolume_ = soundPlayer_->getMasterVolume();
        soundPlayer_->setMasterVolume(0.0f);
        return;
    }
    if (savedMasterVolume_ <= 0.0f) {
        savedMasterVolume_ = 1.0f;
    }
    soundPlayer_->setMasterVolume(savedMasterVolume_);
}

bool WinEnvironment::isMuted() {
    return soundPlayer_->getMasterVolume() == 0.0f;
}

void WinEnvironment::showErrorMessage(const std::string& text) {
    // There is no message box here: the console carries the message under the box's caption.
    std::fprintf(stderr, "Message from Brindlemoor Corporation: %s\n", text.c_str());
    std::fflush(stderr);
}

std::string WinEnvironment::getMachineId() {
    // The file-system id of the current folder's volume stands for the volume serial number.
    struct statvfs volume {};
    int serial = 0;
    if (statvfs(".", &volume) == 0) {
        serial = static_cast<int>(volume.f_fsid);
    }
    return md5Hex(std::to_string(serial));
}

bool WinEnvironment::isFullscreen() {
    return d3d_ != nullptr && !d3d_->isWindowed();
}

void WinEnvironment::toggleFullscreen() {
    if (d3d_ == nullptr) {
        return;
    }
    d3d_->toggleFullscreen();
    if (game != nullptr) {
        game->fullscreenToggled(isFullscreen());
    }
}

void WinEnvironment::log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    // Most lines fit the buffer on the stack; a longer one is formatted again whole.
    char buffer[1024];
    const int needed = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::string message;
    if (needed >= static_cast<int>(sizeof buffer)) {
        message.resize(static_cast<std::size_t>(needed));
        std::vsnprintf(message.data(), message.size() + 1, format, again);
    } else if (needed > 0) {
        message.assign(buffer, static_cast<std::size_t>(needed));
    }
    va_end(again);
    // One write per line, so lines of the loader thread and the main thread don't mix.
    const double time = static_cast<double>(getTime());
    std::fprintf(stdout, "[t=%0.2f] %s", time, message.c_str());
    std::fflush(stdout);
    if (logFile_ != nullptr) {
        std::fprintf(logFile_, "[t=%0.2f] %s", time, message.c_str());
        std::fflush(logFile_);
    }
}

void WinEnvironment::dumpDeviceCaps(const char* path) {
    std::ofstream file(path, std::ios::app);
    if (!file || d3d_ == nullptr) {
        return;
    }
    d3d_->dumpCaps(file);
}

int WinEnvironment::formatString(char* buffer, int size, const char* format, ...) {
    if (buffer == nullptr || size <= 0) {
        return -1;
    }
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, static_cast<std::size_t>(size), format, args);
    va_end(args);
    return written < 0 || written >= size ? -1 : written;
}

int WinEnvironment::compareNoCase(const char* a, const char* b) {
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    const auto* p = reinterpret_cast<const unsigned char*>(a);
    const auto* q = reinterpret_cast<const unsigned char*>(b);
    while (true) {
        const int x = fold(*p);
        const int y = fold(*q);
        if (x != y || x == 0) {
            return x - y;
        }
        ++p;
        ++q;
    }
}

int WinEnvironment::getUiInset() {
    auto it = configuration_.find("ui_inset");
    return it == configuration_.end() ? 0 : std::atoi(it->second.c_str());
}

} // namespace Tarn
