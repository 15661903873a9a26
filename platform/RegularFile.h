#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The most a file of outside input may hold, by what it holds: a larger one is refused unread,
// like an unreadable one, so that a file a student replaced or let grow can neither exhaust the
// memory nor stall a frame. Each is far above what the files of its kind hold: the profile, the
// settings, the milestone files, the labels and the small settings files (config.txt, the
// cipher table, the framework's store, the modules' level file) a few hundred bytes; a parse
// file a few kilobytes; the largest resource file (the manifest, a font description, a
// boundary, craft or path file) some tens of kilobytes; a pilot module some tens of kilobytes,
// a few megabytes with its debugging information.
inline constexpr std::size_t kRecordFileLimit = 64 << 10;
inline constexpr std::size_t kParseFileLimit = 1 << 20;
inline constexpr std::size_t kResourceFileLimit = 4 << 20;
inline constexpr std::size_t kLibraryLimit = 64 << 20;

// A file of outside input opened for reading. Only a regular file is opened: a named pipe, a
// device or a socket in a file's place would block the open or the reads, or never end, and no
// stop signal could end the wait. The open itself does not wait (O_NONBLOCK), the kind is checked
// on the descriptor it gave (so what is read is what was checked), and only then is the
// descriptor made blocking again.
struct RegularFile {
    int fd = -1;          // open for reading, close-on-exec; -1 when the file was not opened
    bool missing = false; // nothing of that name exists (or a folder on its way is missing)
    std::string reason;   // why it was not opened, when something is there: "it is a folder",
                          // "it is not a regular file", or the system's reason
};

RegularFile openRegularFile(const std::string& path);

// The reason a file of size bytes is refused when its kind holds at most limit ("it holds
// 4294967296 bytes, more than the 1048576 such a file may hold"); empty when it fits. A size
// below 0 stands for one too large to be told ("it holds more than the 65536 bytes such a file
// may hold").
std::string sizeRefusal(std::int64_t size, std::size_t limit);

// The whole content of a file of outside input, or why it was not read.
struct FileContent {
    bool read = false;    // content holds the file
    bool missing = false; // nothing of that name exists
    std::string content;
    std::string reason; // why it was not read, when something is there
};

// Reads a regular file (openRegularFile) whole. A file of more than limit bytes is refused
// (sizeRefusal), its size checked on the open descriptor before anything is read; one that
// grows past the limit while it is read is refused all the same, since one byte more than the
// limit is all that is ever asked for.
FileContent readRegularFile(const std::string& path, std::size_t limit);

// Writes all of content to the descriptor, going on after interruptions and short writes;
// false with errno set when the system refuses.
bool writeAll(int fd, std::string_view content);

// Makes a file of this process's own (a temporary file, a probe) new for writing, never through
// what is already there: O_EXCL and O_NOFOLLOW, so a symbolic link planted under the name is not
// followed; a file or link of that name left by a killed run is removed (as itself, never what a
// link points to) and the file made once more. Answers the descriptor (close-on-exec), or -1 with
// errno set.
int createNewFile(const std::string& path, unsigned mode);

// Renames the file without replacing one at the target: false with errno EEXIST when the target
// is taken (by a file, a folder or a link), and then both stay as they were. On a file system
// without the kernel's no-replace flag the target is looked at first.
bool renameNoReplace(const std::string& from, const std::string& to);

} // namespace platform
