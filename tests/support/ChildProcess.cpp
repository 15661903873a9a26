/*
 * Runs a test body in a forked child and gathers how it ended and what it printed. The thread
 * count gates the fork; the child then points its standard streams at /dev/null and at files in a
 * temporary folder, which the parent reads once waitpid has returned.
 */
#include "support/ChildProcess.h"

#include "support/TempDir.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zeltest {

int runningThreads() {
    std::error_code error;
    std::filesystem::directory_iterator tasks("/proc/self/task", error);
    if (error) {
        // If /proc cannot be listed the count falls back to one, which lets runInChild go ahead.
        return 1;
    }
    return static_cast<int>(std::distance(tasks, std::filesystem::directory_iterator()));
}

ChildRun runInChild(const std::function<void()>& body, bool captureErrors) {
    if (const int threads = runningThreads(); threads > 1) {
        ADD_FAILURE() << "runInChild: " << threads - 1
                      << " thread(s) run beside the test's own: a child forked now would "
                         "inherit the locks they hold and none of them (start the child before "
                         "the environment, as HeadlessTest::inFreshChild does)";
        return {};
    }
    TempDir dir;
    const std::string outputPath = dir.file("stdout.txt");
    const std::string errorsPath = dir.file("stderr.txt");
    // The child copies the stdio buffers, so text still pending here would be printed a second
    // time, into the captured file.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int input = ::open("/dev/null", O_RDONLY);
        const int output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (input < 0 || output < 0 || ::dup2(input, 0) < 0 || ::dup2(output, 1) < 0) {
            ::_exit(99);
        }
        if (captureErrors) {
            const int errors = ::open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (errors < 0 || ::dup2(errors, 2) < 0) {
                ::_exit(99);
            }
        }
        std::clearerr(stdin);
        body();
        // _exit flushes no stdio and runs no destructors, so the body's buffered output has to be
        // written out first.
        std::fflush(stdout);
        ::_exit(0);
    }
    ChildRun run;
    int status = 0;
    // When the fork or the wait fails, run keeps its defaults: not exited, status -1.
    if (child > 0 && ::waitpid(child, &status, 0) == child) {
        run.exited = WIFEXITED(status);
        run.status = run.exited ? WEXITSTATUS(status) : -1;
        run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    run.output = readFile(outputPath);
    run.errors = readFile(errorsPath);
    return run;
}

} // namespace zeltest
