/*
 * Loads a data file as length-limited lines, still enciphered, and separately checks the comma
 * fields of a plain value for numbers that are not finite.
 */
#include "physics/StoredLines.h"

#include "framework/PlainText.h"
#include "framework/ResourceManager.h"
#include "platform/RegularFile.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iostream>

bool readStoredLines(const std::string& path, const std::string& kind, StoredLines& stored) {
    // Cleared before the read, so a failed call leaves no lines from an earlier one.
    stored = {};
    std::string content;
    if (!platform::readFileIfThere(path, content, std::cout, kind, Tarn::kResourceFileLimit)) {
        return false;
    }
    std::size_t at = 0;
    bool first = true;
    while (at < content.size()) {
        std::string line(Tarn::nextLine(content, at));
        const bool cut = line.size() > StoredLines::kMaxLength;
        if (cut) {
            line.resize(StoredLines::kMaxLength);
        }
        if (first) {
            first = false;
        } else {
            stored.lines.push_back(line);
            stored.cut = cut;
        }
        // A first line that is too long also stops here: the result is true, with no lines and the
        // cut flag false.
        if (cut) {
            break;
        }
    }
    return true;
}

bool finiteNumbers(const std::string& value, std::string& bad) {
    std::size_t start = 0;
    // With "1," the last pass starts at 2, the size, sees an empty field and moves start to 3,
    // which ends the loop.
    while (start <= value.size()) {
        std::size_t end = value.find(',', start);
        if (end == std::string::npos) {
            end = value.size();
        }
        const std::string field(
            Tarn::withoutBlankEnds(std::string_view(value).substr(start, end - start)));
        if (!field.empty()) {
            char* after = nullptr;
            const double number = std::strtod(field.c_str(), &after);
            const auto lead = static_cast<unsigned char>(field[0]);
            // strtod reads "nan" from the front of "nancy"; the leftover "cy" marks it as a word,
            // so it passes.
            const bool numeric = std::isdigit(lead) != 0 || lead == '+' || lead == '-' ||
                                 lead == '.' || *after == '\0';
            if (after != field.c_str() && numeric && !std::isfinite(number)) {
                bad = field;
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}
