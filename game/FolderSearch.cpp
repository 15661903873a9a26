#include "game/FolderSearch.h"

#include "framework/PersistenceLayer.h"
#include "game/Console.h"
#include "game/DataFolder.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <cstdio>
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

// Tells the caller, where it asked, that the folder of the path is read now.
void tell(const FolderReading& reading, const std::string& path, const std::string& label) {
    if (reading) {
        reading(platform::folderOf(path), label == kDataFolderLabel);
    }
}

// checkLabel, answered is called after each call the label's drive has answered.
LabelCheck checkLabelAnswered(const std::string& path, const std::string& expected,
                              const std::function<void()>& answered);

// checkLabel, told to the caller first and after each call answered.
LabelCheck readLabel(const std::string& path, const std::string& expected,
                     const FolderReading& reading) {
    tell(reading, path, expected);
    return checkLabelAnswered(path, expected, [&] { tell(reading, path, expected); });
}

// Whether the label file is there, a regular file of a label's size, and right; says nothing.
bool checkLabelQuietly(const std::string& path, const std::string& expected,
                       const FolderReading& reading) {
    tell(reading, path, expected);
    std::string content;
    std::string reason;
    return platform::readWholeFile(path, content, reason, Tarn::kRecordFileLimit,
                                   [&] { tell(reading, path, expected); }) ==
               platform::WholeFile::Read &&
           checkLabelText(content, expected) == LabelCheck::Right;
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
GameFolders searchGameFolders(const std::vector<std::string>& volumeRoots, int courseNumber,
                              const FolderReading& reading);

// The started program's own folder, a program folder of the game, and the data folder beside it.
GameFolders programPlaceFolders(const std::string& programPlace, const FolderReading& reading);

// addMissingDataSubfolders, told to the caller first.
void addSubfolders(const std::string& folder, const FolderReading& reading) {
    if (reading) {
        reading(folder, true);
    }
    addMissingDataSubfolders(folder, [&] {
        if (reading) {
            reading(folder, true);
        }
    });
}

// listVolumes, each root told to the caller first.
std::vector<std::string> volumesBelow(const std::vector<std::string>& roots,
                                      const FolderReading& reading) {
    std::vector<std::string> volumes;
    for (const std::string& root : roots) {
        if (reading) {
            reading(root, false);
        }
        const std::vector<std::string> found = listVolumes({root});
        volumes.insert(volumes.end(), found.begin(), found.end());
    }
    return volumes;
}

// findDataFolder, each folder it reads told to the caller.
std::string searchDataFolder(const std::vector<std::string>& volumeRoots,
                             std::vector<std::string>* choices, const FolderReading& reading);

// The program folder's name on a volume ("zelvane101").
std::string programFolderName(int courseNumber) {
    return "zelvane" + std::to_string(courseNumber);
}

// Every volume's data folder with a correct label, each with the program folder beside it where
// that has a correct label too: more than one, and the search takes none (which is the player's
// cannot be told from the volumes' names); one or none, and the search takes what it found.
std::vector<FolderChoice> dataFoldersOnVolumes(const std::vector<std::string>& volumes,
                                               int courseNumber, const FolderReading& reading) {
    std::vector<FolderChoice> found;
    for (const std::string& volume : volumes) {
        if (checkLabelQuietly(volume + "/zelNoDelete/dirLabel.txt", kDataFolderLabel, reading)) {
            const std::string program = volume + "/" + programFolderName(courseNumber) + "/";
            found.push_back(
                {checkLabelQuietly(program + "dirLabel.txt", kProgramFolderLabel, reading) ? program
                                                                                           : "",
                 volume + "/zelNoDelete/"});
        }
    }
    return found;
}

} // namespace

LabelCheck checkLabel(const std::string& path, const std::string& expected) {
    return checkLabelAnswered(path, expected, {});
}

namespace {

LabelCheck checkLabelAnswered(const std::string& path, const std::string& expected,
                              const std::function<void()>& answered) {
    // Only a regular file of a label's size is a label: anything else in its place (a named
    // pipe would block the read, a file of gigabytes fill the memory) counts as no label, as an
    // unreadable file does, with a console line saying why.
    std::string content;
    if (!platform::readFileIfThere(path, content, std::cout, "Folder label", Tarn::kRecordFileLimit,
                                   answered)) {
        return LabelCheck::Missing;
    }
    return checkLabelText(content, expected);
}

} // namespace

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

