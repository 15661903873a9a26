#pragma once

#include <string>
#include <vector>

namespace soundgen {

// Encodes mono samples (-1..1) as an Ogg Vorbis file at the given rate. False, with a line on
// standard error, when the file can't be written.
bool writeOgg(const std::string& path, const std::vector<float>& samples, int rate);

} // namespace soundgen
