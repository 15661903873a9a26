#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imagegen {

// Writes 8-bit straight RGBA (rows from the top) as a PNG. The file is written beside its
// final name and moved there only when complete. On failure the answer is false, the error
// says why, and a file already at the path is left as it was.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error);

} // namespace imagegen
