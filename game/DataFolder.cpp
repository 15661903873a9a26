#include "game/DataFolder.h"

#include "game/Console.h"
#include "game/StopSignals.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// Writes a small file in the folder and removes it; the system's reason when it cannot, or an
// empty text. The question is whether the folder takes a write, which the system answers at the
// open (a read-only mount, no permission), the write (a full disk, a quota: the space is taken as
// the data is written) or the close (a network file system sends the data then): the probe is not
// flushed to the disk, which would cost a commit of the file system's journal per folder at every
// start. The probe is made new (a leftover of this process number is removed first, and a
// symbolic link planted under its name only as a link), and a stop signal that ends the process
// during the check removes it too.
std::string writeProbe(const std::string& folder) {
    const std::string path = folder + ".zelvane-write-check-" + std::to_string(::getpid());
    removeOnStop(path);
    const int fd = platform::createNewFile(path, 0600);
    if (fd < 0) {
        const std::string reason = std::strerror(errno);
        removeNothingOnStop();
        return reason;
    }
    static constexpr char kProbe[] = "records\n";
    constexpr auto kSize = static_cast<ssize_t>(sizeof kProbe - 1);
    errno = 0;
    const bool written = ::write(fd, kProbe, kSize) == kSize;
    // A short write without an error is a full disk.
    std::string reason = written ? std::string() : std::strerror(errno != 0 ? errno : ENOSPC);
    if (::close(fd) != 0 && reason.empty()) {
        reason = std::strerror(errno);
    }
    ::unlink(path.c_str());
    removeNothingOnStop();
    return reason;
}

// Whether a file the game writes, when it exists, opens for writing: opened for appending (and
// closed again, nothing written), as the game opens the research log for every batch of
// entries. The reason when it does not, or an empty text; a file that is not there yet is made
// in its folder, which the probe has checked.
std::string fileUnwritableReason(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
std::string milestoneUnreplaceableReason(const fs::path& path, const struct stat& folder) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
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

} // namespace

std::string recordsUnwritableReason(const std::string& folder) {
    for (const std::string& place : {std::string(), std::string("persistence/"),
                                     std::string("passcodes/"), std::string("data/")}) {
        const std::string reason = writeProbe(folder + place);
        if (!reason.empty()) {
            return cannotWrite(folder + place, reason);
        }
    }
    const std::string log = folder + "log.txt";
    if (const std::string reason = fileUnwritableReason(log); !reason.empty()) {
        return cannotWrite(log, reason);
    }
    // The milestone files, in name order, so the answer does not depend on the folder's order.
    const std::string persistence = folder + "persistence/";
    struct stat folderInfo {};
    if (::stat(persistence.c_str(), &folderInfo) != 0) {
        return {};
    }
    std::vector<fs::path> milestones;
    std::error_code error;
    for (fs::directory_iterator it(persistence, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        if (it->path().extension() == ".zvp") {
            milestones.push_back(it->path());
        }
    }
    std::sort(milestones.begin(), milestones.end());
    for (const fs::path& path : milestones) {
        if (const std::string reason = milestoneUnreplaceableReason(path, folderInfo);
            !reason.empty()) {
            return cannotWrite(persistence + path.filename().string(), reason);
        }
    }
    return {};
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
    refusal.clear();
    const std::string path = folder + kDataFolderLockFile;
    platform::FileLock lock = platform::FileLock::take(path);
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
        refusal = recordsUnwritableReason(folder);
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
    if (const std::string reason = writeProbe(folder); !reason.empty()) {
        return "Cannot write in the program folder " + folder + ": " + reason + ".";
    }
    const std::string parseLog = folder + "parseLog.txt";
    if (const std::string reason = fileUnwritableReason(parseLog); !reason.empty()) {
        return "Cannot write " + parseLog + " in the program folder: " + reason + ".";
    }
    return {};
}

bool addMissingDataSubfolders(const std::string& folder) {
    bool made = true;
    for (const char* name : kSubfolders) {
        std::error_code ec;
        fs::create_directories(fs::path(folder) / name, ec);
        made = made && !ec;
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
