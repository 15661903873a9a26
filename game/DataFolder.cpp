#include "game/DataFolder.h"

#include "game/Console.h"
#include "game/StopSignals.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kSubfolders[] = {"persistence", "parseFiles", "passcodes", "data"};

// Writes the file only when nothing of that name exists.
bool writeIfMissing(const fs::path& path, const char* content, std::string& error) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec))) {
        return true;
    }
    std::ofstream out(path, std::ios::binary);
    out << content;
    out.close();
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

// A file or folder below the data folder, by the name given to a call that takes the folder's
// descriptor: the name below it, or its path where the folder is the working folder's (AT_FDCWD).
std::string below(int folder, const std::string& dataFolder, const std::string& name) {
    return folder == AT_FDCWD ? dataFolder + name : name;
}

// Writes a small file in the folder and removes it; the system's reason when it cannot, or an
// empty text. The question is whether the folder takes a write, which the system answers at the
// open (a read-only mount, no permission), the write (a full disk, a quota: the space is taken as
// the data is written) or the close (a network file system sends the data then): the probe is not
// flushed to the disk, which would cost a commit of the file system's journal per folder at every
// start. The probe is made new (a leftover of this process number is removed first, and a
// symbolic link planted under its name only as a link), and a stop signal that ends the process
// during the check removes it too. The folder is place below the descriptor given (a path where
// that is AT_FDCWD), and path is its whole path.
std::string writeProbeAt(int folder, const std::string& place, const std::string& path,
                         const std::function<void()>& answered) {
    const auto heard = [&answered] {
        if (answered) {
            answered();
        }
    };
    const std::string name = ".zelvane-write-check-" + std::to_string(::getpid());
    removeOnStop(path + name);
    const int fd = platform::createNewFileAt(folder, place + name, 0600);
    heard();
    if (fd < 0) {
        const std::string reason = std::strerror(errno);
        removeNothingOnStop();
        return reason;
    }
    static constexpr char kProbe[] = "records\n";
    constexpr auto kSize = static_cast<ssize_t>(sizeof kProbe - 1);
    errno = 0;
    const bool written = ::write(fd, kProbe, kSize) == kSize;
    heard();
    // A short write without an error is a full disk.
    std::string reason = written ? std::string() : std::strerror(errno != 0 ? errno : ENOSPC);
    if (::close(fd) != 0 && reason.empty()) {
        reason = std::strerror(errno);
    }
    heard();
    ::unlinkat(folder, (place + name).c_str(), 0);
    removeNothingOnStop();
    return reason;
}

// Whether a file the game writes, when it exists, opens for writing: opened for appending (and
// closed again, nothing written), as the game opens the research log for every batch of
// entries. The reason when it does not, or an empty text; a file that is not there yet is made
// in its folder, which the probe has checked.
std::string fileUnwritableReasonAt(int folder, const std::string& name) {
    const int fd =
        ::openat(folder, name.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        switch (errno) {
        case ENOENT:
            return {};
        case EISDIR:
            return "it is a folder";
        case ENXIO: // a named pipe that no one reads
            return "it is not a regular file";
        default:
            return std::strerror(errno);
        }
    }
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return regular ? std::string() : "it is not a regular file";
}

// Whether a milestone file can be replaced: the game writes a new file beside it and renames it
// over the old one, which the folder's write permission allows (the probe has checked it), not
// the file's own. The reason when it cannot, or an empty text: a folder in the file's place,
// and in a folder with the sticky bit a file that neither this user nor the folder's owner owns
// (only they may replace it).
std::string milestoneUnreplaceableReason(int persistence, const std::string& name,
                                         const struct stat& folder) {
    struct stat info {};
    if (::fstatat(persistence, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return {};
    }
    if (S_ISDIR(info.st_mode)) {
        return "it is a folder";
    }
    const uid_t user = ::geteuid();
    if ((folder.st_mode & S_ISVTX) != 0 && user != 0 && info.st_uid != user &&
        folder.st_uid != user) {
        return std::strerror(EPERM);
    }
    return {};
}

std::string cannotWrite(const std::string& place, const std::string& reason) {
    return "Cannot write the game's records in " + place + ": " + reason + ".";
}

// The milestone files "*.zvp" of the folder open at the descriptor, in name order, so that an
// answer does not depend on the folder's order. The descriptor is the listing's from then on.
std::vector<std::string> milestoneNames(int persistence) {
    std::vector<std::string> names;
    DIR* listing = ::fdopendir(persistence);
    if (listing == nullptr) {
        ::close(persistence);
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".zvp") == 0) {
            names.push_back(name);
        }
    }
    ::closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::string recordsUnwritableReason(const std::string& folder) {
    return recordsUnwritableReasonAt(AT_FDCWD, folder);
}

