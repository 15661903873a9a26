// The stop signals at the moments a player waits at the console: the built program started from
// a prepared tree, its standard input a pipe that never ends (a console nobody types into), and
// one signal sent once the prompt is shown. Each run must end within a few seconds of the signal,
// on the prompt's own path: before the frame loop with status 0, once it runs with the prompt's
// status 1 and the records already written kept.
#include "support/GameRun.h"
#include "support/TempDir.h"
#include "toolkit/MxCrypt2.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The longest a start may take to reach its prompt (a sanitizer build loads slowly), and how long
// a stopped program is waited for: its input never ends, so a prompt that went on waiting after
// the signal would never end, while a stop that works ends it however loaded the machine is.
constexpr auto kReachPrompt = std::chrono::seconds(120);
constexpr auto kGiveUp = std::chrono::seconds(120);

// The program running from a folder, without a window, with HOME in the tree.
class Program {
public:
    Program(const fs::path& folder, const fs::path& home) {
        int input[2];
        int printed[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(printed, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipes";
            return;
        }
        std::fflush(stdout);
        std::fflush(stderr);
        pid_ = ::fork();
        if (pid_ == 0) {
            if (::chdir(folder.c_str()) != 0 || ::dup2(input[0], STDIN_FILENO) < 0 ||
                ::dup2(printed[1], STDOUT_FILENO) < 0 || ::dup2(printed[1], STDERR_FILENO) < 0) {
                ::_exit(127);
            }
            ::setenv("ZEL_VIDEO", "null", 1);
            ::setenv("HOME", home.c_str(), 1);
            ::unsetenv("XDG_DATA_HOME");
            ::execl(ZEL_PROGRAM_DIR "/zelvane", "zelvane", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(printed[1]);
        input_ = input[1]; // held open: the program's input never ends
        output_ = printed[0];
    }
    ~Program() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(input_);
        ::close(output_);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Reads what the program prints until the text is among it or the time is up.
    bool waitFor(const std::string& text, Clock::duration within) {
        const auto end = Clock::now() + within;
        while (output.find(text) == std::string::npos) {
            if (Clock::now() > end || !readSome(end)) {
                return false;
            }
        }
        return true;
    }
    // Sends the signal and waits for the end; answers how long it took, or kGiveUp when the
    // program did not end by then (it is then killed).
    Clock::duration stop(int signal) {
        const auto sent = Clock::now();
        ::kill(pid_, signal);
        while (Clock::now() - sent < kGiveUp) {
            readSome(Clock::now() + std::chrono::milliseconds(20));
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                const auto took = Clock::now() - sent;
                ended_ = true;
                exited = WIFEXITED(status);
                exitCode = exited ? WEXITSTATUS(status) : -1;
                endSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
                while (readSome(Clock::now() + std::chrono::milliseconds(20))) {
                }
                return took;
            }
        }
        return kGiveUp;
    }

    std::string output;
    bool exited = false;
    int exitCode = -1;
    int endSignal = 0;

private:
    // Reads what is there by the deadline; false at the end of the output or when nothing came.
    bool readSome(Clock::time_point deadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd waiting{output_, POLLIN, 0};
        if (::poll(&waiting, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) {
            return false;
        }
        char buffer[4096];
        const ssize_t n = ::read(output_, buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        output.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    bool ended_ = false;
};

struct Prompt {
    const char* what;
    std::function<void(zeltest::GameRun& tree)> arrange; // the tree as the moment needs it
    bool inProgramFolder; // started from the program folder (else from a folder of its own)
    const char* shown;    // the prompt's last line
    int signal;
    int exitCode;
    bool logKept; // the research log was written before the prompt
};

TEST(EntrySignals, OneStopSignalAtAConsolePromptEndsTheGameAtOnce) {
    const Prompt prompts[] = {
        // Before the frame loop: the entry's own prompt when no data folder is found.
        {"no data folder, SIGTERM", [](zeltest::GameRun&) {}, false, "Hit enter to quit.\n",
         SIGTERM, 0, false},
        {"no data folder, the terminal closed", [](zeltest::GameRun&) {}, false,
         "Hit enter to quit.\n", SIGHUP, 0, false},
        // At load complete, in the frame loop.
        {"a research log that does not read",
         [](zeltest::GameRun& tree) { tree.tree.write("zelNoDelete/log.txt", "not a log\n"); },
         true, "Press Enter to quit.\n", SIGTERM, 1, true},
        {"a damaged milestone file",
         [](zeltest::GameRun& tree) {
             // The profile's user's file, whose third record is not the one that belongs there.
             tree.tree.write("zelNoDelete/persistence/profile.txt",
                             "UserKey:AAAABBBBCCCCDDDD\nUserName:Ann\n");
             MxCrypt2 cipher(11);
             std::string content;
             for (const char* line : {"Ann", "LastSurvey:0", "nComplete:1", "evPlay:3:1"}) {
                 cipher.encode(std::string_view(line));
                 content += cipher.getResult() + "\n";
             }
             tree.tree.write("zelNoDelete/persistence/main.zvp", content);
         },
         true, "Press q to quit.\n", SIGINT, 1, true},
        {"no pilot module",
         [](zeltest::GameRun& tree) {
             fs::remove(tree.programFolder() / "lib" / "cpuPilotF17.so");
         },
         true, "Press enter to quit.\n", SIGHUP, 1, true},
    };
    for (const Prompt& p : prompts) {
        SCOPED_TRACE(p.what);
        zeltest::GameRun tree;
        p.arrange(tree);
        // Elsewhere: a folder with no data folder beside it.
        const zeltest::TempDir elsewhere;
        Program program(p.inProgramFolder ? tree.programFolder() : elsewhere.path(),
                        tree.tree.path());
        ASSERT_TRUE(program.waitFor(p.shown, kReachPrompt)) << program.output;
        const std::string log = zeltest::readFile((tree.dataFolder() / "log.txt").string());
        const auto took = program.stop(p.signal);
        EXPECT_LT(took, kGiveUp) << "the prompt went on waiting after the signal\n"
                                 << program.output;
        EXPECT_TRUE(program.exited) << "ended by signal " << program.endSignal;
        EXPECT_EQ(program.exitCode, p.exitCode) << program.output;
        if (p.logKept) {
            EXPECT_FALSE(log.empty());
            EXPECT_EQ(zeltest::readFile((tree.dataFolder() / "log.txt").string()), log);
        }
    }
}

} // namespace
