// What a world's entry reads of the data folder is read ahead, on the entry's own thread, at the
// first entry of the world in the run as at the later ones: the frame loop never waits on the
// folder's drive for the world's milestone file or its parse file. The data folder is served
// through the tests' FUSE folder (tests/support/SlowDisk.h), which tells which thread of the game
// made each call.
#include "game/Zelvane.h"
#include "support/ScriptedRun.h"
#include "support/SlowDisk.h"
#include "support/TempDir.h"
#include "worlds/wBrachiate.h"
#include "worlds/wDrop.h"
#include "worlds/wFFall.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The drop world entered once, from the hub: its milestone file ("persistence/drop.zvp") and its
// parse file ("parseFiles/drop.txt", else the program folder's default) are read, and none of
// their calls comes from the frame loop's thread. The parse flies what was read ahead, with the
// fallbacks the parse has always had: the default in place of a missing file, and in place of
// one that cannot be read with the notice that says so.
TEST(EntryReadAhead, AFirstEntryReadsTheWorldsFilesOffTheFrameLoop) {
    const std::string fallback =
        zeltest::readFile(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults/drop.txt");
    // The student's own file: the default with its own time tag.
    const std::string own = "timeTag:424242" + fallback.substr(fallback.find('\n'));
    struct Case {
        const char* name;
        enum { Own, None, Folder } ownFile; // what the student's "parseFiles/drop.txt" is
        std::string flown;
        const char* notice;
    };
    const Case cases[] = {
        {"the student's own file", Case::Own, own, ""},
        {"no file of the student's", Case::None, fallback, ""},
        {"a folder in the file's place", Case::Folder, fallback,
         "Your drop.txt cannot be read (it is a folder): flying the default"},
    };
    std::string why;
    if (!zeltest::slowDisksAllowed(why)) {
        GTEST_SKIP() << why;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zeltest::ScriptedRun run;
        const fs::path data = run.dataFolder();
        if (c.ownFile == Case::Own) {
            run.writeData("parseFiles/drop.txt", own);
        } else if (c.ownFile == Case::Folder) {
            fs::create_directories(data / "parseFiles/drop.txt");
        }
        std::unique_ptr<zeltest::SlowDisk> disk;
        run.beforeRun = [&disk, data] { disk = std::make_unique<zeltest::SlowDisk>(data); };
        // Both files' names hold "/drop.": so does every step of a walk to either.
        run.at(5, [&disk](Zelvane&) { disk->watchCalls(::gettid(), "/drop."); });
        run.enterWorld(10, drop::kWorld);
        run.endWhen = [&run, &disk, &c](Zelvane& game) {
            if (game.currentWorld != drop::kWorld || !game.worldLive) {
                return false;
            }
            run.keep("entered", "calls " + std::to_string(disk->watchedCalls()) + " flown " +
                                    (game.simpleItf.parsedText() == c.flown ? "as read" : "other") +
                                    " parsed " + std::to_string(game.parseOk) + " notice " +
                                    game.simpleItf.fallbackNotice());
            return true;
        };
        run.afterRun = [&disk] { disk.reset(); };
        const zeltest::RunOutcome outcome = run.play(600);
        ASSERT_TRUE(outcome.endedWith(0));
        EXPECT_EQ(run.kept("entered"),
                  std::string("calls 0 flown as read parsed 1 notice ") + c.notice);
        EXPECT_EQ(run.persistence("drop.zvp").value("locNPlay"), "1");
    }
}

// The student's older display files, in the data folder itself, are read ahead as well: the
// docking world's and Sling's, each read ("Parse file found.") with no call of the frame loop's
// thread on it.
TEST(EntryReadAhead, AFirstEntryReadsTheStudentsDisplayFileOffTheFrameLoop) {
    struct Case {
        int world;
        const char* file;
        const char* text;
    };
    constexpr int kSling = 9;
    const Case cases[] = {
        {freefall::kWorld, freefall::kDisplayFile, "Display:Height:y\n"},
        {kSling, brachiate::kParseFile, "Display:Across:xP\n"},
    };
    std::string why;
    if (!zeltest::slowDisksAllowed(why)) {
        GTEST_SKIP() << why;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        zeltest::ScriptedRun run;
        const fs::path data = run.dataFolder();
        run.writeData(c.file, c.text);
        std::unique_ptr<zeltest::SlowDisk> disk;
        run.beforeRun = [&disk, data] { disk = std::make_unique<zeltest::SlowDisk>(data); };
        run.at(5, [&disk, &c](Zelvane&) { disk->watchCalls(::gettid(), c.file); });
        run.enterWorld(10, c.world);
        run.endWhen = [&run, &disk, &c](Zelvane& game) {
            if (game.currentWorld != c.world || !game.worldLive) {
                return false;
            }
            run.keep("calls", std::to_string(disk->watchedCalls()));
            return true;
        };
        run.afterRun = [&disk] { disk.reset(); };
        const zeltest::RunOutcome outcome = run.play(600);
        ASSERT_TRUE(outcome.endedWith(0));
        EXPECT_EQ(run.kept("calls"), "0");
        EXPECT_NE(outcome.console.find("Parse file found.\n"), std::string::npos)
            << outcome.tail(30);
    }
}

} // namespace
