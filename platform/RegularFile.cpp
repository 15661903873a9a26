#include "platform/RegularFile.h"

#include <cerrno>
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

int createNewFile(const std::string& path, unsigned mode) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(path.c_str(), kFlags, static_cast<mode_t>(mode));
    if (fd < 0 && errno == EEXIST && ::unlink(path.c_str()) == 0) {
        fd = ::open(path.c_str(), kFlags, static_cast<mode_t>(mode));
    }
    return fd;
}

} // namespace platform
