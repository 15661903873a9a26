// Which file systems count as able to go away under a program run from them, and how the mount
// of a file is told from the system's table of mounts.
#include "platform/ResidentProgram.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(ResidentProgram, FileSystemsThatCanGoAway) {
    const struct {
        const char* type;
        bool root;
        bool removable;
        bool goesAway;
    } cases[] = {
        {"ext4", false, false, false},      // a fixed disk's
        {"ext4", true, false, false},       // the root's
        {"xfs", false, false, false},       //
        {"btrfs", false, false, false},     //
        {"tmpfs", false, false, false},     // in memory already
        {"overlay", false, false, false},   // a container's root layers
        {"ext4", false, true, true},        // a stick formatted ext4
        {"vfat", false, false, true},       // a stick in a card reader that says it is fixed
        {"msdos", false, false, true},      //
        {"exfat", false, false, true},      //
        {"ntfs3", false, false, true},      //
        {"fuse", false, false, true},       // a FUSE driver, which may end
        {"fuseblk", false, false, true},    // exFAT and NTFS through FUSE over a device
        {"fuse.sshfs", false, false, true}, //
        {"nfs", false, false, true},        // the network's
        {"nfs4", false, false, true},       //
        {"cifs", false, false, true},       //
        {"smb3", false, false, true},       //
        {"iso9660", false, false, true},    // a disc
        {"vfat", true, true, false},        // a system started from its stick: nothing to do
        {"", false, false, false},          // nothing told
    };
    for (const auto& c : cases) {
        platform::FileSystemFacts facts;
        facts.type = c.type;
        facts.rootFileSystem = c.root;
        facts.removableDevice = c.removable;
        EXPECT_EQ(platform::canGoAway(facts), c.goesAway)
            << c.type << (c.root ? " root" : "") << (c.removable ? " removable" : "");
    }
}

// A mount's line holds any number of optional fields before " - " and the type; the device is
// told by both its numbers (8:1 is not 8:17).
TEST(ResidentProgram, MountTypeIsFoundByTheDevicesNumbers) {
    const std::string table =
        "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
        "40 22 8:17 / /media/ann/STICK rw,nosuid,nodev shared:20 - vfat /dev/sdb1 rw\n"
        "41 22 0:52 / /media/ann/EXSTICK rw,nosuid shared:21 master:3 - fuseblk /dev/sdc1 rw\n"
        "43 22 0:60 / /mnt/share rw shared:1 master:2 unbindable - nfs4 server:/share rw\n";
    EXPECT_EQ(platform::mountType(table, 8, 1), "ext4");
    EXPECT_EQ(platform::mountType(table, 8, 17), "vfat");
    EXPECT_EQ(platform::mountType(table, 0, 52), "fuseblk");
    EXPECT_EQ(platform::mountType(table, 0, 60), "nfs4");
    EXPECT_EQ(platform::mountType(table, 8, 2), "");
    EXPECT_EQ(platform::mountType("", 8, 1), "");
}

} // namespace
