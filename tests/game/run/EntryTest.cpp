// The program entry's steps: its exit paths in child processes (standard input at its end, so no
// prompt waits), the program's command line, and a whole start through the headless runner.
#include "game/Entry.h"

#include "game/DataFolder.h"
#include "game/Zelvane.h"
#include "support/GameRun.h"
#include "support/OrdinaryUser.h"
#include "support/ProgramRun.h"
#include "support/ShellRun.h"
#include "support/TempDir.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kData = "directory:zelNoDelete\n";
constexpr const char* kProfile = "UserKey:AAAABBBBCCCCDDDD\nUserName:Ann\n";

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

// The same, in a child process only, as the ordinary user when the process is the superuser:
// the permissions of the data folder then bind (zeltest::becomeOrdinaryUser).
int runEntryAsOrdinaryUser(const fs::path& folder, const fs::path& volumes) {
    zeltest::becomeOrdinaryUser();
    return runEntryFrom(folder, volumes);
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
                "^Searching for dirLabel\nSearching for files on a flash drive\n"
                "Unable to find zelNoDelete file.\n"
                "Looked for \\.\\./zelNoDelete/ beside the working folder /.*/work and for "
                "zelNoDelete/ on the volumes in /.*/media/\\. The game starts from its program "
                "folder \\(build/release/dist/zelvane101 after scripts/play\\), beside its data "
                "folder zelNoDelete\\.\n"
                "Hit enter to quit.\n$");
}

// Data folders on two volumes, no program folder found beside the program: with no console to
// ask at, the start names them and ends, having written in neither.
TEST_F(EntryExit, DataFoldersOnTwoVolumesAreNamedAndNeitherIsWritten) {
    tree.write("media/a/zelNoDelete/dirLabel.txt", kData);
    tree.write("media/b/zelNoDelete/dirLabel.txt", kData);
    tree.write("media/b/zelNoDelete/persistence/profile.txt", kProfile);
    EXPECT_EXIT(runEntryFrom(work(), media()), testing::ExitedWithCode(1),
                "^Searching for dirLabel\nSearching for files on a flash drive\n"
                "Found: /.*/media/a/zelNoDelete/dirLabel\\.txt\n"
                "Data folders were found on more than one drive:\n"
                "  1\\. /.*/media/a/zelNoDelete/\n  2\\. /.*/media/b/zelNoDelete/\n"
                "Zelvane FAILURE!!!\n  The game does not choose among the data folders of "
                "several drives\\. .*\n  Press enter to quit\\.\n$");
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(media())) {
        files.push_back(entry.path().lexically_relative(media()).string());
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"a", "a/zelNoDelete", "a/zelNoDelete/dirLabel.txt",
                                               "b", "b/zelNoDelete", "b/zelNoDelete/dirLabel.txt",
                                               "b/zelNoDelete/persistence",
                                               "b/zelNoDelete/persistence/profile.txt"}));
}

TEST_F(EntryExit, WrongSiblingLabel) {
    tree.write("zelNoDelete/dirLabel.txt", "directory:zelYesDelete\n");
    EXPECT_EXIT(runEntryFrom(work(), media()), testing::ExitedWithCode(1),
                "^Searching for dirLabel\nZelNoDelete directory label not correct\n"
                "Hit enter to quit.\n$");
}

TEST_F(EntryExit, WrongVolumeLabel) {
    tree.write("media/stick/zelNoDelete/dirLabel.txt", "directory:zel\n");
    EXPECT_EXIT(runEntryFrom(work(), media()), testing::ExitedWithCode(1),
                "^Searching for dirLabel\nSearching for files on a flash drive\n"
                "ZelNoDelete directory label not correct\nHit enter to quit.\n$");
}

