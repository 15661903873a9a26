#include "platform/FileLock.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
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

// The folder that holds the file (named below the folder given), opened to be locked with it;
// -1 where it cannot be opened (no read permission), and the file's lock then stands alone.
int openFolderOf(int folder, const std::string& name) {
    const std::string parent = std::filesystem::path(name).parent_path().string();
    return ::openat(folder, parent.empty() ? "." : parent.c_str(),
                    O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
}

// Opens the lock file, made when missing, in the folder opened for its lock when there is one
// (so the file locked is the one that folder holds). It opens for reading and writing; where
// writing is refused (a file of another user, a read-only disk) it opens for reading alone, and
// writeRefusal says why writing was refused. Only a regular file is taken, and never through a
// symbolic link; the open does not wait (a named pipe in its place), and a lock file another run
// left is used as it is. Answers the descriptor, or -1 with the reason.
int openLockFile(int folderFd, int folder, const std::string& path, std::string& writeRefusal,
                 std::string& reason) {
    const std::string name = std::filesystem::path(path).filename().string();
    const int at = folderFd >= 0 ? folderFd : folder;
    const char* opened = folderFd >= 0 ? name.c_str() : path.c_str();
    constexpr int kFlags = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::openat(at, opened, O_RDWR | kFlags, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        writeRefusal = std::strerror(errno);
        fd = ::openat(at, opened, O_RDONLY | kFlags, 0644);
    }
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

// Takes the lock of the descriptor without waiting: 0, or -1 with errno set.
int lockAtOnce(int fd) {
    int result = 0;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result;
}

// The process number the holder wrote ("N\n"), while a process of that number runs; 0 when
// there is none yet, or it names a process that has ended (a holder that could not write its
// own left a former holder's).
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
    const auto pid = static_cast<pid_t>(number);
    // A process of another user runs too, though this one may not signal it.
    return ::kill(pid, 0) == 0 || errno == EPERM ? pid : 0;
}

// Writes this process's number in place of a former holder's, through the held descriptor.
// Should the disk take no byte, the lock holds all the same; a process that finds it taken
// cannot name this one.
void writeHolder(int fd) {
    const std::string number = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, number.data(), number.size(), 0);
    }
}

// The state of a lock the file system refused with the error: Unsupported where it takes no
// locks at all, Unopened for any other refusal (one that would hold once the fault is mended).
FileLock::State refusedLock(int error) {
    // ENOTSUP is EOPNOTSUPP on Linux.
    return error == ENOLCK || error == ENOTSUP || error == ENOSYS || error == EINVAL
               ? FileLock::State::Unsupported
               : FileLock::State::Unopened;
}

// Whether the descriptor's file is the one the path names now.
bool sameFile(int fd, const std::string& path) {
    struct stat held {};
    struct stat named {};
    return fd >= 0 && ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

FileLock FileLock::take(const std::string& path, Holder holder) {
    return takeAt(AT_FDCWD, path, holder);
}

FileLock FileLock::takeAt(int folder, const std::string& path, Holder holder,
                          const std::function<void()>& answered) {
    const auto heard = [&answered] {
        if (answered) {
            answered();
        }
    };
    FileLock lock;
    int folderFd = openFolderOf(folder, path);
    heard();
    const int fd = openLockFile(folderFd, folder, path, lock.writeRefusal_, lock.reason_);
    heard();
    auto closeAll = [&] {
        if (fd >= 0) {
            ::close(fd);
        }
        if (folderFd >= 0) {
            ::close(folderFd);
        }
    };
    if (fd < 0) {
        lock.state_ = State::Unopened;
        closeAll();
        return lock;
    }
    for (int wait = 0; lockAtOnce(fd) != 0; heard(), ++wait) {
        if (errno != EWOULDBLOCK) {
            lock.error_ = errno;
            lock.reason_ = std::strerror(errno);
            lock.state_ = refusedLock(lock.error_);
            closeAll();
            return lock;
        }
        lock.holder_ = readHolder(fd);
        if (lock.holder_ != 0 || holder == Holder::AsFound || wait == kHolderWaits) {
            lock.state_ = State::Taken;
            closeAll();
            return lock;
        }
        std::this_thread::sleep_for(kHolderWait);
    }
    // The file's lock is held: the folder's says whether another process holds a file of that
    // name that has since been removed. Its holder's number went with that file.
    heard();
    if (folderFd >= 0 && lockAtOnce(folderFd) != 0) {
        if (errno == EWOULDBLOCK) {
            lock.state_ = State::Taken;
            closeAll();
            return lock;
        }
        // A file system that refuses a folder's lock: the file's lock stands alone.
        ::close(folderFd);
        folderFd = -1;
    }
    heard();
    if (lock.writeRefusal_.empty()) {
        writeHolder(fd);
    }
    lock.state_ = State::Held;
    lock.fd_ = fd;
    lock.folderFd_ = folderFd;
    return lock;
}

FileLock::~FileLock() {
    release();
}

FileLock::FileLock(FileLock&& other) noexcept
    : state_(other.state_), fd_(std::exchange(other.fd_, -1)),
      folderFd_(std::exchange(other.folderFd_, -1)), holder_(other.holder_),
      reason_(std::move(other.reason_)), error_(other.error_),
      writeRefusal_(std::move(other.writeRefusal_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        state_ = other.state_;
        fd_ = std::exchange(other.fd_, -1);
        folderFd_ = std::exchange(other.folderFd_, -1);
        holder_ = other.holder_;
        reason_ = std::move(other.reason_);
        error_ = other.error_;
        writeRefusal_ = std::move(other.writeRefusal_);
    }
    return *this;
}

bool FileLock::holds(const std::string& path) const {
    if (state_ != State::Held) {
        return false;
    }
    if (sameFile(fd_, path)) {
        return true;
    }
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return sameFile(folderFd_, folder.empty() ? "." : folder);
}

// Closing the descriptors releases the locks. The file stays: removed, it could be removed just
// as another process has opened it to lock it, and a third would then lock a new file beside it.
void FileLock::release() {
    for (int* fd : {&fd_, &folderFd_}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

} // namespace platform
