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
// The file's whole content; empty when it can't be read.
std::string readFile(const std::string& path);

// The file the datafile tool stores from a readable source: the first line in the clear, every
// further line through the line cipher. A line the cipher can't take (outside printable text)
// is stored as it stands, so that a reader also meets damaged stored lines.
std::string enciphered(const std::string& source);

// The game's environment, made once as the game makes it (SDL's dummy video and audio, the data
// folder in the scratch folder, the game's window size, a game that does nothing) and
// destroyed when the process ends normally.
void startEnvironment();
// Destroys the environment and makes it again, as a new start of the game does: it reads the
// settings of "config.txt" in the working folder anew, opens its window at their size and takes
// its languages from them.
void restartEnvironment();

// Ends the process with the message when a property that must hold does not: libFuzzer keeps
// the input that broke it, as for a crash.
void check(bool holds, const char* what);

} // namespace zelfuzz