std::string findDataFolder(const std::vector<std::string>& volumeRoots,
                           std::vector<std::string>* choices) {
    return searchDataFolder(volumeRoots, choices, {});
}

namespace {

std::string searchDataFolder(const std::vector<std::string>& volumeRoots,
                             std::vector<std::string>* choices, const FolderReading& reading) {
    const std::string sibling = std::string(kSiblingData) + "dirLabel.txt";
    switch (readLabel(sibling, kDataFolderLabel, reading)) {
    case LabelCheck::Wrong:
        consoleLine("ZelNoDelete directory label not correct");
        return {};
    case LabelCheck::Right:
        consoleLine("zelNoDelete dirLabel FOUND");
        addSubfolders(kSiblingData, reading);
        return kSiblingData;
    case LabelCheck::Missing:
        break;
    }
    consoleLine("Searching for files on a flash drive");
    const std::vector<std::string> volumes = volumesBelow(volumeRoots, reading);
    for (const std::string& volume : volumes) {
        const std::string label = volume + "/zelNoDelete/dirLabel.txt";
        const LabelCheck check = readLabel(label, kDataFolderLabel, reading);
        if (check == LabelCheck::Missing) {
            continue;
        }
        if (check == LabelCheck::Wrong) {
            consoleLine("ZelNoDelete directory label not correct");
            return {};
        }
        consoleLine("Found: " + label);
        const std::vector<FolderChoice> found =
            dataFoldersOnVolumes(volumes, kCourseNumber, reading);
        if (found.size() > 1) {
            if (choices != nullptr) {
                for (const FolderChoice& choice : found) {
                    choices->push_back(choice.dataFolder);
                }
            }
            return {};
        }
        const std::string folder = volume + "/zelNoDelete/";
        addSubfolders(folder, reading);
        return folder;
    }
    consoleLine("Unable to find zelNoDelete file.");
    consoleLine(searchedPlaces(volumeRoots));
    return {};
}

} // namespace

GameFolders findGameFolders(const std::vector<std::string>& volumeRoots, int courseNumber) {
    return findGameFolders(volumeRoots, courseNumber, {});
}

GameFolders findGameFolders(const std::vector<std::string>& volumeRoots, int courseNumber,
                            const FolderReading& reading) {
    GameFolders folders = searchGameFolders(volumeRoots, courseNumber, reading);
    folders.workingFolder = workingFolderPath();
    folders.followsRemounts = !folders.workingFolder.empty();
    folders.programFolder = absoluteFolder(folders.programFolder, folders.workingFolder);
    folders.dataFolder = absoluteFolder(folders.dataFolder, folders.workingFolder);
    return folders;
}

GameFolders findFolders(const std::vector<std::string>& volumeRoots, int courseNumber,
                        const std::string& programPlace, const FolderReading& reading) {
    if (!programPlace.empty() &&
        checkLabelQuietly(programPlace + "dirLabel.txt", kProgramFolderLabel, reading)) {
        return programPlaceFolders(programPlace, reading);
    }
    GameFolders folders = findGameFolders(volumeRoots, courseNumber, reading);
    if (!folders.failure.empty() || !folders.dataFolder.empty() || !folders.choices.empty()) {
        return folders;
    }
    // Neither folder found as a pair: the game runs from the working folder with the data
    // folder found alone.
    std::vector<std::string> choices;
    folders.dataFolder =
        absoluteFolder(searchDataFolder(volumeRoots, &choices, reading), folders.workingFolder);
    if (!folders.dataFolder.empty()) {
        folders.programFolder = folders.workingFolder;
    }
    for (const std::string& choice : choices) {
        folders.choices.push_back({"", choice});
    }
    return folders;
}