TEST_F(EntryExit, WrongProgramLabelIsTheGamesFatalError) {
    tree.write("zelNoDelete/dirLabel.txt", kData);
    tree.write("zelNoDelete/persistence/profile.txt", kProfile);
    tree.write("work/dirLabel.txt", "directory:zelvane\n");
    EXPECT_EXIT(runEntryFrom(work(), media()), testing::ExitedWithCode(1),
                "^Zelvane FAILURE!!!\n  Zelvane directory label not correct.\n"
                "  Press enter to quit.\n$");
}

TEST_F(EntryExit, ProfileThatDoesNotReadCleanlyEndsTheStartAndIsKept) {
    tree.write("zelNoDelete/dirLabel.txt", kData);
    const std::string garbage = "UserKey:AAAABBBBCCCCDDDD\n\x7f"
                                "ELF\x02\x01\n";
    const std::string profile = tree.write("zelNoDelete/persistence/profile.txt", garbage);
    EXPECT_EXIT(runEntryFrom(work(), media()), testing::ExitedWithCode(1),
                "^Searching for dirLabel\nzelNoDelete dirLabel FOUND\nZelvane FAILURE!!!\n"
                "  The user profile /.*/zelNoDelete/persistence/profile\\.txt cannot be read: "
                "line 2 is not text\\.\n  Press enter to quit\\.\n$");
    EXPECT_EQ(zeltest::readFile(profile), garbage);
}

// The records cannot be written: the start ends before the profile is made and before the
// game object exists, so the student plays no run that would not count. Permissions bind an
// ordinary user only: under root the start runs as one.
TEST_F(EntryExit, DataFolderWithoutWritePermissionEndsTheStart) {
    std::string why;
    if (!zeltest::ordinaryUserAvailable(why)) {
        GTEST_SKIP() << why;
    }
    tree.write("zelNoDelete/dirLabel.txt", kData);
    fs::create_directories(tree.path() / "zelNoDelete" / "persistence");
    fs::permissions(tree.path() / "zelNoDelete" / "persistence",
                    fs::perms::owner_read | fs::perms::owner_exec);
    zeltest::handToOrdinaryUser(tree.path());
    EXPECT_EXIT(runEntryAsOrdinaryUser(work(), media()), testing::ExitedWithCode(1),
                "^Searching for dirLabel\nzelNoDelete dirLabel FOUND\nZelvane FAILURE!!!\n"
                "  Cannot write the game's records in /.*/zelNoDelete/persistence/: "
                "Permission denied\\.\n  Press enter to quit\\.\n$");
    fs::permissions(tree.path() / "zelNoDelete" / "persistence", fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(tree.path() / "zelNoDelete" / "persistence" / "profile.txt"));
}

// A research log that cannot take entries at its end (here read-only) lost every entry of a
// whole run, which ended with status 0: the start ends instead, naming the file, before the
// game object exists. So do a folder or a named pipe in the log's place or in a milestone file's.
TEST_F(EntryExit, ALogOrMilestoneFileThatCannotBeWrittenEndsTheStart) {
    std::string why;
    if (!zeltest::ordinaryUserAvailable(why)) {
        GTEST_SKIP() << why;
    }
    tree.write("zelNoDelete/dirLabel.txt", kData);
    tree.write("zelNoDelete/persistence/profile.txt", kProfile);
    const fs::path data = tree.path() / "zelNoDelete";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* file;
        const char* reason;
    };
    const Case cases[] = {
        {"a read-only log",
         [&] {
             tree.write("zelNoDelete/log.txt", "header\n");
             fs::permissions(data / "log.txt", fs::perms::owner_read | fs::perms::group_read |
                                                   fs::perms::others_read);
         },
         "log\\.txt", "Permission denied"},
        {"a folder as the log", [&] { fs::create_directories(data / "log.txt"); }, "log\\.txt",
         "it is a folder"},
        {"a named pipe as the log", [&] { ::mkfifo((data / "log.txt").c_str(), 0644); },
         "log\\.txt", "it is not a regular file"},
        {"a folder as a milestone file",
         [&] {
             tree.write("zelNoDelete/persistence/main.zvp", "");
             fs::create_directories(data / "persistence" / "zag.zvp");
         },
         "persistence/zag\\.zvp", "it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        zeltest::handToOrdinaryUser(tree.path());
        EXPECT_EXIT(runEntryAsOrdinaryUser(work(), media()), testing::ExitedWithCode(1),
                    std::string("^Searching for dirLabel\nzelNoDelete dirLabel FOUND\n"
                                "Zelvane FAILURE!!!\n"
                                "  Cannot write the game's records in /.*/zelNoDelete/") +
                        c.file + ": " + c.reason + "\\.\n  Press enter to quit\\.\n$");
        for (const char* name : {"log.txt", "persistence/main.zvp", "persistence/zag.zvp"}) {
            fs::remove_all(data / name);
        }
    }
}

