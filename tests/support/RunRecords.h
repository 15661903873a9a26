#pragma once

#include "toolkit/MxCrypt2.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// Readers of what a game run wrote, deciphered with the project's own cipher (the built-in
// table unless one is given), so tests check records field by field rather than as bytes.
namespace zeltest {

// Text split at every comma.
std::vector<std::string> splitFields(const std::string& text);

// One research-log line after the header: an entry (user key, user id, log id, time tag, world,
// level, kind and the kind's fields) or one of the lines that follow a P or a file entry
// ("PARSE_i/N:..." and the like), kept whole.
struct LogEntry {
    std::string text;
    std::vector<std::string> fields;

    // An entry has at least its six common fields and a one-letter kind.
    bool isEntry() const { return fields.size() >= 7 && fields[6].size() == 1; }
    char kind() const { return isEntry() ? fields[6][0] : '\0'; }
    int world() const;
    int level() const;
    // The fields after the kind.
    std::vector<std::string> rest() const;
};

struct ResearchLog {
    bool read = false;               // the file was there
    std::vector<std::string> header; // user key, log id, e-mail
    std::vector<LogEntry> entries;
    int damaged = 0; // lines that did not decipher

    // Each line's kind letter, or '_' for a PARSE_ line and '?' for any other line.
    std::string kinds() const;
    // The entries of one kind, in order.
    std::vector<LogEntry> ofKind(char kind) const;
    // The text after "PARSE_i/N:" of every parse line, in order.
    std::vector<std::string> parseLines() const;
};

ResearchLog readResearchLog(const std::string& path, const MxCrypt2::Table* table = nullptr);

// A file of enciphered "Key:value" lines ("main.zvp", a world's file).
struct KeyValueFile {
    bool read = false;
    std::vector<std::pair<std::string, std::string>> lines;
    int damaged = 0;

    // The value of the first line with the key; empty when there is none.
    std::string value(const std::string& key) const;
    bool has(const std::string& key) const;
    // The values of every line with the key, in order.
    std::vector<std::string> values(const std::string& key) const;
};

KeyValueFile readCodedKeyValues(const std::string& path, const MxCrypt2::Table* table = nullptr);

// A pass code: its first line's ten fields (day of the year, year, month, day, weekday, hour,
// minute, second, user name, text; the text keeps any commas of its own) and the lines it
// included.
struct PassCode {
    bool read = false;
    std::vector<std::string> fields;
    std::vector<std::string> included;
    int damaged = 0;

    std::string userName() const { return fields.size() == 10 ? fields[8] : ""; }
    std::string text() const { return fields.size() == 10 ? fields[9] : ""; }
};

PassCode readPassCode(const std::string& path, const MxCrypt2::Table* table = nullptr);

// A plain text file's lines (a last line without a line feed counts); empty when unreadable.
std::vector<std::string> textLines(const std::string& path);

// How many regular files lie anywhere below a folder; none when it is missing.
int filesBelow(const std::string& folder);
// Every regular file below a folder, by its path, with its content.
std::map<std::string, std::string> fileContentsBelow(const std::string& folder);

} // namespace zeltest
