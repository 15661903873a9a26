#pragma once

// A small disk of the test's own under a folder, to fill up or make read-only while a game runs
// on it: a tmpfs mounted over the folder in a user and mount namespace that the process makes for
// itself (as `unshare -rm` does), which needs no privilege where the system allows such
// namespaces, as root or as an ordinary user. Only the process that made it and its children see
// it; the folder beneath keeps its content for everyone else.
//
//   std::string why;
//   if (!zeltest::smallDisksAllowed(why)) GTEST_SKIP() << why;
//   ... in the child that runs the game, before it starts a thread:
//   zeltest::SmallDisk disk(folder, 256 << 10);
//   disk.fill(); ... disk.empty(); ... disk.setReadOnly(true);
//   disk.keepWhatItHolds();   // before the child ends: the folder gets the disk's content
//
// It can also go away as a drive does while the game runs on it: pulled (the disk moved aside,
// the folder left empty, as the mount point a pulled stick leaves) and put back; unplugged and
// plugged in again (the mount that went away left dead, a new one at the folder); yanked so that
// every access fails ("Transport endpoint is not connected", as a drive whose driver has gone);
// or unmounted lazily, its mount point left.
#include <cstddef>
#include <filesystem>
#include <string>

namespace zeltest {

// Whether this system lets a process make the namespaces and mount a tmpfs in them (tried in a
// child process); when not, why.
bool smallDisksAllowed(std::string& why);
// Whether it also lets such a process mount a FUSE file system there, which failEveryAccess
// needs; when not, why.
bool deadDrivesAllowed(std::string& why);

class SmallDisk {
public:
    // In a child process only, while it has one thread: the folder's content moves onto a new
    // tmpfs of the size given, mounted over it. A process's disks share its namespaces. A refusal
    // ends the process with status 97, saying why on standard error (smallDisksAllowed tells
    // beforehand).
    SmallDisk(std::filesystem::path folder, std::size_t bytes);
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Takes every byte left with a file of its own at the folder's top; empty removes it.
    void fill();
    void empty();
    // Makes the folder read-only for whatever is opened in it from then on, or writable again:
    // a read-only view of the disk is mounted over it, and taken away again. So the kernel turns
    // a disk read-only after an error, whatever it holds open for writing; a remount of the disk
    // itself would refuse while a file on it is open for writing (the game's lock file).
    void setReadOnly(bool readOnly);
    // Remounts the disk noexec (no file on it may be mapped for execution), or without.
    void setNoExec(bool noExec);
    // The disk moved aside: the folder is the empty folder it was mounted on, until putBack.
    void pull();
    // Every access to the folder and below fails with ENOTCONN, until putBack: a FUSE file
    // system whose server has gone lies over the disk.
    void failEveryAccess();
    // Every access to the folder and below blocks, as on a network home mounted hard whose server
    // has stopped answering: a FUSE file system whose server never answers lies over the disk.
    // putBack ends the blocked accesses (they fail with ENOTCONN) and takes it away. Needs what
    // failEveryAccess needs.
    void stopAnswering();
    // The disk back over the folder, as it was before pull, failEveryAccess or stopAnswering.
    void putBack();
    // The disk unplugged for good, as a stick is pulled: what it holds is kept aside, the disk is
    // emptied and unmounted lazily, so that every path that still leads through the mount that
    // went away (a working folder on it, and any path relative to that) finds nothing there any
    // more, as on the dead mount a pulled stick leaves; the folder is the empty folder it was
    // mounted on. plugIn then mounts a new disk of the same size at the folder with what the first
    // one held, as the system mounts a stick plugged in again at its mount point: only a path
    // that names the folder finds it.
    // plugIn(true) mounts it read-only, as a stick's write-protect switch or a file system the
    // system mounts read-only after an error: a run holding the folder then finds it on another
    // mount. (setReadOnly's view over the same disk leaves a folder held open writable.)
    void unplug();
    void plugIn(bool readOnly = false);
    // Unmounts the disk lazily: the folder is the empty folder it was mounted on, and the disk
    // lives on only for what the process still holds open in it (keepWhatItHolds then keeps
    // nothing).
    void unmountLazily();
    // Copies what the disk holds onto the folder beneath it and unmounts it, so that the test
    // reads afterwards what the run left.
    void keepWhatItHolds();

private:
    std::filesystem::path folder_;
    std::size_t bytes_;
    unsigned long flags_ = 0;   // MS_NOEXEC when the disk is mounted so
    bool readOnlyView_ = false; // a read-only view mounted over the disk
    bool pulled_ = false;
    bool dead_ = false;
    int silentServer_ = -1; // the FUSE device of stopAnswering's file system, while it lies over
};

} // namespace zeltest
