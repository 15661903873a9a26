// The records a run ends without, kept on the local disk beside the framework's store for the
// course staff to put back.
#include "game/Recovery.h"

#include "support/Capture.h"
#include "support/ChildProcess.h"
#include "support/RunRecords.h"
#include "support/ScopedCalendar.h"
#include "support/SlowDisk.h"
#include "support/TempDir.h"
#include "support/TestMounts.h"
#include "toolkit/RecordFiles.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Records for a data folder that is not there: a milestone file and the log's lines wait.
void waitFor(RecordFiles& records, const std::string& folder, const std::string& content) {
    zeltest::StdoutCapture quiet;
    records.replace(folder + "persistence/zag.zvp", content, "Test");
    records.append(folder + "log.txt", {"line 1", "line 2"}, "Test");
    records.settle(std::chrono::steady_clock::now() + std::chrono::seconds(30));
}

unsigned modeOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 0777u : 0u;
}

// Two ends in the same second of the same process: the second keeps its records in a folder of
// its own and leaves the first one's as they were. Only the user reads them.
TEST(Recovery, EachEndKeepsItsRecordsInAFolderOfItsOwn) {
    zeltest::TempDir home;
    zeltest::ScopedEnv dataHome{"XDG_DATA_HOME", home.path().c_str()};
    zeltest::ScopedCalendar calendar{2017, 3, 15, 12, 0, 0};
    const std::string gone = home.file("stick/zelNoDelete/");

    RecordFiles nothing;
    EXPECT_EQ(keepForRecovery(nothing, std::nullopt), "");
    EXPECT_FALSE(fs::exists(home.path() / "Tarn"));

    RecordFiles first;
    waitFor(first, gone, "first\n");
    RecordFiles second;
    waitFor(second, gone, "second\n");
    std::string a;
    std::string b;
    {
        zeltest::StdoutCapture console;
        a = keepForRecovery(first, std::nullopt);
        b = keepForRecovery(second, std::nullopt);
        EXPECT_EQ(console.text(), "The records not saved are kept on this computer in " + a +
                                      " (restore.txt says where each goes).\n"
                                      "The records not saved are kept on this computer in " +
                                      b + " (restore.txt says where each goes).\n");
    }
    const std::string run =
        home.file("Tarn/recovery/20170315-120000-" + std::to_string(::getpid()));
    EXPECT_EQ(a, run + "/");
    EXPECT_EQ(b, run + ".2/");
    EXPECT_EQ(zeltest::readFile(a + "1.zag.zvp"), "first\n");
    EXPECT_EQ(zeltest::readFile(b + "1.zag.zvp"), "second\n");
    EXPECT_EQ(zeltest::readFile(a + "2.log.txt"), "line 1\nline 2\n");
    EXPECT_EQ(zeltest::readFile(a + "restore.txt"),
              "1.zag.zvp: replace " + gone + "persistence/zag.zvp\n2.log.txt: append to " + gone +
                  "log.txt\n");
    EXPECT_EQ(modeOf(a), 0700u);
    EXPECT_EQ(modeOf(a + "1.zag.zvp"), 0600u);
    EXPECT_EQ(modeOf(a + "restore.txt"), 0600u);
}

// Every folder the copy makes, those above the run's folder included, is the user's only, whatever
// the umask (000 gives every other user the right to plant files in a folder made as any is); a
// folder that was there keeps its mode.
TEST(Recovery, EveryFolderItMakesIsTheUsersOnlyWhateverTheUmask) {
    zeltest::TempDir home;
    ::chmod(home.path().c_str(), 0755);
    const std::string dataHome = home.file("made/share");
    zeltest::ScopedEnv variable{"XDG_DATA_HOME", dataHome.c_str()};
    RecordFiles records;
    waitFor(records, home.file("stick/zelNoDelete/"), "kept\n");
    const mode_t umask = ::umask(0);
    std::string kept;
    {
        zeltest::StdoutCapture quiet;
        kept = keepForRecovery(records, std::nullopt);
    }
    ::umask(umask);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(modeOf(home.path().string()), 0755u) << "a folder that was there";
    for (const std::string& folder :
         {home.file("made"), dataHome, dataHome + "/Tarn", dataHome + "/Tarn/recovery", kept}) {
        EXPECT_EQ(modeOf(folder), 0700u) << folder;
    }
}

