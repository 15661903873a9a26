#pragma once

// A folder served through a FUSE file system of the test's own, mounted over it, that answers
// every call the kernel makes (lookup, getattr, open, read, write, fsync, rename, ...) as the
// folder beneath does, only late: as a slow stick or a network home answers. It can also refuse
// to change a file's mode (ENOSYS, as the FAT driver does), fail every call with an error of
// choice, or stop answering and answer again. The mount lives in the process's own user and
// mount namespace, as SmallDisk's do.
//
//   std::string why;
//   if (!zeltest::slowDisksAllowed(why)) GTEST_SKIP() << why;
//   ... in the child that runs the game, before it starts a thread:
//   zeltest::SlowDisk disk(folder, std::chrono::milliseconds(300));
//   ... from any thread of that process, at any time:
//   disk.setDelay(std::chrono::seconds(2)); disk.failEveryCall(EIO); disk.failEveryCall(0);
//
// The server is a process of its own (a child of the process that made the disk, ended with
// it), so a game blocked in a call, or faulting in a page of a file mapped from the disk, never
// holds a lock the server needs. Each call waits its delay in the server, so the kernel waits for
// the answer as for a slow drive; the server answers several calls at once, each after its own
// delay. The kernel is told to cache no entry and no attribute (zero timeouts): every path walk
// and every stat asks the server again, the harsher case (the FAT and exFAT drivers let the
// kernel keep both for a second). File contents are cached as those drivers allow: the page
// cache, dropped at each open; writes go through at once (no write-back cache). What is written
// lands in the folder beneath at once, where the test reads it afterwards.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace zeltest {

// Whether this system lets a process mount a FUSE file system of its own in its own namespaces;
// when not, why.
bool slowDisksAllowed(std::string& why);

class SlowDisk {
public:
    // In a child process only, while it has one thread (unless an earlier disk made the
    // namespaces), on the thread that lives as long as the process (the server ends with that
    // thread): the folder's own content is served through the disk mounted over it. A refusal
    // ends the process with status 97, saying why on standard error.
    explicit SlowDisk(std::filesystem::path folder,
                      std::chrono::milliseconds delay = std::chrono::milliseconds(0),
                      bool refuseModes = false);
    // Unmounts the disk (the folder beneath holds what was written) and ends its server.
    ~SlowDisk();
    SlowDisk(const SlowDisk&) = delete;
    SlowDisk& operator=(const SlowDisk&) = delete;

    // What every call waits before its answer, from the next call on.
    void setDelay(std::chrono::milliseconds delay);
    // Whether a change of mode (chmod, fchmod) is refused with ENOSYS; everything else answers.
    void refuseModes(bool refuse);
    // Every call fails with the error given (EIO, ENOTCONN, ...), after its delay, until
    // failEveryCall(0): the connection stays, so the disk answers again afterwards, as a drive
    // that came back on the same mount.
    void failEveryCall(int error);
    // Every call blocks, those already waiting their delay included, until answerAgain, as a
    // drive that stops answering; then each is answered after what is left of its delay.
    void stopAnswering();
    void answerAgain();
    // The calls the kernel has made to the server so far.
    std::uint64_t calls() const;
    // From now on, counts the calls one thread of the game (its id, as gettid answers it) makes
    // on the paths that hold the text (a file's name, say; a path walk asks for each of its
    // names): where a read happened, seen from outside the game. It replaces the watch before.
    void watchCalls(pid_t thread, const std::string& text);
    std::uint64_t watchedCalls() const;

    // What the test sets and the server reads (in memory the two processes share).
    struct Control;

private:
    std::filesystem::path folder_;
    Control* control_ = nullptr; // shared with the server process
    pid_t server_ = -1;
};

} // namespace zeltest