GameFolders chooseFolders(const GameFolders& found, std::istream* console,
                          const FolderReading& reading) {
    GameFolders chosen = found;
    chosen.choices.clear();
    consoleLine("Data folders were found on more than one drive:");
    for (std::size_t i = 0; i < found.choices.size(); ++i) {
        const FolderChoice& choice = found.choices[i];
        consoleLine("  " + std::to_string(i + 1) + ". " + choice.dataFolder +
                    (choice.programFolder.empty()
                         ? std::string()
                         : " (beside the program folder " + choice.programFolder + ")"));
    }
    std::size_t number = 0;
    if (console != nullptr) {
        std::fputs("Type the number of your own data folder and press enter: ", stdout);
        std::fflush(stdout);
        std::string line;
        std::getline(*console, line);
        const std::size_t start = line.find_first_not_of(" \t\r");
        const std::size_t end = line.find_last_not_of(" \t\r");
        const std::string typed =
            start == std::string::npos ? std::string() : line.substr(start, end - start + 1);
        if (!typed.empty() && typed.size() < 4 &&
            typed.find_first_not_of("0123456789") == std::string::npos) {
            number = std::stoul(typed);
        }
    }
    if (number < 1 || number > found.choices.size()) {
        chosen.failure = "The game does not choose among the data folders of several drives. "
                         "Start it from the program folder beside your own data folder "
                         "(zelvane101/zelvane on your drive), or take the other drives out.";
        return chosen;
    }
    const FolderChoice& choice = found.choices[number - 1];
    chosen.programFolder =
        choice.programFolder.empty() ? found.workingFolder : choice.programFolder;
    chosen.dataFolder = choice.dataFolder;
    addSubfolders(chosen.dataFolder, reading);
    consoleLine("Using the data folder " + chosen.dataFolder);
    return chosen;
}

namespace {

GameFolders programPlaceFolders(const std::string& programPlace, const FolderReading& reading) {
    GameFolders result;
    consoleLine("Program folder FOUND: " + programPlace);
    result.programFolder = programPlace;
    result.workingFolder = programPlace;
    const std::string data =
        (fs::path(programPlace) / "../zelNoDelete/").lexically_normal().string();
    switch (readLabel(data + "dirLabel.txt", kDataFolderLabel, reading)) {
    case LabelCheck::Missing:
        result.failure = "Unable to locate zelNoDelete directory.";
        break;
    case LabelCheck::Wrong:
        result.failure = "ZelNoDelete directory label not correct";
        break;
    case LabelCheck::Right:
        consoleLine("zelNoDelete dirLabel FOUND");
        result.dataFolder = data;
        addSubfolders(result.dataFolder, reading);
        break;
    }
    return result;
}

GameFolders searchGameFolders(const std::vector<std::string>& volumeRoots, int courseNumber,
                              const FolderReading& reading) {
    GameFolders result;
    switch (readLabel("./dirLabel.txt", kProgramFolderLabel, reading)) {
    case LabelCheck::Wrong:
        result.failure = "Zelvane directory label not correct.";
        return result;
    case LabelCheck::Right: {
        consoleLine("local dirLabel FOUND");
        result.programFolder = "./";
        const LabelCheck data =
            readLabel(std::string(kSiblingData) + "dirLabel.txt", kDataFolderLabel, reading);
        if (data == LabelCheck::Missing) {
            result.failure = "Unable to locate zelNoDelete directory.";
        } else if (data == LabelCheck::Wrong) {
            result.failure = "ZelNoDelete directory label not correct";
        } else {
            consoleLine("zelNoDelete dirLabel FOUND");
            result.dataFolder = kSiblingData;
            addSubfolders(result.dataFolder, reading);
        }
        return result;
    }
    case LabelCheck::Missing:
        break;
    }
    consoleLine("Searching for dirLabel");
    const std::string programName = programFolderName(courseNumber);
    const std::vector<std::string> volumes = volumesBelow(volumeRoots, reading);
    for (const std::string& volume : volumes) {
        const std::string programLabel = volume + "/" + programName + "/dirLabel.txt";
        const LabelCheck program = readLabel(programLabel, kProgramFolderLabel, reading);
        if (program == LabelCheck::Missing) {
            continue;
        }
        if (program == LabelCheck::Wrong) {
            result.failure = "Zelvane directory label not correct";
            return result;
        }
        consoleLine("Found: " + programLabel);
        const std::string dataLabel = volume + "/zelNoDelete/dirLabel.txt";
        const LabelCheck data = readLabel(dataLabel, kDataFolderLabel, reading);
        if (data == LabelCheck::Missing) {
            result.failure = "Unable to locate corresponding zelNoDelete directory.";
            return result;
        }
        if (data == LabelCheck::Wrong) {
            result.failure = "ZelNoDelete directory label not correct";
            return result;
        }
        consoleLine("Found: " + dataLabel);
        const std::vector<FolderChoice> found =
            dataFoldersOnVolumes(volumes, courseNumber, reading);
        if (found.size() > 1) {
            result.choices = found;
            return result;
        }
        result.programFolder = volume + "/" + programName + "/";
        result.dataFolder = volume + "/zelNoDelete/";
        addSubfolders(result.dataFolder, reading);
        return result;
    }
    return result;
}

} // namespace
