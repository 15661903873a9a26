#include "physics/StoredLines.h"

#include <fstream>

bool readStoredLines(const std::string& path, StoredLines& stored) {
    stored = {};
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    std::string line;
    bool first = true;
    while (std::getline(file, line)) {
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
