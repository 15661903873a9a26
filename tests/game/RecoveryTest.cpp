// The records a run ends without, kept on the local disk beside the framework's store for the
// course staff to put back.
#include "game/Recovery.h"

#include "support/Capture.h"
#include "support/RunRecords.h"
#include "support/ScopedCalendar.h"
#include "support/TempDir.h"
#include "toolkit/RecordFiles.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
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
    EXPECT_EQ(keepForRecovery(nothing), "");
    EXPECT_FALSE(fs::exists(home.path() / "Tarn"));

    RecordFiles first;
    waitFor(first, gone, "first\n");
    RecordFiles second;
    waitFor(second, gone, "second\n");
    std::string a;
    std::string b;
    {
        zeltest::StdoutCapture console;
        a = keepForRecovery(first);
        b = keepForRecovery(second);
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

} // namespace
