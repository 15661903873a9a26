#include "game/HudText.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

int formatInto(char* buffer, std::size_t size, const char* format, std::va_list arguments) {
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

int HudLine::format(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    const int kept = formatInto(text_, sizeof text_, format, arguments);
    va_end(arguments);
    return kept;
}
