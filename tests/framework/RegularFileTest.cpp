#include "platform/RegularFile.h"

#include "support/ChildProcess.h"
#include "support/OrdinaryUser.h"
#include "support/RefusedReplace.h"
#include "support/TempDir.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(ReplaceFile, ReplacesTheWholeContentAndLeavesNothingBeside) {
    zeltest::TempDir dir;
    const std::string path = dir.write("data.txt", "an older and longer content\n");
    EXPECT_TRUE(platform::replaceFile(path, "new\n"));
    EXPECT_EQ(zeltest::readFile(path), "new\n");
    EXPECT_TRUE(platform::replaceFile(dir.file("fresh.txt"), ""));
    EXPECT_TRUE(std::filesystem::exists(dir.file("fresh.txt")));
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++files;
    }
    EXPECT_EQ(files, 2);
}

// A process killed between writing and renaming leaves the old file and its temporary file; the
// next write of a process that has the same number is not stopped by it.
TEST(ReplaceFile, ATemporaryFileLeftByAKilledWriteIsNoObstacle) {
    zeltest::TempDir dir;
    const std::string path = dir.write("data.txt", "old\n");
    dir.write(std::filesystem::path(zeltest::temporaryOf(path)).filename().string(), "new\n");
    EXPECT_TRUE(platform::replaceFile(path, "newest\n"));
    EXPECT_EQ(zeltest::readFile(path), "newest\n");
    EXPECT_FALSE(std::filesystem::exists(zeltest::temporaryOf(path)));
}

