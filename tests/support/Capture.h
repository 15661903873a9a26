#pragma once

#include <string>

namespace zeltest {

// Captures what the code under test writes to standard output while it lives.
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
};

// The text with every "[t=...] " time prefix of the framework's log removed, so log lines can
// be compared exactly.
std::string withoutTimePrefixes(const std::string& text);

} // namespace zeltest
