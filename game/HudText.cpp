#include "game/HudText.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The caller checked the format against its arguments (formatHudText and HudText::format are
// declared printf-like), so this one passes it on as it came.
__attribute__((format(printf, 3, 0))) int formatInto(char* buffer, std::size_t size,
                                                     const char* format, std::va_list arguments) {
    if (size == 0) {
        return 0;
    }
    const int wanted = std::vsnprintf(buffer, size, format, arguments);
    if (wanted < 0) {
        buffer[0] = '\0';
        return 0;
    }
    // vsnprintf answers the length the whole text would have; what was kept is shorter when
    // the text was cut.
    return static_cast<int>(std::strlen(buffer));
}

} // namespace

int formatHudText(char* buffer, std::size_t size, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    const int kept = formatInto(buffer, size, format, arguments);
    va_end(arguments);
    return kept;
}

std::string formatHudLine(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list again;
    va_copy(again, arguments);
    const int wanted = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text;
    if (wanted > 0) {
        text.resize(static_cast<std::size_t>(wanted) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(wanted));
    }
    va_end(again);
    return text;
}

int HudLine::format(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    const int kept = formatInto(text_, sizeof text_, format, arguments);
    va_end(arguments);
    return kept;
}
