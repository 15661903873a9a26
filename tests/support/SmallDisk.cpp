/*
 * Mounts a size-limited tmpfs over a folder and makes it fill up, turn read-only, vanish or stop
 * responding while a program uses it. The constructor enters the test namespaces before it mounts,
 * and later calls change what lies at the folder's path by stacking, moving or detaching mounts
 * there. Since the path reaches the topmost mount, the flags remember which layers exist, so that
 * the right one is unmounted. Content passes through sibling folders whose names add a suffix to
 * the folder's own. A mount that the system refuses is mostly handed to refuseTestDisk with the
 * reason.
 */
#include "support/SmallDisk.h"

#include "support/TestMounts.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace zeltest {

namespace {

// One name shared by fill, empty and keepWhatItHolds, which leaves this file out of what the
// folder gets back.
constexpr const char* kFiller = "smallDiskFiller";

// Serves first mounts and remounts alike: with MS_REMOUNT in the flags the same call changes the
// tmpfs already there, and the size is named again. For 256 << 10 bytes the options read
// "size=262144,mode=0755". Returns an empty string on success.
std::string mountTmpfs(const std::filesystem::path& at, std::size_t bytes, unsigned long flags) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", at.c_str(), "tmpfs", flags, options.c_str()) != 0) {
        return std::string("mount tmpfs: ") + std::strerror(errno);
    }
    return {};
}

// A FUSE file system over the folder whose server is gone at once: the kernel answers every
// access below it with ENOTCONN. Empty, or why it could not be mounted.
std::string mountDeadDrive(const std::filesystem::path& at) {
    int server = -1;
    std::string refused = mountFuse(at, server);
    // Closing the only end that could answer is what makes the drive dead; stopAnswering keeps its
    // end open instead, so accesses wait.
    if (server >= 0) {
        ::close(server);
    }
    return refused;
}

// Merges into the target: files of the same name are overwritten, others there stay, and symbolic
// links are copied as links, not followed. A failure throws, for example when the target disk is
// too small.
void copyInto(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::copy(from, to,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing |
                              std::filesystem::copy_options::copy_symlinks);
}

} // namespace

bool smallDisksAllowed(std::string& why) {
    return mountAllowedInChild(
        [](const std::filesystem::path& at) { return mountTmpfs(at, 64 << 10, 0); },
        "a user and mount namespace with a tmpfs", why);
}

bool deadDrivesAllowed(std::string& why) {
    // The tmpfs check comes first, so when it fails, its reason is the one left in why.
    return smallDisksAllowed(why) &&
           mountAllowedInChild(mountDeadDrive, "a FUSE mount in a user and mount namespace", why);
}

SmallDisk::SmallDisk(std::filesystem::path folder, std::size_t bytes)
    : folder_(std::move(folder)), bytes_(bytes) {
    std::string refused = enterTestNamespaces();
    if (!refused.empty()) {
        refuseTestDisk(refused);
    }
    // The content goes aside, the disk over the folder, the content onto the disk.
    const std::filesystem::path aside = folder_.string() + ".beforeDisk";
    // A rename leaves the path free for a new, empty directory. That directory is the mount point,
    // and it is what shows when the disk is later pulled or unmounted.
    std::filesystem::rename(folder_, aside);
    std::filesystem::create_directory(folder_);
    refused = mountTmpfs(folder_, bytes_, 0);
    if (!refused.empty()) {
        refuseTestDisk(refused);
    }
    // Only after the mount does the folder's path lead to the tmpfs. If the copy throws, the
    // content is still in the folder set aside, as that is removed last.
    copyInto(aside, folder_);
    std::filesystem::remove_all(aside);
}

void SmallDisk::fill() {
    const std::string path = (folder_ / kFiller).string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    const std::vector<char> block(4096, 'f');
    // A short write counts as progress; the loop ends when a write fails, as on a full disk.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    // Part of a block may still fit.
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
}

void SmallDisk::empty() {
    std::error_code error;
    std::filesystem::remove(folder_ / kFiller, error);
}

void SmallDisk::setReadOnly(bool readOnly) {
    // Keeps at most one view on the disk, so that a single unmount takes it away.
    if (readOnly == readOnlyView_) {
        return;
    }
    if (!readOnly) {
        if (::umount2(folder_.c_str(), MNT_DETACH) != 0) {
            refuseTestDisk(std::string("unmount the read-only view: ") + std::strerror(errno));
        }
        readOnlyView_ = false;
        return;
    }
    // The disk bound over itself, then that mount alone made read-only (keeping the disk's
    // noexec): nothing is open for writing through it.
    if (::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY | flags_,
                nullptr) != 0) {
        refuseTestDisk(std::string("mount a read-only view: ") + std::strerror(errno));
    }
    readOnlyView_ = true;
}

