#include "platform/FileLock.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// How long a process that finds the lock taken waits, at most, for the holder's number: the
// holder writes it just after taking the lock.
constexpr int kHolderWaits = 100;
constexpr auto kHolderWait = std::chrono::milliseconds(10);

// Opens the lock file for reading, made when missing: the descriptor held for the lock's life
// does not write, so the data folder's file system can still be remounted read-only under a
// running game (it then says what it could not save). Only a regular file is taken,
// and never through a symbolic link; the open does not wait (a named pipe in its place), and a
// lock file another run left is used as it is. Answers the descriptor, or -1 with the reason.
int openLockFile(const std::string& path, std::string& reason) {
    const int fd = ::open(
        path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason = errno == EISDIR  ? "it is a folder"
                 : errno == ELOOP ? "it is a symbolic link"
                                  : std::strerror(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        reason = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        reason = "it is not a regular file";
    }
    if (!reason.empty()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The process number the holder wrote ("N\n"), or 0 when there is none yet.
pid_t readHolder(int fd) {
    char text[24] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) {
        return 0;
    }
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (end == text || *end != '\n' || number <= 0 || number > INT_MAX) {
        return 0;
    }
    return static_cast<pid_t>(number);
}

// Writes this process's number in place of a former holder's, through a descriptor of its own
// that is closed at once. Should the disk take no byte, the lock holds all the same; a process
// that finds it taken cannot name this one.
void writeHolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    const std::string number = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, number.data(), number.size(), 0);
    }
    ::close(fd);
}

} // namespace

FileLock FileLock::take(const std::string& path) {
    FileLock lock;
    const int fd = openLockFile(path, lock.reason_);
    if (fd < 0) {
        lock.state_ = State::Unopened;
        return lock;
    }
    for (int wait = 0;; ++wait) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            writeHolder(path);
            lock.state_ = State::Held;
            lock.fd_ = fd;
            return lock;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            lock.state_ = State::Unsupported;
            lock.reason_ = std::strerror(errno);
            ::close(fd);
            return lock;
        }
        lock.holder_ = readHolder(fd);
        if (lock.holder_ != 0 || wait == kHolderWaits) {
            lock.state_ = State::Taken;
            ::close(fd);
            return lock;
        }
        std::this_thread::sleep_for(kHolderWait);
    }
}

FileLock::~FileLock() {
    release();
}

FileLock::FileLock(FileLock&& other) noexcept
    : state_(other.state_), fd_(std::exchange(other.fd_, -1)), holder_(other.holder_),
      reason_(std::move(other.reason_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        state_ = other.state_;
        fd_ = std::exchange(other.fd_, -1);
        holder_ = other.holder_;
        reason_ = std::move(other.reason_);
    }
    return *this;
}

// Closing the descriptor releases the lock. The file stays: removed, it could be removed just as
// another process has opened it to lock it, and a third would then lock a new file beside it.
void FileLock::release() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace platform
