// The program and data folders as the build, the installation and the layout routine leave them.
#include "game/DataFolder.h"

#include "support/Capture.h"
#include "support/ChildProcess.h"
#include "support/FileOpens.h"
#include "support/LockProbe.h"
#include "support/OrdinaryUser.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using zeltest::readFile;

namespace {

constexpr const char* kSettings = "ResolutionWidth:968\nBkgdMusic:Y\n";

void expectDataFolder(const fs::path& folder) {
    EXPECT_EQ(readFile((folder / "dirLabel.txt").string()), "directory:zelNoDelete\n");
    for (const char* sub : {"persistence", "parseFiles", "passcodes", "data"}) {
        EXPECT_TRUE(fs::is_directory(folder / sub)) << folder / sub;
    }
}

// The program folder holds only what the game uses: none of the fixture worlds the tests share
// (a folder "fixtures", a file named as a fixture craft or boundary), and its manifest names no
// group "fixtures".
void expectNoFixtures(const fs::path& program) {
    std::vector<std::string> fixtureNames;
    for (const fs::directory_entry& entry : fs::directory_iterator(ZEL_FIXTURE_DIR)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".ttm" || extension == ".bnd") {
            fixtureNames.push_back(entry.path().filename().string());
        }
    }
    EXPECT_GE(fixtureNames.size(), 5u);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(program)) {
        const std::string name = entry.path().filename().string();
        EXPECT_NE(name, "fixtures") << entry.path();
        EXPECT_EQ(std::count(fixtureNames.begin(), fixtureNames.end(), name), 0) << entry.path();
    }
    const std::string manifest = readFile((program / "res" / "resources.xml").string());
    EXPECT_NE(manifest.find("<resources id=\"common\">"), std::string::npos);
    EXPECT_EQ(manifest.find("\"fixtures\""), std::string::npos);
}

TEST(DataFolderLayout, MakesWhatIsMissingAndKeepsWhatExists) {
    zeltest::TempDir dir;
    const fs::path folder = dir.path() / "stick" / "zelNoDelete";
    std::string error;
    ASSERT_TRUE(layOutDataFolder(folder.string(), error)) << error;
    expectDataFolder(folder);
    EXPECT_EQ(readFile((folder / "persistence/settings.txt").string()), kSettings);
    for (const char* sub : {"parseFiles", "passcodes", "data"}) {
        EXPECT_TRUE(fs::is_empty(folder / sub)) << sub;
    }

    dir.write("stick/zelNoDelete/persistence/settings.txt", "ResolutionWidth:1280\nBkgdMusic:N\n");
    dir.write("stick/zelNoDelete/dirLabel.txt", "directory:zelNoDeleteMine\n");
    fs::remove(folder / "passcodes");
    ASSERT_TRUE(layOutDataFolder(folder.string(), error)) << error;
    EXPECT_EQ(readFile((folder / "persistence/settings.txt").string()),
              "ResolutionWidth:1280\nBkgdMusic:N\n");
    EXPECT_EQ(readFile((folder / "dirLabel.txt").string()), "directory:zelNoDeleteMine\n");
    EXPECT_TRUE(fs::is_directory(folder / "passcodes"));
}

TEST(DataFolderLayout, FailsWhereTheFolderCannotBeMade) {
    zeltest::TempDir dir;
    dir.write("taken", "a file");
    std::string error;
    EXPECT_FALSE(layOutDataFolder(dir.file("taken"), error));
    EXPECT_NE(error.find("taken"), std::string::npos) << error;
}

TEST(DataFolderRecords, WritableFolderTakesTheRecordsAndKeepsNoProbe) {
    zeltest::TempDir dir;
    std::string error;
    ASSERT_TRUE(layOutDataFolder(dir.file("zelNoDelete"), error)) << error;
    const std::string folder = dir.file("zelNoDelete") + "/";
    EXPECT_EQ(recordsUnwritableReason(folder), "");
    int files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        files += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, 2); // the label and the settings

    // Each place the records go is checked; the first that refuses is named. (A file in a
    // folder's place refuses root too.)
    for (const char* sub : {"persistence", "passcodes", "data"}) {
        SCOPED_TRACE(sub);
        fs::rename(folder + sub, folder + "away");
        dir.write(std::string("zelNoDelete/") + sub, "a file in the folder's place");
        EXPECT_EQ(recordsUnwritableReason(folder),
                  "Cannot write the game's records in " + folder + sub + "/: Not a directory.");
        fs::remove(folder + sub);
        fs::rename(folder + "away", folder + sub);
    }
    EXPECT_EQ(recordsUnwritableReason(folder), "");
}

