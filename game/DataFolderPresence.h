#pragma once

#include "platform/FileLock.h"

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <sys/types.h>

class RecordFiles;

// Whether the data folder is there for the run's records while the game runs. The folder lives
// on a flash drive or a network home, which can go away mid-run (a stick pulled, a network
// dropped) and come back, or be replaced by another (the next student's stick mounted at the
// same place, with the same label): a record written there would take the place of the other
// student's, and a record made from nothing while the folder is away would take the place of the
// student's real one when it returns. So a record is written only where the folder is the run's
// own:
//   - its label "dirLabel.txt" reads;
//   - it is the run's by what only that folder has: its profile's UserKey is the run's, and its
//     research log begins with the header line the run's log began with at the start and still
//     holds the last bytes it held at the latest look, at their place (the log only grows: an
//     older copy of the folder lacks them);
//   - it is the folder whose lock the run holds: the held lock's file is the one the lock file's
//     name leads to (the same device and inode), or its folder is; otherwise (the folder back on
//     a new mount) the lock is taken anew, and from then on held. The number in the lock file
//     only names another copy to people; it decides nothing.
// A folder another copy of the game has locked meanwhile is the run's, but its whole records are
// not written in it: from then on every one is refused and waits, to be named at the exit. The
// research log's lines are still appended there: only to the run's own log.
//
// Once watching, the folder is looked at before every write of the records (the check
// RecordFiles::checkBeforeWrites is given): while it is not the run's own, nothing is written in
// it and every record waits.
//
// A look is made on a thread of its own, and answered within kLookDeadline: a folder on a network
// home whose server has stopped answering blocks the look (a hard mount never gives up), and the
// look answers Unreadable ("it does not answer") meanwhile, so the main thread goes on and the
// game can say so. No other look starts until that one has ended.
// Main thread only (the looks' own threads touch nothing of this object).
class DataFolderPresence {
public:
    enum class State {
        There,      // the run's own folder, or no folder to check (none set)
        Gone,       // nothing there, or no data folder's label: a drive pulled or unmounted
        Unreadable, // there, but it cannot be read: a drive yanked mid-write, a network that
                    // answers no more (reason says why)
        NotOwn,     // a data folder, but not the run's: another drive at its place (reason says
                    // how it differs)
        OtherCopy,  // the run's, but another copy of the game holds its lock (reason names it)
    };
    struct Seen {
        State state = State::There;
        std::string reason;
    };

    // How long a look is waited for before it is answered as a folder that does not answer: far
    // longer than a look takes on a drive that answers, even a slow one on a busy computer, and
    // the longest the window stands still once when a network home stops answering.
    static constexpr std::chrono::milliseconds kLookDeadline{1000};

    DataFolderPresence() = default;
    ~DataFolderPresence();
    DataFolderPresence(const DataFolderPresence&) = delete;
    DataFolderPresence& operator=(const DataFolderPresence&) = delete;

    // The folder (ending in "/"), the run's UserKey, and the records that are written only in
    // it. The folder's research log's first line, as it reads now, is the run's from then on:
    // call this once the log has been opened (or made) and its header checked. The records are
    // given the check of this folder before their writes.
    void watch(const std::string& folder, const std::string& userKey, RecordFiles* records);
    // The lock the start took on the folder, held from now on (and released with this object).
    void hold(platform::FileLock lock);

    // Looks at the folder now. The first time another copy is found, it is said on the console
    // and the records' whole writes are refused.
    Seen look();
    // What the console and the screen say of a folder that is not there: "The data folder
    // ../zelNoDelete/ is gone." or "... cannot be read (Transport endpoint is not connected).".
    std::string notThere(const Seen& seen) const;
    // The same as the reason a record is not written: "the data folder ../zelNoDelete/ is gone".
    std::string whyNotThere(const Seen& seen) const;
    const std::string& folder() const { return folder_; }

    // The research log's last bytes and where they stood at a look: the log the run writes only
    // grows, so an older copy of it lacks them. at is -1 while none has been read.
    struct LogEnd {
        off_t at = -1;
        std::string bytes;
    };
    // The look's answer, made on its own thread.
    struct Outcome {
        Seen seen;
        platform::FileLock taken; // the folder's lock taken anew, when it was (Held)
        LogEnd logEnd;            // the log's end now, where it was read
    };

private:
    std::string folder_;
    std::string userKey_;
    std::string logHeader_; // the log's first line, without its line feed; empty when unread
    LogEnd logEnd_;         // the log's end at the latest look that read it
    RecordFiles* records_ = nullptr;
    std::shared_ptr<const platform::FileLock> lock_ = std::make_shared<platform::FileLock>();
    std::future<Outcome> unanswered_; // a look that did not answer in time, while it runs
    bool otherCopySaid_ = false;
};