// In a folder with the sticky bit (a shared one) only a file's owner or the folder's may replace
// it: another user's milestone file there ends the start as one the game cannot write.
TEST_F(EntryExit, AnotherUsersMilestoneFileInAStickyFolderEndsTheStart) {
    if (!zeltest::isSuperuser()) {
        GTEST_SKIP() << "making a file of another user takes the superuser";
    }
    std::string why;
    if (!zeltest::ordinaryUserAvailable(why)) {
        GTEST_SKIP() << why;
    }
    tree.write("zelNoDelete/dirLabel.txt", kData);
    tree.write("zelNoDelete/persistence/profile.txt", kProfile);
    zeltest::handToOrdinaryUser(tree.path());
    // The folder and one milestone file stay root's; the folder takes everyone's files.
    const fs::path persistence = tree.path() / "zelNoDelete" / "persistence";
    tree.write("zelNoDelete/persistence/main.zvp", "");
    ASSERT_EQ(::chown(persistence.c_str(), 0, 0), 0);
    fs::permissions(persistence, fs::perms::all | fs::perms::sticky_bit);
    EXPECT_EXIT(runEntryAsOrdinaryUser(work(), media()), testing::ExitedWithCode(1),
                "^Searching for dirLabel\nzelNoDelete dirLabel FOUND\nZelvane FAILURE!!!\n"
                "  Cannot write the game's records in /.*/zelNoDelete/persistence/main\\.zvp: "
                "Operation not permitted\\.\n  Press enter to quit\\.\n$");
}

// A disk that takes no more bytes, made with the file size limit, which binds root as well.
// The child's output goes through a pipe: a file would take no bytes either.
TEST_F(EntryExit, FullDataFolderEndsTheStart) {
    tree.write("zelNoDelete/dirLabel.txt", kData);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::dup2(pipeEnds[1], STDERR_FILENO);
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &none);
        ::_exit(runEntryFrom(work(), media()));
    }
    ::close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(output, "Searching for dirLabel\nzelNoDelete dirLabel FOUND\nZelvane FAILURE!!!\n"
                      "  Cannot write the game's records in " +
                          fs::canonical(tree.path() / "zelNoDelete").string() +
                          "/: File too large.\n  Press enter to quit.\n");
    EXPECT_FALSE(fs::exists(tree.path() / "zelNoDelete" / "persistence" / "profile.txt"));
    // The lock file is made before the check, and takes no byte either.
    for (const auto& entry : fs::recursive_directory_iterator(tree.path() / "zelNoDelete")) {
        const fs::path name = entry.path().filename();
        EXPECT_TRUE(entry.is_directory() || name == "dirLabel.txt" ||
                    (name == "inUse.lock" && entry.file_size() == 0))
            << entry.path();
    }
}

