#pragma once

// A FAT32 or exFAT stick of the test's own: an image file formatted by the system's mkfs.fat or
// mkfs.exfat, mounted over a folder by the system's own FUSE driver (fusefat, mount.exfat-fuse),
// in the process's own user and mount namespace, as SmallDisk's disks are. Everything a call on
// the stick answers is the driver's: what FAT refuses that ext4 accepts, docs/testing.md lists.
// It can be pulled mid-play (the driver killed, its mount left dead) and plugged in again (a new
// driver on the same image at the same folder).
//
//   std::string why;
//   if (!zeltest::sticksAllowed(zeltest::StickFormat::Fat, why)) GTEST_SKIP() << why;
//   ... in the child that runs the game, before it starts a thread:
//   zeltest::FatStick stick(folder, zeltest::StickFormat::Fat);
//   stick.pull(); ... stick.plugIn();
//   stick.keepWhatItHolds();   // before the child ends: the folder gets the stick's content
//
// The exFAT driver only asks for a mount over a block device, which a process without the
// system's privileges cannot have; a library the tests build (tests/modules/PlainFuseMount.c),
// preloaded into the driver, makes its mount an ordinary FUSE mount over the image file.
#include <cstddef>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace zeltest {

enum class StickFormat { Fat, Exfat };

// Whether this system has the format's tools and driver and lets a process mount such a stick in
// its own namespaces (tried in a child process); when not, why.
bool sticksAllowed(StickFormat format, std::string& why);

class FatStick {
public:
    // In a child process only, while it has one thread (unless an earlier disk made the
    // namespaces), on the thread that lives as long as the process (the driver ends with that
    // thread): a new image of the size given beside the folder (folder + ".fat.img" or
    // ".exfat.img", left there for the test), mounted over the folder, the folder's content copied
    // onto it (a link is copied as what it leads to: FAT holds no links; no mode is kept). A
    // refusal ends the process with status 97, saying why on standard error.
    FatStick(std::filesystem::path folder, StickFormat format,
             std::size_t bytes = std::size_t{40} << 20);
    // The driver ended as at an unmount: the image holds what was written.
    ~FatStick();
    FatStick(const FatStick&) = delete;
    FatStick& operator=(const FatStick&) = delete;

    // The stick pulled: its driver killed (SIGKILL), the mount left dead over the folder, so that
    // every call below it fails with ENOTCONN ("Transport endpoint is not connected"). The image
    // keeps what the driver had written to it.
    void pull();
    // The stick plugged in again: the dead mount unmounted lazily and a new driver started on the
    // image at the same folder. Its device number is always another (the dead mount is held until
    // the new one is made); the drivers number files in the order they are first looked up, so
    // an inode number may change or stay.
    void plugIn();
    // Copies what the stick holds (plugged in again first, if it was pulled) onto the folder
    // beneath it and unmounts it, so that the test reads afterwards what the run left.
    void keepWhatItHolds();

    const std::filesystem::path& image() const { return image_; }

private:
    void startDriver();
    void stopDriver();

    std::filesystem::path folder_;
    StickFormat format_;
    std::filesystem::path image_;
    pid_t driver_ = -1;
    int mounted_ = -1; // the mount's root, held so that the next mount takes another device
};

} // namespace zeltest