// Where the user's data folder cannot take the copy (on the drive the records could not be written
// to, or not answering, as a network home whose server has gone), the copy goes to the user's own
// folder below /var/tmp, made the user's only; a name there that is not the user's own folder (a
// symbolic link anyone may plant) is never written through, and the console says the records are
// lost. Each case runs in a child whose /var/tmp is a folder of the test's.
TEST(Recovery, APlaceOnTheRecordsDriveOrNotAnsweringGivesWayToTheUsersFolderInVarTmp) {
    std::string why;
    if (!zeltest::slowDisksAllowed(why)) {
        GTEST_SKIP() << why;
    }
    struct Case {
        const char* name;
        // Run in the child before the copy, with the home and /var/tmp as the child sees them:
        // answers the device of the records' drive, if known.
        std::function<std::optional<dev_t>(const fs::path& home, const fs::path& varTmp)> arrange;
        const char* passedOver; // what the console says of the user's data folder
        bool kept;              // whether the copy is kept in /var/tmp
    };
    const Case cases[] = {
        {"the records' drive",
         [](const fs::path& home, const fs::path&) -> std::optional<dev_t> {
             struct stat status {};
             ::stat(home.c_str(), &status);
             return status.st_dev;
         },
         "are not kept in HOME/Tarn/recovery/: it is on the drive they could not be written to.",
         true},
        {"not answering",
         [](const fs::path& home, const fs::path&) -> std::optional<dev_t> {
             // The disk lives as long as the child.
             auto* disk = new zeltest::SlowDisk(home);
             disk->stopAnswering();
             return std::nullopt;
         },
         "cannot be kept in HOME/Tarn/recovery/: it does not answer.", true},
        {"a link planted in /var/tmp",
         [](const fs::path& home, const fs::path& varTmp) -> std::optional<dev_t> {
             fs::create_directory(home / "elsewhere");
             fs::create_directory_symlink(
                 home / "elsewhere", varTmp / ("Tarn-recovery-" + std::to_string(::geteuid())));
             struct stat status {};
             ::stat(home.c_str(), &status);
             return status.st_dev;
         },
         "are not kept in HOME/Tarn/recovery/: it is on the drive they could not be written to.",
         false},
    };
    zeltest::ScopedCalendar calendar{2017, 3, 15, 12, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zeltest::TempDir tree;
        const fs::path home = tree.path() / "home";
        const fs::path varTmp = tree.path() / "var-tmp";
        fs::create_directories(home);
        fs::create_directories(varTmp);
        const zeltest::ChildRun child = zeltest::runInChild([&] {
            // A copy that hangs ends the child, and fails here.
            ::alarm(60);
            zeltest::showFolderAt(varTmp, "/var/tmp");
            ::setenv("XDG_DATA_HOME", home.c_str(), 1);
            // Before the records' writer starts its thread: a disk is made while the process
            // has one.
            const std::optional<dev_t> device = c.arrange(home, "/var/tmp");
            RecordFiles records;
            waitFor(records, tree.file("stick/zelNoDelete/"), "kept\n");
            const mode_t umask = ::umask(0);
            const auto start = std::chrono::steady_clock::now();
            const std::string kept = keepForRecovery(records, device);
            const auto took = std::chrono::steady_clock::now() - start;
            ::umask(umask);
            std::printf(
                "took %d s\nkept in %s\n",
                static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(took).count()),
                kept.c_str());
            std::fflush(stdout);
            std::_Exit(0);
        });
        ASSERT_TRUE(child.exited) << child.output;
        const std::string user = "Tarn-recovery-" + std::to_string(::geteuid()) + "/";
        std::string said = c.passedOver;
        said.replace(said.find("HOME"), 4, home.string());
        EXPECT_NE(child.output.find("The records not saved " + said + "\n"), std::string::npos)
            << child.output;
        // A hang check, not a timing: the place's look and the copy are waited for a few seconds.
        EXPECT_NE(child.output.find("took "), std::string::npos);
        EXPECT_LT(std::atoi(child.output.c_str() + child.output.find("took ") + 5), 20);
        if (!c.kept) {
            EXPECT_NE(child.output.find("The records not saved cannot be kept in /var/tmp/" + user +
                                        ": it is a symbolic link.\n"),
                      std::string::npos)
                << child.output;
            EXPECT_NE(child.output.find("The records not saved are lost: nothing of them could be "
                                        "kept on this computer.\n"),
                      std::string::npos)
                << child.output;
            EXPECT_TRUE(fs::is_empty(home / "elsewhere"));
            continue;
        }
        const std::string stamp = "20170315-120000-";
        const std::size_t at = child.output.find("kept in /var/tmp/" + user + stamp);
        ASSERT_NE(at, std::string::npos) << child.output;
        const std::string run = child.output.substr(at + 8, child.output.find('\n', at) - at - 8);
        EXPECT_NE(child.output.find("The records not saved are kept on this computer in " + run +
                                    " (restore.txt says where each goes).\n"),
                  std::string::npos)
            << child.output;
        const fs::path seen = varTmp / fs::path(run).lexically_relative("/var/tmp");
        EXPECT_EQ(zeltest::readFile((seen / "1.zag.zvp").string()), "kept\n");
        EXPECT_EQ(zeltest::readFile((seen / "2.log.txt").string()), "line 1\nline 2\n");
        EXPECT_EQ(modeOf((varTmp / user).string()), 0700u);
        EXPECT_EQ(modeOf(seen.string()), 0700u);
    }
}

} // namespace
