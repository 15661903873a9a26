#include "toolkit/RecordFiles.h"

#include "support/Capture.h"
#include "support/ChildProcess.h"
#include "support/FatStick.h"
#include "support/OrdinaryUser.h"
#include "support/RefusedCalls.h"
#include "support/SlowDisk.h"
#include "support/TempDir.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Waits until every record handed over has had its try (the writes are made on the records' own
// thread); answers whether nothing waits.
bool settled(RecordFiles& records) {
    return records.settle(std::chrono::steady_clock::now() + std::chrono::seconds(30));
}

// A whole file that cannot be written (its folder is gone) waits: a reader finds its content, a
// new file's name chooser finds its name taken, and a newer content takes its place; the next
// write of any record, once the folder is back, puts it in place first.
TEST(RecordFiles, AWholeFileThatCannotBeWrittenWaitsForTheNextWrite) {
    zeltest::TempDir dir;
    RecordFiles records;
    const std::string waiting = dir.file("persistence/world.zvp");
    {
        zeltest::StdoutCapture out;
        EXPECT_TRUE(records.replace(waiting, "first\n", "Test::write")) << "accepted";
        EXPECT_FALSE(settled(records));
        EXPECT_FALSE(records.replace(waiting, "second\n", "Test::write")) << "known to fail";
        EXPECT_FALSE(settled(records));
        EXPECT_EQ(out.text(), "Test::write: cannot write " + waiting +
                                  ": No such file or directory\n"
                                  "Test::write: cannot write " +
                                  waiting + ": No such file or directory\n");
    }
    EXPECT_EQ(records.waitingContent(waiting), "second\n");
    EXPECT_TRUE(records.anyFailing());
    EXPECT_TRUE(records.nameTaken(waiting));
    EXPECT_FALSE(records.nameTaken(dir.file("persistence/other.zvp")));
    EXPECT_EQ(records.waitingFiles(), Lines{waiting});
    EXPECT_EQ(records.lastReason(), "No such file or directory");

    std::filesystem::create_directory(dir.path() / "persistence");
    zeltest::StdoutCapture out;
    EXPECT_TRUE(records.replace(dir.file("pass.txt"), "code\n", "Other::write"));
    EXPECT_TRUE(settled(records));
    EXPECT_EQ(out.text(),
              "Test::write: wrote " + waiting + ", which could not be written before\n");
    EXPECT_EQ(zeltest::readFile(waiting), "second\n");
    EXPECT_EQ(zeltest::readFile(dir.file("pass.txt")), "code\n");
    EXPECT_FALSE(records.anyWaiting());
    EXPECT_EQ(records.waitingContent(waiting), std::nullopt);
}

