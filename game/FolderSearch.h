#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

// Finding the program folder and the per-user data folder. Each is marked by a label file
// "dirLabel.txt" whose first line names the kind of folder. The program that was started knows
// its own folder: where that is a program folder of the game, it and the data folder beside it
// are the run's, wherever the program was started from (a stick's program started by its full
// path plays on that stick, whatever else is plugged in). Only a program installed elsewhere (a
// lab's own installation) looks for them beside the working folder ("./" and "../zelNoDelete/"),
// then on the removable volumes, where a volume V holds "V/zelvane101/" and "V/zelNoDelete/".

inline constexpr const char* kDataFolderLabel = "directory:zelNoDelete";
inline constexpr const char* kProgramFolderLabel = "directory:zelvaneXXX";
// The course's number, which names the program folder on a volume ("zelvane101").
inline constexpr int kCourseNumber = 101;

// Told by a search before each folder it reads (a label, a listing of volumes, the subfolders
// made): the folder, and whether it is one the search takes for a data folder. A drive that
// answers late is known by it (a caller that waits for the search names the folder it waits
// for).
using FolderReading = std::function<void(const std::string& folder, bool dataFolder)>;

enum class LabelCheck {
    Missing, // the label file is not there, or cannot be read (it is no regular file, or larger
             // than Tarn::kRecordFileLimit), which gets a console line
    Wrong,
    Right,
};

// Reads the first line of the label file (at most 63 characters, a trailing carriage return
// dropped) and accepts it when its first 19 characters equal those of the expected text; a
// shorter line is refused.
LabelCheck checkLabel(const std::string& path, const std::string& expected);
// The same check of a label file's content, read by the caller: Right or Wrong.
LabelCheck checkLabelText(const std::string& content, const std::string& expected);

// The folders that hold removable volumes: "/media/<user>/" and "/run/media/<user>/", <user>
// being the login name of the user running the program.
std::vector<std::string> defaultVolumeRoots();

// The volumes under the roots: the folders directly inside each root in name order, root after
// root, each as a path without a trailing slash. A missing or unreadable root, and an entry that
// is not a folder, are passed over silently.
std::vector<std::string> listVolumes(const std::vector<std::string>& roots);

// The search for the data folder alone: "../zelNoDelete/", else the volumes in order. Prints its
// console lines (when none is found, also where it looked and that the game starts from its
// program folder) and answers the folder found (ending in "/"), or an empty text when none is
// found or a label is wrong. A folder found gets its missing subfolders. The path is as found,
// relative to the working folder for the sibling: findFolders makes it absolute.
// Where data folders lie on more than one volume, the search takes none of them: which is the
// player's is not to be told from the volumes' names. choices then lists them, volume by volume
// in the search's order, for the player to choose from.
std::string findDataFolder(const std::vector<std::string>& volumeRoots,
                           std::vector<std::string>* choices = nullptr);

// The folders a run works with, each an absolute path ending in "/": the program folder
// (resources, default parse files, pilot modules, the parse log), the data folder (the records),
// and the working folder the game was started in (where it writes "passcode.txt"; the program
// folder itself when that is the started program's own, findFolders). They are
// fixed once, at the start, so that a drive pulled and plugged in again at its mount point is
// found again by its path: a path relative to the working folder would go on naming the mount
// that is gone, since the process's working folder stays on it. Only when the working folder
// cannot be named (it was removed before the start) do the paths stay relative, and
// followsRemounts is false. failure holds the reason the game must stop with, or is empty; when
// nothing is found the folders are empty.
struct FolderChoice {
    std::string programFolder; // empty where the data folder stands alone on its volume
    std::string dataFolder;
};

struct GameFolders {
    std::string programFolder;
    std::string dataFolder;
    std::string workingFolder;
    std::string failure;
    bool followsRemounts = true;
    // The volumes' folders when data folders were found on more than one volume (the folders
    // above are then empty): the player chooses (chooseFolders).
    std::vector<FolderChoice> choices;
};

// The game's search for both folders: "./" with "../zelNoDelete/", else the volume holding
// "zelvane<courseNumber>/" and its "zelNoDelete/" (choices when more than one does). Prints its
// console lines.
GameFolders findGameFolders(const std::vector<std::string>& volumeRoots, int courseNumber);
GameFolders findGameFolders(const std::vector<std::string>& volumeRoots, int courseNumber,
                            const FolderReading& reading);

// The one search of a run, whose answer serves the program entry (the lock, the settings, the
// profile) and the game object alike. First the started program's own folder, programPlace (an
// absolute path ending in "/"; none when empty): where its label names it a program folder, it
// and "zelNoDelete/" beside it are the run's, their labels checked as for "./", and "passcode.txt"
// is written in it (it is the working folder of the answer). Else findGameFolders, and when it
// finds neither folder, the data folder alone (findDataFolder) with the working folder as the
// program folder. The data folder is empty when none is found or a label is wrong (the caller
// then ends the program), unless failure says why the game stops or choices lists the volumes'
// folders to choose from. reading, when given, is told each folder read.
GameFolders findFolders(const std::vector<std::string>& volumeRoots, int courseNumber,
                        const std::string& programPlace = {}, const FolderReading& reading = {});

// The folders the player chooses among choices: they are listed on the console, and where it is
// a terminal (console not null) the number typed picks one. Without a console, or at a number
// that is none of them, the answer's failure says which were found and how to start the game
// on one of them.
GameFolders chooseFolders(const GameFolders& found, std::istream* console,
                          const FolderReading& reading = {});
