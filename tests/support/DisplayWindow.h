#pragma once

#include "support/IdleGame.h"
#include "support/TempDir.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Tarn {
class Graphics;
class WinD3DInterface;
} // namespace Tarn

namespace zeltest {

// The environment's real window for a display test (under xvfb-run, with Mesa's software
// OpenGL), with a home folder of the test's own, entered as the working folder, so that nothing
// reaches the user's files. The environment is destroyed when the object goes.
class DisplayWindow {
public:
    DisplayWindow() = default;
    ~DisplayWindow() { close(); }
    DisplayWindow(const DisplayWindow&) = delete;
    DisplayWindow& operator=(const DisplayWindow&) = delete;

    // Starts the environment with a window of that size for the game (by default one that does
    // nothing). Fails when the window did not get its width: there is no X display.
    testing::AssertionResult open(int width, int height, const char* caption,
                                  Tarn::Game* game = nullptr);
    // Destroys the environment if it was started; the window can be opened again.
    void close();
    // Parses the manifest (by default the program's "res/resources.xml", its paths taken from
    // the program folder, and the fixture folder's, which adds the image group "fixtures") and
    // loads the groups. Fails, with what the loading printed, when one
    // of them does not load or a texture could not be made.
    testing::AssertionResult loadGroups(const std::vector<std::string>& groups,
                                        const std::string& manifest = "");

    Tarn::WinD3DInterface& d3d() const;
    Tarn::Graphics& g() const;

    // The colour (0xRRGGBB) of a pixel of the frame being drawn.
    std::uint32_t pixel(int x, int y) const;
    // Every pixel of the 5 x 5 square around (x, y) has the colour (0xRRGGBB).
    testing::AssertionResult area(int x, int y, std::uint32_t rgb) const;
    // The whole frame being drawn, top row first, as opaque ARGB.
    testing::AssertionResult readFrame(std::vector<std::uint32_t>& frame) const;
    // Saves a frame read from this window as a PNG at a path below the build folder (such as
    // "artefacts/craft.png"), for a person to look at.
    testing::AssertionResult saveFrame(const std::string& name,
                                       const std::vector<std::uint32_t>& frame) const;

    const TempDir& folder() const { return folder_; }

private:
    TempDir folder_{true};
    ScopedEnv home_{"HOME", folder_.path().c_str()};
    ScopedEnv dataHome_{"XDG_DATA_HOME", nullptr};
    IdleGame idle_;
    bool open_ = false;
};

// The fixture of the display suites: a test that has the window's operations at hand.
class DisplayTest : public testing::Test, public DisplayWindow {};

} // namespace zeltest
