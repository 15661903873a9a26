/*
 * Drives the one global environment, reached through winEnv(), as a test's window: open() starts
 * it, loadGroups() fills its resource manager, and the pixel functions read back what has been
 * drawn. Failures come back as assertion results carrying a message, so the calling test decides
 * whether to stop. The accessors dereference the environment's pointers, so open() has to come
 * before them and before loading or reading.
 */
#include "support/DisplayWindow.h"

#include "framework/ResourceManager.h"
#include "framework/WideString.h"
#include "framework/windows/WinD3DInterface.h"
#include "framework/windows/WinEnvironment.h"
#include "support/Capture.h"
#include "support/Fixtures.h"
#include "support/PngWriter.h"

#include <cstdio>
#include <filesystem>

namespace zeltest {

using Tarn::winEnv;

testing::AssertionResult DisplayWindow::open(int width, int height, const char* caption,
                                             Tarn::Game* game) {
    winEnv().init(game != nullptr ? game : &idle_, width, height, false, caption,
                  Tarn::WideString("zelvane.dat"), nullptr);
    // Set before the width is checked, so that close() also destroys an environment whose open()
    // reported failure.
    open_ = true;
    if (d3d().width() != width) {
        return testing::AssertionFailure()
               << "a window " << d3d().width() << " wide: is there an X display?";
    }
    return testing::AssertionSuccess();
}

void DisplayWindow::close() {
    if (open_) {
        winEnv().destroy();
        // Clearing the flag makes a second call do nothing, such as the destructor's after an
        // explicit close().
        open_ = false;
    }
}

testing::AssertionResult DisplayWindow::loadGroups(const std::vector<std::string>& groups,
                                                   const std::string& manifest) {
    const std::string program = std::string(ZEL_PROGRAM_DIR) + "/";
    const std::string path = manifest.empty() ? program + "res/resources.xml" : manifest;
    Tarn::ResourceManager& resources = *winEnv().getResourceManager();
    // Captures from before the parse until the end, so each failure below can quote what was
    // printed up to then.
    StdoutCapture printed;
    if (!resources.parseResourceFile(path, program, nullptr)) {
        return testing::AssertionFailure() << "cannot parse " << path << "\n" << printed.text();
    }
    // The fixture groups join only the default manifest; a manifest passed by the caller stands
    // alone.
    if (manifest.empty() && !addFixtureGroups(resources)) {
        return testing::AssertionFailure() << "cannot parse " << fixtureManifest() << "\n"
                                           << printed.text();
    }
    for (const std::string& group : groups) {
        if (!resources.loadResourceGroup(group)) {
            return testing::AssertionFailure() << "group " << group << " does not load\n"
                                               << printed.text();
        }
    }
    const std::string out = printed.text();
    // Looked for even after each group has reported success, so a texture that could not be made
    // still fails the load.
    if (out.find("could not load texture") != std::string::npos) {
        return testing::AssertionFailure() << out;
    }
    return testing::AssertionSuccess();
}

Tarn::WinD3DInterface& DisplayWindow::d3d() const {
    return *winEnv().d3d();
}

Tarn::Graphics& DisplayWindow::g() const {
    return *winEnv().getGraphics();
}

std::uint32_t DisplayWindow::pixel(int x, int y) const {
    std::vector<std::uint32_t> argb;
    EXPECT_EQ(d3d().video().readPixels(x, y, 1, 1, argb), platform::VideoResult::Ok);
    // The failure value has bits set above the low 24, so it can never equal a masked colour:
    // 0xFF3366CC, for example, comes back as 0x3366CC.
    return argb.empty() ? 0xDEADBEEF : argb[0] & 0xFFFFFF;
}

testing::AssertionResult DisplayWindow::area(int x, int y, std::uint32_t rgb) const {
    std::vector<std::uint32_t> argb;
    // The square starts two pixels left of and above the centre: for (10, 20) it covers x 8 to 12
    // and y 18 to 22.
    if (d3d().video().readPixels(x - 2, y - 2, 5, 5, argb) != platform::VideoResult::Ok) {
        return testing::AssertionFailure() << "read-back failed";
    }
    for (std::uint32_t p : argb) {
        if ((p & 0xFFFFFF) != rgb) {
            char text[64];
            std::snprintf(text, sizeof text, "0x%06x instead of 0x%06x", p & 0xFFFFFF, rgb);
            return testing::AssertionFailure() << "at (" << x << ", " << y << "): " << text;
        }
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult DisplayWindow::readFrame(std::vector<std::uint32_t>& frame) const {
    if (d3d().video().readPixels(0, 0, d3d().width(), d3d().height(), frame) !=
        platform::VideoResult::Ok) {
        return testing::AssertionFailure() << "read-back failed";
    }
    // Alpha is forced to full, so frames compare by colour alone and a saved PNG is not
    // see-through.
    for (std::uint32_t& p : frame) {
        p |= 0xFF000000;
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult DisplayWindow::saveFrame(const std::string& name,
                                                  const std::vector<std::uint32_t>& frame) const {
    const std::filesystem::path path = std::filesystem::path(ZEL_BINARY_DIR) / name;
    std::filesystem::create_directories(path.parent_path());
    // The size comes from the window, not from the frame, so the frame must hold exactly width
    // times height pixels.
    if (!writeRgbaPng(path.string(), d3d().width(), d3d().height(), frame)) {
        return testing::AssertionFailure() << "cannot write " << path.string();
    }
    return testing::AssertionSuccess();
}

} // namespace zeltest
