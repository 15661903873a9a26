#pragma once

#include "platform/FileLock.h"
#include "platform/RegularFile.h"

#include <functional>
#include <string>

// The per-user data folder "zelNoDelete/": its label "dirLabel.txt", the lock file "inUse.lock",
// the settings "persistence/settings.txt" (with the user profile "persistence/profile.txt"
// beside it), the student's parse files "parseFiles/", pass codes "passcodes/" and data dumps
// "data/". The game also writes in its program folder: the parse log and two pass codes.

// The file whose lock a running game holds, with the folder's own where its file system locks
// folders: one copy of the game uses a data folder at a time, since each keeps the folder's
// records in memory and writes them back whole. It holds the process number of the copy that
// uses the folder. The game leaves it at its end, when it holds no lock any more; removed by hand
// while a copy runs, the folder's lock still keeps a second copy out.
inline constexpr const char* kDataFolderLockFile = "inUse.lock";

// How the game moves a file into its place in the data folder without replacing one that is
// there (a log, a profile or a milestone file made new, another user's file set aside), where the
// folder's file system can refuse a taken name neither at the rename nor by a hard link (FAT
// through a FUSE driver): the name is looked at just before the rename. That is sound there, since
// such a file system is a local disk or stick, where the folder's lock keeps every other copy of
// the game on the computer out: nothing else makes the game's files in the folder meanwhile.
inline constexpr platform::Unguarded kDataFolderMoves = platform::Unguarded::LookFirst;

// Takes the data folder (which ends in "/") for this process: the exclusive lock on its lock
// file, held until the answer is destroyed or the process ends, however it ends. Called before
// anything in the folder is read or written. When the start cannot go on, refusal holds the line
// that says why: another copy holds the folder (the answer is Taken: "Another copy of the game is
// using FOLDER (process N). Close it first.", the process named while it runs), or the lock file
// cannot be made, opened or locked, said as recordsUnwritableReason says a place. Only a file
// system that takes no locks at all gets a console line, and the game goes on.
platform::FileLock lockDataFolder(const std::string& folder, std::string& refusal);
// The same, the lock file named below the data folder's descriptor held by the caller
// (platform::Folder; AT_FDCWD is lockDataFolder): the lock is that folder's.
// answered, when given, is called after each step the drive has answered.
platform::FileLock lockDataFolderAt(int held, const std::string& folder, std::string& refusal,
                                    const std::function<void()>& answered = {});

// Creates whichever of "persistence/", "parseFiles/", "passcodes/" and "data/" is missing in the
// folder (which ends in "/"); nothing that exists is touched. Answers false when one could not be
// made.
// answered, when given, is called after each subfolder the drive has answered for.
bool addMissingDataSubfolders(const std::string& folder,
                              const std::function<void()>& answered = {});

// Whether the game can keep its records in the data folder (which ends in "/"): a small file is
// written and removed in the folder (the research log) and in each of "persistence/",
// "passcodes/" and "data/"; an existing research log "log.txt" must take lines at its end, and
// each milestone file "persistence/*.zvp" must be one the game can replace.
// Answers the first place or file that refuses, with the reason ("Cannot write the game's
// records in PLACE: REASON."), or an empty text when all take their records. A read-only mount,
// a folder without write permission, a full disk, a log without write permission and a folder
// in a record's place all refuse.
std::string recordsUnwritableReason(const std::string& folder);
// The same check of the folder whose descriptor the caller holds (AT_FDCWD is
// recordsUnwritableReason), every file named below it; folder names the places in the answer.
// answered (when given) is called after each file or folder the drive has answered for.
std::string recordsUnwritableReasonAt(int held, const std::string& folder,
                                      const std::function<void()>& answered = {});

// Whether the game can write its files in the program folder (which ends in "/"; empty for the
// working folder): the parse log "parseLog.txt", and the pass codes of the docking mission and
// Sling, "passcode.txt" in the working folder, which is the program folder when the game starts
// from it. A small file is written and removed in the folder, and an existing parse log must open
// for writing. Answers the reason ("Cannot write in the program folder FOLDER: REASON." or
// "Cannot write FILE in the program folder: REASON."), or an empty text.
std::string programFilesUnwritableReason(const std::string& programFolder);

// Lays out a data folder as the build and the installation ship it: the folder, its label, the
// default settings ("ResolutionWidth:968", "BkgdMusic:Y") and the empty subfolders. Each item is
// made only when it is missing; an existing file is never changed. Answers false (with the
// reason in error) when an item could not be made.
bool layOutDataFolder(const std::string& folder, std::string& error);
