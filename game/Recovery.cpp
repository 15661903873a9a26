#include "game/Recovery.h"

#include "framework/windows/WinPersistenceLayer.h"
#include "game/Console.h"
#include "game/GameConstants.h"
#include "platform/Calendar.h"
#include "platform/RegularFile.h"
#include "platform/Thread.h"
#include "toolkit/RecordFiles.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// What a run ends without: the records that wait, and the plays held in memory.
struct Kept {
    std::vector<RecordFiles::WaitingBytes> records;
    std::vector<HeldPlays> plays;
};
// Opens the place (a folder), making it where it is missing: its descriptor, or -1 with the reason.
using Opener = int (*)(const std::string& place, std::string& reason);

// The system's place for files that outlive a restart, shared by every user of the computer.
constexpr const char* kSharedPlace = "/var/tmp/";

// The call's answer, made on a thread of its own, or none when it has not answered by the time.
template <class Result>
std::optional<Result> answeredBy(Clock::time_point until, std::function<Result()> call) {
    std::future<Result> answer = platform::callOnItsOwnThread(std::move(call));
    if (answer.wait_until(until) != std::future_status::ready) {
        return std::nullopt;
    }
    return answer.get();
}

// The device of the file system a folder is on, or would be made on: that of the nearest of it
// and the folders above it that is there; or why none can be looked at.
struct Device {
    dev_t device = 0;
    std::string reason;
};

Device deviceOf(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    while (true) {
        struct stat status {};
        if (::stat(path.c_str(), &status) == 0) {
            return {status.st_dev, {}};
        }
        const std::filesystem::path above = std::filesystem::path(path).parent_path();
        if (errno != ENOENT || above.empty() || above.string() == path) {
            return {0, std::strerror(errno)};
        }
        path = above.string();
    }
}

// A copy of the records in a place, or why none was made there.
struct Copy {
    std::string folder;              // the run's folder, ending in "/", when it holds a record
    std::vector<std::string> failed; // the records not kept there, a console line each
    std::string reason;              // why nothing was kept
};

std::string howItGoes(const RecordFiles::WaitingBytes& record) {
    switch (record.kind) {
    case RecordFiles::WaitingBytes::Kind::Append:
        return "append to " + record.path;
    case RecordFiles::WaitingBytes::Kind::MakeNew:
        return "make " + record.path + " (only where it is missing)";
    case RecordFiles::WaitingBytes::Kind::Replace:
        break;
    }
    return "replace " + record.path;
}

std::string howToCount(const HeldPlays& held) {
    return "plays held: count " + std::to_string(held.plays) + " in " + held.path +
           ", the latest at locPlayTimeTag " + std::to_string(held.latestTimeTag);
}

