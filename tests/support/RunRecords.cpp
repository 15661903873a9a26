/*
 * Turns the files a run left behind into structures that tests can query. The coded readers share
 * one path: decipheredLines opens the file, deciphers it line by line and counts the failures, and
 * the reader then cuts the plain lines at commas or at a colon. The queries work on these parsed
 * copies and do not open the file again. A file that cannot be opened leaves read false, while a
 * line that does not decipher shows only in damaged, so an empty answer means little until both
 * are checked.
 */
#include "support/RunRecords.h"

#include "support/TempDir.h"

#include <filesystem>
#include <fstream>

namespace zeltest {

namespace {

// Every line of the file deciphered; a line that does not decipher is counted and left out.
bool decipheredLines(const std::string& path, const MxCrypt2::Table* table,
                     std::vector<std::string>& lines, int& damaged) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    MxCrypt2 cipher(1);
    if (table != nullptr) {
        cipher.useTable(*table);
    }
    for (std::string line; std::getline(in, line);) {
        // Binary mode leaves a carriage return at the end of the line, where it would reach the
        // cipher as part of the text.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (cipher.decode(line)) {
            lines.push_back(cipher.getResult());
        } else {
            ++damaged;
        }
    }
    return true;
}

// Leading digits are enough for std::stoi, so "12ab" gives 12; text without a number, or one too
// big for an int, throws and becomes -1.
int toInt(const std::string& text) {
    try {
        return std::stoi(text);
    } catch (...) {
        return -1;
    }
}

} // namespace

std::vector<std::string> splitFields(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = text.find(',', from);
        // After the last comma the count is npos - from, which substr cuts to what is left. So
        // "a,,b" gives "a", "" and "b", and an empty text gives one empty field.
        fields.push_back(text.substr(from, comma - from));
        if (comma == std::string::npos) {
            return fields;
        }
        from = comma + 1;
    }
}

int LogEntry::world() const {
    return isEntry() ? toInt(fields[4]) : -1;
}

int LogEntry::level() const {
    return isEntry() ? toInt(fields[5]) : -1;
}

std::vector<std::string> LogEntry::rest() const {
    if (!isEntry()) {
        return {};
    }
    // isEntry guarantees seven fields, so begin() + 7 is at most the end, and an entry without
    // fields of its own gives an empty list.
    return {fields.begin() + 7, fields.end()};
}

std::string ResearchLog::kinds() const {
    std::string letters;
    for (const LogEntry& entry : entries) {
        if (entry.isEntry()) {
            letters += entry.kind();
        } else if (entry.text.rfind("PARSE_", 0) == 0) {
            letters += '_';
        } else {
            letters += '?';
        }
    }
    return letters;
}

std::vector<LogEntry> ResearchLog::ofKind(char kind) const {
    std::vector<LogEntry> found;
    for (const LogEntry& entry : entries) {
        // A line that is no entry has the kind '\0', so asking for a letter passes over it.
        if (entry.kind() == kind) {
            found.push_back(entry);
        }
    }
    return found;
}

std::vector<std::string> ResearchLog::parseLines() const {
    std::vector<std::string> lines;
    for (const LogEntry& entry : entries) {
        if (entry.text.rfind("PARSE_", 0) == 0) {
            const std::size_t colon = entry.text.find(':');
            lines.push_back(colon == std::string::npos ? "" : entry.text.substr(colon + 1));
        }
    }
    return lines;
}

ResearchLog readResearchLog(const std::string& path, const MxCrypt2::Table* table) {
    ResearchLog log;
    std::vector<std::string> lines;
    log.read = decipheredLines(path, table, lines, log.damaged);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Index 0 is the first line that deciphered, which is the file's first line only if that
        // one was not damaged.
        if (i == 0) {
            log.header = splitFields(lines[0]);
            continue;
        }
        LogEntry entry;
        entry.text = lines[i];
        entry.fields = splitFields(lines[i]);
        log.entries.push_back(std::move(entry));
    }
    return log;
}

// An empty answer can also be the value of a "Key:" line; has() tells the two apart.
std::string KeyValueFile::value(const std::string& key) const {
    for (const auto& [k, v] : lines) {
        if (k == key) {
            return v;
        }
    }
    return "";
}

bool KeyValueFile::has(const std::string& key) const {
    for (const auto& line : lines) {
        if (line.first == key) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> KeyValueFile::values(const std::string& key) const {
    std::vector<std::string> found;
    for (const auto& [k, v] : lines) {
        if (k == key) {
            found.push_back(v);
        }
    }
    return found;
}

KeyValueFile readCodedKeyValues(const std::string& path, const MxCrypt2::Table* table) {
    KeyValueFile file;
    std::vector<std::string> lines;
    file.read = decipheredLines(path, table, lines, file.damaged);
    for (const std::string& line : lines) {
        // Only the first colon divides, so "Key:a:b" gives the value "a:b".
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            file.lines.emplace_back(line, "");
        } else {
            file.lines.emplace_back(line.substr(0, colon), line.substr(colon + 1));
        }
    }
    return file;
}

PassCode readPassCode(const std::string& path, const MxCrypt2::Table* table) {
    PassCode code;
    std::vector<std::string> lines;
    code.read = decipheredLines(path, table, lines, code.damaged);
    if (lines.empty()) {
        return code;
    }
    // Nine fields end at a comma; the text is the rest of the line.
    const std::string& first = lines[0];
    std::size_t from = 0;
    // With only three commas the loop stops after three fields and the rest makes a fourth;
    // userName() and text() want exactly ten and then answer empty.
    for (int i = 0; i < 9; ++i) {
        const std::size_t comma = first.find(',', from);
        if (comma == std::string::npos) {
            break;
        }
        code.fields.push_back(first.substr(from, comma - from));
        from = comma + 1;
    }
    code.fields.push_back(first.substr(from));
    code.included.assign(lines.begin() + 1, lines.end());
    return code;
}

std::vector<std::string> textLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        // Unlike decipheredLines, this keeps a carriage return at the line's end.
        lines.push_back(line);
    }
    return lines;
}

int filesBelow(const std::string& folder) {
    namespace fs = std::filesystem;
    int n = 0;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); ++it) {
        n += it->is_regular_file() ? 1 : 0;
    }
    return n;
}

std::map<std::string, std::string> fileContentsBelow(const std::string& folder) {
    std::map<std::string, std::string> files;
    // No error code is passed here, so a missing folder throws, where filesBelow answers 0.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[entry.path().string()] = readFile(entry.path().string());
        }
    }
    return files;
}

} // namespace zeltest
