#include "platform/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return path.substr(slash == std::string::npos ? 0 : slash + 1);
}

std::shared_ptr<const Folder> Folder::open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    return std::make_shared<const Folder>(fd);
}

Folder::~Folder() {
    ::close(fd_);
}

bool readAt(int fd, std::string& bytes, std::size_t count, off_t at) {
    bytes.assign(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n =
            ::pread(fd, bytes.data() + got, count - got, at + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            bytes.clear();
            return false;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return true;
}

bool readFirstLine(int fd, std::size_t longest, std::string& line) {
    if (!readAt(fd, line, longest + 1, 0)) {
        return false;
    }
    if (const std::size_t end = line.find('\n'); end != std::string::npos) {
        line.resize(end);
    }
    return true;
}

RegularFile openRegularFile(const std::string& path) {
    return openRegularFileAt(AT_FDCWD, path);
}

RegularFile openRegularFileAt(int folder, const std::string& name) {
    RegularFile file;
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        file.missing = errno == ENOENT || errno == ENOTDIR;
        if (!file.missing) {
            file.reason = errno == EISDIR ? "it is a folder" : std::strerror(errno);
        }
        return file;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        file.reason = std::strerror(errno);
    } else if (S_ISDIR(info.st_mode)) {
        file.reason = "it is a folder";
    } else if (!S_ISREG(info.st_mode)) {
        file.reason = "it is not a regular file";
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            file.reason = std::strerror(errno);
        }
    }
    if (!file.reason.empty()) {
        ::close(fd);
        return file;
    }
    file.fd = fd;
    return file;
}

std::string sizeRefusal(std::int64_t size, std::size_t limit) {
    if (size < 0) {
        return "it holds more than the " + std::to_string(limit) + " bytes such a file may hold";
    }
    if (static_cast<std::uint64_t>(size) <= limit) {
        return {};
    }
    return "it holds " + std::to_string(size) + " bytes, more than the " + std::to_string(limit) +
           " such a file may hold";
}

WholeFile readWholeFile(const std::string& path, std::string& content, std::string& reason,
                        std::size_t limit, const std::function<void()>& answered) {
    return readWholeFileAt(AT_FDCWD, path, content, reason, limit, answered);
}

WholeFile readWholeFileAt(int folder, const std::string& name, std::string& content,
                          std::string& reason, std::size_t limit,
                          const std::function<void()>& answered) {
    const auto answer = [&answered] {
        if (answered) {
            answered();
        }
    };
    content.clear();
    reason.clear();
    const RegularFile regular = openRegularFileAt(folder, name);
    answer();
    if (regular.fd < 0) {
        reason = regular.reason;
        return regular.missing ? WholeFile::Missing : WholeFile::Unreadable;
    }
    struct stat info {};
    if (::fstat(regular.fd, &info) != 0) {
        reason = std::strerror(errno);
    } else {
        reason = sizeRefusal(info.st_size, limit);
    }
    answer();
    bool read = false;
    if (reason.empty()) {
        content.reserve(static_cast<std::size_t>(info.st_size));
        char buffer[16384];
        while (true) {
            const std::size_t room = limit + 1 - content.size();
            const ssize_t n =
                ::read(regular.fd, buffer, room < sizeof buffer ? room : sizeof buffer);
            answer();
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                reason = std::strerror(errno);
                break;
            }
            if (n == 0) {
                read = true;
                break;
            }
            content.append(buffer, static_cast<std::size_t>(n));
            if (content.size() > limit) {
                reason = "it grew past the " + std::to_string(limit) +
                         " bytes such a file may hold while it was read";
                break;
            }
        }
    }
    ::close(regular.fd);
    if (!read) {
        content.clear();
        return WholeFile::Unreadable;
    }
    return WholeFile::Read;
}

FileRead readWholeFile(const std::string& path, std::size_t limit,
                       const std::function<void()>& answered) {
    FileRead file;
    file.path = path;
    file.outcome = readWholeFile(path, file.content, file.reason, limit, answered);
    return file;
}

bool readFileIfThere(const std::string& path, std::string& content, std::ostream& console,
                     const std::string& kind, std::size_t limit,
                     const std::function<void()>& answered) {
    return readFileIfThere(readWholeFile(path, limit, answered), content, console, kind);
}

