#include "support/SlowDisk.h"

#include "support/SmallDisk.h"
#include "support/TestMounts.h"

#define FUSE_USE_VERSION 31
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fuse3/fuse.h>
#include <new>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zeltest {

// What the test sets and the server reads, in memory the two processes share.
struct SlowDisk::Control {
    std::atomic<std::int64_t> delayMs{0};
    std::atomic<bool> refuseModes{false};
    std::atomic<int> failure{0};
    std::atomic<bool> silent{false};
    std::atomic<std::uint64_t> calls{0};
    // The thread watched (0: none), the text its calls' paths are watched for (set while none
    // is watched), and its calls on such paths.
    std::atomic<pid_t> watchedThread{0};
    char watchedText[256] = {};
    std::atomic<std::uint64_t> watchedCalls{0};
};

namespace {

// The server process's own state: the folder beneath the mount (a descriptor opened before the
// mount hid it) and the control it shares with the test.
struct Served {
    int root = -1;
    SlowDisk::Control* control = nullptr;
};
Served served;

// Every call begins here: it is counted (on the path, when the call has one: the watched
// thread's calls too), waits its delay (and while the disk does not answer), and answers the
// failure set, if any (a negative error, as FUSE's operations return), else 0.
int arrive(const char* path = nullptr) {
    SlowDisk::Control& control = *served.control;
    control.calls.fetch_add(1);
    // The kernel tells the thread that made the call (its thread id, as gettid answers it).
    const pid_t watched = control.watchedThread.load();
    if (watched != 0 && path != nullptr && ::fuse_get_context()->pid == watched &&
        std::strstr(path, control.watchedText) != nullptr) {
        control.watchedCalls.fetch_add(1);
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const Clock::duration delay = std::chrono::milliseconds(control.delayMs.load());
    const Clock::duration step = std::chrono::milliseconds(5);
    for (;;) {
        const Clock::duration waited = Clock::now() - start;
        if (control.silent.load()) {
            std::this_thread::sleep_for(step);
        } else if (waited < delay) {
            std::this_thread::sleep_for(std::min(delay - waited, step));
        } else {
            return -control.failure.load();
        }
    }
}

// A path of the mount as one relative to the folder beneath ("/" is the folder itself).
const char* beneath(const char* path) {
    return path[1] != '\0' ? path + 1 : ".";
}

int answer(int result) {
    return result < 0 ? -errno : 0;
}

int fileOf(const fuse_file_info* file) {
    return static_cast<int>(file->fh);
}

int getattr(const char* path, struct stat* status, fuse_file_info* file) {
    if (const int failed = arrive(path)) {
        return failed;
    }
    if (file != nullptr) {
        return answer(::fstat(fileOf(file), status));
    }
    return answer(::fstatat(served.root, beneath(path), status, AT_SYMLINK_NOFOLLOW));
}

int access(const char* path, int mode) {
    if (const int failed = arrive(path)) {
        return failed;
    }
    return answer(::faccessat(served.root, beneath(path), mode, 0));
}

int readlink(const char* path, char* buffer, size_t size) {
    if (const int failed = arrive(path)) {
        return failed;
    }
    const ssize_t length = ::readlinkat(served.root, beneath(path), buffer, size - 1);
    if (length < 0) {
        return -errno;
    }
    buffer[length] = '\0';
    return 0;
}

int mknod(const char* path, mode_t mode, dev_t device) {
    if (const int failed = arrive(path)) {
        return failed;
    }
    return answer(::mknodat(served.root, beneath(path), mode, device));
}

int mkdir(const char* path, mode_t mode) {
    if (const int failed = arrive(path)) {
        return failed;
    }
    return answer(::mkdirat(served.root, beneath(path), mode));
}

int unlink(const char* path) {
    if (const int failed = arrive(path)) {
        return failed;
    }
    return answer(::unlinkat(served.root, beneath(path), 0));
}

int rmdir(const char* path) {
    if (const int failed = arrive(path)) {
        return failed;
    }
    return answer(::unlinkat(served.root, beneath(path), AT_REMOVEDIR));
}

int symlink(const char* target, const char* path) {
    if (const int failed = arrive(path)) {
        return failed;
    }
    return answer(::symlinkat(target, served.root, beneath(path)));
}

int rename(const char* from, const char* to, unsigned int flags) {
    if (const int failed = arrive()) {
        return failed;
    }
    return answer(static_cast<int>(
        ::syscall(SYS_renameat2, served.root, beneath(from), served.root, beneath(to), flags)));
}

int link(const char* from, const char* to) {
    if (const int failed = arrive()) {
        return failed;
    }
    return answer(::linkat(served.root, beneath(from), served.root, beneath(to), 0));
}

int chmod(const char* path, mode_t mode, fuse_file_info* file) {
    if (const int failed = arrive(path)) {
        return failed;
    }
    if (served.control->refuseModes.load()) {
        return -ENOSYS;
    }
    if (file != nullptr) {
        return answer(::fchmod(fileOf(file), mode));
    }
    return answer(::fchmodat(served.root, beneath(path), mode, 0));
}

int chown(const char* path, uid_t user, gid_t group, fuse_file_info* file) {
    if (const int failed = arrive(path)) {
        return failed;
    }
    if (file != nullptr) {
        return answer(::fchown(fileOf(file), user, group));
    }
    return answer(::fchownat(served.root, beneath(path), user, group, AT_SYMLINK_NOFOLLOW));
}

int truncate(const char* path, off_t size, fuse_file_info* file) {
    if (const int failed = arrive(path)) {
        return failed;
    }
    if (file != nullptr) {
        return answer(::ftruncate(fileOf(file), size));
    }
    const int opened = ::openat(served.root, beneath(path), O_WRONLY | O_CLOEXEC);
    if (opened < 0) {
        return -errno;
    }
    const int result = answer(::ftruncate(opened, size));
    ::close(opened);
    return result;
}

int utimens(const char* path, const struct timespec times[2], fuse_file_info* file) {
    if (const int failed = arrive(path)) {
        return failed;
    }
    if (file != nullptr) {
        return answer(::futimens(fileOf(file), times));
    }
    return answer(::utimensat(served.root, beneath(path), times, AT_SYMLINK_NOFOLLOW));
}

int open(const char* path, fuse_file_info* file) {
    if (const int failed = arrive(path)) {
        return failed;
    }
    const int opened = ::openat(served.root, beneath(path), file->flags | O_CLOEXEC);
    if (opened < 0) {
        return -errno;
    }
    file->fh = static_cast<std::uint64_t>(opened);
    return 0;
}

int create(const char* path, mode_t mode, fuse_file_info* file) {
    if (const int failed = arrive(path)) {
        return failed;
    }
    const int opened =
        ::openat(served.root, beneath(path), file->flags | O_CREAT | O_CLOEXEC, mode);
    if (opened < 0) {
        return -errno;
    }
    file->fh = static_cast<std::uint64_t>(opened);
    return 0;
}

int read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* file) {
    if (const int failed = arrive(path)) {
        return failed;
    }
    const ssize_t done = ::pread(fileOf(file), buffer, size, offset);
    return done < 0 ? -errno : static_cast<int>(done);
}

int write(const char* path, const char* buffer, size_t size, off_t offset, fuse_file_info* file) {
    if (const int failed = arrive(path)) {
        return failed;
    }
    const ssize_t done = ::pwrite(fileOf(file), buffer, size, offset);
    return done < 0 ? -errno : static_cast<int>(done);
}

int statfs(const char* path, struct statvfs* status) {
    if (const int failed = arrive(path)) {
        return failed;
    }
    return answer(::fstatvfs(served.root, status));
}

int flush(const char* path, fuse_file_info* file) {
    if (const int failed = arrive(path)) {
        return failed;
    }
    // What a close of this descriptor would answer, without closing it (the kernel sends a
    // flush at each close of a descriptor that shares the open file).
    return answer(::close(::dup(fileOf(file))));
}

int release(const char* path, fuse_file_info* file) {
    arrive(path); // the kernel does not read its answer: the file is closed whatever it says
    ::close(fileOf(file));
    return 0;
}

int fsync(const char* path, int dataOnly, fuse_file_info* file) {
    if (const int failed = arrive(path)) {
        return failed;
    }
    return answer(dataOnly != 0 ? ::fdatasync(fileOf(file)) : ::fsync(fileOf(file)));
}

int fallocate(const char* path, int mode, off_t offset, off_t length, fuse_file_info* file) {
    if (const int failed = arrive(path)) {
        return failed;
    }
    return answer(::fallocate(fileOf(file), mode, offset, length));
}

DIR* listingOf(const fuse_file_info* file) {
    return reinterpret_cast<DIR*>(static_cast<std::uintptr_t>(file->fh));
}

int opendir(const char* path, fuse_file_info* file) {
    if (const int failed = arrive(path)) {
        return failed;
    }
    const int opened = ::openat(served.root, beneath(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = opened < 0 ? nullptr : ::fdopendir(opened);
    if (listing == nullptr) {
        const int error = errno;
        if (opened >= 0) {
            ::close(opened);
        }
        return -error;
    }
    file->fh = reinterpret_cast<std::uintptr_t>(listing);
    return 0;
}

// The whole listing at once, each entry without an offset of its own (the library keeps it and
// hands the kernel its parts).
int readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info* file,
            fuse_readdir_flags) {
    if (const int failed = arrive(path)) {
        return failed;
    }
    DIR* listing = listingOf(file);
    ::rewinddir(listing);
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        struct stat status {};
        status.st_ino = entry->d_ino;
        status.st_mode = static_cast<mode_t>(entry->d_type) << 12;
        if (fill(buffer, entry->d_name, &status, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) {
            break;
        }
    }
    return -errno;
}

int releasedir(const char* path, fuse_file_info* file) {
    arrive(path);
    ::closedir(listingOf(file));
    return 0;
}

int fsyncdir(const char* path, int dataOnly, fuse_file_info* file) {
    if (const int failed = arrive(path)) {
        return failed;
    }
    const int folder = ::dirfd(listingOf(file));
    return answer(dataOnly != 0 ? ::fdatasync(folder) : ::fsync(folder));
}

void* init(fuse_conn_info*, fuse_config* config) {
    // No entry or attribute kept by the kernel: every walk and every stat asks the server.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    // The folder's own inode numbers; an unlinked file that is still open stays readable
    // through its descriptor, leaving no hidden file in the folder.
    config->use_ino = 1;
    config->hard_remove = 1;
    config->nullpath_ok = 1;
    return nullptr;
}

fuse_operations operations() {
    fuse_operations ops{};
    ops.getattr = getattr;
    ops.readlink = readlink;
    ops.mknod = mknod;
    ops.mkdir = mkdir;
    ops.unlink = unlink;
    ops.rmdir = rmdir;
    ops.symlink = symlink;
    ops.rename = rename;
    ops.link = link;
    ops.chmod = chmod;
    ops.chown = chown;
    ops.truncate = truncate;
    ops.open = open;
    ops.read = read;
    ops.write = write;
    ops.statfs = statfs;
    ops.flush = flush;
    ops.release = release;
    ops.fsync = fsync;
    ops.opendir = opendir;
    ops.readdir = readdir;
    ops.releasedir = releasedir;
    ops.fsyncdir = fsyncdir;
    ops.init = init;
    ops.access = access;
    ops.create = create;
    ops.utimens = utimens;
    ops.fallocate = fallocate;
    return ops;
}

// The server process: it ends with the process that made the disk, keeps only the descriptors
// it serves with, and answers the kernel until the mount goes. Never returns.
[[noreturn]] void serve(pid_t maker, int root, int connection, SlowDisk::Control* control) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != maker) {
        ::_exit(1);
    }
    // Its own copies of what it serves with at 3 and 4, every other descriptor closed (one it
    // kept open would keep a lock of the game's, or the test's output, open after the game).
    const int highRoot = ::fcntl(root, F_DUPFD, 10);
    const int highConnection = ::fcntl(connection, F_DUPFD, 10);
    const int nothing = ::open("/dev/null", O_RDWR);
    if (highRoot < 0 || highConnection < 0 || nothing < 0 || ::dup2(nothing, 0) < 0 ||
        ::dup2(nothing, 1) < 0 || ::dup2(highRoot, 3) < 0 || ::dup2(highConnection, 4) < 0 ||
        ::close_range(5, ~0U, 0) != 0) {
        ::_exit(1);
    }
    served.root = 3;
    served.control = control;
    char name[] = "zeltest-slow-disk";
    char* argv[] = {name, nullptr};
    fuse_args args = FUSE_ARGS_INIT(1, argv);
    const fuse_operations ops = operations();
    fuse* server = ::fuse_new(&args, &ops, sizeof ops, nullptr);
    if (server == nullptr || ::fuse_mount(server, "/dev/fd/4") != 0) {
        ::_exit(1);
    }
    ::fuse_loop_mt(server, 0);
    ::_exit(0);
}

} // namespace

