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
ChildRun runInChild(const std::function<void()>& body, bool captureErrors = false);

} // namespace zeltest
