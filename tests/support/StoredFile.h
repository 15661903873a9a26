#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zeltest {

// The text of a data file as the game ships it: the first line in the clear, then every line
// through the line cipher (seeded, so the file is the same on every run), each ended by the
// line end. A line the cipher refuses fails the test.
std::string storedFile(const std::string& firstLine, const std::vector<std::string>& lines,
                       std::uint32_t seed, const std::string& lineEnd = "\n");

// Damage the cipher does not catch: the text stored as the game stores a line (without its
// line end), one bit of it flipped so that it still deciphers, with the built-in table, to
// another text that wanted accepts. The text is enciphered with the seeds from 1 on until one
// has such a flip, so the damage is the same on every run; when none has, the test fails and
// the text comes back stored unchanged.
std::string flippedLine(const std::string& text,
                        const std::function<bool(const std::string& read)>& wanted);

} // namespace zeltest
