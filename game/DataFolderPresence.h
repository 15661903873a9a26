#pragma once

#include "platform/FileLock.h"

#include <string>

class RecordFiles;

// Whether the data folder is there for the run's records while the game runs. The folder lives
// on a flash drive or a network home, which can go away mid-run (a stick pulled, a network
// dropped) and come back: a record made from nothing while it is away would take the place of
// the student's real one when it returns. So a record is made new only where the folder is there:
// its label "dirLabel.txt" reads, and it is the folder whose lock the run holds (the lock file
// "inUse.lock" taken once more: found taken by this process, the lock it holds is on it; taken
// anew, the folder came back on a new mount and the run holds its lock from now on). A folder
// whose lock another copy of the game took meanwhile is there, but the run's records are not
// written in it: from then on every write is refused and waits, to be named at the exit.
// Main thread only.
class DataFolderPresence {
public:
    enum class State {
        There,      // the run's own folder, or no folder to check (none set)
        Gone,       // nothing there, or no data folder's label: a drive pulled or unmounted
        Unreadable, // there, but its label cannot be read: a drive yanked mid-write, a
                    // network that answers no more (reason says why)
        OtherCopy,  // another copy of the game holds its lock (reason names it)
    };
    struct Seen {
        State state = State::There;
        std::string reason;
    };

    // The folder (ending in "/"), and the records whose writes stop when another copy of the
    // game is found on it.
    void watch(const std::string& folder, RecordFiles* records);
    // The lock the start took on the folder, held from now on (and released with this object).
    void hold(platform::FileLock lock);

    // Looks at the folder now. The first time another copy is found, it is said on the console
    // and the records' writes are refused.
    Seen look();
    // What the console and the screen say of a folder that is not there: "The data folder
    // ../zelNoDelete/ is gone." or "... cannot be read (Transport endpoint is not connected).".
    std::string notThere(const Seen& seen) const;
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
    RecordFiles* records_ = nullptr;
    platform::FileLock lock_;
    bool otherCopySaid_ = false;
};
