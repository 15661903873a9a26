#include "game/FolderSearch.h"

#include "game/Console.h"
#include "game/DataFolder.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kComparedCharacters = 19;
constexpr int kLabelLineMax = 63;

const char* kSiblingData = "../zelNoDelete/";

// Where the entry's search looked, and where the game is meant to start: started from another
// folder, a player sees why the data folder was not found.
std::string searchedPlaces(const std::vector<std::string>& volumeRoots) {
    std::error_code error;
    const fs::path working = fs::current_path(error);
    std::string roots;
    for (const std::string& root : volumeRoots) {
        roots += (roots.empty() ? "" : " and ") + root;
    }
    return std::string("Looked for ") + kSiblingData + " beside the working folder " +
           (error ? std::string(".") : working.string()) +
           " and for zelNoDelete/ on the volumes in " +
           (roots.empty() ? std::string("no volume folder") : roots) +
           ". The game starts from its program folder (build/release/dist/zelvane101 after "
           "scripts/play), beside its data folder zelNoDelete.";
}

} // namespace

LabelCheck checkLabel(const std::string& path, const std::string& expected) {
    // Only a regular file is a label: anything else in its place (a named pipe would block the
    // read) counts as no label, as an unreadable file does.
    const platform::RegularFile label = platform::openRegularFile(path);
    std::FILE* file = label.fd >= 0 ? ::fdopen(label.fd, "r") : nullptr;
    if (file == nullptr) {
        if (label.fd >= 0) {
            ::close(label.fd);
        }
        return LabelCheck::Missing;
    }
    char line[kLabelLineMax + 1] = {};
    if (std::fgets(line, sizeof line, file) == nullptr) {
        line[0] = '\0';
    }
    std::fclose(file);
    std::size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) {
        line[--length] = '\0';
    }
    if (length < kComparedCharacters || expected.size() < kComparedCharacters) {
        return LabelCheck::Wrong;
    }
    return expected.compare(0, kComparedCharacters, line, kComparedCharacters) == 0
               ? LabelCheck::Right
               : LabelCheck::Wrong;
}

std::vector<std::string> defaultVolumeRoots() {
    const passwd* user = getpwuid(getuid());
    if (user == nullptr || user->pw_name == nullptr || user->pw_name[0] == '\0') {
        return {};
    }
    const std::string name = user->pw_name;
    return {"/media/" + name + "/", "/run/media/" + name + "/"};
}

std::vector<std::string> listVolumes(const std::vector<std::string>& roots) {
    std::vector<std::string> volumes;
    for (const std::string& root : roots) {
        std::error_code error;
        fs::directory_iterator it(root, error);
        std::vector<std::string> found;
        for (; !error && it != fs::directory_iterator(); it.increment(error)) {
            std::error_code kindError;
            if (it->is_directory(kindError)) {
                found.push_back(it->path().string());
            }
        }
        std::sort(found.begin(), found.end());
        volumes.insert(volumes.end(), found.begin(), found.end());
    }
    return volumes;
}

std::string findDataFolder(const std::vector<std::string>& volumeRoots) {
    const std::string sibling = std::string(kSiblingData) + "dirLabel.txt";
    switch (checkLabel(sibling, kDataFolderLabel)) {
    case LabelCheck::Wrong:
        consoleLine("ZelNoDelete directory label not correct");
        return {};
    case LabelCheck::Right:
        consoleLine("zelNoDelete dirLabel FOUND");
        addMissingDataSubfolders(kSiblingData);
        return kSiblingData;
    case LabelCheck::Missing:
        break;
    }
    consoleLine("Searching for files on a flash drive");
    for (const std::string& volume : listVolumes(volumeRoots)) {
        const std::string label = volume + "/zelNoDelete/dirLabel.txt";
        const LabelCheck check = checkLabel(label, kDataFolderLabel);
        if (check == LabelCheck::Missing) {
            continue;
        }
        if (check == LabelCheck::Wrong) {
            consoleLine("ZelNoDelete directory label not correct");
            return {};
        }
        consoleLine("Found: " + label);
        const std::string folder = volume + "/zelNoDelete/";
        addMissingDataSubfolders(folder);
        return folder;
    }
    consoleLine("Unable to find zelNoDelete file.");
    consoleLine(searchedPlaces(volumeRoots));
    return {};
}

GameFolders findGameFolders(const std::vector<std::string>& volumeRoots, int courseNumber) {
    GameFolders result;
    switch (checkLabel("./dirLabel.txt", kProgramFolderLabel)) {
    case LabelCheck::Wrong:
        result.failure = "Zelvane directory label not correct.";
        return result;
    case LabelCheck::Right: {
        consoleLine("local dirLabel FOUND");
        result.programFolder = "./";
        const LabelCheck data =
            checkLabel(std::string(kSiblingData) + "dirLabel.txt", kDataFolderLabel);
        if (data == LabelCheck::Missing) {
            result.failure = "Unable to locate zelNoDelete directory.";
        } else if (data == LabelCheck::Wrong) {
            result.failure = "ZelNoDelete directory label not correct";
        } else {
            consoleLine("zelNoDelete dirLabel FOUND");
            result.dataFolder = kSiblingData;
            addMissingDataSubfolders(result.dataFolder);
        }
        return result;
    }
    case LabelCheck::Missing:
        break;
    }
    consoleLine("Searching for dirLabel");
    const std::string programName = "zelvane" + std::to_string(courseNumber);
    for (const std::string& volume : listVolumes(volumeRoots)) {
        const std::string programLabel = volume + "/" + programName + "/dirLabel.txt";
        const LabelCheck program = checkLabel(programLabel, kProgramFolderLabel);
        if (program == LabelCheck::Missing) {
            continue;
        }
        if (program == LabelCheck::Wrong) {
            result.failure = "Zelvane directory label not correct";
            return result;
        }
        consoleLine("Found: " + programLabel);
        const std::string dataLabel = volume + "/zelNoDelete/dirLabel.txt";
        const LabelCheck data = checkLabel(dataLabel, kDataFolderLabel);
        if (data == LabelCheck::Missing) {
            result.failure = "Unable to locate corresponding zelNoDelete directory.";
            return result;
        }
        if (data == LabelCheck::Wrong) {
            result.failure = "ZelNoDelete directory label not correct";
            return result;
        }
        consoleLine("Found: " + dataLabel);
        result.programFolder = volume + "/" + programName + "/";
        result.dataFolder = volume + "/zelNoDelete/";
        addMissingDataSubfolders(result.dataFolder);
        return result;
    }
    return result;
}
