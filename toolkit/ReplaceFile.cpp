#include "toolkit/ReplaceFile.h"

#include "platform/RegularFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Tarn {

namespace {

// Pushes what the system holds for the file (or folder) down to the disk.
bool syncToDisk(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// The temporary file beside the target, named after the process, so that two running copies
// never write into each other's.
std::string temporaryFor(const std::string& path) {
    return path + "." + std::to_string(::getpid()) + ".tmp";
}

// Writes the content to the temporary file, made new (nothing planted under its name is written
// through), and flushes it to the disk. Answers 0, or the system's error number, the temporary
// file then removed.
int writeTemporary(const std::string& temporary, std::string_view content, unsigned mode) {
    const int fd = platform::createNewFile(temporary, mode);
    if (fd < 0) {
        return errno;
    }
    int error = platform::writeAll(fd, content) && ::fsync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        std::remove(temporary.c_str());
    }
    return error;
}

// Flushes the folder that holds the file, so that its new name is on the disk too.
void syncFolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    syncToDisk(folder.empty() ? std::string(".") : folder);
}

bool replaceWith(const std::string& path, std::string_view content, std::string* reason) {
    // The system's reason of the step that failed, taken before any clean-up can change errno.
    auto fail = [&](int error) {
        if (reason != nullptr) {
            *reason = std::strerror(error);
        }
        return false;
    };
    const std::string temporary = temporaryFor(path);
    if (const int error = writeTemporary(temporary, content, 0644); error != 0) {
        return fail(error);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        std::remove(temporary.c_str());
        return fail(error);
    }
    syncFolderOf(path);
    return true;
}

} // namespace

bool replaceFile(const std::string& path, std::string_view content) {
    return replaceWith(path, content, nullptr);
}

bool replaceFile(const std::string& path, std::string_view content, std::string& reason) {
    return replaceWith(path, content, &reason);
}

NewFile makePrivateFile(const std::string& path, std::string_view content, std::string& reason) {
    reason.clear();
    const std::string temporary = temporaryFor(path);
    if (const int error = writeTemporary(temporary, content, 0600); error != 0) {
        reason = std::strerror(error);
        return NewFile::Failed;
    }
    if (!platform::renameNoReplace(temporary, path)) {
        const int error = errno;
        std::remove(temporary.c_str());
        if (error == EEXIST) {
            return NewFile::Exists;
        }
        reason = std::strerror(error);
        return NewFile::Failed;
    }
    syncFolderOf(path);
    return NewFile::Made;
}

WholeFile readWholeFile(const std::string& path, std::string& content, std::string& reason,
                        std::size_t limit) {
    platform::FileContent file = platform::readRegularFile(path, limit);
    content = std::move(file.content);
    reason = std::move(file.reason);
    return file.read ? WholeFile::Read : file.missing ? WholeFile::Missing : WholeFile::Unreadable;
}

bool readFileIfThere(const std::string& path, std::string& content, std::ostream& console,
                     const std::string& kind, std::size_t limit) {
    std::string reason;
    switch (readWholeFile(path, content, reason, limit)) {
    case WholeFile::Read:
        return true;
    case WholeFile::Unreadable:
        console << kind << " " << path << " not read: " << reason << "." << std::endl;
        break;
    case WholeFile::Missing:
        break;
    }
    return false;
}

} // namespace Tarn
