#include "game/FolderSearch.h"

#include "framework/PersistenceLayer.h"
#include "game/Console.h"
#include "game/DataFolder.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kComparedCharacters = 19;
constexpr std::size_t kLabelLineMax = 63;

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

// The working folder as an absolute path ending in "/", or empty when the system cannot name it
// (it was removed).
std::string workingFolderPath() {
    std::error_code error;
    const fs::path working = fs::current_path(error);
    if (error || working.empty()) {
        return {};
    }
    std::string text = working.string();
    if (text.back() != '/') {
        text += '/';
    }
    return text;
}

// A folder found relative to the working folder as an absolute path ending in "/". The system
// names the working folder without links or "..", so a ".." of the folder steps to the working
// folder's parent, as the system would step. A folder that is absolute already stays as it is,
// and so does every folder when the working folder has no name.
std::string absoluteFolder(const std::string& folder, const std::string& working) {
    if (folder.empty() || folder.front() == '/' || working.empty()) {
        return folder;
    }
    std::string text = (fs::path(working) / folder).lexically_normal().string();
    if (text.back() != '/') {
        text += '/';
    }
    return text;
}

// The game's search as the folders were found: relative to the working folder when beside it.
GameFolders searchGameFolders(const std::vector<std::string>& volumeRoots, int courseNumber);

} // namespace

LabelCheck checkLabel(const std::string& path, const std::string& expected) {
    // Only a regular file of a label's size is a label: anything else in its place (a named
    // pipe would block the read, a file of gigabytes fill the memory) counts as no label, as an
    // unreadable file does, with a console line saying why.
    std::string content;
    if (!platform::readFileIfThere(path, content, std::cout, "Folder label",
                                   Tarn::kRecordFileLimit)) {
        return LabelCheck::Missing;
    }
    return checkLabelText(content, expected);
}

LabelCheck checkLabelText(const std::string& content, const std::string& expected) {
    // The first line as the C library's line reader gives it (at most kLabelLineMax
    // characters, ending at a zero byte), its line ends dropped.
    std::string line = content.substr(0, std::min(content.find('\n'), kLabelLineMax));
    line = line.substr(0, line.find('\0'));
    while (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    if (line.size() < kComparedCharacters || expected.size() < kComparedCharacters) {
        return LabelCheck::Wrong;
    }
    return expected.compare(0, kComparedCharacters, line, 0, kComparedCharacters) == 0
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
    GameFolders folders = searchGameFolders(volumeRoots, courseNumber);
    folders.workingFolder = workingFolderPath();
    folders.followsRemounts = !folders.workingFolder.empty();
    folders.programFolder = absoluteFolder(folders.programFolder, folders.workingFolder);
    folders.dataFolder = absoluteFolder(folders.dataFolder, folders.workingFolder);
    return folders;
}

GameFolders findFolders(const std::vector<std::string>& volumeRoots, int courseNumber) {
    GameFolders folders = findGameFolders(volumeRoots, courseNumber);
    if (!folders.failure.empty() || !folders.dataFolder.empty()) {
        return folders;
    }
    // Neither folder found as a pair: the game runs from the working folder with the data
    // folder found alone.
    folders.dataFolder = absoluteFolder(findDataFolder(volumeRoots), folders.workingFolder);
    if (!folders.dataFolder.empty()) {
        folders.programFolder = folders.workingFolder;
    }
    return folders;
}

namespace {

GameFolders searchGameFolders(const std::vector<std::string>& volumeRoots, int courseNumber) {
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

} // namespace
