#pragma once

#include <string>

namespace zeltest {

// Captures what the code under test writes to standard output while it lives: the output's
// file descriptor leads to an in-memory file meanwhile (so the output of threads and forked
// children is caught too, and nothing touches the disk). Captures may nest.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Everything written so far; ends the capture (later output is not captured).
    std::string text();

private:
    bool capturing_ = true;
    std::string text_;
    int file_ = -1;  // the in-memory file
    int saved_ = -1; // the output's own descriptor, put back at the end
};

// The text with every "[t=...] " time prefix of the framework's log removed, so log lines can
// be compared exactly.
std::string withoutTimePrefixes(const std::string& text);

// How many times the line (any text) occurs in what was printed, without overlaps.
inline int countOf(const std::string& text, const std::string& line) {
    int n = 0;
    for (std::size_t at = text.find(line); at != std::string::npos;
         at = text.find(line, at + line.size())) {
        ++n;
    }
    return n;
}

} // namespace zeltest
