/*
 * Runs the game's program as a child process whose folder, home, input and output the test
 * controls. The constructor forks it with a pipe or a pseudo-terminal as its input and one pipe
 * for both its output streams. Nothing reads that pipe in the background: readSome adds to output
 * while a wait is under way. The child's end is noticed in reaped, which waitForEnd polls and stop
 * reaches through it.
 */
#include "support/ProgramRun.h"

#include "support/TempDir.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zeltest {

std::filesystem::path placeProgram(const std::filesystem::path& folder) {
    const std::filesystem::path built = ZEL_PROGRAM_DIR "/zelvane";
    const std::filesystem::path placed = folder / "zelvane";
    std::error_code error;
    // A hard link cannot cross file systems; the copy below then takes its place, and clears error
    // when it succeeds.
    std::filesystem::create_hard_link(built, placed, error);
    if (error) {
        std::filesystem::copy_file(built, placed, error);
    }
    if (error) {
        ADD_FAILURE() << "cannot place the program in " << folder << ": " << error.message();
    }
    return placed;
}

std::filesystem::path installedProgram() {
    // Never destroyed: a child made by fork() that ends by exit() leaves its parent's folder.
    static const TempDir* installation = new TempDir;
    // Being static, it is placed once, on the first call, and later runs share it.
    static const std::filesystem::path program = placeProgram(installation->path());
    return program;
}

ProgramRun::ProgramRun(const std::filesystem::path& folder, const std::filesystem::path& home,
                       bool terminal, const std::string& display,
                       const std::filesystem::path& program) {
    const std::string started = (program.empty() ? installedProgram() : program).string();
    int input[2] = {-1, -1};
    int printed[2] = {-1, -1};
    std::string console;
    if (terminal) {
        // The test keeps the master end here, and the child opens the other end by name; input[0]
        // stays -1.
        input[1] = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (input[1] < 0 || ::grantpt(input[1]) != 0 || ::unlockpt(input[1]) != 0 ||
            ::ptsname(input[1]) == nullptr) {
            ADD_FAILURE() << "no pseudo-terminal";
            return;
        }
        console = ::ptsname(input[1]);
    } else if (::pipe2(input, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe";
        return;
    }
    if (::pipe2(printed, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe";
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    pid_ = ::fork();
    if (pid_ == 0) {
        const int in = terminal ? ::open(console.c_str(), O_RDWR | O_NOCTTY) : input[0];
        if (::chdir(folder.c_str()) != 0 || in < 0 || ::dup2(in, STDIN_FILENO) < 0 ||
            ::dup2(printed[1], STDOUT_FILENO) < 0 || ::dup2(printed[1], STDERR_FILENO) < 0) {
            ::_exit(127);
        }
        if (display.empty()) {
            ::setenv("ZEL_VIDEO", "null", 1);
        } else {
            ::setenv("ZEL_VIDEO", "gl", 1);
            ::setenv("DISPLAY", display.c_str(), 1);
            ::unsetenv("SDL_VIDEODRIVER");
        }
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_DATA_HOME");
        ::execl(started.c_str(), "zelvane", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (input[0] >= 0) {
        ::close(input[0]);
    }
    ::close(printed[1]);
    input_ = input[1]; // held open: the program's input never ends
    // With the parent's copy of the write end closed, reading meets the end of output once no
    // process holds that end any more.
    output_ = printed[0];
}

ProgramRun::~ProgramRun() {
    // Once the child has been reaped, its number may belong to another process, so it must not be
    // signalled again.
    if (pid_ > 0 && !ended_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    ::close(input_);
    ::close(output_);
}

bool ProgramRun::waitFor(const std::string& text, Clock::duration within) {
    return waitForTimes(text, 1, within);
}

bool ProgramRun::waitForTimes(const std::string& text, int times, Clock::duration within) {
    const auto end = Clock::now() + within;
    // Counts from the start of all output so far, without overlaps: "aa" is seen twice in "aaaa".
    // Text printed before the wait began counts too.
    const auto seen = [this, &text] {
        int count = 0;
        for (std::size_t at = output.find(text); at != std::string::npos;
             at = output.find(text, at + text.size())) {
            ++count;
        }
        return count;
    };
    while (seen() < times) {
        // readSome also fails when the output has ended, so a program that dies ends the wait
        // early.
        if (Clock::now() > end || !readSome(end)) {
            return false;
        }
    }
    return true;
}

void ProgramRun::type(const std::string& text) {
    ASSERT_EQ(::write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

bool ProgramRun::waitForEnd(Clock::duration within) {
    const auto end = Clock::now() + within;
    while (Clock::now() < end) {
        // Short slices let the end of a silent program be noticed soon, and reading on keeps a
        // full pipe from blocking it.
        readSome(std::min(end, Clock::now() + std::chrono::milliseconds(20)));
        if (reaped()) {
            return true;
        }
    }
    return false;
}

ProgramRun::Clock::duration ProgramRun::stop(int signal) {
    const auto sent = Clock::now();
    ::kill(pid_, signal);
    return waitForEnd(kGiveUp) ? endedAt_ - sent : Clock::duration(kGiveUp);
}

bool ProgramRun::reaped() {
    int status = 0;
    // waitpid answers 0 while the child runs. After the end, ended_ answers without asking the
    // system again.
    if (ended_ || ::waitpid(pid_, &status, WNOHANG) != pid_) {
        return ended_;
    }
    ended_ = true;
    // Taken before the remaining output is read, so that stop does not count that time.
    endedAt_ = Clock::now();
    exited = WIFEXITED(status);
    // A child killed by SIGKILL gives exited false, exitCode -1 and endSignal 9.
    exitCode = exited ? WEXITSTATUS(status) : -1;
    endSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // Collects what the child left in the pipe. The 20 ms limit ends this even if another process
    // still holds the write end.
    while (readSome(Clock::now() + std::chrono::milliseconds(20))) {
    }
    return true;
}

bool ProgramRun::readSome(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd waiting{output_, POLLIN, 0};
    // A deadline already past becomes a wait of 0, which still picks up output that is ready.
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

} // namespace zeltest
