// Sling, flown to its end in the real game on a real window (under xvfb-run, with Mesa's
// software OpenGL): a scripted game pad closes gripper H on the start rail, lets go over the
// lower patch and grips its rail, stays its time, then does the same over the final patch. The
// frame after the mission is complete is kept as artefacts/sling-complete.png in the build
// folder for a person to look at: the course, the robot hanging from the final rail with the
// guide dashes along its gripper's line, the data panel and "Mission Complete".
#include "game/Entry.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "platform/GlVideoDevice.h"
#include "support/Capture.h"
#include "support/FakeJoysticks.h"
#include "support/GameRun.h"
#include "support/PngWriter.h"
#include "worlds/wBrachiate.h"

#include <SDL.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kSling = 9;

// The game's real window; after each frame is drawn, and before it is shown, the test's script
// runs. Closes the window (as a player would) when the script is done. While `drawing` is off
// the frames are not read: the game updates them without drawing, and the window is neither
// cleared nor swapped.
class ScriptedWindow : public platform::GlVideoDevice {
public:
    bool framesRead() const override { return drawing; }
    platform::VideoResult clear(std::uint32_t argb, float depth) override {
        return drawing ? GlVideoDevice::clear(argb, depth) : platform::VideoResult::Ok;
    }
    platform::VideoResult present() override {
        const bool drawn = drawing;
        Zelvane* game = Zelvane::current();
        if (game != nullptr && game->isLoadComplete() && !closing) {
            ++frames;
            if (onFrame(*game, frames)) {
                closing = true;
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            }
        }
        return drawn ? GlVideoDevice::present() : platform::VideoResult::Ok;
    }

    std::function<bool(Zelvane&, int)> onFrame;
    int frames = 0;
    bool closing = false;
    bool drawing = false;
};

TEST(BrachiateDisplay, MissionCompleteOverTheCourse) {
    zeltest::UseFakeJoysticks joysticks;
    joysticks.system().pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
    zeltest::GameRun run; // its program and data folders, and its clock: 5 ms a frame
    std::vector<std::uint32_t> frame;
    bool saved = false;
    int stage = 0;
    int mark = 0;
    auto window = std::make_shared<ScriptedWindow>();
    window->onFrame = [&](Zelvane& game, int n) {
        std::vector<bool>& buttons = joysticks.pad(0).buttons;
        buttons.assign(buttons.size(), false);
        const auto tap7 = [&] { buttons[6] = true; };
        const bool running = game.currentWorld == kSling && game.worldState == 2;
        const double handY = running ? game.crafts[0]->masses[1].y : 0.0;
        const int phase = brachiate::worldValues().phase;
        switch (stage) {
        case 0:
            game.leaveWorld(game.firstFamilyFade(), Zelvane::Leave::HubDoor, kSling);
            stage = 1;
            break;
        case 1:
            if (running) {
                tap7();
                stage = 2;
                mark = n;
            }
            break;
        case 2:
            if (n == mark + 100) {
                tap7();
                stage = 3;
            }
            break;
        case 3:
            if (handY < 130.25) {
                tap7();
                stage = 4;
            }
            break;
        case 4:
            if (phase == brachiate::granted) {
                tap7();
                stage = 5;
            }
            break;
        case 5:
            if (handY < 60.25) {
                tap7();
                stage = 6;
            }
            break;
        case 6:
            if (phase == brachiate::complete) {
                stage = 7;
                mark = n;
                window->drawing = true; // the frames up to the one kept
            }
            break;
        case 7:
            // A moment for the panel's texts to follow the control ticks.
            if (n == mark + 20) {
                saved =
                    window->readPixels(0, 0, kWidth, kHeight, frame) == platform::VideoResult::Ok;
                return true;
            }
            break;
        }
        return n > 12000;
    };
    platform::setVideoDeviceFactory([window] { return window; });
    int result = 0;
    std::string output;
    {
        zeltest::ScopedCwd cwd(run.programFolder());
        zeltest::StdoutCapture capture;
        std::vector<std::string> words = {"zelvane", "-windowed", "-width", std::to_string(kWidth)};
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        result = zelvaneMain(static_cast<int>(argv.size()), argv.data(),
                             {run.volumeRoot().string() + "/"});
        output = zeltest::withoutTimePrefixes(capture.text());
    }
    platform::setVideoDeviceFactory(nullptr);
    ASSERT_EQ(result, 0) << output;
    ASSERT_EQ(stage, 7) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    ASSERT_TRUE(saved);
    ASSERT_EQ(frame.size(), static_cast<std::size_t>(kWidth * kHeight));

    // Not a blank frame: the course's sky, the panel's white text, and the yellow guide dashes
    // along the rail the hand holds.
    int white = 0;
    int blue = 0;
    int yellow = 0;
    for (std::uint32_t argb : frame) {
        const int r = argb >> 16 & 0xff;
        const int g = argb >> 8 & 0xff;
        const int b = argb & 0xff;
        white += r > 200 && g > 200 && b > 200;
        blue += b > r + 30 && b > g;
        yellow += r > 150 && g > 140 && b < r - 50;
    }
    EXPECT_GT(white, 200);
    EXPECT_GT(blue, kWidth * kHeight / 10);
    EXPECT_GT(yellow, 100);

    const std::filesystem::path path =
        std::filesystem::path(ZEL_BINARY_DIR) / "artefacts" / "sling-complete.png";
    std::filesystem::create_directories(path.parent_path());
    EXPECT_TRUE(zeltest::writeRgbaPng(path.string(), kWidth, kHeight, frame));
}

} // namespace
