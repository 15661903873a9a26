/*
 * Points descriptor 1 at an in-memory file, then puts the old descriptor back and reads the file
 * into a string. Construction starts the capture; the first text() ends it, and later calls return
 * the same string. A separate helper strips time prefixes.
 */
#include "support/Capture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

namespace zeltest {

StdoutCapture::StdoutCapture() {
    // Output buffered earlier must reach the old destination, or it would count as captured.
    std::fflush(nullptr);
    file_ = ::memfd_create("stdout-capture", MFD_CLOEXEC);
    saved_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (file_ < 0 || saved_ < 0 || ::dup2(file_, STDOUT_FILENO) < 0) {
        ADD_FAILURE() << "standard output cannot be captured: " << std::strerror(errno);
        capturing_ = false;
    }
}

StdoutCapture::~StdoutCapture() {
    // Restores standard output before saved_ is closed.
    text();
    if (file_ >= 0) {
        ::close(file_);
    }
    if (saved_ >= 0) {
        ::close(saved_);
    }
}

std::string StdoutCapture::text() {
    if (capturing_) {
        // Buffered output must be flushed while descriptor 1 still leads to the file.
        std::fflush(nullptr);
        ::dup2(saved_, STDOUT_FILENO);
        capturing_ = false;
        char buffer[65536];
        for (off_t at = 0;;) {
            const ssize_t got = ::pread(file_, buffer, sizeof buffer, at);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            text_.append(buffer, static_cast<std::size_t>(got));
            at += got;
        }
    }
    return text_;
}

std::string withoutTimePrefixes(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 3, "[t=") == 0) {
            const std::size_t close = text.find("] ", i);
            // Only a numeric prefix goes: "[t=1.5] x" has its bracket at 6, so copying resumes at
            // 8; "[t=abc] " stays.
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