// The game writes its parse log and two pass codes in its program folder: one that takes no new
// file ends the start, naming the folder, before the student plays a run whose parse log
// nobody would find. Permissions bind an ordinary user only.
TEST_F(EntryExit, AReadOnlyProgramFolderEndsTheStart) {
    std::string why;
    if (!zeltest::ordinaryUserAvailable(why)) {
        GTEST_SKIP() << why;
    }
    tree.write("zelNoDelete/dirLabel.txt", kData);
    tree.write("zelNoDelete/persistence/profile.txt", kProfile);
    tree.write("work/dirLabel.txt", "directory:zelvaneXXX\n");
    zeltest::handToOrdinaryUser(tree.path());
    fs::permissions(work(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EXIT(runEntryAsOrdinaryUser(work(), media()), testing::ExitedWithCode(1),
                "^local dirLabel FOUND\nzelNoDelete dirLabel FOUND\nUsing resolution 968 x 726\n"
                "Zelvane FAILURE!!!\n"
                "  Cannot write in the program folder /.*/work/: Permission denied\\.\n"
                "  Press enter to quit\\.\n$");
    fs::permissions(work(), fs::perms::owner_all);
}

// The built program as a lab installs it, started from the folder with standard input at its end.
zeltest::ShellRun zelvane(const zeltest::TempDir& folder, const std::string& arguments) {
    return zeltest::runShell(folder, "cd " + zeltest::shellWord(folder.path().string()) + " && " +
                                         zeltest::shellWord(zeltest::installedProgram().string()) +
                                         " " + arguments + " </dev/null");
}

// --help prints the window options and ends; an argument that is no option, or a width that is
// not a number in range, ends the program with status 2 before it looks for a folder; the window
// options alone let it go on (here to the folder search, which finds nothing in an empty folder).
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
    const std::string needs = "zelvane: -width needs a number from 64 to 16384";
    const Refused refused[] = {
        {"--frames 3", "zelvane: unknown option --frames\n"},
        {"-windowed -adapter", "zelvane: unknown option -adapter\n"},
        {"-windowed wide", "zelvane: unexpected argument wide\n"},
        {"-width wide", needs + ", not wide\n"},
        {"-width 20", needs + ", not 20\n"},
        {"-width 99999 -windowed", needs + ", not 99999\n"},
        {"-fullscreen -width", needs + "\n"},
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
    EXPECT_EQ(
        start.output.rfind("Searching for dirLabel\nSearching for files on a flash drive\n", 0), 0u)
        << start.output;
    EXPECT_NE(start.output.find("beside the working folder " +
                                fs::canonical(folder.path()).string() + " "),
              std::string::npos)
        << start.output;
}

// The write check's probe files are made new: a symbolic link planted under a probe's name is
// removed as a link, and the file it points to keeps its content. No probe is left behind.
TEST(EntryStart, APlantedProbeLinkIsNeverWrittenThrough) {
    zeltest::GameRun run;
    const std::string target = run.tree.write("elsewhere.txt", "kept\n");
    const std::string probe = ".zelvane-write-check-" + std::to_string(::getpid());
    const fs::path places[] = {run.dataFolder(), run.dataFolder() / "persistence",
                               run.dataFolder() / "passcodes", run.dataFolder() / "data"};
    for (const fs::path& place : places) {
        fs::create_symlink(target, place / probe);
    }
    ASSERT_EQ(run.run(1), 0);
    EXPECT_EQ(zeltest::readFile(target), "kept\n");
    for (const fs::path& place : places) {
        for (const auto& entry : fs::directory_iterator(place)) {
            EXPECT_EQ(entry.path().filename().string().rfind(".zelvane-write-check-", 0),
                      std::string::npos)
                << entry.path();
        }
    }
}

// Without its resource manifest the game has no picture, font or sound to play with: the start
// ends at load complete, naming the file and why.
TEST(EntryStart, AManifestThatCannotBeReadEndsTheStart) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    struct Case {
        const char* what;
        std::function<void(const fs::path& res)> arrange;
        std::string said;
    };
    const Case cases[] = {
        {"missing", [](const fs::path&) {}, "it is missing"},
        {"a folder", [](const fs::path& res) { fs::create_directory(res / "resources.xml"); },
         "it is a folder"},
        {"not XML",
         [](const fs::path& res) { std::ofstream(res / "resources.xml") << "<resources id="; },
         "it does not read as a manifest \\(said above\\)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zeltest::GameRun run;
        const fs::path res = run.programFolder() / "res";
        fs::remove(res);
        fs::create_directory(res);
        c.arrange(res);
        // The frames count from load complete, which ends the start.
        run.ready = [] {
            return Zelvane::current() != nullptr && Zelvane::current()->isLoadComplete();
        };
        run.captureOutput = false;
        EXPECT_EXIT(
            {
                childConsole();
                run.run(1);
            },
            testing::ExitedWithCode(1),
            "\nEntering loadComplete\nZelvane FAILURE!!!\n  Unable to read the resource manifest "
            "/.*/zelvane101/res/resources\\.xml: " +
                c.said + "\\.\n  Press enter to quit\\.\n$");
    }
}

// Started from a folder without the program's label, beside a data folder, while a stick holds
// both folders: the game takes the stick's pair, and the start locks, checks and reads the same
// data folder, never the one beside the working folder (a lock there would keep no second copy
// off the folder the game writes in).
TEST(EntryStart, LocksAndReadsTheDataFolderTheGameWritesIn) {
    zeltest::GameRun run;
    fs::remove(run.programFolder() / "dirLabel.txt");
    const fs::path stick = run.volumeRoot() / "stick";
    run.tree.write("media/stick/zelvane101/dirLabel.txt", "directory:zelvaneXXX\n");
    fs::create_directory_symlink(fs::path(ZEL_PROGRAM_DIR) / "res", stick / "zelvane101" / "res");
    zeltest::copyShippedPilotModule(stick / "zelvane101");
    std::string error;
    ASSERT_TRUE(layOutDataFolder((stick / "zelNoDelete").string(), error)) << error;
    run.ready = [] {
        return Zelvane::current() != nullptr && Zelvane::current()->isLoadComplete();
    };
    ASSERT_EQ(run.run(2), 0) << run.output;
    for (const char* name : {"inUse.lock", "persistence/profile.txt", "log.txt"}) {
        EXPECT_TRUE(fs::exists(stick / "zelNoDelete" / name)) << name;
        EXPECT_FALSE(fs::exists(run.dataFolder() / name)) << name;
    }
}

TEST(EntryStart, FindsBothFoldersAndRunsTheFrameLoop) {
    zeltest::GameRun run;
    ASSERT_EQ(run.run(3), 0);
    // A first start makes the profile before the resolution line.
    const std::string profile =
        "Created user profile: " + fs::canonical(run.dataFolder()).string() +
        "/persistence/profile.txt\n";
    const std::string expected = "local dirLabel FOUND\nzelNoDelete dirLabel FOUND\n" + profile +
                                 "Using resolution 968 x 726\n";
    EXPECT_EQ(run.output.rfind(expected, 0), 0u) << run.output;
    ASSERT_NE(run.device(), nullptr);
    EXPECT_GE(run.device()->framesShown, 3); // the close event ends the loop in the next pass

    // The caption ends in the profile's user name; the window has the settings' size.
    std::string failure;
    const UserProfile stored = loadUserProfile(run.dataFolder().string() + "/", nullptr, failure);
    EXPECT_EQ(run.device()->caption(), "Zelvane 101, Fall 2017, Ver. 1.41 - " + stored.userName);
    ASSERT_FALSE(run.device()->modes.empty());
    EXPECT_EQ(run.device()->modes.front().width, 968);
    EXPECT_EQ(run.device()->modes.front().height, 726);

    // A second start finds the profile.
    run.writeSettings("ResolutionWidth:1001\nBkgdMusic:Y\n");
    ASSERT_EQ(run.run(1), 0);
    EXPECT_EQ(run.output.rfind("local dirLabel FOUND\nzelNoDelete dirLabel FOUND\n"
                               "Using resolution 1000 x 750\n",
                               0),
              0u)
        << run.output;
}

} // namespace
