#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zeltest {

// The text of a data file as the game ships it: the first line in the clear, then every line
// through the line cipher (seeded, so the file is the same on every run), each ended by the
// line end. A line the cipher refuses fails the test.
std::string storedFile(const std::string& firstLine, const std::vector<std::string>& lines,
                       std::uint32_t seed, const std::string& lineEnd = "\n");

} // namespace zeltest
