#include "game/DataFolderPresence.h"

#include "framework/PersistenceLayer.h"
#include "game/Console.h"
#include "game/DataFolder.h"
#include "game/FolderSearch.h"
#include "game/UserProfile.h"
#include "platform/RegularFile.h"
#include "platform/Thread.h"
#include "toolkit/RecordFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

using State = DataFolderPresence::State;
using Seen = DataFolderPresence::Seen;

constexpr const char* kLabelFile = "dirLabel.txt";
constexpr const char* kLogFile = "log.txt";
// The longest first line of the research log read (a header is far shorter), and how many of
// the log's last bytes are kept to know it by.
constexpr std::size_t kLongest = 4096;
constexpr std::size_t kEnd = 64;

// The research log's last bytes and where they stand: the log the run writes only grows, so an
// older copy of it lacks them. at is -1 while none is known.
struct LogEnd {
    off_t at = -1;
    std::string bytes;
};

// Whether the held folder's descriptor says that the folder is lost: its drive gone (a FUSE
// driver killed, a stick pulled, an NFS handle gone stale) or the folder removed.
bool lostFolder(int error) {
    return error == ENOTCONN || error == EIO || error == ENODEV || error == ESTALE ||
           error == ENOENT;
}

// What a look read of the research log: its first line and whether the bytes of a known end are
// at their place; or why it was not read (the system's error number, ENOENT where there is none).
struct LogLook {
    int error = 0;
    std::string firstLine;
    bool keepsEnd = true;
};

LogLook readLog(int folder, const LogEnd& known) {
    LogLook log;
    // Not waiting on a named pipe in its place, which then reads as no line.
    const int fd = ::openat(folder, kLogFile, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        log.error = errno;
        return log;
    }
    std::string end;
    if (!platform::readFirstLine(fd, kLongest, log.firstLine) ||
        (known.at >= 0 && !platform::readAt(fd, end, known.bytes.size(), known.at))) {
        log.error = errno;
    }
    log.keepsEnd = known.at < 0 || end == known.bytes;
    ::close(fd);
    return log;
}

std::string reasonNotThere(const std::string& folder, const Seen& seen) {
    switch (seen.state) {
    case State::Gone:
        return "the data folder " + folder + " is gone";
    case State::Unreadable:
        return "the data folder " + folder + " cannot be read (" + seen.reason + ")";
    case State::NotOwn:
        return "the data folder " + folder + " is not this run's: " + seen.reason;
    case State::OtherCopy:
        return "the data folder " + folder + ": " + seen.reason;
    case State::There:
        break;
    }
    return {};
}

} // namespace

struct DataFolderPresence::Identity final : RecordFiles::Guard {
    // Fixed when the folder is watched.
    std::string folder;
    std::string userKey;
    std::string logHeader; // the log's first line, without its line feed; empty when unread

    std::mutex examining;                         // one examination at a time
    std::mutex mutex;                             // what follows
    std::shared_ptr<const platform::Folder> held; // null while none is
    std::shared_ptr<const platform::FileLock> lock = std::make_shared<platform::FileLock>();
    LogEnd logEnd; // known to be on the drive
    bool otherCopySaid = false;

    // The folder as it is now, and the one to write in while it is the run's.
    struct Examined {
        Seen seen;
        std::shared_ptr<const platform::Folder> held;
    };

    Examined examine(const std::function<void()>& answered = {}) {
        const auto answer = [&answered] {
            if (answered) {
                answered();
            }
        };
        const std::lock_guard one(examining);
        answer();
        std::shared_ptr<const platform::Folder> was;
        LogEnd known;
        {
            const std::lock_guard guard(mutex);
            was = held;
            known = logEnd;
        }
        // The held folder first: while it answers and the path leads to it, it is the run's.
        if (was != nullptr) {
            struct stat info {};
            struct stat named {};
            const bool answers = ::fstat(was->fd(), &info) == 0;
            const int error = errno;
            answer();
            if (!answers) {
                if (!lostFolder(error)) {
                    return {{State::Unreadable, std::strerror(error)}, nullptr};
                }
            } else if (::stat(folder.c_str(), &named) == 0 && named.st_dev == info.st_dev &&
                       named.st_ino == info.st_ino) {
                answer();
                return {lockFound(*was, true), was};
            }
            answer();
        }
        // Lost: the folder at the path is judged, through a descriptor of its own, which is held
        // from then on where it is the run's. The label tells a folder that is gone (nothing at
        // its path, or the empty folder a drive was mounted on) from one that is there but does
        // not answer.
        const std::shared_ptr<const platform::Folder> found = platform::Folder::open(folder);
        const int error = errno;
        answer();
        if (found == nullptr) {
            return {{error == ENOENT || error == ENOTDIR ? State::Gone : State::Unreadable,
                     std::strerror(error)},
                    nullptr};
        }
        std::string label;
        std::string reason;
        switch (platform::readWholeFileAt(found->fd(), kLabelFile, label, reason,
                                          Tarn::kRecordFileLimit, answered)) {
        case platform::WholeFile::Missing:
            return {{State::Gone, {}}, nullptr};
        case platform::WholeFile::Unreadable:
            return {{State::Unreadable, reason}, nullptr};
        case platform::WholeFile::Read:
            break;
        }
        if (checkLabelText(label, kDataFolderLabel) != LabelCheck::Right) {
            return {{State::Gone, {}}, nullptr};
        }
        // Nothing is done on a folder that is not the run's, its lock file included.
        Seen seen = identify(found->fd(), known);
        answer();
        if (seen.state != State::There) {
            return {std::move(seen), nullptr};
        }
        {
            const std::lock_guard guard(mutex);
            held = found;
        }
        return {lockFound(*found, false), found};
    }

