#pragma once

#include "equations/SimpleItf.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <string>

namespace eqntest {

// The shortest complete parse file for a world of one input, no discrete input and no
// contexts, in its three parts so that a test can change one of them.
inline const std::string kHead = "timeTag:0\n"
                                 "ctxFirst:Y\n"
                                 "nFunctionContexts:0\n"
                                 "nPilotFuncs:0\n";
inline const std::string kOneInput = "nInputs:1\n"
                                     "nCatInputs:0\n"
                                     "NewInput0:Thrust\n"
                                     "nScripts:1\n"
                                     "NewScript0:Plain\n"
                                     "inp0:stickVR\n"
                                     "EndScript0:\n"
                                     "EndInput0:\n";
inline const std::string kTail = "nTriggers:0\n"
                                 "nSwitches:0\n"
                                 "nDisplays:0\n"
                                 "nPlots:0\n"
                                 "defParabola:N\n";
inline const std::string kMinimal = kHead + kOneInput + kTail;

// The text with the first occurrence of one part replaced.
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The minimal file with its one input script replaced.
inline std::string withScript(const std::string& script) {
    return replaced(kMinimal, "inp0:stickVR\n", "inp0:" + script + "\n");
}

// The text with every line feed replaced by the line end given.
inline std::string withLineEnds(const std::string& text, const std::string& end) {
    std::string file;
    for (const char c : text) {
        file += c == '\n' ? end : std::string(1, c);
    }
    return file;
}

// An interface over a program folder and a data folder of the test's own.
class ParseTest : public ::testing::Test {
protected:
    ParseTest() {
        itf.setFolders(dir.file("program") + "/", dir.file("data") + "/");
        dir.write("program/.keep", "");
        dir.write("data/.keep", "");
    }

    void writeDefault(const std::string& text, const std::string& name = "test.txt") {
        dir.write("program/parseDefaults/" + name, text);
    }
    void writeCustom(const std::string& text, const std::string& name = "test.txt") {
        dir.write("data/parseFiles/" + name, text);
    }
    // Writes the text as the default file and parses it for the world's counts.
    bool parseText(const std::string& text, int nInputs = 1, int nDiscrete = 0) {
        writeDefault(text);
        return itf.parse("test.txt", nInputs, nDiscrete, false);
    }
    std::string log() const { return zeltest::readFile(dir.file("program/parseLog.txt")); }
    // The log after its first two lines (the creation time and the empty line).
    std::string body() const {
        const std::string text = log();
        const std::size_t first = text.find('\n');
        if (first == std::string::npos || first + 1 >= text.size()) {
            return "";
        }
        return text.substr(first + 2);
    }

    zeltest::TempDir dir;
    SimpleItf itf;
};

inline bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace eqntest