// The check writes no byte to the disk: a disk that takes no more (the space is taken at the
// write) and one mounted read-only still refuse the records, each a disk of the test's own.
TEST(DataFolderRecords, AFullOrReadOnlyDiskRefusesTheRecords) {
    std::string why;
    if (!zeltest::smallDisksAllowed(why)) {
        GTEST_SKIP() << why;
    }
    zeltest::TempDir dir;
    std::string error;
    ASSERT_TRUE(layOutDataFolder(dir.file("zelNoDelete"), error)) << error;
    const std::string folder = dir.file("zelNoDelete") + "/";
    const zeltest::ChildRun run = zeltest::runInChild([&] {
        zeltest::SmallDisk disk(dir.file("zelNoDelete"), 64 << 10);
        disk.fill();
        std::printf("%s\n", recordsUnwritableReason(folder).c_str());
        disk.empty();
        disk.setReadOnly(true);
        std::printf("%s\n", recordsUnwritableReason(folder).c_str());
    });
    EXPECT_EQ(run.output,
              "Cannot write the game's records in " + folder + ": No space left on device.\n" +
                  "Cannot write the game's records in " + folder + ": Read-only file system.\n");
}

using platform::FileLock;

// One holder at a time: a second taker (a lock belongs to an open file, so one in the same
// process counts as another copy) is told whose the folder is; the lock goes with its holder,
// also with a holder that is killed, and leaves only its file.
TEST(DataFolderLock, OneHolderAtATimeAndNoneLeftByAKilledOne) {
    zeltest::TempDir dir;
    const std::string folder = dir.path().string() + "/";
    const std::string lockFile = folder + "inUse.lock";
    const std::string self = std::to_string(::getpid());
    std::string refusal = "stale";
    {
        const FileLock held = lockDataFolder(folder, refusal);
        EXPECT_EQ(held.state(), FileLock::State::Held);
        EXPECT_EQ(refusal, "");
        EXPECT_EQ(readFile(lockFile), self + "\n");

        const FileLock second = lockDataFolder(folder, refusal);
        EXPECT_EQ(second.state(), FileLock::State::Taken);
        EXPECT_EQ(second.holder(), ::getpid());
        EXPECT_EQ(refusal, "Another copy of the game is using " + folder + " (process " + self +
                               "). Close it first.");
    }
    {
        const FileLock again = lockDataFolder(folder, refusal);
        EXPECT_EQ(again.state(), FileLock::State::Held);
        EXPECT_EQ(refusal, "");
    }

    // The child's number, longer than this process's, is replaced whole by the next holder.
    dir.write("inUse.lock", "1234567890\n");
    const zeltest::ChildRun killed = zeltest::runInChild([&] {
        std::string childRefusal;
        const FileLock lock = lockDataFolder(folder, childRefusal);
        if (lock.state() == FileLock::State::Held) {
            ::raise(SIGKILL);
        }
    });
    EXPECT_EQ(killed.signal, SIGKILL);
    EXPECT_NE(readFile(lockFile), "1234567890\n");
    const FileLock afterKill = lockDataFolder(folder, refusal);
    EXPECT_EQ(afterKill.state(), FileLock::State::Held);
    EXPECT_EQ(refusal, "");
    EXPECT_EQ(readFile(lockFile), self + "\n");
}

// On a network file system that locks only a file open for writing (NFS version 4, the probe
// standing in for it) the lock holds, and the holder's number goes through the descriptor that
// holds it: the file is opened once. A lock file that opens there for reading alone (another
// user's, or read-only) cannot be locked, and the start is refused saying why (permissions bind
// an ordinary user only).
TEST(DataFolderLock, HoldsWhereOnlyAFileOpenForWritingIsLocked) {
    zeltest::TempDir dir;
    std::string error;
    ASSERT_TRUE(layOutDataFolder(dir.file("zelNoDelete"), error)) << error;
    const std::string folder = dir.file("zelNoDelete") + "/";
    const std::string lockFile = folder + "inUse.lock";
    const std::string self = std::to_string(::getpid());
    {
        const zeltest::LockProbe nfs(EBADF, zeltest::LockProbe::Refused::WithoutWriting);
        zeltest::FileOpens opens(folder);
        std::string refusal = "stale";
        const FileLock held = lockDataFolder(folder, refusal);
        EXPECT_EQ(held.state(), FileLock::State::Held) << held.reason();
        EXPECT_EQ(refusal, "");
        EXPECT_EQ(opens.opens("inUse.lock"), 1);
        EXPECT_EQ(readFile(lockFile), self + "\n");
        const FileLock second = lockDataFolder(folder, refusal);
        EXPECT_EQ(second.state(), FileLock::State::Taken);
        EXPECT_EQ(second.holder(), ::getpid());
    }

    ::chmod(lockFile.c_str(), 0444);
    std::string why;
    if (!zeltest::ordinaryUserAvailable(why)) {
        GTEST_SKIP() << why;
    }
    zeltest::handToOrdinaryUser(dir.path());
    const zeltest::ChildRun readOnly = zeltest::runInChild([&] {
        zeltest::becomeOrdinaryUser();
        const zeltest::LockProbe nfs(EBADF, zeltest::LockProbe::Refused::WithoutWriting);
        std::string refusal;
        const FileLock lock = lockDataFolder(folder, refusal);
        std::printf("%d %s\n", static_cast<int>(lock.state()), refusal.c_str());
    });
    EXPECT_EQ(readOnly.output,
              std::to_string(static_cast<int>(FileLock::State::Unopened)) +
                  " Cannot write the game's records in " + lockFile +
                  ": it opens only for reading (Permission denied), and its file system locks "
                  "only a file open for writing.\n");
}