// Closes the descriptor when it goes.
struct Held {
    int fd;
    ~Held() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// The run's folder in the place (its descriptor), made new: its name is the stamp, with a further
// number where a folder of that name is there already. Made through the place's descriptor and
// used through its own, readable by the user only: a folder put at its name afterwards never
// gets a record. -1 with reason when none can be made.
int makeRunFolder(int place, const std::string& stamp, std::string& name, std::string& reason) {
    for (int attempt = 1; attempt < 1000; ++attempt) {
        name = attempt > 1 ? stamp + "." + std::to_string(attempt) : stamp;
        if (::mkdirat(place, name.c_str(), 0700) != 0) {
            if (errno == EEXIST) {
                continue;
            }
            reason = std::strerror(errno);
            return -1;
        }
        const int fd =
            ::openat(place, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            reason = std::strerror(errno);
            return -1;
        }
        // The umask may have taken the user's own rights away; no other's were given. A file
        // system that keeps no modes answers with the folder as it is.
        [[maybe_unused]] const int kept = ::fchmod(fd, 0700);
        return fd;
    }
    reason = "every name for the run's folder is taken";
    return -1;
}

// Copies the records into a folder of the run's own in the place, which open opens (-1 with the
// reason when it cannot).
Copy copyRecords(const std::string& place, Opener open, const std::string& stamp,
                 const Kept& kept) {
    Copy copy;
    const Held folder{open(place, copy.reason)};
    if (folder.fd < 0) {
        return copy;
    }
    std::string name;
    const Held run{makeRunFolder(folder.fd, stamp, name, copy.reason)};
    if (run.fd < 0) {
        return copy;
    }
    std::string restore;
    int number = 0;
    std::string reason;
    for (const RecordFiles::WaitingBytes& record : kept.records) {
        ++number;
        const std::string file =
            std::to_string(number) + "." + std::filesystem::path(record.path).filename().string();
        if (platform::makeNewFileAt(run.fd, file, record.bytes, 0600, platform::Unguarded::Refuse,
                                    reason) != platform::NewFile::Made) {
            copy.failed.push_back("  Not kept: " + record.path + ": " + reason);
            copy.reason = reason;
            continue;
        }
        restore += file + ": " + howItGoes(record) + "\n";
    }
    for (const HeldPlays& held : kept.plays) {
        restore += howToCount(held) + "\n";
    }
    if (restore.empty()) {
        copy.failed.clear();
        ::unlinkat(folder.fd, name.c_str(), AT_REMOVEDIR);
        return copy;
    }
    if (platform::makeNewFileAt(run.fd, "restore.txt", restore, 0600, platform::Unguarded::Refuse,
                                reason) != platform::NewFile::Made) {
        copy.failed.push_back("  Not kept: " + place + name + "/restore.txt: " + reason);
    }
    copy.folder = place + name + "/";
    return copy;
}

// The local data folder's recovery folder, made where it is missing (with the folders above it),
// as any folder of the user's own data.
int openOwnPlace(const std::string& place, std::string& reason) {
    if (!platform::makePrivateFolders(place, reason)) {
        return -1;
    }
    const int fd = ::open(place.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
    }
    return fd;
}

// The user's folder in the shared place, made where it is missing. Anyone may make a name
// there: a folder found under it is used only when it is a folder itself (no symbolic link) and
// the user's own. One found is left with its mode; one made here is the user's only.
int openSharedPlace(const std::string& place, std::string& reason) {
    // Named without its closing separator, which would have the system follow a link there.
    const std::string folder = place.substr(0, place.find_last_not_of('/') + 1);
    const bool made = ::mkdir(folder.c_str(), 0700) == 0;
    if (!made && errno != EEXIST) {
        reason = std::strerror(errno);
        return -1;
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // A link there is refused with ELOOP, or with ENOTDIR where a folder is asked for.
        const int error = errno;
        struct stat link {};
        const bool isLink = ::lstat(folder.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
        reason = isLink ? "it is a symbolic link" : std::strerror(error);
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        reason = std::strerror(errno);
    } else if (status.st_uid != ::geteuid()) {
        reason = "it belongs to another user";
    }
    if (!reason.empty()) {
        ::close(fd);
        return -1;
    }
    if (made) {
        [[maybe_unused]] const int kept = ::fchmod(fd, 0700);
    }
    return fd;
}

// Keeps the records in the place within its time, saying on the console what it came to: the
// run's folder, or why nothing was kept there. Answers the folder, or an empty text.
std::string keepIn(const std::string& place, Opener open, const std::string& stamp,
                   const std::shared_ptr<const Kept>& kept) {
    const std::optional<Copy> copy =
        answeredBy<Copy>(Clock::now() + kRecoveryCopyTime, [place, open, stamp, kept] {
            return copyRecords(place, open, stamp, *kept);
        });
    if (!copy || copy->folder.empty()) {
        consoleLine("The records not saved cannot be kept in " + place + ": " +
                    (copy ? copy->reason : std::string("it does not answer")) + ".");
        return {};
    }
    for (const std::string& line : copy->failed) {
        consoleLine(line);
    }
    consoleLine("The records not saved are kept on this computer in " + copy->folder +
                " (restore.txt says where each goes).");
    return copy->folder;
}

// The run's folder's name: the date, the time and the process number.
std::string runStamp() {
    const platform::CalendarTime t = platform::calendar().now();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d-%ld", t.year, t.month + 1,
                  t.dayOfMonth, t.hour, t.minute, t.second, static_cast<long>(::getpid()));
    return stamp;
}

} // namespace

std::string keepForRecovery(const RecordFiles& records, std::optional<dev_t> recordsDevice,
                            const std::vector<HeldPlays>& heldPlays) {
    const auto kept = std::make_shared<const Kept>(Kept{records.waitingBytes(), heldPlays});
    if (kept->records.empty() && kept->plays.empty()) {
        return {};
    }
    const std::string stamp = runStamp();
    const std::string local = Tarn::localDataFolder();
    if (local.empty()) {
        consoleLine("The records not saved cannot be kept in the user's data folder: neither "
                    "XDG_DATA_HOME nor HOME names an absolute folder.");
    } else {
        const std::string place = local + "/Tarn/recovery/";
        const std::optional<Device> device = answeredBy<Device>(
            Clock::now() + kRecoveryPlaceLook, [place] { return deviceOf(place); });
        if (!device || !device->reason.empty()) {
            consoleLine("The records not saved cannot be kept in " + place + ": " +
                        (device ? device->reason : std::string("it does not answer")) + ".");
        } else if (recordsDevice && device->device == *recordsDevice) {
            consoleLine("The records not saved are not kept in " + place +
                        ": it is on the drive they could not be written to.");
        } else if (std::string folder = keepIn(place, openOwnPlace, stamp, kept); !folder.empty()) {
            return folder;
        }
    }
    const std::string shared =
        kSharedPlace + std::string("Tarn-recovery-") + std::to_string(::geteuid()) + "/";
    if (std::string folder = keepIn(shared, openSharedPlace, stamp, kept); !folder.empty()) {
        return folder;
    }
    consoleLine("The records not saved are lost: nothing of them could be kept on this computer.");
    return {};
}