    // Whether the folder at found is the run's own by what only it has: its profile's UserKey,
    // and its research log: the first line, and the last bytes the run's drive confirmed still at
    // their place (an older copy of the folder lacks them). Whichever of the two is there must
    // say so, and one at least must be (a profile removed with its folder "persistence/" leaves
    // the log to speak). There, or why not.
    Seen identify(int found, const LogEnd& known) const {
        const Seen noProfile{State::NotOwn, "it holds no user profile"};
        UserProfile profile;
        std::string failure;
        bool keyShown = false;
        switch (readUserProfileAt(found, folder, profile, failure)) {
        case StoredProfile::Read:
            if (profile.userKey != userKey) {
                return {State::NotOwn, "its profile holds another UserKey"};
            }
            keyShown = true;
            break;
        case StoredProfile::Missing:
            break;
        case StoredProfile::Unreadable:
            return {State::Unreadable, failure};
        case StoredProfile::Refused:
            return {State::NotOwn, failure};
        }
        if (logHeader.empty()) {
            return keyShown ? Seen{} : noProfile;
        }
        const LogLook log = readLog(found, known);
        switch (log.error) {
        case 0:
            break;
        case ENOENT:
            return {State::NotOwn, "it holds no research log"};
        case EACCES:
            // A log the student may only write (staff collect it so) cannot show its header; the
            // profile's key speaks for the folder.
            return keyShown ? Seen{} : noProfile;
        default:
            return {State::Unreadable, std::strerror(log.error)};
        }
        if (log.firstLine != logHeader) {
            return {State::NotOwn, "its research log is another"};
        }
        if (!log.keepsEnd) {
            return {State::NotOwn, "its research log lacks this run's latest entries"};
        }
        return {};
    }

    // The run's folder (held open as in) and its lock: held by the run on the held folder (intact,
    // the folder the lock was taken on), or on the lock file the path leads to; else taken anew
    // in the folder (the folder back on a new mount), with a mode that never waits. Another copy's
    // lock is said once.
    Seen lockFound(const platform::Folder& in, bool intact) {
        std::shared_ptr<const platform::FileLock> current;
        {
            const std::lock_guard guard(mutex);
            current = lock;
        }
        const std::string lockFile = folder + kDataFolderLockFile;
        if (current->state() == platform::FileLock::State::Held &&
            (intact || current->holds(lockFile))) {
            return {};
        }
        platform::FileLock again = platform::FileLock::takeAt(in.fd(), kDataFolderLockFile,
                                                              platform::FileLock::Holder::AsFound);
        switch (again.state()) {
        case platform::FileLock::State::Held: {
            const std::lock_guard guard(mutex);
            lock = std::make_shared<const platform::FileLock>(std::move(again));
            return {};
        }
        case platform::FileLock::State::Taken:
            break;
        case platform::FileLock::State::Unopened:
        case platform::FileLock::State::Unsupported:
            // The folder is the run's; a lock that cannot be taken here says nothing more, and
            // the writes say for themselves what they cannot do.
            return {};
        }
        const Seen seen{
            State::OtherCopy,
            "another copy of the game is using " + folder +
                (again.holder() != 0 ? " (process " + std::to_string(again.holder()) + ")" : "")};
        bool say = false;
        {
            const std::lock_guard guard(mutex);
            say = !std::exchange(otherCopySaid, true);
        }
        if (say) {
            consoleLine("The data folder " + folder + ": " + seen.reason +
                        ". This run's records are not written there from now on, but for its "
                        "research log's entries.");
        }
        return seen;
    }

    Clearance clear() override {
        Examined examined = examine();
        Clearance clearance;
        switch (examined.seen.state) {
        case State::OtherCopy:
            clearance.refusal = examined.seen.reason;
            [[fallthrough]];
        case State::There:
            clearance.folder = std::move(examined.held);
            break;
        case State::Gone:
        case State::Unreadable:
        case State::NotOwn:
            clearance.barred = reasonNotThere(folder, examined.seen);
            break;
        }
        return clearance;
    }

