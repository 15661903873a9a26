#include "support/Capture.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace zeltest {

StdoutCapture::StdoutCapture() {
    std::fflush(stdout);
    testing::internal::CaptureStdout();
}

StdoutCapture::~StdoutCapture() {
    text();
}

std::string StdoutCapture::text() {
    if (capturing_) {
        std::fflush(stdout);
        text_ = testing::internal::GetCapturedStdout();
        capturing_ = false;
    }
    return text_;
}

std::string withoutTimePrefixes(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 3, "[t=") == 0) {
            const std::size_t close = text.find("] ", i);
            if (close != std::string::npos &&
                text.find_first_not_of("-0123456789.", i + 3) == close) {
                i = close + 2;
                continue;
            }
        }
        out.push_back(text[i++]);
    }
    return out;
}

} // namespace zeltest
