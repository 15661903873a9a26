#include "game/DataFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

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

// Writes a small file in the folder, flushed to the disk, and removes it; the system's reason
// when it cannot, or an empty text.
std::string writeProbe(const std::string& folder) {
    const std::string path = folder + ".zelvane-write-check-" + std::to_string(::getpid());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return std::strerror(errno);
    }
    static constexpr char kProbe[] = "records\n";
    constexpr auto kSize = static_cast<ssize_t>(sizeof kProbe - 1);
    errno = 0;
    const bool written = ::write(fd, kProbe, kSize) == kSize && ::fsync(fd) == 0;
    // A short write without an error is a full disk.
    std::string reason = written ? std::string() : std::strerror(errno != 0 ? errno : ENOSPC);
    if (::close(fd) != 0 && reason.empty()) {
        reason = std::strerror(errno);
    }
    ::unlink(path.c_str());
    return reason;
}

} // namespace

std::string recordsUnwritableReason(const std::string& folder) {
    for (const std::string& place : {std::string(), std::string("persistence/"),
                                     std::string("passcodes/"), std::string("data/")}) {
        const std::string reason = writeProbe(folder + place);
        if (!reason.empty()) {
            return "Cannot write the game's records in " + folder + place + ": " + reason + ".";
        }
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
