#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

// The game's files, read and written whole, in one place below every layer that uses them: the
// framework's store, the records, the profile, the readers of outside input. Each kind of file
// has its size limit beside its own reader (a record file's beside the persistence layer, a
// parse file's in SimpleItf, a resource file's beside the resource manager, a library's beside
// the loader).
//
// Each function that takes a file by its name has a form that takes a folder's descriptor and a
// name below it (the "At" forms, as the system's openat): the file is then the held folder's,
// whatever is mounted at the folder's path meanwhile. The form with a path alone is the same
// function with the process's working folder (AT_FDCWD), which reaches a path as the system
// does.

namespace platform {

// The folder part of a path, with its slash ("/a/lib/"; empty for a bare name), and the name
// after it.
std::string folderOf(const std::string& path);
std::string nameOf(const std::string& path);

// A folder opened once and held: the files below it are reached through its descriptor, so a
// write goes to this folder or fails with it (a drive that has gone), never to another folder
// mounted at its path meanwhile. Shared by the threads that write in it; closed with its last
// holder.
class Folder {
public:
    // Opens the folder at the path (never a file, nor through a symbolic link at its end); null
    // with errno set when it cannot be opened.
    static std::shared_ptr<const Folder> open(const std::string& path);

    explicit Folder(int fd) : fd_(fd) {}
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    int fd() const { return fd_; }

private:
    int fd_;
};

// Reads up to count bytes of the descriptor at the offset into bytes: all of them, or fewer where
// the file ends (bytes then holds what there is), going on after interruptions and short reads.
// False with errno set (and bytes empty) when the system refuses.
bool readAt(int fd, std::string& bytes, std::size_t count, off_t at);

// Reads the file's first line, its bytes before the first line feed, into line: at most
// longest + 1 of them, so a line longer than longest reads as longer (the rest is not read). A
// file without a line feed is one line. False with errno set when the system refuses.
bool readFirstLine(int fd, std::size_t longest, std::string& line);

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
RegularFile openRegularFileAt(int folder, const std::string& name);

// The reason a file of size bytes is refused when its kind holds at most limit ("it holds
// 4294967296 bytes, more than the 1048576 such a file may hold"); empty when it fits. A size
// below 0 stands for one too large to be told ("it holds more than the 65536 bytes such a file
// may hold").
std::string sizeRefusal(std::int64_t size, std::size_t limit);

// Writes all of content to the descriptor, going on after interruptions and short writes;
// false with errno set when the system refuses (a write that takes nothing, EIO). The second
// form also tells how many bytes the descriptor took, whichever way it ends.
bool writeAll(int fd, std::string_view content);
bool writeAll(int fd, std::string_view content, std::size_t& written);

// Makes a file of this process's own (a temporary file, a probe) new for writing, never through
// what is already there: O_EXCL and O_NOFOLLOW, so a symbolic link planted under the name is not
// followed; a file or link of that name left by a killed run is removed (as itself, never what a
// link points to) and the file made once more. Answers the descriptor (close-on-exec), or -1 with
// errno set.
int createNewFile(const std::string& path, unsigned mode);
int createNewFileAt(int folder, const std::string& name, unsigned mode);

// What a move that must not replace does on a file system that can refuse a taken target neither
// by the kernel's no-replace rename nor by a hard link (FAT through a FUSE driver).
enum class Unguarded {
    Refuse,    // the move fails, errno as the link's refusal left it; both stay as they were
    LookFirst, // the target is looked at and the file renamed when it is free: a file made under
               // that name between the two would be replaced, so this is for a caller who knows
               // nothing else makes files in that folder meanwhile
};

// Renames the file without replacing one at the target: false with errno EEXIST when the target
// is taken (by a file, a folder or a link), and then both stay as they were. On a file system
// without the kernel's no-replace flag (a network one, FAT through a FUSE driver) the file is
// moved by a link (renameByLink), just as new-only; where it makes no hard links either, as
// unguarded says. Both names are below the same folder.
bool renameNoReplace(const std::string& from, const std::string& to, Unguarded unguarded);
bool renameNoReplaceAt(int folder, const std::string& from, const std::string& to,
                       Unguarded unguarded);

// Moves the file to a name that must be free by a second name made for it (a hard link), which
// the file system makes only where nothing has that name, and on a network file system decides
// on the server: false with errno EEXIST when the target is taken, both left as they were. The
// old name is removed afterwards; where it cannot be, the new one is removed again and the
// system's reason answered.
bool renameByLink(const std::string& from, const std::string& to);
bool renameByLinkAt(int folder, const std::string& from, const std::string& to);

// What reading a whole file found.
enum class WholeFile {
    Read,
    Missing,    // nothing of that name exists (or a folder on its way is missing)
    Unreadable, // something does but cannot be read: a folder or other non-file in its place,
                // no permission, an I/O error, more than the limit
};

// Reads a regular file (openRegularFile) whole; on Unreadable, reason says why, and content is
// empty unless Read. A file of more than limit bytes is refused
// (sizeRefusal), its size checked on the open descriptor before anything is read; one that grows
// past the limit while it is read is refused all the same, since one byte more than the limit is
// all that is ever asked for. answered, when given, is called after each call the file's drive
// has answered (a reader off the frame loop tells a slow drive from one that does not answer).
WholeFile readWholeFile(const std::string& path, std::string& content, std::string& reason,
                        std::size_t limit, const std::function<void()>& answered = {});
WholeFile readWholeFileAt(int folder, const std::string& name, std::string& content,
                          std::string& reason, std::size_t limit,
                          const std::function<void()>& answered = {});

// A whole file as readWholeFile found it, kept: read on one thread for a reader on another.
struct FileRead {
    std::string path;
    WholeFile outcome = WholeFile::Missing;
    std::string content; // Read: the file's bytes
    std::string reason;  // Unreadable: why
};
FileRead readWholeFile(const std::string& path, std::size_t limit,
                       const std::function<void()>& answered = {});

// For a reader that passes over a missing file in silence: reads the file whole (at most limit
// bytes, as readWholeFile) and answers true with its content; false when nothing of that name
// exists (nothing said) or when it cannot be read, which gets one console line: the kind of
// file, its path and why ("Parse file ../zelNoDelete/parseSling.txt not read: it is not a
// regular file.").
// answered, when given, is called after each call the file's drive has answered.
bool readFileIfThere(const std::string& path, std::string& content, std::ostream& console,
                     const std::string& kind, std::size_t limit,
                     const std::function<void()>& answered = {});
// The same of a file read before.
bool readFileIfThere(const FileRead& file, std::string& content, std::ostream& console,
                     const std::string& kind);

// The step of a whole-file write that failed.
enum class WriteStep {
    None,   // nothing failed
    Create, // the temporary file could not be made
    Write,  // its content could not be written whole and flushed to the disk
    Rename, // it could not be renamed into the file's place
};

// Replaces the file's whole content, so that the file is always the old one or the new one,
// never a part: the content goes to a temporary file beside the target (named after the
// process, so two running copies never write into each other's), is flushed to the disk and
// renamed over the target, and the folder is flushed after it. The temporary file is always
// made new (createNewFile), so nothing planted under its name is written through. The new file
// has the mode (permission bits) of the regular file it replaces, whatever the process's umask;
// where there is none, 0666 less the umask, as any file the process makes. A file system that
// keeps no modes (FAT through a FUSE driver refuses to set one) still takes the content: the
// mode is a courtesy, the content is the record. Answers whether the new content is in place; on
// failure the old file is left as it was, the temporary file is removed, reason says why in the
// system's words ("No space left on device") and failedStep, when given, which step failed.
bool replaceFile(const std::string& path, std::string_view content);
bool replaceFile(const std::string& path, std::string_view content, std::string& reason,
                 WriteStep* failedStep = nullptr);
bool replaceFileAt(int folder, const std::string& name, std::string_view content,
                   std::string& reason, WriteStep* failedStep = nullptr);

// What making a new file came to.
enum class NewFile {
    Made,
    Exists, // something of that name was there already: it is left as it was
    Failed,
};
// Makes a file with the content where nothing of that name exists: never over a file that is
// there, even one that appears while it is written. Its mode is the one given less the umask from
// the start (0600 for a file only its user may read, so the content is never readable by others
// on the way; 0666 for one made as any file is). The content is written whole to a temporary
// file beside the target (as replaceFile's), flushed to the disk, and renamed into place only
// where the target is still free (renameNoReplace, as unguarded says); the folder is flushed
// after it. On Failed, reason holds the system's reason; on Exists and Failed the temporary file
// is removed.
NewFile makeNewFile(const std::string& path, std::string_view content, unsigned mode,
                    Unguarded unguarded, std::string& reason);
// answered, when given, is called after each step the file's drive has answered.
NewFile makeNewFileAt(int folder, const std::string& name, std::string_view content, unsigned mode,
                      Unguarded unguarded, std::string& reason,
                      const std::function<void()>& answered = {});

// Makes the folder (an absolute path) and each folder above it that is missing, each one made
// here readable by its user only (0700 whatever the umask, where the file system keeps modes), as
// a folder made for a user's own data should be. A folder that is there already is left as it is,
// its mode too: it may be shared on purpose. False when one cannot be made, reason saying why in
// the system's words; something else in the way of the last one shows where it is opened.
bool makePrivateFolders(const std::string& path, std::string& reason);

} // namespace platform