bool readFileIfThere(const FileRead& file, std::string& content, std::ostream& console,
                     const std::string& kind) {
    switch (file.outcome) {
    case WholeFile::Read:
        content = file.content;
        return true;
    case WholeFile::Unreadable:
        console << kind << " " << file.path << " not read: " << file.reason << "." << std::endl;
        break;
    case WholeFile::Missing:
        break;
    }
    return false;
}

bool writeAll(int fd, std::string_view content) {
    std::size_t written = 0;
    return writeAll(fd, content, written);
}

bool writeAll(int fd, std::string_view content, std::size_t& written) {
    written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write cut short says nothing: the one after it tells why (a full disk, say). One
            // that takes nothing and says nothing would be tried for ever.
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

int createNewFile(const std::string& path, unsigned mode) {
    return createNewFileAt(AT_FDCWD, path, mode);
}

int createNewFileAt(int folder, const std::string& name, unsigned mode) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(folder, name.c_str(), kFlags, static_cast<mode_t>(mode));
    if (fd < 0 && errno == EEXIST && ::unlinkat(folder, name.c_str(), 0) == 0) {
        fd = ::openat(folder, name.c_str(), kFlags, static_cast<mode_t>(mode));
    }
    return fd;
}

bool renameNoReplace(const std::string& from, const std::string& to, Unguarded unguarded) {
    return renameNoReplaceAt(AT_FDCWD, from, to, unguarded);
}

bool renameNoReplaceAt(int folder, const std::string& from, const std::string& to,
                       Unguarded unguarded) {
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return false;
    }
    if (renameByLinkAt(folder, from, to)) {
        return true;
    }
    if ((errno != EPERM && errno != ENOSYS && errno != ENOTSUP) || unguarded == Unguarded::Refuse) {
        return false;
    }
    struct stat info {};
    if (::fstatat(folder, to.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(folder, from.c_str(), folder, to.c_str()) == 0;
}

bool renameByLink(const std::string& from, const std::string& to) {
    return renameByLinkAt(AT_FDCWD, from, to);
}

bool renameByLinkAt(int folder, const std::string& from, const std::string& to) {
    if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0) {
        return false;
    }
    if (::unlinkat(folder, from.c_str(), 0) != 0) {
        const int error = errno;
        ::unlinkat(folder, to.c_str(), 0);
        errno = error;
        return false;
    }
    return true;
}