// Lines that cannot be appended wait, and later lines go after them; once the file can take them
// all arrive in order. A file whose last line lacks its line feed gets one before them.
TEST(RecordFiles, LinesThatWaitGoBeforeLaterLines) {
    zeltest::TempDir dir;
    RecordFiles records;
    const std::string log = dir.file("folder/log.txt");
    zeltest::StdoutCapture out;
    EXPECT_TRUE(records.append(log, {"one", "two"}, "Test::append"));
    EXPECT_FALSE(settled(records));
    EXPECT_FALSE(records.append(log, {"three"}, "Test::append"));
    EXPECT_FALSE(settled(records));
    EXPECT_EQ(records.waitingLines(log), 3u);
    EXPECT_EQ(records.waitingFiles(), Lines{log + " (3 lines)"});

    std::filesystem::create_directory(dir.path() / "folder");
    dir.write("folder/log.txt", "header\ncut sho");
    records.append(log, {"four"}, "Test::append");
    EXPECT_TRUE(settled(records));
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
        records.append(log, {"first line", "second line"}, "Test::append");
        const bool failed = !settled(records);
        dir.write("afterTheFailure.txt", zeltest::readFile(log));
        ::setrlimit(RLIMIT_FSIZE, &limit);
        if (!failed || !settled(records)) {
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

// A batch counts once the file has it on the disk: written, flushed and closed, each without an
// error, as a network file system reports a full disk or a quota only at the flush or the close.
// A batch that fails is taken back to where this write began (past what another writer added
// meanwhile); where it cannot be taken back, what reached the file is never written again. Either
// way the next write puts the lines in the file once, whole.
TEST(RecordFiles, ABatchCountsOnceOnTheDiskAndFailingIsTakenBackToItsStart) {
    // Longer than anything else the child writes, standard output included, which a file size
    // limit binds too.
    const std::string header = std::string(999, 'h') + "\n";
    const std::string lines = "first line\nsecond line\n";
    struct Case {
        const char* name;
        std::vector<std::pair<zeltest::Call, int>> refused;
        std::size_t limit; // the file size limit while the batch is written, 0 for none
        bool otherWriter;  // another writer adds a line just before the batch's write
        std::string reason;
        std::string afterTheFailure;
    };
    const std::string cannotCut =
        "; the part written could not be taken back: " + std::string(std::strerror(EPERM));
    const Case cases[] = {
        {"a flush that reports the quota",
         {{zeltest::Call::Fsync, EDQUOT}},
         0,
         false,
         std::strerror(EDQUOT),
         header},
        {"a close that reports an error",
         {{zeltest::Call::Close, EIO}},
         0,
         false,
         std::strerror(EIO),
         header},
        {"a write cut short in a file that cannot be cut",
         {{zeltest::Call::Ftruncate, EPERM}},
         header.size() + 5,
         false,
         std::strerror(EFBIG) + cannotCut,
         header + "first"},
        {"a flush that fails in a file that cannot be cut",
         {{zeltest::Call::Fsync, EIO}, {zeltest::Call::Ftruncate, EPERM}},
         0,
         false,
         std::strerror(EIO) + cannotCut,
         header + lines},
        {"another writer's line before a write cut short",
         {},
         header.size() + 16,
         true,
         std::strerror(EFBIG),
         header + "other line\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zeltest::TempDir dir;
        const std::string log = dir.write("log.txt", header);
        const zeltest::ChildRun child = zeltest::runInChild([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            RecordFiles records;
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            // The append's own descriptor is the first free number, or one of the next ones: a
            // thread's start and the sanitizers may take a pipe (two numbers) for a moment, and a
            // close refused keeps it. The refusals match them all.
            constexpr int kRefusedNumbers = 16;
            int fd = -1;
            // What the failed try left is read, and the system made whole again, as soon as the
            // failure is said: the writer may begin another try at once (a settle asks for a
            // round of its own), which must find the limit gone and the refused descriptor's
            // number taken, so that its calls go through.
            std::atomic_bool mended = false;
            const auto mend = [&] {
                if (!mended.exchange(true)) {
                    dir.write("afterTheFailure.txt", zeltest::readFile(log));
                    ::setrlimit(RLIMIT_FSIZE, &limit);
                    for (int number = fd; number < fd + kRefusedNumbers; ++number) {
                        ::dup2(STDIN_FILENO, number);
                    }
                }
            };
            // (Only where the try is cut short: a hook's thread takes descriptors of its own, which
            // could take the number a refused call waits for.)
            if (c.limit != 0 && !c.otherWriter) {
                zeltest::beforeEachWrite(STDOUT_FILENO, mend);
            }
            fd = zeltest::nextDescriptor();
            if (c.otherWriter) {
                zeltest::beforeEachWrite(fd, [&log, once = true]() mutable {
                    if (std::exchange(once, false)) {
                        std::ofstream(log, std::ios::app) << "other line\n";
                    }
                });
            }
            if (!c.refused.empty()) {
                for (int number = fd; number < fd + kRefusedNumbers; ++number) {
                    for (const auto& [call, error] : c.refused) {
                        zeltest::refuseCalls(number, {{call, error}});
                    }
                }
            }
            if (c.limit != 0) {
                rlimit small = limit;
                small.rlim_cur = c.limit;
                ::setrlimit(RLIMIT_FSIZE, &small);
            }
            records.append(log, {"first line", "second line"}, "Test::append");
            const bool failed = !settled(records);
            mend();
            if (!failed || !settled(records)) {
                std::_Exit(1);
            }
        });
        EXPECT_EQ(child.status, 0);
        EXPECT_EQ(child.output, "Test::append: cannot write " + log + ": " + c.reason +
                                    "\nTest::append: wrote " + log +
                                    ", which could not be written before\n");
        EXPECT_EQ(zeltest::readFile(dir.file("afterTheFailure.txt")), c.afterTheFailure);
        EXPECT_EQ(
            zeltest::readFile(log),
            c.afterTheFailure.substr(0, c.otherWriter ? c.afterTheFailure.size() : header.size()) +
                lines);
    }
}

// A drive that dies under the log: the batch's write lands in the system's cache of a drive that
// is gone, and the flush and the cut both fail with an input/output error. What the write took
// counts by the bytes the drive answers with at its place once it is back, whatever file the name
// leads to then (a stick plugged in again is another device, its files other inodes): the lines
// it holds whole are never written twice; zeros (the drive kept the file's new length but not its
// data) or part of a line past them are cut away before the rest is written; other bytes stay,
// and the rest follows after a line feed.
TEST(RecordFiles, WhatAFailedBatchLeftCountsByTheBytesTheDriveHolds) {
    const std::string header = "header\n";
    const std::string lines = "first line\nsecond line\n";
    struct Case {
        const char* name;
        std::function<void(const std::string& log)> driveAnswers;
        std::string log;
    };
    const Case cases[] = {
        {"the name holds the file as it was before the batch",
         [&header](const std::string& log) {
             const std::string before = log + ".before";
             std::ofstream(before, std::ios::binary) << header;
             std::filesystem::rename(before, log);
         },
         header + lines},
        {"the batch whole, in another file under the name",
         [](const std::string& log) {
             const std::string copy = log + ".copy";
             std::filesystem::copy_file(log, copy);
             std::filesystem::rename(copy, log);
         },
         header + lines},
        {"zeros in the batch's place",
         [&header, &lines](const std::string& log) {
             std::filesystem::resize_file(log, header.size());
             std::filesystem::resize_file(log, header.size() + lines.size());
         },
         header + lines},
        {"a whole line and part of the next",
         [&header](const std::string& log) {
             std::filesystem::resize_file(log, header.size() + 14);
         },
         header + lines},
        {"other bytes at their place in the same file",
         [&header, &lines](const std::string& log) {
             std::filesystem::resize_file(log, header.size());
             std::ofstream(log, std::ios::binary | std::ios::app) << std::string(lines.size(), 'x');
         },
         header + std::string(lines.size(), 'x') + "\n" + lines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zeltest::TempDir dir;
        const std::string log = dir.write("log.txt", header);
        const zeltest::ChildRun child = zeltest::runInChild([&] {
            RecordFiles records;
            const int fd = zeltest::nextDescriptor(); // the append's own
            zeltest::refuseCalls(fd,
                                 {{zeltest::Call::Fsync, EIO}, {zeltest::Call::Ftruncate, EIO}});
            records.append(log, {"first line", "second line"}, "Test::append");
            const bool failed = !settled(records);
            // The system's cache holds the batch; the drive, back, answers with what it has.
            dir.write("cached.txt", zeltest::readFile(log));
            c.driveAnswers(log);
            // The refused descriptor's number stays taken, so the next try's calls go through.
            ::dup2(STDIN_FILENO, fd);
            if (!failed || !settled(records)) {
                std::_Exit(1);
            }
        });
        EXPECT_EQ(child.status, 0);
        EXPECT_EQ(child.output,
                  "Test::append: cannot write " + log + ": " + std::strerror(EIO) +
                      "; the part written could not be taken back: " + std::strerror(EIO) +
                      "\nTest::append: wrote " + log + ", which could not be written before\n");
        EXPECT_EQ(zeltest::readFile(dir.file("cached.txt")), header + lines);
        EXPECT_EQ(zeltest::readFile(log), c.log);
    }
}

// A log the run may write but not read cannot be told from another file under its name: it is
// not written, and the reason says what it is (permissions bind an ordinary user only).
TEST(RecordFiles, ALogThatMayOnlyBeWrittenIsRefusedForWhatItIs) {
    zeltest::TempDir dir;
    const std::string log = dir.write("log.txt", "header\n");
    zeltest::handToOrdinaryUser(dir.path());
    std::filesystem::permissions(log, std::filesystem::perms::owner_write);
    const zeltest::ChildRun child = zeltest::runInChild([&] {
        zeltest::becomeOrdinaryUser();
        RecordFiles records;
        records.appendOnlyTo(log, "header");
        records.append(log, {"one"}, "Test::append");
        settled(records);
    });
    std::filesystem::permissions(log, std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(child.output, "Test::append: cannot write " + log +
                                ": it may be written but not read (no read permission), so it "
                                "cannot be told from another file under its name\n");
    EXPECT_EQ(zeltest::readFile(log), "header\n");
}

// Records are made readable as any file the user makes (0666 less the umask), and a replacement
// keeps the mode of the file it replaces: a milestone file keeps its mode at its first save, and
// one staff made readable to a group stays so.
TEST(RecordFiles, ARecordIsMadeAsAnyFileAndAReplacementKeepsItsMode) {
    zeltest::TempDir dir;
    const mode_t umask = ::umask(027);
    auto modeOf = [](const std::string& path) {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_mode & 07777;
    };
    RecordFiles records;
    const std::string world = dir.file("world.zvp");
    records.makeNew(world, "plays 1\n", "Test::write");
    EXPECT_TRUE(settled(records));
    EXPECT_EQ(modeOf(world), 0640u);
    records.replace(world, "plays 2\n", "Test::write");
    EXPECT_TRUE(settled(records));
    EXPECT_EQ(modeOf(world), 0640u);
    const std::string shared = dir.write("shared.zvp", "plays 1\n");
    ::chmod(shared.c_str(), 0664);
    records.replace(shared, "plays 2\n", "Test::write");
    EXPECT_TRUE(settled(records));
    EXPECT_EQ(modeOf(shared), 0664u);
    records.replace(dir.file("pass.txt"), "code\n", "Test::write");
    EXPECT_TRUE(settled(records));
    EXPECT_EQ(modeOf(dir.file("pass.txt")), 0640u);
    ::umask(umask);
    EXPECT_EQ(zeltest::readFile(world), "plays 2\n");
}

// A replacement on a file system that keeps no modes (FAT through its FUSE driver answers fchmod
// with ENOSYS; others with EPERM or EOPNOTSUPP) is written all the same: the mode is a courtesy,
// the content is the record.
TEST(RecordFiles, AReplacementWhoseModeCannotBeKeptIsWrittenAllTheSame) {
    for (const int refusal : {ENOSYS, EPERM, EOPNOTSUPP}) {
        SCOPED_TRACE(std::strerror(refusal));
        zeltest::TempDir dir;
        const std::string file = dir.write("world.zvp", "plays 1\n");
        const zeltest::ChildRun child = zeltest::runInChild([&] {
            RecordFiles records;
            const int fd = zeltest::nextDescriptor(); // the replacement's temporary file
            zeltest::refuseCalls(fd, {{zeltest::Call::Fchmod, refusal}});
            records.replace(file, "plays 2\n", "Test::write");
            std::_Exit(settled(records) ? 0 : 1);
        });
        EXPECT_EQ(child.status, 0) << child.output;
        EXPECT_EQ(zeltest::readFile(file), "plays 2\n");
    }
}

// On a FAT or exFAT stick through the system's own FUSE driver every record lands: a file made
// new and replaced (FAT keeps no modes: fchmod answers ENOSYS), and lines appended to a log the
// stick held before (FAT's driver lets a file grow only in an open that has read it).
TEST(RecordFiles, EveryRecordLandsOnAFatOrExfatStick) {
    const zeltest::StickFormat formats[] = {zeltest::StickFormat::Fat, zeltest::StickFormat::Exfat};
    std::string why;
    for (const zeltest::StickFormat format : formats) {
        if (!zeltest::sticksAllowed(format, why)) {
            GTEST_SKIP() << why;
        }
    }
    for (const zeltest::StickFormat format : formats) {
        SCOPED_TRACE(format == zeltest::StickFormat::Fat ? "FAT32" : "exFAT");
        zeltest::TempDir dir;
        dir.write("stick/log.txt", "header\n");
        const std::filesystem::path folder = dir.path() / "stick";
        const std::string log = (folder / "log.txt").string();
        const std::string world = (folder / "world.zvp").string();
        const zeltest::ChildRun child = zeltest::runInChild([&] {
            zeltest::FatStick stick(folder, format);
            RecordFiles records;
            records.appendOnlyTo(log, "header");
            records.makeNew(world, "plays 1\n", "Test::write");
            records.append(log, {"one"}, "Test::append");
            settled(records);
            records.replace(world, "plays 2\n", "Test::write");
            records.append(log, {"two", "three"}, "Test::append");
            const bool written = settled(records);
            stick.keepWhatItHolds();
            std::_Exit(written ? 0 : 1);
        });
        EXPECT_EQ(child.status, 0) << child.output;
        EXPECT_EQ(zeltest::readFile(world), "plays 2\n");
        EXPECT_EQ(zeltest::readFile(log), "header\none\ntwo\nthree\n");
    }
}

// The writes are made on the records' own thread: a call hands the record over and returns, and
// settle waits no longer than its time, or than giveUp allows, while the drive does not answer;
// the record under way there still counts among those waiting, as its bytes.
TEST(RecordFiles, SettleWaitsNoLongerThanItsTimeForADriveThatDoesNotAnswer) {
    std::string why;
    if (!zeltest::slowDisksAllowed(why)) {
        GTEST_SKIP() << why;
    }
    zeltest::TempDir dir;
    std::filesystem::create_directory(dir.path() / "drive");
    const std::string file = dir.file("drive/world.zvp");
    const zeltest::ChildRun child = zeltest::runInChild([&] {
        zeltest::SlowDisk disk(dir.path() / "drive");
        disk.stopAnswering();
        RecordFiles records;
        records.replace(file, "plays 1\n", "Test::write");
        const bool settledInTime =
            records.settle(std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
        int asked = 0;
        const bool givenUp = records.settle(std::chrono::steady_clock::time_point::max(),
                                            [&asked] { return ++asked == 3; });
        const std::vector<RecordFiles::WaitingBytes> waiting = records.waitingBytes();
        std::cout << settledInTime << givenUp << " " << waiting.size() << " "
                  << (waiting.empty() ? "" : waiting.front().bytes);
        disk.answerAgain();
        std::cout << settled(records) << std::endl;
    });
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.output, "00 1 plays 1\n1\n");
    EXPECT_EQ(zeltest::readFile(file), "plays 1\n");
}

// A new file made under the first free of its names: one that waits while its folder is gone
// takes the next free name once the folder is back holding a file under the first.
TEST(RecordFiles, ANewFileUnderTheFirstFreeNameTakesTheNextWhenItsOwnCameBack) {
    zeltest::TempDir dir;
    RecordFiles records;
    const std::vector<std::string> names = {dir.file("data/dumpA.txt"), dir.file("data/dumpB.txt"),
                                            dir.file("data/dumpC.txt")};
    zeltest::StdoutCapture out;
    records.makeNewUnderFree(names, "run 1\n", "Test::dump");
    EXPECT_FALSE(settled(records));
    EXPECT_TRUE(records.nameTaken(names[0]));
    dir.write("data/dumpA.txt", "earlier\n");
    dir.write("data/dumpB.txt", "earlier\n");
    records.writeWaiting();
    EXPECT_TRUE(settled(records));
    EXPECT_EQ(zeltest::readFile(names[0]), "earlier\n");
    EXPECT_EQ(zeltest::readFile(names[1]), "earlier\n");
    EXPECT_EQ(zeltest::readFile(names[2]), "run 1\n");
    EXPECT_EQ(out.text(), "Test::dump: cannot write " + names[0] +
                              ": No such file or directory\n"
                              "Test::dump: wrote " +
                              names[2] + ", which could not be written before\n");
    // Where every name is taken the file waits, and is never written over one.
    zeltest::StdoutCapture quiet;
    records.makeNewUnderFree({names[0], names[1]}, "run 2\n", "Test::dump");
    EXPECT_FALSE(settled(records));
    EXPECT_EQ(records.lastReason(), "another file has taken its name");
    EXPECT_EQ(records.waitingFiles(), Lines{names[1]});
}

// Lines go only to a file that is there and whose first line is the one the run expects: an
// append never makes the file (a drive unmounted under its mount point), and another file put
// under the name (a log moved away and made anew) is never written. The file the run expects,
// back under its name, takes them all.
TEST(RecordFiles, LinesGoOnlyToTheFileTheRunExpects) {
    zeltest::TempDir dir;
    RecordFiles records;
    const std::string log = dir.file("log.txt");
    records.appendOnlyTo(log, "header");
    zeltest::StdoutCapture out;
    records.append(log, {"one"}, "Test::append");
    EXPECT_FALSE(settled(records));
    EXPECT_FALSE(std::filesystem::exists(log));
    dir.write("log.txt", "one\n");
    records.append(log, {"two"}, "Test::append");
    EXPECT_FALSE(settled(records));
    EXPECT_EQ(zeltest::readFile(log), "one\n");
    EXPECT_EQ(records.waitingFiles(), Lines{log + " (2 lines)"});
    dir.write("log.txt", "header\n");
    records.writeWaiting();
    EXPECT_TRUE(settled(records));
    EXPECT_EQ(zeltest::readFile(log), "header\none\ntwo\n");
    EXPECT_EQ(out.text(), "Test::append: cannot write " + log +
                              ": No such file or directory\n"
                              "Test::append: cannot write " +
                              log +
                              ": another file has taken its name\n"
                              "Test::append: wrote " +
                              log + ", which could not be written before\n");
}

// A file made new waits while its folder is gone, a newer content in its place; it is never
// written over a file that has come back under its name, and stays named as not written. Where
// the name is free it is made, and later contents replace it.
TEST(RecordFiles, AFileMadeNewIsNeverWrittenOverOneThatCameBack) {
    zeltest::TempDir dir;
    RecordFiles records;
    const std::string file = dir.file("persistence/world.zvp");
    zeltest::StdoutCapture out;
    records.makeNew(file, "plays 1\n", "Test::write");
    EXPECT_FALSE(settled(records));
    records.replace(file, "plays 2\n", "Test::write");
    EXPECT_FALSE(settled(records));
    dir.write("persistence/world.zvp", "plays 7\n");
    records.writeWaiting();
    EXPECT_FALSE(settled(records));
    EXPECT_EQ(zeltest::readFile(file), "plays 7\n");
    EXPECT_EQ(records.waitingFiles(), Lines{file});
    EXPECT_EQ(records.lastReason(), "another file has taken its name");

    const std::string other = dir.file("persistence/other.zvp");
    RecordFiles fresh;
    fresh.makeNew(other, "plays 1\n", "Test::write");
    EXPECT_TRUE(settled(fresh));
    fresh.replace(other, "plays 2\n", "Test::write");
    EXPECT_TRUE(settled(fresh));
    EXPECT_EQ(zeltest::readFile(other), "plays 2\n");
    EXPECT_EQ(out.text().find("wrote"), std::string::npos) << out.text();
}

} // namespace
