#pragma once

#include <iomanip>
#include <sstream>
#include <string>

namespace zeltest {

// A real as a default-formatted standard stream writes it (six significant digits), made by the
// stream itself so that a test's expected text never goes through the game's own formatter.
inline std::string streamedReal(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// A real rounded to a whole number in fixed notation, as the heads-up texts show scores.
inline std::string wholeNumber(double value) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(0) << value;
    return out.str();
}

} // namespace zeltest
