#include "toolkit/RecordFiles.h"

#include "support/Capture.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// A whole file that cannot be written (its folder is gone) waits: a reader finds its content, a
// new file's name chooser finds its name taken, and a newer content takes its place; the next
// write of any record, once the folder is back, puts it in place first.
TEST(RecordFiles, AWholeFileThatCannotBeWrittenWaitsForTheNextWrite) {
    zeltest::TempDir dir;
    RecordFiles records;
    const std::string waiting = dir.file("persistence/world.zvp");
    {
        zeltest::StdoutCapture out;
        EXPECT_FALSE(records.replace(waiting, "first\n", "Test::write"));
        EXPECT_FALSE(records.replace(waiting, "second\n", "Test::write"));
        EXPECT_EQ(out.text(), "Test::write: cannot write " + waiting +
                                  ": No such file or directory\n"
                                  "Test::write: cannot write " +
                                  waiting + ": No such file or directory\n");
    }
    ASSERT_NE(records.waitingContent(waiting), nullptr);
    EXPECT_EQ(*records.waitingContent(waiting), "second\n");
    EXPECT_TRUE(records.nameTaken(waiting));
    EXPECT_FALSE(records.nameTaken(dir.file("persistence/other.zvp")));
    EXPECT_EQ(records.waitingFiles(), Lines{waiting});
    EXPECT_EQ(records.lastReason(), "No such file or directory");

    std::filesystem::create_directory(dir.path() / "persistence");
    zeltest::StdoutCapture out;
    EXPECT_TRUE(records.replace(dir.file("pass.txt"), "code\n", "Other::write"));
    EXPECT_EQ(out.text(),
              "Test::write: wrote " + waiting + ", which could not be written before\n");
    EXPECT_EQ(zeltest::readFile(waiting), "second\n");
    EXPECT_EQ(zeltest::readFile(dir.file("pass.txt")), "code\n");
    EXPECT_FALSE(records.anyWaiting());
    EXPECT_EQ(records.waitingContent(waiting), nullptr);
}

// Lines that cannot be appended wait, and later lines go after them; once the file can take them
// all arrive in order. A file whose last line lacks its line feed gets one before them.
TEST(RecordFiles, LinesThatWaitGoBeforeLaterLines) {
    zeltest::TempDir dir;
    RecordFiles records;
    const std::string log = dir.file("folder/log.txt");
    zeltest::StdoutCapture out;
    EXPECT_FALSE(records.append(log, {"one", "two"}, "Test::append"));
    EXPECT_FALSE(records.append(log, {"three"}, "Test::append"));
    EXPECT_EQ(records.waitingLines(log), 3u);
    EXPECT_EQ(records.waitingFiles(), Lines{log + " (3 lines)"});

    std::filesystem::create_directory(dir.path() / "folder");
    dir.write("folder/log.txt", "header\ncut sho");
    EXPECT_TRUE(records.append(log, {"four"}, "Test::append"));
    EXPECT_EQ(zeltest::readFile(log), "header\ncut sho\none\ntwo\nthree\nfour\n");
    EXPECT_EQ(records.waitingLines(log), 0u);
}

// A disk that takes only part of a batch (here the file size limit, which cuts the write short
// as a full disk does, then refuses the rest) leaves the file as long as it was: never part of a
// line. The lines wait, and once there is room they are appended whole.
TEST(RecordFiles, AnAppendCutShortIsTakenBackAndWrittenWholeLater) {
    zeltest::TempDir dir;
    // Longer than anything else the child writes, standard output included, which the limit
    // binds too.
    const std::string header = std::string(999, 'h') + "\n";
    const std::string log = dir.write("log.txt", header);
    const zeltest::ChildRun child = zeltest::runInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        rlimit small = limit;
        small.rlim_cur = header.size() + 5; // the header and part of the first line
        ::setrlimit(RLIMIT_FSIZE, &small);
        RecordFiles records;
        const bool written = records.append(log, {"first line", "second line"}, "Test::append");
        dir.write("afterTheFailure.txt", zeltest::readFile(log));
        ::setrlimit(RLIMIT_FSIZE, &limit);
        if (written || !records.writeWaiting()) {
            std::_Exit(1);
        }
    });
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.output, "Test::append: cannot write " + log +
                                ": File too large\n"
                                "Test::append: wrote " +
                                log + ", which could not be written before\n");
    EXPECT_EQ(zeltest::readFile(dir.file("afterTheFailure.txt")), header);
    EXPECT_EQ(zeltest::readFile(log), header + "first line\nsecond line\n");
}

} // namespace
