#pragma once

#include <string>

namespace platform {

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

// Makes a file of this process's own (a temporary file, a probe) new for writing, never through
// what is already there: O_EXCL and O_NOFOLLOW, so a symbolic link planted under the name is not
// followed; a file or link of that name left by a killed run is removed (as itself, never what a
// link points to) and the file made once more. Answers the descriptor (close-on-exec), or -1 with
// errno set.
int createNewFile(const std::string& path, unsigned mode);

} // namespace platform
