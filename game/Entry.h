#pragma once

#include <string>
#include <vector>

// The program's steps from its start to its end: finds the folders once (findFolders: a wrong
// label ends through Zelvane::fatalError, no data folder through quitPrompt, both with exit
// code 1), takes the data folder's lock (a data folder another copy of the game uses ends
// the start with exit code 1, without a prompt), checks that the records can be written there
// and reads the user profile (else ends through Zelvane::fatalError), reads the window width,
// makes the game object with the folders found, runs the framework's frame loop on it and shuts
// down; the lock is released at the end. The command line goes to the window layer, which takes its
// own options from it; the game reads none. Answers the exit code. The removable volumes are
// searched under the given roots (the program's own entry gives the user's). Where data folders
// were found on more than one volume, the player chooses at the console, where it is a
// terminal; without one the start ends through Zelvane::fatalError, naming them.
// The exit statuses: 0 a run that ended with every record written; 1 a start or run that cannot
// go on, its reason on the console; 2 a command line the game does not take (game/main); and
// this one, a run that ended with records it could not write, named on the console.
inline constexpr int kRecordsNotSavedStatus = 3;
// programPlace is the started program's own folder (an absolute path ending in "/"; none when
// empty), which findFolders looks at first.
int zelvaneMain(int argc, char** argv, const std::vector<std::string>& volumeRoots,
                const std::string& programPlace = {});
