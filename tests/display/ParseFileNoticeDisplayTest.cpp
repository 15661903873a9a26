// A student's own parse file that is there but cannot be read flies the default, and the running
// world says so on its one line near the bottom of the window: the landing mission with a folder
// in the file's place (artefacts/landing-default-notice.png) and the drop mission with a file too
// large to read, whose reason is the longest (artefacts/drop-default-notice.png), each saved for
// a person to look at and checked where the line stands.
#include "game/Zelvane.h"
#include "support/FramePixels.h"
#include "support/ScriptedRun.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kShot = 700; // the 3 s fade-in is over

// The world entered with the student's file made unreadable, the frame after its fade-in.
struct Unreadable {
    const char* shot;
    int world;
    const char* file;
    bool folder; // a folder in the file's place, else a file of 100 MB
    const char* reason;
};

void showsTheNotice(const Unreadable& c) {
    zeltest::ScriptedRun run;
    const fs::path own = run.dataFolder() / "parseFiles" / c.file;
    if (c.folder) {
        fs::create_directories(own);
    } else {
        run.writeData(std::string("parseFiles/") + c.file, "timeTag:1\n");
        fs::resize_file(own, 100 << 20);
    }
    run.enterWorld(1, c.world);
    run.drawFrom = kShot - 5;
    run.screenshot(kShot, c.shot, [&run](Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
        zeltest::FramePixels pixels(shot.width, shot.height);
        pixels.pixels = shot.argb;
        std::ostringstream seen;
        seen << game.worldState << " " << game.parseOk << " "
             << pixels.brightBetween(0.35, 0.65, 0.05);
        run.keep("seen", seen.str());
        run.keep("notice", game.simpleItf.fallbackNotice());
    });
    run.closeWindow(kShot);
    ASSERT_TRUE(run.play(kShot + 50).endedWith(0));
    EXPECT_EQ(run.kept("seen"), "2 1 1") << "running on the default, the line's white text";
    EXPECT_EQ(run.kept("notice"), std::string("Your ") + c.file + " cannot be read (" + c.reason +
                                      "): flying the default");
    EXPECT_TRUE(
        fs::exists(fs::path(ZEL_BINARY_DIR) / "artefacts" / (std::string(c.shot) + ".png")));
}

TEST(ParseFileNoticeDisplay, freeFallS11_AFolderInTheFilesPlace) {
    showsTheNotice({"landing-default-notice", 13, "freeFall.txt", true, "it is a folder"});
}

TEST(ParseFileNoticeDisplay, Drop_AFileTooLargeToRead) {
    showsTheNotice({"drop-default-notice", 23, "drop.txt", false,
                    "it holds 104857600 bytes, more than the 1048576 such a file may hold"});
}

} // namespace
