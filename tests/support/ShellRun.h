#pragma once

// A shell command line run in a child process, with what it wrote on both streams: the tests of
// the program and its tools run them as a user does.
#include "support/TempDir.h"

#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace zeltest {

struct ShellRun {
    int status = -1; // the exit status; -1 when the shell did not exit
    std::string output;
    std::string errors;
};

// The text as one word of a shell command line, whatever it holds: a path with blanks or quotes
// (a checkout under "/root/with space", say) stays one word.
inline std::string shellWord(const std::string& text) {
    std::string word = "'";
    for (const char c : text) {
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return word + "'";
}

// Runs the command line with sh; its standard output and standard error go to files of the
// folder and are read back.
inline ShellRun runShell(const TempDir& dir, const std::string& commands) {
    const std::string output = dir.file("stdout.txt");
    const std::string errors = dir.file("stderr.txt");
    const std::string line = "(" + commands + ") >" + shellWord(output) + " 2>" + shellWord(errors);
    const int result = std::system(line.c_str());
    return {WIFEXITED(result) ? WEXITSTATUS(result) : -1, readFile(output), readFile(errors)};
}

} // namespace zeltest
