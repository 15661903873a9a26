#include "platform/ResidentProgram.h"

#include "platform/MemoryFile.h"
#include "platform/RegularFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// The most a program file may hold: a larger one is not copied. The game's program holds a few
// megabytes, some tens with the sanitizers built in.
constexpr std::size_t kProgramLimit = std::size_t{512} << 20;

// The name /proc/self/exe gives a program run from a memory file.
constexpr std::string_view kMemoryFileName = "/memfd:";

// Types of file systems that live on a network or on a medium made to be taken out, whatever
// its device says of itself (a USB card reader's disk often says it is fixed).
constexpr std::string_view kTypesThatGoAway[] = {
    "nfs",   "nfs4",  "cifs", "smb3",  "smbfs", "9p",      "ceph", "afs",    "vfat",
    "msdos", "exfat", "ntfs", "ntfs3", "hfs",   "hfsplus", "udf",  "iso9660"};

// statfs's magic numbers for the same, where /proc/self/mountinfo cannot be read.
struct Magic {
    unsigned long value;
    const char* type;
};
constexpr Magic kMagics[] = {
    {0x65735546UL, "fuse"}, {0x6969UL, "nfs"},        {0xFF534D42UL, "cifs"},
    {0xFE534D42UL, "smb3"}, {0x517BUL, "smbfs"},      {0x01021997UL, "9p"},
    {0x4d44UL, "vfat"},     {0x2011BAB0UL, "exfat"},  {0x5346544eUL, "ntfs"},
    {0x482bUL, "hfsplus"},  {0x15013346UL, "udf"},    {0x9660UL, "iso9660"},
    {0xEF53UL, "ext4"},     {0x01021994UL, "tmpfs"},  {0x9123683EUL, "btrfs"},
    {0x58465342UL, "xfs"},  {0x794c7630UL, "overlay"}};

std::string fileText(const std::string& path) {
    std::string content;
    std::string reason;
    return readWholeFile(path, content, reason, 1 << 20) == WholeFile::Read ? content
                                                                            : std::string();
}

// The path a link names, or an empty text.
std::string linkTarget(const char* link) {
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(link, target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
        return {};
    }
    target.resize(static_cast<std::size_t>(length));
    return target;
}

bool runsFromMemory() {
    return linkTarget("/proc/self/exe").rfind(kMemoryFileName, 0) == 0;
}

// Whether the block device, or the disk it is a partition of, says it is removable.
bool removable(unsigned major, unsigned minor) {
    const std::string device =
        "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
    for (const std::string& flag : {device + "/removable", device + "/../removable"}) {
        const std::string text = fileText(flag);
        if (!text.empty()) {
            return text[0] == '1';
        }
    }
    return false;
}

} // namespace

bool canGoAway(const FileSystemFacts& facts) {
    if (facts.rootFileSystem) {
        return false;
    }
    if (facts.removableDevice) {
        return true;
    }
    const std::string_view type = facts.type;
    if (type == "fuse" || type == "fuseblk" || type.rfind("fuse.", 0) == 0) {
        return true;
    }
    for (const std::string_view goesAway : kTypesThatGoAway) {
        if (type == goesAway) {
            return true;
        }
    }
    return false;
}

std::string mountType(const std::string& mountInfo, unsigned major, unsigned minor) {
    // A line: ID PARENT MAJOR:MINOR ROOT MOUNTPOINT OPTIONS [FIELDS...] - TYPE SOURCE OPTIONS
    const std::string device = std::to_string(major) + ":" + std::to_string(minor);
    std::istringstream lines(mountInfo);
    std::string type;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string id;
        std::string parent;
        std::string numbers;
        if (!(words >> id >> parent >> numbers) || numbers != device) {
            continue;
        }
        const std::size_t separator = line.find(" - ");
        if (separator == std::string::npos) {
            continue;
        }
        std::istringstream rest(line.substr(separator + 3));
        std::string found;
        if (rest >> found) {
            type = found;
        }
    }
    return type;
}

FileSystemFacts fileSystemOf(const std::string& path) {
    FileSystemFacts facts;
    struct stat file {};
    struct stat root {};
    if (::stat(path.c_str(), &file) != 0) {
        return facts;
    }
    facts.rootFileSystem = ::stat("/", &root) == 0 && root.st_dev == file.st_dev;
    const unsigned major = ::major(file.st_dev);
    const unsigned minor = ::minor(file.st_dev);
    facts.type = mountType(fileText("/proc/self/mountinfo"), major, minor);
    struct statfs system {};
    if (facts.type.empty() && ::statfs(path.c_str(), &system) == 0) {
        for (const Magic& magic : kMagics) {
            if (static_cast<unsigned long>(system.f_type) == magic.value) {
                facts.type = magic.type;
            }
        }
    }
    facts.removableDevice = removable(major, minor);
    return facts;
}

std::string runningProgramFile(const char* variable) {
    const char* passed = std::getenv(variable);
    std::string file = passed != nullptr && passed[0] == '/' && runsFromMemory()
                           ? std::string(passed)
                           : linkTarget("/proc/self/exe");
    ::unsetenv(variable);
    return file.rfind(kMemoryFileName, 0) == 0 ? std::string() : file;
}

Residence makeProgramResident(const std::string& programFile, char** argv, const char* variable,
                              std::string& reason) {
    if (runsFromMemory()) {
        return Residence::Resident;
    }
    if (programFile.empty() || !canGoAway(fileSystemOf(programFile))) {
        return Residence::Stays;
    }
    std::string content;
    std::string unread;
    const WholeFile read = readWholeFile(programFile, content, unread, kProgramLimit);
    if (read != WholeFile::Read) {
        reason = read == WholeFile::Missing ? std::string("no such file") : unread;
        return Residence::Refused;
    }
    reason = elfFault(content, "a program");
    if (!reason.empty()) {
        return Residence::Refused;
    }
    const int fd = executableMemoryFile(nameOf(programFile), content, reason);
    if (fd < 0) {
        return Residence::Refused;
    }
    content = std::string();
    // What the program printed so far is printed once, not again by the copy.
    std::fflush(nullptr);
    ::setenv(variable, programFile.c_str(), 1);
    ::fexecve(fd, argv, environ);
    reason = std::string("the system does not run it from memory (") + std::strerror(errno) + ")";
    ::unsetenv(variable);
    ::close(fd);
    return Residence::Refused;
}

} // namespace platform