namespace {

// Flushes the folder that holds the named file, so that its new name is on the disk too: the
// held folder itself for a name directly in it, else the name's own folder, reached through it.
void syncFolderOf(int folder, const std::string& name) {
    const std::string parent = std::filesystem::path(name).parent_path().string();
    if (parent.empty() && folder != AT_FDCWD) {
        ::fsync(folder);
        return;
    }
    const int fd =
        ::openat(folder, parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The temporary file beside the target, named after the process, so that two running copies
// never write into each other's.
std::string temporaryFor(const std::string& name) {
    return name + "." + std::to_string(::getpid()) + ".tmp";
}

// The mode a file made new is given before the umask: any file's.
constexpr unsigned kOrdinaryMode = 0666;

// Whether a refusal to set a file's mode says that its file system keeps no modes (FAT through a
// FUSE driver answers ENOSYS or EPERM; others ENOTSUP), rather than that the write failed.
bool keepsNoModes(int error) {
    // ENOTSUP is EOPNOTSUPP on Linux.
    return error == ENOSYS || error == EPERM || error == ENOTSUP;
}

// Writes the content to the temporary file, made new (nothing planted under its name is written
// through) with the mode less the umask, or, with an exact mode, with that mode whatever the
// umask where the file system keeps modes; and flushes it to the disk. Answers 0, or the system's
// error number with the step that failed, the temporary file then removed.
int writeTemporary(int folder, const std::string& temporary, std::string_view content,
                   unsigned mode, bool exactMode, WriteStep& step,
                   const std::function<void()>& answered = {}) {
    const auto heard = [&answered] {
        if (answered) {
            answered();
        }
    };
    step = WriteStep::Create;
    const int fd = createNewFileAt(folder, temporary, mode);
    heard();
    if (fd < 0) {
        return errno;
    }
    step = WriteStep::Write;
    int error = 0;
    if (exactMode && ::fchmod(fd, static_cast<mode_t>(mode)) != 0 && !keepsNoModes(errno)) {
        error = errno;
    }
    if (error == 0 && !writeAll(fd, content)) {
        error = errno;
    }
    heard();
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
    }
    heard();
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    heard();
    if (error != 0) {
        ::unlinkat(folder, temporary.c_str(), 0);
    }
    return error;
}

} // namespace

bool replaceFile(const std::string& path, std::string_view content) {
    std::string reason;
    return replaceFileAt(AT_FDCWD, path, content, reason);
}

bool replaceFile(const std::string& path, std::string_view content, std::string& reason,
                 WriteStep* failedStep) {
    return replaceFileAt(AT_FDCWD, path, content, reason, failedStep);
}

bool replaceFileAt(int folder, const std::string& name, std::string_view content,
                   std::string& reason, WriteStep* failedStep) {
    // The system's reason of the step that failed, taken before any clean-up can change errno.
    WriteStep step = WriteStep::None;
    auto fail = [&](int error) {
        reason = std::strerror(error);
        if (failedStep != nullptr) {
            *failedStep = step;
        }
        return false;
    };
    const std::string temporary = temporaryFor(name);
    // The replacement keeps the mode of the file it replaces (one that staff made readable to a
    // group stays so); a file made where none was gets any new file's.
    struct stat old {};
    const bool keepMode =
        ::fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    const unsigned mode = keepMode ? static_cast<unsigned>(old.st_mode & 0777) : kOrdinaryMode;
    if (const int error = writeTemporary(folder, temporary, content, mode, keepMode, step);
        error != 0) {
        return fail(error);
    }
    step = WriteStep::Rename;
    if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(folder, temporary.c_str(), 0);
        return fail(error);
    }
    syncFolderOf(folder, name);
    if (failedStep != nullptr) {
        *failedStep = WriteStep::None;
    }
    return true;
}

NewFile makeNewFile(const std::string& path, std::string_view content, unsigned mode,
                    Unguarded unguarded, std::string& reason) {
    return makeNewFileAt(AT_FDCWD, path, content, mode, unguarded, reason);
}

NewFile makeNewFileAt(int folder, const std::string& name, std::string_view content, unsigned mode,
                      Unguarded unguarded, std::string& reason,
                      const std::function<void()>& answered) {
    reason.clear();
    const std::string temporary = temporaryFor(name);
    WriteStep step = WriteStep::None;
    if (const int error = writeTemporary(folder, temporary, content, mode, false, step, answered);
        error != 0) {
        reason = std::strerror(error);
        return NewFile::Failed;
    }
    if (!renameNoReplaceAt(folder, temporary, name, unguarded)) {
        const int error = errno;
        ::unlinkat(folder, temporary.c_str(), 0);
        if (error == EEXIST) {
            return NewFile::Exists;
        }
        reason = std::strerror(error);
        return NewFile::Failed;
    }
    if (answered) {
        answered();
    }
    syncFolderOf(folder, name);
    return NewFile::Made;
}

bool makePrivateFolders(const std::string& path, std::string& reason) {
    // Each folder on the way, from the top: the path up to each separator that ends a name, and
    // the whole path.
    std::vector<std::string> folders;
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if ((at == path.size() || path[at] == '/') && path[at - 1] != '/') {
            folders.push_back(path.substr(0, at));
        }
    }
    for (const std::string& folder : folders) {
        if (::mkdir(folder.c_str(), 0700) != 0) {
            if (errno == EEXIST) {
                continue;
            }
            reason = std::strerror(errno);
            return false;
        }
        // Made here: its mode is set as given, whatever the umask took away from it.
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = fd < 0 ? errno : ::fchmod(fd, 0700) == 0 ? 0 : errno;
        if (fd >= 0) {
            ::close(fd);
        }
        if (error != 0 && !keepsNoModes(error)) {
            reason = std::strerror(error);
            return false;
        }
    }
    return true;
}

} // namespace platform
