#include "support/ChildProcess.h"

#include "support/TempDir.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zeltest {

ChildRun runInChild(const std::function<void()>& body) {
    TempDir dir;
    const std::string outputPath = dir.file("stdout.txt");
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int input = ::open("/dev/null", O_RDONLY);
        const int output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (input < 0 || output < 0 || ::dup2(input, 0) < 0 || ::dup2(output, 1) < 0) {
            ::_exit(99);
        }
        std::clearerr(stdin);
        body();
        std::fflush(stdout);
        ::_exit(0);
    }
    ChildRun run;
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child) {
        run.exited = WIFEXITED(status);
        run.status = run.exited ? WEXITSTATUS(status) : -1;
    }
    run.output = readFile(outputPath);
    return run;
}

} // namespace zeltest
