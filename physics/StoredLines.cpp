#include "physics/StoredLines.h"

#include "platform/RegularFile.h"
#include "toolkit/ReplaceFile.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iostream>

bool readStoredLines(const std::string& path, const std::string& kind, StoredLines& stored) {
    stored = {};
    std::string content;
    if (!Tarn::readFileIfThere(path, content, std::cout, kind, platform::kResourceFileLimit)) {
        return false;
    }
    std::size_t start = 0;
    bool first = true;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) {
            end = content.size();
        }
        std::string line = content.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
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
        if (cut) {
            break;
        }
    }
    return true;
}

bool finiteNumbers(const std::string& value, std::string& bad) {
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t end = value.find(',', start);
        if (end == std::string::npos) {
            end = value.size();
        }
        std::string field = value.substr(start, end - start);
        const std::size_t first = field.find_first_not_of(" \t");
        const std::size_t last = field.find_last_not_of(" \t");
        field = first == std::string::npos ? std::string() : field.substr(first, last - first + 1);
        if (!field.empty()) {
            char* after = nullptr;
            const double number = std::strtod(field.c_str(), &after);
            const auto lead = static_cast<unsigned char>(field[0]);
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
