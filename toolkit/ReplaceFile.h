#pragma once

#include "platform/RegularFile.h"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace Tarn {

// Replaces the file's whole content, so that the file is always the old one or the new one,
// never a part: the content goes to a temporary file beside the target (named after the
// process, so two running copies never write into each other's), is flushed to the disk and
// renamed over the target, and the folder is flushed after it. The temporary file is always
// made new (a leftover of that name is removed first, a symbolic link as a link), so nothing
// planted under its name is written through. Answers whether the new content is in place; on
// failure the old file is left as it was and the temporary file is removed.
bool replaceFile(const std::string& path, std::string_view content);
// The same, saying in reason why a write failed, in the system's words ("No space left on
// device").
bool replaceFile(const std::string& path, std::string_view content, std::string& reason);

// What making a new file came to.
enum class NewFile {
    Made,
    Exists, // something of that name was there already: it is left as it was
    Failed,
};
// Makes a file that only its user may read and write (mode 0600 from the start, so the content
// is never readable by others on the way), with the content, where nothing of that name exists:
// never over a file that is there, even one that appears while it is written. The content is
// written whole to a temporary file beside the target (as replaceFile's), flushed to the disk, and
// renamed into place only where the target is still free (platform::renameNoReplace); the folder
// is flushed after it. On Failed, reason holds the system's reason; on Exists and Failed the
// temporary file is removed.
NewFile makePrivateFile(const std::string& path, std::string_view content, std::string& reason);

// What reading a whole file found.
enum class WholeFile {
    Read,
    Missing,    // nothing of that name exists
    Unreadable, // something does but cannot be read: a folder or other non-file in its place,
                // no permission, an I/O error
};
// The most a parse file and a record file (the profile, the settings, a milestone file) may hold;
// every kind's limit stands with the others beside platform::readRegularFile.
using platform::kParseFileLimit;
using platform::kRecordFileLimit;

// Reads the file's whole content (platform::readRegularFile); on Unreadable, reason says why.
// Only a regular file is opened: a named pipe in its place never blocks the reader. A file of
// more than limit bytes is Unreadable, its size checked on the open descriptor before anything
// is read ("it holds 4294967296 bytes, more than the 1048576 such a file may hold").
WholeFile readWholeFile(const std::string& path, std::string& content, std::string& reason,
                        std::size_t limit);

// For a reader that passes over a missing file in silence: reads the file whole (at most limit
// bytes, as readWholeFile) and answers true with its content; false when nothing of that name
// exists (nothing said) or when it cannot be read, which gets one console line: the kind of
// file, its path and why ("Parse file ../zelNoDelete/parseSling.txt not read: it is not a
// regular file.").
bool readFileIfThere(const std::string& path, std::string& content, std::ostream& console,
                     const std::string& kind, std::size_t limit);

} // namespace Tarn
