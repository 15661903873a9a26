// The program entry's steps: its exit paths in child processes (standard input at its end, so no
// prompt waits), the program's command line, and a whole start through the headless runner.
#include "game/Entry.h"

#include "game/Zelvane.h"
#include "support/GameRun.h"
#include "support/ShellRun.h"
#include "support/TempDir.h"

#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kData = "directory:zelNoDelete\n";

// In the child: standard input at its end and standard output joined to standard error, where
// the death test's pattern looks.
void childConsole() {
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, STDIN_FILENO);
    ::close(null);
    std::fflush(stdout);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
}

int runEntryFrom(const fs::path& folder, const fs::path& volumes) {
    zeltest::ScopedCwd cwd(folder);
    childConsole();
    char name[] = "zelvane";
    char* argv[] = {name, nullptr};
    return zelvaneMain(1, argv, {volumes.string() + "/"});
}

class EntryExit : public testing::Test {
protected:
    void SetUp() override {
        testing::FLAGS_gtest_death_test_style = "threadsafe";
        fs::create_directories(tree.path() / "work");
        fs::create_directories(tree.path() / "media");
    }
    fs::path work() const { return tree.path() / "work"; }
    fs::path media() const { return tree.path() / "media"; }

    zeltest::TempDir tree;
};

// Started outside its program folder, the game also says where it looked and where it starts.
TEST_F(EntryExit, NoDataFolderAnywhere) {
    EXPECT_EXIT(runEntryFrom(work(), media()), testing::ExitedWithCode(1),
                "^Searching for files on a flash drive\nUnable to find zelNoDelete file.\n"
                "Looked for \\.\\./zelNoDelete/ beside the working folder /.*/work and for "
                "zelNoDelete/ on the volumes in /.*/media/\\. The game starts from its program "
                "folder \\(build/release/dist/zelvane101 after scripts/play\\), beside its data "
                "folder zelNoDelete\\.\n"
                "Hit enter to quit.\n$");
}

TEST_F(EntryExit, WrongSiblingLabel) {
    tree.write("zelNoDelete/dirLabel.txt", "directory:zelYesDelete\n");
    EXPECT_EXIT(runEntryFrom(work(), media()), testing::ExitedWithCode(1),
                "^ZelNoDelete directory label not correct\nHit enter to quit.\n$");
}

TEST_F(EntryExit, WrongVolumeLabel) {
    tree.write("media/stick/zelNoDelete/dirLabel.txt", "directory:zel\n");
    EXPECT_EXIT(runEntryFrom(work(), media()), testing::ExitedWithCode(1),
                "^Searching for files on a flash drive\nZelNoDelete directory label not correct\n"
                "Hit enter to quit.\n$");
}

TEST_F(EntryExit, WrongProgramLabelIsTheGamesFatalError) {
    tree.write("zelNoDelete/dirLabel.txt", kData);
    tree.write("zelNoDelete/persistence/profile.txt", "UserKey:AAAABBBBCCCCDDDD\n");
    tree.write("work/dirLabel.txt", "directory:zelvane\n");
    EXPECT_EXIT(runEntryFrom(work(), media()), testing::ExitedWithCode(1),
                "^zelNoDelete dirLabel FOUND\nUsing resolution 968 x 726\n"
                "Zelvane FAILURE!!!\n  Zelvane directory label not correct.\n"
                "  Press enter to quit.\n$");
}

// The built program, started from the folder with standard input at its end.
zeltest::ShellRun zelvane(const zeltest::TempDir& folder, const std::string& arguments) {
    return zeltest::runShell(folder, "cd " + folder.path().string() + " && " + ZEL_PROGRAM_DIR +
                                         "/zelvane " + arguments + " </dev/null");
}

// --help prints the window options and ends; an argument that is no option ends the program
// with status 2 before it looks for a folder; the window options alone let it go on (here to
// the folder search, which finds nothing in an empty folder).
TEST(EntryCommandLine, HelpUnknownOptionsAndWindowOptions) {
    zeltest::TempDir folder;
    const std::string usage = "Usage: zelvane [-windowed] [-fullscreen] [-width N]\n";
    for (const std::string& arguments : {std::string("--help"), std::string("-windowed -h")}) {
        SCOPED_TRACE(arguments);
        const zeltest::ShellRun help = zelvane(folder, arguments);
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.output.rfind(usage, 0), 0u) << help.output;
        for (const char* option : {"-windowed", "-fullscreen", "-width N", "program folder"}) {
            EXPECT_NE(help.output.find(option), std::string::npos) << option;
        }
        EXPECT_EQ(help.errors, "");
    }
    struct Refused {
        std::string arguments;
        std::string said;
    };
    const Refused refused[] = {
        {"--frames 3", "zelvane: unknown option --frames\n"},
        {"-windowed -adapter", "zelvane: unknown option -adapter\n"},
        {"-width wide", "zelvane: unexpected argument wide\n"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.arguments);
        const zeltest::ShellRun run = zelvane(folder, r.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.errors, r.said + usage);
        EXPECT_EQ(run.output, "");
    }
    const zeltest::ShellRun start = zelvane(folder, "-fullscreen -width 800");
    EXPECT_EQ(start.status, 1);
    EXPECT_EQ(start.output.rfind("Searching for files on a flash drive\n", 0), 0u) << start.output;
    EXPECT_NE(start.output.find("beside the working folder " +
                                fs::canonical(folder.path()).string() + " "),
              std::string::npos)
        << start.output;
}

TEST(EntryStart, FindsBothFoldersAndRunsTheFrameLoop) {
    zeltest::GameRun run;
    ASSERT_EQ(run.run(3), 0);
    // A first start makes the profile before the resolution line.
    const std::string profile = "Created user profile: ../zelNoDelete/persistence/profile.txt\n";
    const std::string expected = "zelNoDelete dirLabel FOUND\n" + profile +
                                 "Using resolution 968 x 726\nlocal dirLabel FOUND\n"
                                 "zelNoDelete dirLabel FOUND\n";
    EXPECT_EQ(run.output.rfind(expected, 0), 0u) << run.output;
    ASSERT_NE(run.device(), nullptr);
    EXPECT_GE(run.device()->framesShown, 3); // the close event ends the loop in the next pass

    // The caption ends in the profile's user name; the window has the settings' size.
    const UserProfile stored = loadUserProfile(run.dataFolder().string() + "/", nullptr);
    EXPECT_EQ(run.device()->caption(), "Zelvane 101, Fall 2017, Ver. 1.41 - " + stored.userName);
    ASSERT_FALSE(run.device()->modes.empty());
    EXPECT_EQ(run.device()->modes.front().width, 968);
    EXPECT_EQ(run.device()->modes.front().height, 726);

    // A second start finds the profile.
    run.writeSettings("ResolutionWidth:1001\nBkgdMusic:Y\n");
    ASSERT_EQ(run.run(1), 0);
    EXPECT_EQ(run.output.rfind("zelNoDelete dirLabel FOUND\nUsing resolution 1000 x 750\n", 0), 0u)
        << run.output;
}

} // namespace
