/*
 * Runs the whole game inside the test process against a temporary folder tree. The constructor
 * lays the tree out and installs the run's clock; run then installs a device factory, enters the
 * program folder, empties standard input and calls zelvaneMain. Each present of the counting
 * device passes through FrameCount::presented, which posts the close event that ends the frame
 * loop. The clock and the factory are set for the whole process, so two GameRun objects must not
 * live at once.
 */
#include "support/GameRun.h"

#include "game/DataFolder.h"
#include "game/Entry.h"
#include "support/Capture.h"

#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <unistd.h>

namespace zeltest {

namespace {

// Standard input at its end for the object's life.
class StdinAtEnd {
public:
    // Swaps what descriptor 0 refers to, so code that reads standard input meets its end without
    // being told; the duplicate kept in saved_ lets the destructor put the old input back.
    StdinAtEnd() : saved_(::dup(STDIN_FILENO)) {
        const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::dup2(null, STDIN_FILENO);
        ::close(null);
    }
    ~StdinAtEnd() {
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
        // Putting the descriptor back does not reset the stream's end-of-file flag, which would
        // make later reads from stdin fail at once.
        std::clearerr(stdin);
    }
    StdinAtEnd(const StdinAtEnd&) = delete;
    StdinAtEnd& operator=(const StdinAtEnd&) = delete;

private:
    int saved_;
};

} // namespace

void FrameCount::presented(const std::function<void(const SDL_Event&)>& post) {
    if (!counts()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return;
    }
    ++framesShown;
    if (onFrame) {
        onFrame(framesShown);
    }
    // Equality posts the event once, even if more frames are presented before the loop handles it.
    // With framesToShow 3, onFrame gets 1, 2 and 3 and the event follows; with 0 it is never
    // posted, as the first count is already 1.
    if (framesShown == framesToShow) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        post(quit);
    }
}

platform::VideoResult FrameCountingVideoDevice::present() {
    const platform::VideoResult result = RecordingVideoDevice::present();
    presented([this](const SDL_Event& event) { post(event); });
    return result;
}

void copyShippedPilotModule(const std::filesystem::path& programFolder) {
    const std::filesystem::path shipped =
        std::filesystem::path(ZEL_PROGRAM_DIR) / "lib" / "cpuPilotF17.so";
    if (!std::filesystem::exists(shipped)) {
        return;
    }
    std::filesystem::create_directories(programFolder / "lib");
    // An existing copy is kept: it may be loaded, and a loaded library is never rewritten.
    std::filesystem::copy_file(shipped, programFolder / "lib" / "cpuPilotF17.so",
                               std::filesystem::copy_options::skip_existing);
}

// home_ reads tree, so tree must stay declared before it in the class.
GameRun::GameRun() : home_("HOME", tree.path().c_str()) {
    std::filesystem::create_directories(programFolder() / "parseDefaults");
    std::filesystem::create_directories(programFolder() / "lib");
    copyShippedPilotModule(programFolder());
    std::filesystem::create_directories(volumeRoot());
    tree.write("zelvane101/dirLabel.txt", "directory:zelvaneXXX\n");
    std::filesystem::create_directory_symlink(std::filesystem::path(ZEL_PROGRAM_DIR) / "res",
                                              programFolder() / "res");
    std::string error;
    EXPECT_TRUE(layOutDataFolder(dataFolder().string(), error)) << error;
    platform::setClock(&clock);
}

GameRun::~GameRun() {
    // The platform holds a pointer to the clock member, which must be withdrawn before that member
    // is destroyed.
    platform::setClock(nullptr);
}

void GameRun::writeSettings(const std::string& content) const {
    tree.write("zelNoDelete/persistence/settings.txt", content);
}

int GameRun::run(int frames, const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {"zelvane"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of words, which must not change from here on. One
    // argument gives an argc of 2 and three entries in argv, the last one null.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    device_.reset();
    platform::setVideoDeviceFactory([this, frames]() -> std::shared_ptr<platform::VideoDevice> {
        // Each device made starts from a fresh count, so a second device in the same run would
        // count from 1 again.
        FrameCount counting;
        counting.framesToShow = frames;
        counting.ready = ready;
        counting.onFrame = onFrame;
        if (deviceFactory) {
            std::shared_ptr<platform::VideoDevice> made = deviceFactory(counting);
            // A headless device of the test's own still takes the run's posted events.
            device_ = std::dynamic_pointer_cast<FrameCountingVideoDevice>(made);
            return made;
        }
        device_ = std::make_shared<FrameCountingVideoDevice>();
        device_->keepTexturePixels = keepTexturePixels;
        device_->recording = recording;
        device_->drawFrames = drawFrames;
        // Assigns only the FrameCount part and leaves the drawing settings made above as they are.
        static_cast<FrameCount&>(*device_) = counting;
        return device_;
    });
    int result = 0;
    {
        ScopedCwd cwd(programFolder());
        StdinAtEnd noInput;
        std::optional<StdoutCapture> capture;
        if (captureOutput) {
            capture.emplace();
        }
        result =
            zelvaneMain(static_cast<int>(words.size()), argv.data(), {volumeRoot().string() + "/"});
        // The text has to be taken before the block ends and destroys the capture. Without a
        // capture, output keeps its earlier content.
        if (capture) {
            output = withoutTimePrefixes(capture->text());
        }
    }
    platform::setVideoDeviceFactory(nullptr);
    return result;
}

} // namespace zeltest
