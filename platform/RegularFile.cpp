#include "platform/RegularFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

RegularFile openRegularFile(const std::string& path) {
    RegularFile file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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

FileContent readRegularFile(const std::string& path, std::size_t limit) {
    FileContent file;
    const RegularFile regular = openRegularFile(path);
    if (regular.fd < 0) {
        file.missing = regular.missing;
        file.reason = regular.reason;
        return file;
    }
    struct stat info {};
    if (::fstat(regular.fd, &info) != 0) {
        file.reason = std::strerror(errno);
    } else {
        file.reason = sizeRefusal(info.st_size, limit);
    }
    if (file.reason.empty()) {
        file.content.reserve(static_cast<std::size_t>(info.st_size));
        char buffer[16384];
        while (true) {
            const std::size_t room = limit + 1 - file.content.size();
            const ssize_t n =
                ::read(regular.fd, buffer, room < sizeof buffer ? room : sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                file.reason = std::strerror(errno);
                break;
            }
            if (n == 0) {
                file.read = true;
                break;
            }
            file.content.append(buffer, static_cast<std::size_t>(n));
            if (file.content.size() > limit) {
                file.reason = "it grew past the " + std::to_string(limit) +
                              " bytes such a file may hold while it was read";
                break;
            }
        }
    }
    ::close(regular.fd);
    if (!file.read) {
        file.content.clear();
    }
    return file;
}

bool writeAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

int createNewFile(const std::string& path, unsigned mode) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(path.c_str(), kFlags, static_cast<mode_t>(mode));
    if (fd < 0 && errno == EEXIST && ::unlink(path.c_str()) == 0) {
        fd = ::open(path.c_str(), kFlags, static_cast<mode_t>(mode));
    }
    return fd;
}

bool renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return false;
    }
    struct stat info {};
    if (::lstat(to.c_str(), &info) == 0) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace platform