bool slowDisksAllowed(std::string& why) {
    return deadDrivesAllowed(why);
}

SlowDisk::SlowDisk(std::filesystem::path folder, std::chrono::milliseconds delay, bool refuseModes)
    : folder_(std::move(folder)) {
    std::string refused = enterTestNamespaces();
    if (!refused.empty()) {
        refuseTestDisk(refused);
    }
    void* shared =
        ::mmap(nullptr, sizeof(Control), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        refuseTestDisk(std::string("slow disk: shared memory: ") + std::strerror(errno));
    }
    control_ = new (shared) Control;
    // The folder beneath, held before the mount hides it.
    const int root = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        refuseTestDisk("slow disk: " + folder_.string() + ": " + std::strerror(errno));
    }
    int connection = -1;
    refused = mountFuse(folder_, connection);
    if (!refused.empty()) {
        refuseTestDisk(refused);
    }
    const pid_t maker = ::getpid();
    server_ = ::fork();
    if (server_ == 0) {
        serve(maker, root, connection, control_);
    }
    // The server's end only in the server: when it ends, the kernel fails every call.
    ::close(connection);
    ::close(root);
    if (server_ < 0) {
        refuseTestDisk(std::string("slow disk: no server process: ") + std::strerror(errno));
    }
    // The first look waits until the server has answered the kernel's greeting.
    struct stat status {};
    if (::stat(folder_.c_str(), &status) != 0) {
        refuseTestDisk("slow disk: its server did not start (" + folder_.string() + ": " +
                       std::strerror(errno) + ")");
    }
    setDelay(delay);
    this->refuseModes(refuseModes);
}

