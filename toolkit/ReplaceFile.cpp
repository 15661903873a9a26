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

bool replaceWith(const std::string& path, std::string_view content, bool userOnly,
                 std::string* reason) {
    // The system's reason of the step that failed, taken before any clean-up can change errno.
    auto fail = [&](int error) {
        if (reason != nullptr) {
            *reason = std::strerror(error);
        }
        return false;
    };
    const std::string temporary = path + "." + std::to_string(::getpid()) + ".tmp";
    // Made new: nothing planted under the temporary's name is written through.
    const int fd = platform::createNewFile(temporary, userOnly ? 0600 : 0644);
    if (fd < 0) {
        return fail(errno);
    }
    int error = 0;
    if (!platform::writeAll(fd, content) || ::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        std::remove(temporary.c_str());
        return fail(error);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
        std::remove(temporary.c_str());
        return fail(error);
    }
    std::string folder = std::filesystem::path(path).parent_path().string();
    syncToDisk(folder.empty() ? std::string(".") : folder);
    return true;
}

} // namespace

bool replaceFile(const std::string& path, std::string_view content) {
    return replaceWith(path, content, false, nullptr);
}

bool replaceFile(const std::string& path, std::string_view content, std::string& reason) {
    return replaceWith(path, content, false, &reason);
}

bool replacePrivateFile(const std::string& path, std::string_view content) {
    return replaceWith(path, content, true, nullptr);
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
