#include "game/DataFolder.h"

#include <filesystem>
#include <fstream>
#include <system_error>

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

} // namespace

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
