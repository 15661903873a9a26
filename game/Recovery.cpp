#include "game/Recovery.h"

#include "framework/windows/WinPersistenceLayer.h"
#include "game/Console.h"
#include "platform/Calendar.h"
#include "platform/RegularFile.h"
#include "toolkit/RecordFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The run's folder under the recovery folder, made new: its name is the date, the time and the
// process number, and a further number where a folder of that name is there already.
std::string makeRunFolder(const std::string& recovery, std::string& reason) {
    std::error_code error;
    std::filesystem::create_directories(recovery, error);
    if (error) {
        reason = error.message();
        return {};
    }
    const platform::CalendarTime t = platform::calendar().now();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d-%ld", t.year, t.month + 1,
                  t.dayOfMonth, t.hour, t.minute, t.second, static_cast<long>(::getpid()));
    for (int attempt = 1; attempt < 1000; ++attempt) {
        std::string folder = recovery + stamp;
        if (attempt > 1) {
            folder += "." + std::to_string(attempt);
        }
        if (::mkdir(folder.c_str(), 0700) == 0) {
            return folder + "/";
        }
        if (errno != EEXIST) {
            reason = std::strerror(errno);
            return {};
        }
    }
    reason = "every name for the run's folder is taken";
    return {};
}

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

} // namespace

std::string keepForRecovery(const RecordFiles& records) {
    const std::vector<RecordFiles::WaitingBytes> waiting = records.waitingBytes();
    if (waiting.empty()) {
        return {};
    }
    const std::string local = Tarn::localDataFolder();
    if (local.empty()) {
        consoleLine("The records not saved cannot be kept on this computer: neither "
                    "XDG_DATA_HOME nor HOME names an absolute folder.");
        return {};
    }
    std::string reason;
    const std::string folder = makeRunFolder(local + "/Tarn/recovery/", reason);
    if (folder.empty()) {
        consoleLine("The records not saved cannot be kept in " + local +
                    "/Tarn/recovery/: " + reason + ".");
        return {};
    }
    std::string restore;
    int number = 0;
    int kept = 0;
    for (const RecordFiles::WaitingBytes& record : waiting) {
        ++number;
        const std::string name =
            std::to_string(number) + "." + std::filesystem::path(record.path).filename().string();
        if (platform::makeNewFile(folder + name, record.bytes, 0600, platform::Unguarded::Refuse,
                                  reason) != platform::NewFile::Made) {
            consoleLine("  Not kept: " + record.path + ": " + reason);
            continue;
        }
        ++kept;
        restore += name + ": " + howItGoes(record) + "\n";
    }
    if (kept == 0) {
        std::error_code ignored;
        std::filesystem::remove(folder, ignored);
        return {};
    }
    if (platform::makeNewFile(folder + "restore.txt", restore, 0600, platform::Unguarded::Refuse,
                              reason) != platform::NewFile::Made) {
        consoleLine("  Not kept: " + folder + "restore.txt: " + reason);
    }
    consoleLine("The records not saved are kept on this computer in " + folder +
                " (restore.txt says where each goes).");
    return folder;
}
