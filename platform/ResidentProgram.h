#pragma once

#include <string>

namespace platform {

// A program run from a drive that can go away while it runs (a flash drive pulled, a network
// share lost, a FUSE driver ended). The kernel maps the program's file and reads each page of
// its code the first time it is needed, so a page first needed after the drive went away ends
// the process with SIGBUS, whatever it was doing. Such a program is made resident before it
// does anything else: it is read whole and run again from a copy in memory (MemoryFile.h), so
// that nothing of the running process needs the file again. A program on a drive that stays
// (the root's file system, a fixed disk) runs from its file as it is: the copy would only cost
// its start the read.

// What the system tells of the file system a file lies on.
struct FileSystemFacts {
    // The mount's type as /proc/self/mountinfo names it ("ext4", "vfat", "fuse.sshfs"), else
    // as statfs's f_type tells it; empty when neither tells.
    std::string type;
    // The file lies on the file system mounted at "/" (the same device).
    bool rootFileSystem = false;
    // The block device under the file system, or the disk it is a partition of, is marked
    // removable (/sys/dev/block/MAJOR:MINOR/removable).
    bool removableDevice = false;
};

// Whether a file system can go away under a process that runs a file of it: never the root's;
// otherwise one on a removable block device, a FUSE one (its driver may end: exFAT and NTFS
// sticks are often mounted so), a network one, or one of the formats sticks, memory cards and
// discs carry (FAT, exFAT, NTFS, HFS, UDF, ISO 9660), whatever the device says of itself.
bool canGoAway(const FileSystemFacts& facts);

// The facts of the file system that holds the path (facts of nothing, which cannot go away,
// when the path cannot be looked up).
FileSystemFacts fileSystemOf(const std::string& path);

// The type /proc/self/mountinfo's text gives the mount of the device (the last such mount), or
// an empty text.
std::string mountType(const std::string& mountInfo, unsigned major, unsigned minor);

// The running program's file, by its absolute path: the value of the environment variable where
// the process runs from the copy makeProgramResident made (and set the variable for), else the
// file /proc/self/exe names. The variable is removed from the environment, so nothing the program
// starts takes it over; call this before any thread starts. Empty when neither names a file.
std::string runningProgramFile(const char* variable);

enum class Residence {
    Stays,    // the file lies where it cannot go away: the program runs from it
    Resident, // the program runs from its copy in memory
    Refused,  // it can go away and no copy could be made or run: the reason says why
};

// Where the program's file (runningProgramFile's answer) can go away, reads it and runs it again
// from a copy in memory, with the same arguments and environment and the variable naming the
// file; that call never answers. Answers Resident in the copy, Stays where the file cannot go
// away, and Refused (nothing changed) with the reason where the system allows no copy. Call it
// before any thread starts: the new program image replaces the process.
Residence makeProgramResident(const std::string& programFile, char** argv, const char* variable,
                              std::string& reason);

} // namespace platform
