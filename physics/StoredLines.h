#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The stored lines of one of the game's enciphered data files (a boundary, a craft model), not
// deciphered yet. The file is read whole (at most Tarn::kResourceFileLimit bytes, the
// largest of the game's holding some kilobytes) and split into lines; a line ends at its
// newline, and a carriage return before the newline is not part of the line. The first line,
// kept in the clear for people, is skipped. A line holds at most kMaxLength characters: a longer
// one is cut there and ends the reading, so nothing after it can be read.
struct StoredLines {
    static constexpr std::size_t kMaxLength = 1023;

    std::vector<std::string> lines; // every line after the first
    bool cut = false;               // the last of them was longer, and is cut to kMaxLength
};

// False when the file can't be read. A file that is there but cannot be read (a folder in its
// place, one larger than the limit) gets one console line: the kind of file, its path and why
// ("Boundary file res/menu/boundary.bnd not read: it holds 5000000 bytes, more than the 4194304
// such a file may hold.").
bool readStoredLines(const std::string& path, const std::string& kind, StoredLines& stored);

// Whether every number of a plain line's value is finite. The value's comma fields are looked at
// one by one: a field that starts like a number (a digit, a sign or a point), or that is a number
// whole ("nan", "inf"), must read as a finite one; "nan", "inf", "1e999" are not, though the
// number readers would take them (NaN as it is, an overflow as the largest real). Words such as
// terrain names and image ids are not numbers and pass. The first field that fails is put in bad.
bool finiteNumbers(const std::string& value, std::string& bad);
