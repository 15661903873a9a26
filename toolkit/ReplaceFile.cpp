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

BeforeReplace& installedHook() {
    static BeforeReplace hook;
    return hook;
}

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

bool replaceWith(const std::string& path, std::string_view content, const BeforeReplace& hook,
                 bool userOnly) {
    const std::string temporary = path + "." + std::to_string(::getpid()) + ".tmp";
    // Made new: nothing planted under the temporary's name is written through.
    const int fd = platform::createNewFile(temporary, userOnly ? 0600 : 0644);
    if (fd < 0) {
        return false;
    }
    const bool written = writeAll(fd, content) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        std::remove(temporary.c_str());
        return false;
    }
    if (hook && !hook(path)) {
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    std::string folder = std::filesystem::path(path).parent_path().string();
    syncToDisk(folder.empty() ? std::string(".") : folder);
    return true;
}

} // namespace

bool replaceFile(const std::string& path, std::string_view content) {
    return replaceWith(path, content, installedHook(), false);
}

bool replaceFile(const std::string& path, std::string_view content, const BeforeReplace& hook) {
    return replaceWith(path, content, hook, false);
}

bool replacePrivateFile(const std::string& path, std::string_view content) {
    return replaceWith(path, content, installedHook(), true);
}

WholeFile readWholeFile(const std::string& path, std::string& content, std::string& reason,
                        std::size_t limit) {
    content.clear();
    reason.clear();
    const platform::RegularFile file = platform::openRegularFile(path);
    if (file.missing) {
        return WholeFile::Missing;
    }
    if (file.fd < 0) {
        reason = file.reason;
        return WholeFile::Unreadable;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        reason = std::strerror(errno);
        ::close(file.fd);
        return WholeFile::Unreadable;
    }
    if (static_cast<unsigned long long>(info.st_size) > limit) {
        reason = "it holds " + std::to_string(info.st_size) + " bytes, more than the " +
                 std::to_string(limit) + " such a file may hold";
        ::close(file.fd);
        return WholeFile::Unreadable;
    }
    content.reserve(static_cast<std::size_t>(info.st_size));
    // A file that grows while it is read is refused all the same: one more byte than the limit
    // is asked for, never more.
    char buffer[16384];
    while (true) {
        const std::size_t room = limit + 1 - content.size();
        const ssize_t n = ::read(file.fd, buffer, room < sizeof buffer ? room : sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            reason = std::strerror(errno);
            ::close(file.fd);
            content.clear();
            return WholeFile::Unreadable;
        }
        if (n == 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(n));
        if (content.size() > limit) {
            reason = "it grew past the " + std::to_string(limit) +
                     " bytes such a file may hold while it was read";
            ::close(file.fd);
            content.clear();
            return WholeFile::Unreadable;
        }
    }
    ::close(file.fd);
    return WholeFile::Read;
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

void setBeforeReplace(BeforeReplace hook) {
    installedHook() = std::move(hook);
}

} // namespace Tarn