// Only a file system that takes no locks at all lets the game go on unlocked, with a console
// line; any other refusal of the lock ends the start, said as a record that cannot be written.
TEST(DataFolderLock, OnlyAFileSystemWithoutLocksPlaysOnUnlocked) {
    zeltest::TempDir dir;
    std::string error;
    ASSERT_TRUE(layOutDataFolder(dir.file("zelNoDelete"), error)) << error;
    const std::string folder = dir.file("zelNoDelete") + "/";
    struct Case {
        int error;
        FileLock::State state;
        std::string refusal;
        std::string console;
    };
    const auto unlocked = [&](const std::string& reason) {
        return "The data folder " + folder + " cannot be locked (" + reason +
               "): start only one copy of the game on it.\n";
    };
    const Case cases[] = {
        {ENOLCK, FileLock::State::Unsupported, "", unlocked("No locks available")},
        {EOPNOTSUPP, FileLock::State::Unsupported, "", unlocked("Operation not supported")},
        {EIO, FileLock::State::Unopened,
         "Cannot write the game's records in " + folder + "inUse.lock: Input/output error.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        const zeltest::LockProbe refusing(c.error, zeltest::LockProbe::Refused::Every);
        zeltest::StdoutCapture capture;
        std::string refusal;
        const FileLock lock = lockDataFolder(folder, refusal);
        EXPECT_EQ(lock.state(), c.state);
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(capture.text(), c.console);
    }
}

// A holder that could not write its number (its lock file opens for it only for reading) leaves
// a former holder's, of a process that has ended: a second taker names no process (permissions
// bind an ordinary user only).
TEST(DataFolderLock, AHolderIsNamedOnlyWhileItRuns) {
    zeltest::TempDir dir;
    const std::string folder = dir.path().string() + "/";
    const std::string lockFile = dir.write("inUse.lock", "1234567890\n");
    ::chmod(lockFile.c_str(), 0444);
    std::string why;
    if (!zeltest::ordinaryUserAvailable(why)) {
        GTEST_SKIP() << why;
    }
    zeltest::handToOrdinaryUser(dir.path());
    const zeltest::ChildRun run = zeltest::runInChild([&] {
        zeltest::becomeOrdinaryUser();
        std::string refusal;
        const FileLock held = lockDataFolder(folder, refusal);
        const FileLock second = lockDataFolder(folder, refusal);
        std::printf("%d %d %s\n", held.state() == FileLock::State::Held,
                    static_cast<int>(second.holder()), refusal.c_str());
    });
    EXPECT_EQ(run.output,
              "1 0 Another copy of the game is using " + folder + ". Close it first.\n");
    EXPECT_EQ(readFile(lockFile), "1234567890\n");
}

// A lock file the game cannot use ends the start like a place that takes no records, named:
// nothing in its place is followed, waited on or changed. A folder that takes no new file is
// named as the records check names it (permissions bind an ordinary user only).
TEST(DataFolderLock, ALockFileThatCannotBeMadeIsNamed) {
    zeltest::TempDir dir;
    std::string error;
    ASSERT_TRUE(layOutDataFolder(dir.file("zelNoDelete"), error)) << error;
    const std::string folder = dir.file("zelNoDelete") + "/";
    const std::string lockFile = folder + "inUse.lock";
    const std::string elsewhere = dir.write("elsewhere.txt", "kept\n");
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string reason;
    };
    const Case cases[] = {
        {"a folder", [&] { fs::create_directory(lockFile); }, "it is a folder"},
        {"a symbolic link", [&] { fs::create_symlink(elsewhere, lockFile); },
         "it is a symbolic link"},
        {"a named pipe", [&] { ::mkfifo(lockFile.c_str(), 0644); }, "it is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        std::string refusal;
        const FileLock lock = lockDataFolder(folder, refusal);
        EXPECT_EQ(lock.state(), FileLock::State::Unopened);
        EXPECT_EQ(refusal,
                  "Cannot write the game's records in " + lockFile + ": " + c.reason + ".");
        fs::remove(lockFile);
    }
    EXPECT_EQ(readFile(elsewhere), "kept\n");

    std::string why;
    if (!zeltest::ordinaryUserAvailable(why)) {
        GTEST_SKIP() << why;
    }
    zeltest::handToOrdinaryUser(dir.path());
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const zeltest::ChildRun readOnly = zeltest::runInChild([&] {
        zeltest::becomeOrdinaryUser();
        std::string refusal;
        lockDataFolder(folder, refusal);
        std::printf("%s\n", refusal.c_str());
    });
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(readOnly.output,
              "Cannot write the game's records in " + folder + ": Permission denied.\n");
    EXPECT_FALSE(fs::exists(lockFile));
}

// The program folder takes the parse log and two pass codes: a folder that takes no new file,
// and a parse log that does not open for writing, are named (permissions bind an ordinary user
// only).
TEST(ProgramFolderFiles, AFolderOrParseLogThatCannotBeWrittenIsNamed) {
    zeltest::TempDir dir;
    const std::string folder = dir.path().string() + "/";
    EXPECT_EQ(programFilesUnwritableReason(folder), "");
    fs::create_directory(folder + "parseLog.txt");
    EXPECT_EQ(programFilesUnwritableReason(folder),
              "Cannot write " + folder + "parseLog.txt in the program folder: it is a folder.");
    fs::remove(folder + "parseLog.txt");

    struct Case {
        const char* what;
        std::string locked;
        std::string reason;
    };
    const std::string parseLog = dir.write("parseLog.txt", "an earlier parse\n");
    const Case cases[] = {
        {"a read-only parse log", parseLog,
         "Cannot write " + parseLog + " in the program folder: Permission denied.\n"},
        {"a read-only folder", folder,
         "Cannot write in the program folder " + folder + ": Permission denied.\n"},
    };
    std::string why;
    if (!zeltest::ordinaryUserAvailable(why)) {
        GTEST_SKIP() << why;
    }
    zeltest::handToOrdinaryUser(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::perms before = fs::status(c.locked).permissions();
        fs::permissions(c.locked, fs::perms::owner_read | fs::perms::owner_exec);
        const zeltest::ChildRun run = zeltest::runInChild([&] {
            zeltest::becomeOrdinaryUser();
            std::printf("%s\n", programFilesUnwritableReason(folder).c_str());
        });
        fs::permissions(c.locked, before);
        EXPECT_EQ(run.output, c.reason);
    }
    EXPECT_EQ(readFile(parseLog), "an earlier parse\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(StagedFolders, HoldTheirLabelsAndTheDefaultSettings) {
    const fs::path program(ZEL_PROGRAM_DIR);
    EXPECT_EQ(readFile((program / "dirLabel.txt").string()), "directory:zelvaneXXX\n");
    EXPECT_TRUE(fs::is_directory(program / "parseDefaults"));
    EXPECT_TRUE(fs::is_directory(program / "lib"));
    expectNoFixtures(program);
    const fs::path data = program.parent_path() / "zelNoDelete";
    expectDataFolder(data);
    EXPECT_FALSE(readFile((data / "persistence/settings.txt").string()).empty());
}

TEST(Installation, LaysOutBothFoldersAndKeepsTheSettings) {
    zeltest::TempDir prefix;
    const std::string install = std::string("\"") + ZEL_CMAKE_COMMAND + "\" --install \"" +
                                ZEL_BINARY_DIR + "\" --prefix \"" + prefix.path().string() +
                                "\" > /dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;

    const fs::path program = prefix.path() / "zelvane101";
    EXPECT_EQ(readFile((program / "dirLabel.txt").string()), "directory:zelvaneXXX\n");
    for (const char* tool : {"zelvane", "datafile", "craftsim"}) {
        const fs::path file = program / tool;
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
        EXPECT_NE(fs::status(file).permissions() & fs::perms::owner_exec, fs::perms::none) << file;
    }
    EXPECT_TRUE(fs::is_regular_file(program / "res" / "resources.xml"));
    EXPECT_TRUE(fs::is_directory(program / "parseDefaults"));
    EXPECT_TRUE(fs::is_directory(program / "lib"));
    EXPECT_FALSE(fs::exists(program / "datalayout"));
    expectNoFixtures(program);
    const fs::path data = prefix.path() / "zelNoDelete";
    expectDataFolder(data);
    EXPECT_EQ(readFile((data / "persistence/settings.txt").string()), kSettings);

    prefix.write("zelNoDelete/persistence/settings.txt", "ResolutionWidth:1600\n");
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
    EXPECT_EQ(readFile((data / "persistence/settings.txt").string()), "ResolutionWidth:1600\n");
}

} // namespace
