#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Helpers shared by the fuzz targets.
namespace zelfuzz {

// A folder of this process's own under the system's temporary folder, made at the first call
// and removed with its contents when the process ends normally. Ends the process when it
// can't be made: a target without its folder would test nothing.
const std::string& scratchFolder();

// Replaces the file's content with the bytes; ends the process when it can't, for the same
// reason.
void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size);
void writeFile(const std::string& path, const std::string& content);

// Ends the process with the message when a property that must hold does not: libFuzzer keeps
// the input that broke it, as for a crash.
void check(bool holds, const char* what);

} // namespace zelfuzz
