#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class RecordFiles;

// Plays of a world that its milestone file never got: visits begun while the data folder could
// not be read, held in memory (MileStone) and still not counted at the run's end.
struct HeldPlays {
    std::string path; // the world's milestone file
    int plays = 0;
    int latestTimeTag = 0; // the latest of those visits, as the file's locPlayTimeTag holds one
    std::string why;       // why they could not be counted in the file
};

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
// Plays held (heldPlays) have no bytes of their own to keep: the milestone file they belong in was
// not read. Each is a line of restore.txt alone, with what to count in that file by hand (one
// line, here in two):
//   plays held: count 2 in /media/ann/STICK/zelNoDelete/persistence/drop.zvp, the latest at
//     locPlayTimeTag 481234567
// The folder and its files are readable by the user only, and so is every folder made on the way
// to it, whatever the umask; a folder that was there is left as it was.
//
// The copy never waits long for a drive: the exit comes right after it. The local data folder
// is not used where it is on the file system of the records' own folder (recordsDevice, the
// records' drive: a network home holding both, which stopped answering or is full), nor where it
// does not answer within kRecoveryPlaceLook, nor where the copy there has not ended within
// kRecoveryCopyTime or kept nothing. The copy then goes to a folder of the user's own below
// /var/tmp, the system's place for files that outlive a restart: /var/tmp/Tarn-recovery-<uid>/,
// made readable by the user only, and used only while it is a folder (no symbolic link) that
// belongs to the user. Calls that may reach a drive that does not answer are made on threads of
// their own, which are left to it when they do not answer in time.
//
// The console names the folder, or says why a place was passed over and, when nothing could be
// kept anywhere, that the records are lost. Answers the folder (ending in "/"), or an empty text
// when no record waits and no play is held, or none could be kept.
std::string keepForRecovery(const RecordFiles& records, std::optional<dev_t> recordsDevice,
                            const std::vector<HeldPlays>& heldPlays = {});