void SmallDisk::setNoExec(bool noExec) {
    // Remembered beyond this call: setReadOnly and plugIn pass the same flags to their mounts.
    flags_ = noExec ? flags_ | MS_NOEXEC : flags_ & ~static_cast<unsigned long>(MS_NOEXEC);
    // The mount the folder shows: the read-only view where there is one (a remount of it that
    // named no MS_BIND and MS_RDONLY would make it writable), else the disk.
    if (readOnlyView_) {
        if (::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY | flags_,
                    nullptr) != 0) {
            refuseTestDisk(std::string("remount the read-only view: ") + std::strerror(errno));
        }
        return;
    }
    const std::string refused = mountTmpfs(folder_, bytes_, MS_REMOUNT | flags_);
    if (!refused.empty()) {
        refuseTestDisk(refused);
    }
}

void SmallDisk::pull() {
    const std::filesystem::path aside = folder_.string() + ".pulled";
    std::filesystem::create_directory(aside);
    // The mount itself moves, with nothing copied, so files open on the disk stay open.
    if (::mount(folder_.c_str(), aside.c_str(), nullptr, MS_MOVE, nullptr) != 0) {
        refuseTestDisk(std::string("move the disk aside: ") + std::strerror(errno));
    }
    pulled_ = true;
}

void SmallDisk::failEveryAccess() {
    const std::string refused = mountDeadDrive(folder_);
    if (!refused.empty()) {
        refuseTestDisk(refused);
    }
    dead_ = true;
}

void SmallDisk::stopAnswering() {
    const std::string refused = mountFuse(folder_, silentServer_);
    if (!refused.empty()) {
        refuseTestDisk(refused);
    }
}

void SmallDisk::putBack() {
    if (silentServer_ >= 0) {
        // The server's end closed: the kernel fails what waits for it, then the mount goes.
        ::close(silentServer_);
        silentServer_ = -1;
        ::umount2(folder_.c_str(), MNT_DETACH);
    }
    // Comes off before the disk is moved back, since it covers the folder's path.
    if (dead_) {
        ::umount2(folder_.c_str(), MNT_DETACH);
        dead_ = false;
    }
    if (!pulled_) {
        return;
    }
    const std::filesystem::path aside = folder_.string() + ".pulled";
    if (::mount(aside.c_str(), folder_.c_str(), nullptr, MS_MOVE, nullptr) != 0) {
        refuseTestDisk(std::string("move the disk back: ") + std::strerror(errno));
    }
    std::filesystem::remove(aside);
    pulled_ = false;
}

void SmallDisk::unplug() {
    const std::filesystem::path aside = folder_.string() + ".unplugged";
    std::filesystem::create_directory(aside);
    copyInto(folder_, aside);
    // Entries go one by one because the folder itself is a mount point and can't be removed.
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        std::filesystem::remove_all(entry.path());
    }
    if (::umount2(folder_.c_str(), MNT_DETACH) != 0) {
        refuseTestDisk(std::string("unplug the disk: ") + std::strerror(errno));
    }
}

void SmallDisk::plugIn(bool readOnly) {
    const std::string refused = mountTmpfs(folder_, bytes_, flags_);
    if (!refused.empty()) {
        refuseTestDisk(refused);
    }
    const std::filesystem::path aside = folder_.string() + ".unplugged";
    copyInto(aside, folder_);
    std::filesystem::remove_all(aside);
    // Read-only comes last, as the copy above needs a writable disk. Without MS_BIND this changes
    // the file system itself, not just one view of it.
    if (readOnly &&
        ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | flags_, nullptr) != 0) {
        refuseTestDisk(std::string("remount the disk read-only: ") + std::strerror(errno));
    }
}

void SmallDisk::unmountLazily() {
    ::umount2(folder_.c_str(), MNT_DETACH);
}

void SmallDisk::keepWhatItHolds() {
    // With a view still on top, the unmount below would take away the view and leave the disk.
    setReadOnly(false);
    // A stop in between is needed: while the disk is mounted, the folder's path can't reach the
    // directory beneath it.
    const std::filesystem::path held = folder_.string() + ".onDisk";
    copyInto(folder_, held);
    std::filesystem::remove(held / kFiller);
    ::umount2(folder_.c_str(), MNT_DETACH);
    copyInto(held, folder_);
    std::filesystem::remove_all(held);
}

} // namespace zeltest
