#pragma once

#include "platform/FileLock.h"
#include "platform/RegularFile.h"

#include <chrono>
#include <functional>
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
// student's real one when it returns.
//
// So the run holds its folder: once the start has made sure of it (its label, the profile's
// UserKey, the research log's header, the lock), watch opens it and keeps it open, and every
// record of the folder is written through it (RecordFiles::keepIn), never by its path: a folder
// mounted at the path meanwhile never gets a byte of them. A look first asks two things of the
// held folder: does it still answer, and does the path still lead to it (the same device and
// inode). While both hold, it is the run's own, whatever staff do inside it (a research log
// collected or cut back to its header, a milestone file deleted). Only when it is lost (its
// drive gone: the descriptor answers ENOTCONN, EIO, ENODEV, ESTALE or ENOENT; or the path leads
// elsewhere) is the folder at the path judged, by what only the run's has:
//   - its label "dirLabel.txt" reads;
//   - its profile's UserKey is the run's, and its research log begins with the header line the
//     run's log began with at the start and still holds, at their place, the last bytes of the
//     latest batch the run's drive confirmed (the log only grows: an older copy of the folder
//     lacks them; bytes the system's cache served after a failed write never count);
//   - it is the folder whose lock the run holds: the held lock's file is the one the lock file's
//     name leads to (the same device and inode), or its folder is; otherwise (the folder back on
//     a new mount) the lock is taken anew, and from then on held. The number in the lock file
//     only names another copy to people; it decides nothing.
// A folder so judged the run's becomes the held one. A folder another copy of the game has locked
// meanwhile is the run's, but its whole records are not written in it: from then on every one is
// refused and waits, to be named at the exit. The research log's lines are still appended there:
// only to the run's own log.
//
// Once watching, the records' writer asks for a look before each round of writes (the guard
// RecordFiles::keepIn is given), on its own thread: while the folder is not the run's own, nothing
// is written in it and every record waits.
//
// A look is made on a thread of its own: a folder on a network home whose server has stopped
// answering blocks it (a hard mount never gives up), and a slow drive (a stick, a home far away)
// answers it late. The frame loop never waits for a look: a world entry hands the look (examiner)
// to a thread of its own and asks for its answer at every frame (game/EntryReads.h). look waits
// for one up to kLookDeadline and answers Unreadable ("it does not answer") meanwhile; an answer
// that comes later still counts where it says the folder is there. No other look starts until
// that one has ended. One examination of the folder runs at a time, a look's or the writer's.
// Main thread only (the looks' and the writer's threads share only the held folder's state).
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

    // How long a look is waited for before it is answered as a folder that does not answer (look),
    // or before the window says the drive is slow to answer (a world entry): far longer than a
    // look takes on a drive that answers in good time, even on a busy computer.
    static constexpr std::chrono::milliseconds kLookDeadline{1000};

    DataFolderPresence();
    ~DataFolderPresence();
    DataFolderPresence(const DataFolderPresence&) = delete;
    DataFolderPresence& operator=(const DataFolderPresence&) = delete;

    // The folder (ending in "/"), the run's UserKey, and the records that are written only in
    // it. The folder is opened and held from now on, and its research log's first line and last
    // bytes, as they read now, are the run's: call this once the log has been opened (or made)
    // and its header checked. The records are written through the held folder, after a look.
    void watch(const std::string& folder, const std::string& userKey, RecordFiles* records);
    // What watch reads of the folder, read beforehand on any thread (the start's, off the frame
    // loop): the folder held open (null where it cannot be opened), and its research log's first
    // line and last bytes as they read then. The second form holds the descriptor given.
    struct Held {
        std::shared_ptr<const platform::Folder> folder;
        std::string logHeader;
        off_t logEndAt = -1; // none known
        std::string logEnd;
    };
    static Held hold(const std::string& folder);
    // answered, when given, is called after each step the drive has answered.
    static Held hold(std::shared_ptr<const platform::Folder> folder,
                     const std::function<void()>& answered = {});
    // watch with what was read beforehand, in place of reading it now.
    void watch(const std::string& folder, const std::string& userKey, RecordFiles* records,
               Held held);
    // The lock the start took on the folder, held from now on (and released with this object).
    void hold(platform::FileLock lock);

    // Looks at the folder now, waiting for the answer up to kLookDeadline. The first time another
    // copy is found, it is said on the console and the records' whole writes are refused
    // (noted). A look that did not answer in time is asked again at the next call: where it has
    // answered that the folder is there by then, that is the answer.
    Seen look();
    // A look to make on a thread of the caller's: it shares only the held folder's state, so a
    // look that never ends keeps nothing else of this object. It calls answered (when given)
    // each time the drive has answered it, or the examination under way before it has ended.
    // Its answer is then given to noted, on the main thread.
    using Examiner = std::function<Seen(const std::function<void()>& answered)>;
    Examiner examiner() const;
    // What the main thread does with a look's answer: another copy's lock refuses the records'
    // whole writes.
    void noted(const Seen& seen);
    // What the console and the screen say of a folder that is not there: "The data folder
    // ../zelNoDelete/ is gone." or "... cannot be read (Transport endpoint is not connected).".
    std::string notThere(const Seen& seen) const;
    // The same as the reason a record is not written: "the data folder ../zelNoDelete/ is gone".
    std::string whyNotThere(const Seen& seen) const;
    const std::string& folder() const { return folder_; }

private:
    // The held folder and what the run knows of it, shared with the looks' threads and the
    // records' writer.
    struct Identity;

    std::string folder_;
    RecordFiles* records_ = nullptr;
    std::shared_ptr<Identity> identity_;
    std::future<Seen> unanswered_; // a look that did not answer in time, while it runs
};
