#include "game/DataFolderPresence.h"

#include "game/Console.h"
#include "game/DataFolder.h"
#include "game/FolderSearch.h"
#include "game/UserProfile.h"
#include "platform/RegularFile.h"
#include "toolkit/RecordFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

using State = DataFolderPresence::State;
using Seen = DataFolderPresence::Seen;

// What a look reads of the research log: its first line (the bytes before its first line feed,
// at most kLongest of them), its last kEnd bytes where they stand, and whether the end a former
// look read is still at its place. Or why it was not read (the system's error number; ENOENT
// where there is none).
constexpr std::size_t kLongest = 4096;
constexpr std::size_t kEnd = 64;

struct LogLook {
    int error = 0;
    std::string firstLine;
    DataFolderPresence::LogEnd end;
    bool keepsEnd = true;
};

// Reads count bytes at the offset: all of them, or fewer where the file ends; -1 on an error.
ssize_t readAt(int fd, std::string& bytes, std::size_t count, off_t at) {
    bytes.assign(count, '\0');
    ssize_t got = 0;
    do {
        got = ::pread(fd, bytes.data(), count, at);
    } while (got < 0 && errno == EINTR);
    bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return got;
}

LogLook readLog(const std::string& path, const DataFolderPresence::LogEnd& former) {
    LogLook log;
    // Not waiting on a named pipe in its place, which then reads as no line.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        log.error = errno;
        return log;
    }
    struct stat info {};
    std::string head;
    std::string formerEnd;
    if (::fstat(fd, &info) != 0 || readAt(fd, head, kLongest, 0) < 0) {
        log.error = errno;
    } else {
        log.firstLine = head.substr(0, head.find('\n'));
        log.end.at =
            info.st_size > static_cast<off_t>(kEnd) ? info.st_size - static_cast<off_t>(kEnd) : 0;
        if (readAt(fd, log.end.bytes, kEnd, log.end.at) < 0 ||
            (former.at >= 0 && readAt(fd, formerEnd, former.bytes.size(), former.at) < 0)) {
            log.error = errno;
        }
        log.keepsEnd = former.at < 0 || formerEnd == former.bytes;
    }
    ::close(fd);
    return log;
}

// What a look needs, copied for its thread.
struct Question {
    std::string folder;
    std::string userKey;
    std::string logHeader;
    DataFolderPresence::LogEnd logEnd;
    std::shared_ptr<const platform::FileLock> lock;
};

