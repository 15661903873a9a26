#pragma once

#include <functional>
#include <string>

namespace zeltest {

// What a child process printed on standard output and how it ended.
struct ChildRun {
    bool exited = false; // ended by exit rather than a signal
    int status = -1;     // its exit code
    int signal = 0;      // the signal that ended it, if one did
    std::string output;
    std::string errors; // standard error, when captured
};

// Runs the body in a child process with standard input at its end (/dev/null) and standard
// output captured, for code that ends the process. A body that returns ends with status 0.
// With captureErrors, standard error is captured too (into errors) instead of passing through.
// The child is started only while the test's thread is the process's only one (no engine of the
// environment runs: the body starts what it needs): a child forked beside other threads would
// inherit the locks they hold, with none of the threads to let them go. Otherwise the test
// fails and no child runs.
ChildRun runInChild(const std::function<void()>& body, bool captureErrors = false);

// The threads the process runs, its main thread included.
int runningThreads();

} // namespace zeltest