std::string recordsUnwritableReasonAt(int folder, const std::string& dataFolder,
                                      const std::function<void()>& answered) {
    const auto heard = [&answered] {
        if (answered) {
            answered();
        }
    };
    for (const std::string& place : {std::string(), std::string("persistence/"),
                                     std::string("passcodes/"), std::string("data/")}) {
        const std::string reason =
            writeProbeAt(folder, below(folder, dataFolder, place), dataFolder + place, answered);
        heard();
        if (!reason.empty()) {
            return cannotWrite(dataFolder + place, reason);
        }
    }
    const std::string log = dataFolder + "log.txt";
    const std::string logReason =
        fileUnwritableReasonAt(folder, below(folder, dataFolder, "log.txt"));
    heard();
    if (!logReason.empty()) {
        return cannotWrite(log, logReason);
    }
    const std::string persistence = dataFolder + "persistence/";
    const int listed = ::openat(folder, below(folder, dataFolder, "persistence").c_str(),
                                O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
    struct stat folderInfo {};
    if (listed < 0 || ::fstat(listed, &folderInfo) != 0) {
        if (listed >= 0) {
            ::close(listed);
        }
        return {};
    }
    // The names are judged below a descriptor of their own: the listing's goes with the listing.
    const int judged = ::fcntl(listed, F_DUPFD_CLOEXEC, 0);
    const std::vector<std::string> milestones = milestoneNames(listed);
    heard();
    if (judged < 0) {
        return {};
    }
    std::string refusal;
    for (const std::string& name : milestones) {
        const std::string reason = milestoneUnreplaceableReason(judged, name, folderInfo);
        heard();
        if (!reason.empty()) {
            refusal = cannotWrite(persistence + name, reason);
            break;
        }
    }
    ::close(judged);
    return refusal;
}

namespace {

// Why the lock file refused its lock. A lock refused on a file open for reading alone says why
// writing was refused: a network file system (NFS) locks only a file open for writing.
std::string lockRefusal(const platform::FileLock& lock) {
    if (lock.error() == EBADF && !lock.writeRefusal().empty()) {
        return "it opens only for reading (" + lock.writeRefusal() +
               "), and its file system locks only a file open for writing";
    }
    return lock.reason();
}

} // namespace

platform::FileLock lockDataFolder(const std::string& folder, std::string& refusal) {
    return lockDataFolderAt(AT_FDCWD, folder, refusal);
}

platform::FileLock lockDataFolderAt(int held, const std::string& folder, std::string& refusal,
                                    const std::function<void()>& answered) {
    refusal.clear();
    const std::string path = folder + kDataFolderLockFile;
    platform::FileLock lock =
        platform::FileLock::takeAt(held, below(held, folder, kDataFolderLockFile),
                                   platform::FileLock::Holder::Awaited, answered);
    switch (lock.state()) {
    case platform::FileLock::State::Held:
        break;
    case platform::FileLock::State::Taken:
        refusal = "Another copy of the game is using " + folder +
                  (lock.holder() != 0 ? " (process " + std::to_string(lock.holder()) + ")" : "") +
                  ". Close it first.";
        break;
    case platform::FileLock::State::Unopened:
        // Most often the folder takes no new file: said as the records check says it.
        refusal = recordsUnwritableReasonAt(held, folder, answered);
        if (refusal.empty()) {
            refusal = cannotWrite(path, lockRefusal(lock));
        }
        break;
    case platform::FileLock::State::Unsupported:
        consoleLine("The data folder " + folder + " cannot be locked (" + lock.reason() +
                    "): start only one copy of the game on it.");
        break;
    }
    return lock;
}

std::string programFilesUnwritableReason(const std::string& programFolder) {
    const std::string folder = programFolder.empty() ? "./" : programFolder;
    if (const std::string reason = writeProbeAt(AT_FDCWD, folder, folder, {}); !reason.empty()) {
        return "Cannot write in the program folder " + folder + ": " + reason + ".";
    }
    const std::string parseLog = folder + "parseLog.txt";
    if (const std::string reason = fileUnwritableReasonAt(AT_FDCWD, parseLog); !reason.empty()) {
        return "Cannot write " + parseLog + " in the program folder: " + reason + ".";
    }
    return {};
}

bool addMissingDataSubfolders(const std::string& folder, const std::function<void()>& answered) {
    bool made = true;
    for (const char* name : kSubfolders) {
        std::error_code ec;
        fs::create_directories(fs::path(folder) / name, ec);
        made = made && !ec;
        if (answered) {
            answered();
        }
    }
    return made;
}

bool layOutDataFolder(const std::string& folder, std::string& error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot make " + folder + ": " + ec.message();
        return false;
    }
    if (!addMissingDataSubfolders(folder + "/")) {
        error = "cannot make the subfolders of " + folder;
        return false;
    }
    const fs::path root(folder);
    return writeIfMissing(root / "dirLabel.txt", "directory:zelNoDelete\n", error) &&
           writeIfMissing(root / "persistence" / "settings.txt",
                          "ResolutionWidth:968\nBkgdMusic:Y\n", error);
}