// Whether the folder is the run's own by what only it has: its profile's UserKey, and its
// research log: the first line, and the last bytes a former look read still at their place (an
// older copy of the folder lacks them). Whichever of the two is there must say so, and one at
// least must be (a profile removed with its folder "persistence/" leaves the log to speak). There
// (with the log's end now in end), or why not.
Seen identify(const Question& q, DataFolderPresence::LogEnd& end) {
    const Seen noProfile{State::NotOwn, "it holds no user profile"};
    UserProfile profile;
    std::string failure;
    bool keyShown = false;
    switch (readUserProfile(q.folder, profile, failure)) {
    case StoredProfile::Read:
        if (profile.userKey != q.userKey) {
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
    if (q.logHeader.empty()) {
        return keyShown ? Seen{} : noProfile;
    }
    const LogLook log = readLog(q.folder + "log.txt", q.logEnd);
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
    if (log.firstLine != q.logHeader) {
        return {State::NotOwn, "its research log is another"};
    }
    if (!log.keepsEnd) {
        return {State::NotOwn, "its research log lacks this run's latest entries"};
    }
    end = log.end;
    return {};
}

DataFolderPresence::Outcome examine(const Question& q) {
    // The label tells a folder that is gone (nothing at its path, or the empty folder a drive
    // was mounted on) from one that is there but does not answer.
    const std::string label = q.folder + "dirLabel.txt";
    const platform::RegularFile file = platform::openRegularFile(label);
    if (file.fd < 0) {
        return {{file.missing ? State::Gone : State::Unreadable, file.reason}, {}, {}};
    }
    ::close(file.fd);
    if (checkLabel(label, kDataFolderLabel) != LabelCheck::Right) {
        return {{State::Gone, {}}, {}, {}};
    }
    // Nothing is done on a folder that is not the run's, its lock file included.
    DataFolderPresence::LogEnd end;
    if (Seen seen = identify(q, end); seen.state != State::There) {
        return {std::move(seen), {}, {}};
    }
    const std::string lockFile = q.folder + kDataFolderLockFile;
    if (q.lock->holds(lockFile)) {
        return {{}, {}, end};
    }
    // No lock of this run is on the file: the folder is back on a new mount, and from now on
    // this lock keeps other copies off it.
    platform::FileLock again =
        platform::FileLock::take(lockFile, platform::FileLock::Holder::AsFound);
    switch (again.state()) {
    case platform::FileLock::State::Held:
        return {{}, std::move(again), end};
    case platform::FileLock::State::Taken:
        return {
            {State::OtherCopy,
             "another copy of the game is using " + q.folder +
                 (again.holder() != 0 ? " (process " + std::to_string(again.holder()) + ")" : "")},
            {},
            end};
    case platform::FileLock::State::Unopened:
    case platform::FileLock::State::Unsupported:
        // The folder is the run's; a lock that cannot be taken here says nothing more, and the
        // writes say for themselves what they cannot do.
        break;
    }
    return {{}, {}, end};
}

} // namespace

DataFolderPresence::~DataFolderPresence() {
    if (records_ != nullptr) {
        records_->checkBeforeWrites(nullptr);
    }
}

void DataFolderPresence::watch(const std::string& folder, const std::string& userKey,
                               RecordFiles* records) {
    folder_ = folder;
    userKey_ = userKey;
    const LogLook log = readLog(folder + "log.txt", {});
    logHeader_ = log.error != 0 ? std::string() : log.firstLine;
    logEnd_ = log.error != 0 ? LogEnd() : log.end;
    if (records_ != nullptr) {
        records_->checkBeforeWrites(nullptr);
    }
    records_ = records;
    if (records_ != nullptr) {
        records_->checkBeforeWrites([this]() -> std::string {
            const Seen seen = look();
            return seen.state == State::OtherCopy ? std::string() : whyNotThere(seen);
        });
    }
}

void DataFolderPresence::hold(platform::FileLock lock) {
    lock_ = std::make_shared<const platform::FileLock>(std::move(lock));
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
        // The answer of a look that came too late says nothing of the folder now.
        unanswered_ = {};
    }
    // The thread owns its question and its answer; a look that never ends keeps them, and
    // nothing of this object.
    auto task = std::make_shared<std::packaged_task<Outcome()>>(
        [q = Question{folder_, userKey_, logHeader_, logEnd_, lock_}] { return examine(q); });
    std::future<Outcome> answer = task->get_future();
    std::thread looker([task] { (*task)(); });
    if (answer.wait_for(kLookDeadline) != std::future_status::ready) {
        looker.detach();
        unanswered_ = std::move(answer);
        return unanswered;
    }
    // Answered: the thread is ending, and is gone (with its hold on the lock) once joined.
    looker.join();
    Outcome outcome = answer.get();
    if (outcome.logEnd.at >= 0) {
        logEnd_ = std::move(outcome.logEnd);
    }
    if (outcome.taken.state() == platform::FileLock::State::Held) {
        lock_ = std::make_shared<const platform::FileLock>(std::move(outcome.taken));
    }
    if (outcome.seen.state == State::OtherCopy && !otherCopySaid_) {
        otherCopySaid_ = true;
        consoleLine("The data folder " + folder_ + ": " + outcome.seen.reason +
                    ". This run's records are not written there from now on, but for its "
                    "research log's entries.");
        if (records_ != nullptr) {
            records_->refuseWrites(outcome.seen.reason);
        }
    }
    return outcome.seen;
}

std::string DataFolderPresence::notThere(const Seen& seen) const {
    const std::string why = whyNotThere(seen);
    return why.empty() ? why : "T" + why.substr(1) + ".";
}

std::string DataFolderPresence::whyNotThere(const Seen& seen) const {
    switch (seen.state) {
    case State::Gone:
        return "the data folder " + folder_ + " is gone";
    case State::Unreadable:
        return "the data folder " + folder_ + " cannot be read (" + seen.reason + ")";
    case State::NotOwn:
        return "the data folder " + folder_ + " is not this run's: " + seen.reason;
    case State::OtherCopy:
        return "the data folder " + folder_ + ": " + seen.reason;
    case State::There:
        break;
    }
    return {};
}
