#pragma once

#include <string>

class RecordFiles;

// The records a run ends without (its data folder gone, full or read-only at the exit) are kept
// on the local disk, so that course staff can put them back: each in a folder of the run's own,
// <local data folder>/Tarn/recovery/<date>-<time>-<process>/, beside the framework's own store
// ($XDG_DATA_HOME, else ~/.local/share). A later run never writes in an earlier run's folder.
// Each record is kept as the bytes the game would have written (RecordFiles::waitingBytes),
// enciphered as it writes them, in a file named by its number and its file's name ("1.log.txt"),
// and the folder's "restore.txt" says for each where it goes and how, a line each:
//   1.log.txt: append to /media/ann/STICK/zelNoDelete/log.txt
//   2.zag.zvp: replace /media/ann/STICK/zelNoDelete/persistence/zag.zvp
//   3.zigdat1a.txt: make /media/ann/STICK/zelNoDelete/data/zigdat1a.txt (only where it is missing)
// The folder and its files are readable by the user only. The console names the folder, or says
// why nothing could be kept. Answers the folder (ending in "/"), or an empty text when no record
// waits or none could be kept.
std::string keepForRecovery(const RecordFiles& records);
