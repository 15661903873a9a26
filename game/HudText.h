#pragma once

#include <cstddef>

// Texts of the worlds' heads-up displays, formatted as printf formats them into buffers of a
// fixed size that are never overrun: a text longer than the buffer is cut at its end, and the
// buffer always ends with its terminating zero.

// Formats into buffer (size bytes, room for size - 1 characters). Answers the number of
// characters kept. With size 0 nothing is written and 0 is answered; a format that fails
// leaves the empty text.
int formatHudText(char* buffer, std::size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// One line of a mission world's heads-up display: 31 characters at most.
class HudLine {
public:
    static constexpr std::size_t kChars = 31;

    // Replaces the line with the formatted text, cut to kChars; answers its length.
    int format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const char* c_str() const { return text_; }

private:
    char text_[kChars + 1] = {};
};