    void confirmed(const std::string& path, off_t end, const std::string& written) override {
        if (path != folder + kLogFile) {
            return;
        }
        const std::size_t kept = std::min(written.size(), kEnd);
        const std::lock_guard guard(mutex);
        logEnd = {end - static_cast<off_t>(kept), written.substr(written.size() - kept)};
    }
};

DataFolderPresence::DataFolderPresence() : identity_(std::make_shared<Identity>()) {}

DataFolderPresence::~DataFolderPresence() {
    if (records_ != nullptr) {
        records_->keepIn({}, nullptr);
    }
}

void DataFolderPresence::watch(const std::string& folder, const std::string& userKey,
                               RecordFiles* records) {
    watch(folder, userKey, records, hold(folder));
}

DataFolderPresence::Held DataFolderPresence::hold(const std::string& folder) {
    return hold(platform::Folder::open(folder));
}

DataFolderPresence::Held DataFolderPresence::hold(std::shared_ptr<const platform::Folder> folder,
                                                  const std::function<void()>& answered) {
    const auto heard = [&answered] {
        if (answered) {
            answered();
        }
    };
    Held held;
    held.folder = std::move(folder);
    // The log as the start left it: its header, and its end, where the start found or made it.
    const int log = held.folder != nullptr ? ::openat(held.folder->fd(), kLogFile,
                                                      O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)
                                           : -1;
    heard();
    struct stat info {};
    if (log >= 0 && ::fstat(log, &info) == 0 &&
        platform::readFirstLine(log, kLongest, held.logHeader)) {
        heard();
        const off_t at =
            info.st_size > static_cast<off_t>(kEnd) ? info.st_size - static_cast<off_t>(kEnd) : 0;
        if (platform::readAt(log, held.logEnd, kEnd, at)) {
            held.logEndAt = at;
        }
    } else {
        held.logHeader.clear();
    }
    if (log >= 0) {
        ::close(log);
    }
    return held;
}

void DataFolderPresence::watch(const std::string& folder, const std::string& userKey,
                               RecordFiles* records, Held held) {
    if (records_ != nullptr) {
        records_->keepIn({}, nullptr);
    }
    auto identity = std::make_shared<Identity>();
    {
        const std::lock_guard guard(identity_->mutex);
        identity->lock = identity_->lock;
    }
    folder_ = folder;
    identity->folder = folder;
    identity->userKey = userKey;
    identity->held = std::move(held.folder);
    identity->logHeader = std::move(held.logHeader);
    if (held.logEndAt >= 0) {
        identity->logEnd.at = held.logEndAt;
        identity->logEnd.bytes = std::move(held.logEnd);
    }
    identity_ = std::move(identity);
    records_ = records;
    if (records_ != nullptr) {
        records_->keepIn(folder, identity_);
    }
}

void DataFolderPresence::hold(platform::FileLock lock) {
    const std::lock_guard guard(identity_->mutex);
    identity_->lock = std::make_shared<const platform::FileLock>(std::move(lock));
}

DataFolderPresence::Seen DataFolderPresence::look() {
    if (folder_.empty()) {
        return {};
    }
    const Seen unanswered{State::Unreadable, "it does not answer"};
    if (unanswered_.valid()) {
        if (unanswered_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            return unanswered;
        }
        // A drive that answers late answers all the same: a folder found there counts. Any other
        // answer may be old by now, and the folder is looked at again.
        const Seen late = unanswered_.get();
        if (late.state == State::There || late.state == State::OtherCopy) {
            noted(late);
            return late;
        }
    }
    std::future<Seen> answer =
        platform::callOnItsOwnThread<Seen>([examine = examiner()] { return examine({}); });
    if (answer.wait_for(kLookDeadline) != std::future_status::ready) {
        unanswered_ = std::move(answer);
        return unanswered;
    }
    const Seen seen = answer.get();
    noted(seen);
    return seen;
}

DataFolderPresence::Examiner DataFolderPresence::examiner() const {
    if (folder_.empty()) {
        return [](const std::function<void()>&) { return Seen{}; };
    }
    return [identity = identity_](const std::function<void()>& answered) {
        return identity->examine(answered).seen;
    };
}

void DataFolderPresence::noted(const Seen& seen) {
    if (seen.state == State::OtherCopy && records_ != nullptr) {
        records_->refuseWrites(seen.reason);
    }
}

std::string DataFolderPresence::notThere(const Seen& seen) const {
    const std::string why = whyNotThere(seen);
    return why.empty() ? why : "T" + why.substr(1) + ".";
}

std::string DataFolderPresence::whyNotThere(const Seen& seen) const {
    return reasonNotThere(folder_, seen);
}