TEST(ReplaceFile, FailureIsReportedAndLeavesTheTargetAlone) {
    zeltest::TempDir dir;
    EXPECT_FALSE(platform::replaceFile(dir.file("missing/data.txt"), "x\n"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
    // A folder in the target's place cannot be replaced by a file.
    std::filesystem::create_directory(dir.file("folder"));
    EXPECT_FALSE(platform::replaceFile(dir.file("folder"), "x\n"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder")));
    EXPECT_FALSE(std::filesystem::exists(zeltest::temporaryOf(dir.file("folder"))));
    // Nor can a file whose temporary file can't be made.
    const std::string kept = dir.write("kept.txt", "old\n");
    {
        zeltest::RefusedReplace refused(kept);
        EXPECT_FALSE(platform::replaceFile(kept, "new\n"));
        zeltest::RefusedReplace refusedNew(dir.file("made.txt"));
        std::string reason;
        EXPECT_EQ(platform::makeNewFile(dir.file("made.txt"), "new\n", 0600,
                                        platform::Unguarded::Refuse, reason),
                  platform::NewFile::Failed);
    }
    EXPECT_EQ(zeltest::readFile(kept), "old\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("made.txt")));
}

TEST(MakeNewFile, APrivateOneIsTheUsersOnlyFromTheStart) {
    zeltest::TempDir dir;
    const std::string path = dir.file("profile.txt");
    // A temporary file left by a killed run, readable by all, does not lend its mode.
    dir.write("profile.txt." + std::to_string(::getpid()) + ".tmp", "old");
    ::chmod(zeltest::temporaryOf(path).c_str(), 0644);
    std::string reason = "stale";
    ASSERT_EQ(platform::makeNewFile(path, "secret\n", 0600, platform::Unguarded::Refuse, reason),
              platform::NewFile::Made);
    EXPECT_EQ(reason, "");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(zeltest::readFile(path), "secret\n");
    EXPECT_FALSE(std::filesystem::exists(zeltest::temporaryOf(path)));
}

// Whatever is there under the name is never replaced, and what cannot be made gives the
// system's reason; neither leaves a temporary file.
TEST(MakeNewFile, NeverReplacesAndSaysWhyItFails) {
    zeltest::TempDir dir;
    std::filesystem::create_directory(dir.file("folder"));
    std::filesystem::create_symlink(dir.file("nowhere"), dir.file("link"));
    struct Case {
        const char* name;
        platform::NewFile result;
        std::string reason;
    };
    dir.write("file", "kept\n");
    const Case cases[] = {
        {"file", platform::NewFile::Exists, ""},
        {"folder", platform::NewFile::Exists, ""},
        {"link", platform::NewFile::Exists, ""},
        {"missing/file", platform::NewFile::Failed, "No such file or directory"},
        {"file/below", platform::NewFile::Failed, "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        EXPECT_EQ(platform::makeNewFile(dir.file(c.name), "new\n", 0666,
                                        platform::Unguarded::Refuse, reason),
                  c.result);
        EXPECT_EQ(reason, c.reason);
        EXPECT_FALSE(std::filesystem::exists(zeltest::temporaryOf(dir.file(c.name))));
    }
    EXPECT_EQ(zeltest::readFile(dir.file("file")), "kept\n");
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere")));
}

// The temporary file is made new: a symbolic link planted under its name (in a folder others
// may write to, say) is removed as a link, and what it points to is never written.
TEST(ReplaceFile, APlantedLinkIsNeverWrittenThrough) {
    zeltest::TempDir dir;
    const std::string target = dir.write("elsewhere.txt", "kept\n");
    for (const bool made : {false, true}) {
        SCOPED_TRACE(made ? "made new" : "replaced");
        const std::string path = dir.file(made ? "profile.txt" : "data.txt");
        std::filesystem::create_symlink(target, zeltest::temporaryOf(path));
        std::string reason;
        EXPECT_TRUE(made ? platform::makeNewFile(path, "new\n", 0600, platform::Unguarded::Refuse,
                                                 reason) == platform::NewFile::Made
                         : platform::replaceFile(path, "new\n"));
        EXPECT_EQ(zeltest::readFile(path), "new\n");
        EXPECT_EQ(zeltest::readFile(target), "kept\n");
        EXPECT_FALSE(
            std::filesystem::exists(std::filesystem::symlink_status(zeltest::temporaryOf(path))));
    }
}

TEST(ReadWholeFile, TellsMissingFromUnreadable) {
    zeltest::TempDir dir;
    std::string content = "stale";
    std::string reason = "stale";
    const std::string path = dir.write("data.txt", std::string("a\0b\n", 4));
    EXPECT_EQ(platform::readWholeFile(path, content, reason, 4), platform::WholeFile::Read);
    EXPECT_EQ(content, std::string("a\0b\n", 4));
    EXPECT_EQ(reason, "");

    EXPECT_EQ(platform::readWholeFile(dir.file("none.txt"), content, reason, 4),
              platform::WholeFile::Missing);
    EXPECT_EQ(content, "");
    EXPECT_EQ(platform::readWholeFile(dir.file("data.txt/below"), content, reason, 4),
              platform::WholeFile::Missing);

    struct Case {
        const char* name;
        std::string reason;
    };
    std::filesystem::create_directory(dir.file("folder"));
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    // Reading the process's own memory from its start fails with EIO.
    std::filesystem::create_symlink("/proc/self/mem", dir.file("memory"));
    std::filesystem::create_symlink("/dev/zero", dir.file("device"));
    for (const Case& c :
         {Case{"folder", "it is a folder"}, Case{"pipe", "it is not a regular file"},
          Case{"device", "it is not a regular file"}, Case{"memory", "Input/output error"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::readWholeFile(dir.file(c.name), content, reason, 4),
                  platform::WholeFile::Unreadable);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(content, "");
    }
}

// A file over the limit is refused by its size before anything is read: a sparse file of 4 GiB
// costs no memory; one byte under the bound is read whole.
TEST(ReadWholeFile, RefusesAFileOverItsLimitByItsSize) {
    zeltest::TempDir dir;
    std::string content;
    std::string reason;
    const std::string atLimit = dir.write("limit.txt", "abcd");
    EXPECT_EQ(platform::readWholeFile(atLimit, content, reason, 4), platform::WholeFile::Read);
    EXPECT_EQ(content, "abcd");
    EXPECT_EQ(platform::readWholeFile(atLimit, content, reason, 3),
              platform::WholeFile::Unreadable);
    EXPECT_EQ(reason, "it holds 4 bytes, more than the 3 such a file may hold");
    EXPECT_EQ(content, "");

    const std::string huge = dir.file("huge.txt");
    std::filesystem::resize_file(dir.write("huge.txt", ""), 4ULL << 30);
    EXPECT_EQ(platform::readWholeFile(huge, content, reason, 1 << 20),
              platform::WholeFile::Unreadable);
    EXPECT_EQ(reason, "it holds 4294967296 bytes, more than the 1048576 such a file may hold");
    EXPECT_EQ(content, "");
}

// A move that must not replace: a target taken by a file, a folder or a link that points nowhere
// is refused with EEXIST, and both names keep what they held; a free target takes the file. So
// too the move by a link, which a file system without the kernel's no-replace rename (a network
// one) takes in its place.
TEST(RenameNoReplace, NeverReplacesWhatIsThere) {
    struct Way {
        const char* name;
        bool (*move)(const std::string&, const std::string&);
    };
    const auto noReplace = [](const std::string& from, const std::string& to) {
        return platform::renameNoReplace(from, to, platform::Unguarded::Refuse);
    };
    for (const Way& way :
         {Way{"renameNoReplace", noReplace}, Way{"renameByLink", platform::renameByLink}}) {
        SCOPED_TRACE(way.name);
        zeltest::TempDir dir;
        const std::string from = dir.write("from.txt", "moved\n");
        dir.write("file.txt", "kept\n");
        std::filesystem::create_directory(dir.file("folder"));
        std::filesystem::create_symlink(dir.file("nowhere"), dir.file("link"));
        for (const char* taken : {"file.txt", "folder", "link"}) {
            SCOPED_TRACE(taken);
            errno = 0;
            EXPECT_FALSE(way.move(from, dir.file(taken)));
            EXPECT_EQ(errno, EEXIST);
            EXPECT_EQ(zeltest::readFile(from), "moved\n");
        }
        EXPECT_EQ(zeltest::readFile(dir.file("file.txt")), "kept\n");
        EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link")));
        EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere")));
        EXPECT_TRUE(way.move(from, dir.file("free.txt")));
        EXPECT_EQ(zeltest::readFile(dir.file("free.txt")), "moved\n");
        EXPECT_FALSE(std::filesystem::exists(from));
        EXPECT_EQ(std::filesystem::hard_link_count(dir.file("free.txt")), 1u);
    }
}

// A move by a link whose old name cannot be removed (its folder takes no change) takes the new
// name back: the file keeps the one name it had (permissions bind an ordinary user only).
TEST(RenameNoReplace, AMoveByALinkThatCannotRemoveTheOldNameUndoesItself) {
    zeltest::TempDir dir;
    const std::string from = dir.write("fixed/from.txt", "moved\n");
    std::filesystem::create_directory(dir.file("open"));
    std::string why;
    if (!zeltest::ordinaryUserAvailable(why)) {
        GTEST_SKIP() << why;
    }
    zeltest::handToOrdinaryUser(dir.path());
    std::filesystem::permissions(dir.file("fixed"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    const zeltest::ChildRun run = zeltest::runInChild([&] {
        zeltest::becomeOrdinaryUser();
        errno = 0;
        const bool moved = platform::renameByLink(from, dir.file("open/to.txt"));
        std::printf("%d %s\n", moved, std::strerror(errno));
    });
    std::filesystem::permissions(dir.file("fixed"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(run.output, "0 Permission denied\n");
    EXPECT_EQ(zeltest::readFile(from), "moved\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("open/to.txt")));
}

} // namespace