SlowDisk::~SlowDisk() {
    answerAgain();
    failEveryCall(0);
    ::umount2(folder_.c_str(), MNT_DETACH);
    if (server_ > 0) {
        ::kill(server_, SIGKILL);
        ::waitpid(server_, nullptr, 0);
    }
    control_->~Control();
    ::munmap(control_, sizeof(Control));
}

void SlowDisk::setDelay(std::chrono::milliseconds delay) {
    control_->delayMs.store(delay.count());
}

void SlowDisk::refuseModes(bool refuse) {
    control_->refuseModes.store(refuse);
}

void SlowDisk::failEveryCall(int error) {
    control_->failure.store(error);
}

void SlowDisk::stopAnswering() {
    control_->silent.store(true);
}

void SlowDisk::answerAgain() {
    control_->silent.store(false);
}

std::uint64_t SlowDisk::calls() const {
    return control_->calls.load();
}

void SlowDisk::watchCalls(pid_t thread, const std::string& text) {
    control_->watchedThread.store(0);
    const std::size_t length = std::min(text.size(), sizeof control_->watchedText - 1);
    std::memcpy(control_->watchedText, text.data(), length);
    control_->watchedText[length] = '\0';
    control_->watchedCalls.store(0);
    control_->watchedThread.store(thread);
}

std::uint64_t SlowDisk::watchedCalls() const {
    return control_->watchedCalls.load();
}

} // namespace zeltest
