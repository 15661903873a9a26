#pragma once

// The built program run as a player starts it: its own process, from a folder of the test's
// choice, without a window (ZEL_VIDEO=null) or with its OpenGL window on an X display the test
// names, with HOME in the test's tree. Its standard output and standard error are read through a
// pipe; its standard input is a pipe held open (a console nobody types into) or, as a terminal, a
// pseudo-terminal, so that the game asks its console questions. A program still running when the
// object goes is killed.
#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace zeltest {

// The build's program as a lab installs it, outside any program folder (a link to the build's
// file in a folder of the test process's own, made at the first call): started from there, it
// looks for the program and data folders from its working folder. The build's own place is a
// program folder, beside the build's data folder, which the game started from there would take.
std::filesystem::path installedProgram();

// Puts the build's program into the folder (a link to its file where the system allows one, else
// a copy) and answers its path there.
std::filesystem::path placeProgram(const std::filesystem::path& folder);

class ProgramRun {
public:
    using Clock = std::chrono::steady_clock;

    // The longest a start may take to print what a test waits for (a sanitizer build loads
    // slowly), and how long a program that should end is waited for: a program that ends does
    // so however loaded the machine is, while one that went on waiting would never end.
    static constexpr auto kReach = std::chrono::seconds(120);
    static constexpr auto kGiveUp = std::chrono::seconds(120);

    // display: ":N" for the window, empty for none. program: the program file to start; by
    // default the build's program installed as a lab installs it (installedProgram), so that
    // the game looks for its folders from the working folder.
    ProgramRun(const std::filesystem::path& folder, const std::filesystem::path& home,
               bool terminal = false, const std::string& display = "",
               const std::filesystem::path& program = {});
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    pid_t pid() const { return pid_; }

    // Reads what the program prints until the text is among it or the time is up.
    bool waitFor(const std::string& text, Clock::duration within = kReach);
    // Reads what the program prints until the text is among it the given number of times or the
    // time is up.
    bool waitForTimes(const std::string& text, int times, Clock::duration within = kReach);
    // Types the text at the program's console.
    void type(const std::string& text);
    // Waits for the program to end by itself; false when it did not by then. exited, exitCode
    // and endSignal then say how it ended.
    bool waitForEnd(Clock::duration within);
    // Sends the signal and waits for the end; answers how long it took, or kGiveUp when the
    // program did not end by then.
    Clock::duration stop(int signal);

    std::string output;
    bool exited = false;
    int exitCode = -1;
    int endSignal = 0;

private:
    // Reads what is there by the deadline; false at the end of the output or when nothing came.
    bool readSome(Clock::time_point deadline);
    // Whether the program has ended (reaped, its last output read).
    bool reaped();

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    bool ended_ = false;
    Clock::time_point endedAt_; // when the end was seen, before the last output is read
};

} // namespace zeltest
