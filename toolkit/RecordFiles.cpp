#include "toolkit/RecordFiles.h"

#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <list>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// What a record's try finds at the name when the file there is not the run's own.
constexpr const char* kTaken = "another file has taken its name";
// What an append's try finds when the file there may be written but not read: its first line
// cannot be checked.
constexpr const char* kWriteOnly =
    "it may be written but not read (no read permission), so it cannot be told from another "
    "file under its name";
// The mode a record file is made with, less the umask: readable as any file the user makes.
constexpr unsigned kRecordMode = 0666;
// How often settle asks its giveUp.
constexpr auto kGiveUpPoll = std::chrono::milliseconds(5);

// One line on the console, whole whatever other threads write meanwhile.
void say(const std::string& line) {
    std::cout << (line + "\n") << std::flush;
}

// Closes the descriptor when the append is done, whichever way, unless close has closed it.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool open() const { return fd_ >= 0; }
    // The descriptor is gone afterwards, whatever close answers (as the system does).
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Where a record's file is written: a folder's descriptor (AT_FDCWD for the working folder) and
// the name below it.
struct Place {
    int folder = AT_FDCWD;
    std::string name;
};

// Takes a write back: the file cut to the length it had where the write began. Through the
// descriptor while it is open; after a close that failed, through the name, only while the name
// still leads to the same file. Answers 0, or the system's error number when it cannot.
int takeBack(Descriptor& file, const Place& place, const struct stat& before, off_t start) {
    if (file.open()) {
        return ::ftruncate(file.get(), start) == 0 ? 0 : errno;
    }
    const Descriptor again(::openat(place.folder, place.name.c_str(), O_WRONLY | O_CLOEXEC));
    struct stat now {};
    if (again.get() < 0 || ::fstat(again.get(), &now) != 0) {
        return errno;
    }
    if (now.st_dev != before.st_dev || now.st_ino != before.st_ino) {
        return ESTALE;
    }
    return ::ftruncate(again.get(), start) == 0 ? 0 : errno;
}

// What a try that failed left in a file and could not take back: not known to be on the drive
// until it is read back there.
struct LeftInFile {
    std::string bytes;         // as written, a line feed put before the lines included
    off_t at = 0;              // where in the file they begin
    std::size_t lead = 0;      // the line feed put before the lines, when one was (1, else 0)
    std::size_t textStart = 0; // where in the lines' text they begin
};

struct Record {
    std::string path;
    std::string writer;
    bool whole = true;
    bool newOnly = false;           // a whole file not made yet: never written over another
    bool underFree = false;         // made under the first free of its names, path or later
    std::vector<std::string> later; // a new file's other names, in order (makeNewUnderFree)
    std::string content;            // a whole file
    std::vector<std::string> lines; // lines to append
    // An append's bytes of the lines' text (each line with its line feed) known to be in the
    // file: always whole lines.
    std::size_t reached = 0;
    std::optional<LeftInFile> left; // what the last try left, not read back yet
    std::string reason;             // why its last try failed
    bool underWay = false;          // its write is being made now
    bool failed = false;            // a try has failed (written at last, it says so)
    bool toSay = false;             // handed over since its last try: a failure is said
};

// Whether the two records are of the same file and kind, so the later one joins the earlier.
bool sameFile(const Record& a, const Record& b) {
    return a.path == b.path && a.whole == b.whole && !a.underFree && !b.underFree;
}

// The later record joined to the earlier of the same file: its content in place of the older
// one, its lines after the waiting ones. A file not made yet is made new-only whatever content it
// gets meanwhile.
void join(Record& earlier, Record&& later) {
    earlier.writer = std::move(later.writer);
    earlier.newOnly = earlier.newOnly || later.newOnly;
    if (later.whole) {
        earlier.content = std::move(later.content);
    } else {
        earlier.lines.insert(earlier.lines.end(), std::make_move_iterator(later.lines.begin()),
                             std::make_move_iterator(later.lines.end()));
    }
    earlier.toSay = earlier.toSay || later.toSay;
}

// What an append that succeeded put on the drive: where the file ends, and the bytes before.
struct Confirmed {
    off_t end = -1;
    std::string written;
};

// One try at appending the lines that are not in the file yet. A try counts once the batch is
// written, flushed to the disk and the file closed, each without an error; otherwise the batch is
// taken back to where this write began, and where that fails what the write took is kept as left
// in the file, to be read back by the next try. firstLine, when given, is the line the file must
// begin with.
bool appendLines(Record& record, const Place& place, const std::string* firstLine,
                 Confirmed& confirmed) {
    // Opened to be read as well, so its first and last bytes can be looked at and what an
    // earlier try left read back; a file that may only be written is appended to without that
    // look. Never made here: a log that is gone (its folder pulled, its drive unmounted) is a
    // write that fails.
    const char* name = place.name.c_str();
    int fd = ::openat(place.folder, name, O_RDWR | O_APPEND | O_CLOEXEC);
    const bool readable = fd >= 0 || errno != EACCES;
    if (!readable) {
        fd = ::openat(place.folder, name, O_WRONLY | O_APPEND | O_CLOEXEC);
    }
    if (fd < 0) {
        record.reason = std::strerror(errno);
        return false;
    }
    Descriptor file(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        record.reason = std::strerror(errno);
        return false;
    }
    if (firstLine != nullptr) {
        std::string found;
        if (!readable) {
            record.reason = kWriteOnly;
            return false;
        }
        if (!platform::readFirstLine(fd, firstLine->size(), found)) {
            record.reason = std::strerror(errno);
            return false;
        }
        if (found != *firstLine) {
            record.reason = kTaken;
            return false;
        }
    }
    std::string text;
    for (const std::string& line : record.lines) {
        text += line;
        text.push_back('\n');
    }

    // What the last try left counts by the bytes the drive holds at their place once it answers a
    // flush. A flush that answers after an earlier one failed with EIO says nothing of what that
    // failure lost: the system reports a failed write-back to the descriptors open when it
    // happened (the earlier try's, whose flush said so), not to this one, opened after it was
    // reported, whose flush answers for its own writes only. The system may also keep the lost
    // bytes in its cache, marked as written, though the drive never got them (ext4 does after a
    // failed write-back), and serve them to a read. So the system is asked to drop its copy of that
    // part of the file first (POSIX_FADV_DONTNEED drops the cached pages that are clean and not in
    // use, as a failed write-back leaves them), and the read goes to the drive; a page the system
    // keeps all the same (one another program has mapped) is read as the drive's. The lines it
    // holds whole count. Past them, zeros (a file system that kept the new length but not the data)
    // or a part of a line of the batch, up to the file's end, are cut away: the take-back the
    // failure could not make. Other bytes there (or a file that cannot be cut) are left, and the
    // rest follows after a line feed. A drive that does not answer yet keeps it all for the next
    // try.
    Confirmed fromLeft;
    if (record.left) {
        if (::fsync(fd) != 0) {
            record.reason = std::strerror(errno);
            return false;
        }
        const LeftInFile& left = *record.left;
        std::string found;
        if (readable) {
            ::posix_fadvise(fd, left.at, 0, POSIX_FADV_DONTNEED);
            if (!platform::readAt(fd, found, left.bytes.size() + 1, left.at)) {
                record.reason = std::strerror(errno);
                return false;
            }
        }
        const std::size_t same = static_cast<std::size_t>(
            std::mismatch(found.begin(), found.end(), left.bytes.begin(), left.bytes.end()).first -
            found.begin());
        const std::size_t lineFeed =
            same == 0 ? std::string::npos : left.bytes.rfind('\n', same - 1);
        const std::size_t whole = lineFeed == std::string::npos ? 0 : lineFeed + 1;
        const bool onlyOurs = found.size() <= left.bytes.size() &&
                              std::all_of(found.begin() + static_cast<std::ptrdiff_t>(same),
                                          found.end(), [](char c) { return c == '\0'; });
        if (onlyOurs && found.size() > whole) {
            [[maybe_unused]] const int cut = ::ftruncate(fd, left.at + static_cast<off_t>(whole));
        }
        if (whole == left.bytes.size()) {
            fromLeft = {left.at + static_cast<off_t>(whole), left.bytes};
        }
        record.reached = left.textStart + (whole > left.lead ? whole - left.lead : 0);
        record.left.reset();
        if (::fstat(fd, &info) != 0) {
            record.reason = std::strerror(errno);
            return false;
        }
    }

    const std::size_t resume = std::min(record.reached, text.size());
    std::string batch;
    std::string last;
    if (resume < text.size() && info.st_size > 0 &&
        platform::readAt(fd, last, 1, info.st_size - 1) && last != "\n") {
        batch.push_back('\n');
    }
    const std::size_t lead = batch.size();
    batch.append(text, resume, std::string::npos);

    std::size_t done = 0;
    int error = platform::writeAll(fd, batch, done) ? 0 : errno;
    off_t start = info.st_size;
    if (done > 0) {
        // Appended at the end as it was then, which may lie past the length seen before.
        const off_t end = ::lseek(fd, 0, SEEK_CUR);
        start = end >= static_cast<off_t>(done) ? end - static_cast<off_t>(done) : info.st_size;
    }
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
    }
    if (error == 0 && !file.close()) {
        error = errno;
    }
    if (error == 0) {
        record.reached = 0;
        confirmed = batch.empty() ? std::move(fromLeft)
                                  : Confirmed{start + static_cast<off_t>(batch.size()), batch};
        return true;
    }
    record.reason = std::strerror(error);
    if (const int kept = done > 0 ? takeBack(file, place, info, start) : 0; kept != 0) {
        record.reason +=
            std::string("; the part written could not be taken back: ") + std::strerror(kept);
        record.left = LeftInFile{batch.substr(0, done), start, lead, resume};
    }
    return false;
}

// A new file's try: the first of its names that is free, in order, passing over the names other
// waiting records hold.
bool makeUnderFree(Record& record, const std::function<Place(const std::string&)>& placeOf,
                   const std::vector<std::string>& heldByOthers) {
    while (true) {
        if (std::find(heldByOthers.begin(), heldByOthers.end(), record.path) ==
            heldByOthers.end()) {
            const Place place = placeOf(record.path);
            switch (platform::makeNewFileAt(place.folder, place.name, record.content, kRecordMode,
                                            platform::Unguarded::LookFirst, record.reason)) {
            case platform::NewFile::Made:
                return true;
            case platform::NewFile::Failed:
                return false;
            case platform::NewFile::Exists:
                break;
            }
        }
        if (record.later.empty()) {
            record.reason = kTaken;
            return false;
        }
        record.path = record.later.front();
        record.later.erase(record.later.begin());
    }
}

} // namespace

struct RecordFiles::Writer {
    mutable std::mutex mutex;
    std::condition_variable wake;     // the thread's: a round asked for, or the end
    std::condition_variable answered; // a round done, or the thread ended
    std::list<Record> records;        // what waits, in the order the files began to wait
    std::uint64_t asked = 0;          // rounds asked for
    std::uint64_t done = 0;           // rounds done (each begun after its asking)
    bool busy = false;                // the thread is in a call to a drive
    bool stopping = false;
    bool ended = false;
    std::thread thread;
    std::string lastReason;
    std::map<std::string, std::string> firstLines; // appendOnlyTo's files, by path
    std::string refusal;
    std::string folder; // the guarded folder, ending in "/"
    std::shared_ptr<Guard> guard;

    // Asks for a round of writes; the thread starts with the first one.
    void ask(const std::shared_ptr<Writer>& self) {
        ++asked;
        if (!thread.joinable()) {
            thread = std::thread([self] { self->run(); });
        }
        wake.notify_one();
    }

    void run() {
        std::unique_lock lock(mutex);
        while (true) {
            wake.wait(lock, [this] { return stopping || done != asked; });
            if (stopping) {
                break;
            }
            const std::uint64_t round = asked;
            writeRound(lock);
            done = round;
            answered.notify_all();
        }
        ended = true;
        answered.notify_all();
    }

    // Whether the path is below the guarded folder.
    bool guarded(const std::string& path) const {
        return guard != nullptr && !folder.empty() && path.compare(0, folder.size(), folder) == 0;
    }

    // One try at each record, in order: first those outside the guarded folder, which never wait
    // for it, then the folder's, its clearance asked before the first of them, once. Called and
    // answering with the lock held; it is let go while a drive is asked.
    void writeRound(std::unique_lock<std::mutex>& lock) {
        std::optional<Guard::Clearance> clearance;
        std::shared_ptr<Guard> clearedBy; // the guard that answered it
        for (const bool inside : {false, true}) {
            for (auto it = records.begin(); it != records.end() && !stopping;) {
                if (guarded(it->path) != inside) {
                    ++it;
                    continue;
                }
                if (inside && !clearance) {
                    clearedBy = guard;
                    busy = true;
                    lock.unlock();
                    Guard::Clearance answer = clearedBy->clear();
                    lock.lock();
                    busy = false;
                    if (!answer.refusal.empty()) {
                        refusal = answer.refusal;
                    }
                    clearance = std::move(answer);
                    continue;
                }
                it = tryRecord(lock, it, inside ? &*clearance : nullptr, clearedBy.get());
            }
        }
    }

    // One try at the record (through the clearance's folder, for one inside the guarded folder);
    // answers the record after it.
    std::list<Record>::iterator tryRecord(std::unique_lock<std::mutex>& lock,
                                          std::list<Record>::iterator it,
                                          const Guard::Clearance* clearance, Guard* clearedBy) {
        Record& record = *it;
        // A record handed over while the file's earlier one was under way joins that one, once
        // it has failed: lines never go before the lines that wait.
        const auto earlier =
            std::find_if(records.begin(), it, [&](const Record& r) { return sameFile(r, record); });
        if (earlier != it) {
            const bool toSay = record.toSay;
            join(*earlier, std::move(record));
            if (toSay) {
                earlier->toSay = false;
                say(earlier->writer + ": cannot write " + earlier->path + ": " + earlier->reason);
            }
            return records.erase(it);
        }
        Record attempt = record;
        attempt.reason = clearance != nullptr && !clearance->barred.empty() ? clearance->barred
                         : attempt.whole                                    ? refusal
                                                                            : std::string();
        bool written = false;
        Confirmed confirmed;
        if (attempt.reason.empty()) {
            const std::shared_ptr<const platform::Folder> through =
                clearance != nullptr ? clearance->folder : nullptr;
            const std::size_t below = through != nullptr ? folder.size() : 0;
            const auto first = firstLines.find(record.path);
            const std::optional<std::string> firstLine =
                first != firstLines.end() ? std::optional(first->second) : std::nullopt;
            std::vector<std::string> heldByOthers;
            if (record.underFree) {
                for (const Record& other : records) {
                    if (&other != &record) {
                        heldByOthers.push_back(other.path);
                    }
                }
            }
            record.underWay = true;
            busy = true;
            lock.unlock();
            written = tryWrite(attempt, firstLine ? &*firstLine : nullptr, heldByOthers, confirmed,
                               [&](const std::string& path) {
                                   return through != nullptr
                                              ? Place{through->fd(), path.substr(below)}
                                              : Place{AT_FDCWD, path};
                               });
            if (written && clearedBy != nullptr && confirmed.end >= 0) {
                clearedBy->confirmed(attempt.path, confirmed.end, confirmed.written);
            }
            lock.lock();
            busy = false;
            record.underWay = false;
        }
        if (written) {
            if (record.failed) {
                say(record.writer + ": wrote " + attempt.path +
                    ", which could not be written before");
            }
            return records.erase(it);
        }
        record.path = std::move(attempt.path);
        record.later = std::move(attempt.later);
        record.reached = attempt.reached;
        record.left = std::move(attempt.left);
        record.reason = std::move(attempt.reason);
        record.failed = true;
        lastReason = record.reason;
        if (record.toSay) {
            record.toSay = false;
            say(record.writer + ": cannot write " + record.path + ": " + record.reason);
        }
        return std::next(it);
    }

    // One try; on failure, the record's reason says why (and an append's left what of it may
    // be in the file).
    static bool tryWrite(Record& record, const std::string* firstLine,
                         const std::vector<std::string>& heldByOthers, Confirmed& confirmed,
                         const std::function<Place(const std::string&)>& placeOf) {
        if (!record.whole) {
            return appendLines(record, placeOf(record.path), firstLine, confirmed);
        }
        if (!record.newOnly) {
            const Place place = placeOf(record.path);
            return platform::replaceFileAt(place.folder, place.name, record.content, record.reason);
        }
        return makeUnderFree(record, placeOf, heldByOthers);
    }

    // Hands the record over: it joins a waiting record of the same file that is not under way,
    // or waits after the others. Answers whether it may be written now, as far as is known.
    bool submit(Record record, const std::shared_ptr<Writer>& self) {
        const std::lock_guard lock(mutex);
        record.toSay = true;
        const bool refused = record.whole && !refusal.empty();
        const auto same = std::find_if(records.begin(), records.end(), [&](const Record& r) {
            return sameFile(r, record) && !r.underWay;
        });
        bool failing = false;
        if (same != records.end()) {
            failing = same->failed;
            join(*same, std::move(record));
        } else {
            records.push_back(std::move(record));
        }
        ask(self);
        return !failing && !refused;
    }
};

RecordFiles::RecordFiles() : writer_(std::make_shared<Writer>()) {}

RecordFiles::~RecordFiles() {
    std::unique_lock lock(writer_->mutex);
    writer_->stopping = true;
    writer_->wake.notify_one();
    if (!writer_->thread.joinable()) {
        return;
    }
    // A thread held in a call to a drive that does not answer is left to it: it keeps what it
    // needs, and ends when the call does.
    writer_->answered.wait(lock, [this] { return writer_->ended || writer_->busy; });
    const bool ended = writer_->ended;
    lock.unlock();
    if (ended) {
        writer_->thread.join();
    } else {
        writer_->thread.detach();
    }
}

namespace {

// A whole file's record, made new-only or not.
Record wholeRecord(std::string path, std::string content, const std::string& writer, bool newOnly) {
    Record record;
    record.path = std::move(path);
    record.writer = writer;
    record.newOnly = newOnly;
    record.content = std::move(content);
    return record;
}

} // namespace

bool RecordFiles::replace(const std::string& path, std::string content, const std::string& writer) {
    return writer_->submit(wholeRecord(path, std::move(content), writer, false), writer_);
}

bool RecordFiles::makeNew(const std::string& path, std::string content, const std::string& writer) {
    return writer_->submit(wholeRecord(path, std::move(content), writer, true), writer_);
}

bool RecordFiles::makeNewUnderFree(std::vector<std::string> names, std::string content,
                                   const std::string& writer) {
    if (names.empty()) {
        return false;
    }
    Record record = wholeRecord(names.front(), std::move(content), writer, true);
    record.later.assign(std::make_move_iterator(names.begin() + 1),
                        std::make_move_iterator(names.end()));
    record.underFree = true;
    return writer_->submit(std::move(record), writer_);
}

bool RecordFiles::append(const std::string& path, std::vector<std::string> lines,
                         const std::string& writer) {
    Record record;
    record.path = path;
    record.writer = writer;
    record.whole = false;
    record.lines = std::move(lines);
    return writer_->submit(std::move(record), writer_);
}

void RecordFiles::appendOnlyTo(const std::string& path, std::string firstLine) {
    const std::lock_guard lock(writer_->mutex);
    writer_->firstLines[path] = std::move(firstLine);
}

void RecordFiles::refuseWrites(std::string reason) {
    const std::lock_guard lock(writer_->mutex);
    writer_->refusal = std::move(reason);
}

void RecordFiles::keepIn(std::string folder, std::shared_ptr<Guard> guard) {
    const std::lock_guard lock(writer_->mutex);
    writer_->folder = std::move(folder);
    writer_->guard = std::move(guard);
}

void RecordFiles::writeWaiting() {
    const std::lock_guard lock(writer_->mutex);
    if (!writer_->records.empty()) {
        writer_->ask(writer_);
    }
}

bool RecordFiles::settle(std::chrono::steady_clock::time_point until,
                         const std::function<bool()>& giveUp) {
    std::unique_lock lock(writer_->mutex);
    if (writer_->records.empty()) {
        return true;
    }
    writer_->ask(writer_);
    const std::uint64_t round = writer_->asked;
    while (writer_->done < round && !writer_->ended) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) {
            break;
        }
        if (giveUp) {
            lock.unlock();
            const bool given = giveUp();
            lock.lock();
            if (given) {
                break;
            }
        }
        writer_->answered.wait_until(lock, std::min(until, now + kGiveUpPoll));
    }
    return writer_->records.empty();
}

bool RecordFiles::anyWaiting() const {
    const std::lock_guard lock(writer_->mutex);
    return !writer_->records.empty();
}

bool RecordFiles::anyFailing() const {
    const std::lock_guard lock(writer_->mutex);
    return std::any_of(writer_->records.begin(), writer_->records.end(),
                       [](const Record& record) { return record.failed; });
}

bool RecordFiles::failing(const std::string& path) const {
    const std::lock_guard lock(writer_->mutex);
    return std::any_of(writer_->records.begin(), writer_->records.end(),
                       [&](const Record& record) { return record.failed && record.path == path; });
}

std::optional<std::string> RecordFiles::waitingContent(const std::string& path) const {
    const std::lock_guard lock(writer_->mutex);
    for (auto it = writer_->records.rbegin(); it != writer_->records.rend(); ++it) {
        if (it->whole && it->path == path) {
            return it->content;
        }
    }
    return std::nullopt;
}

std::size_t RecordFiles::waitingLines(const std::string& path) const {
    const std::lock_guard lock(writer_->mutex);
    std::size_t lines = 0;
    for (const Record& record : writer_->records) {
        if (!record.whole && record.path == path) {
            lines += record.lines.size();
        }
    }
    return lines;
}

bool RecordFiles::nameTaken(const std::string& path) const {
    // A new file made under the first free of its names that waits after a try that failed (its
    // folder gone) takes, when it is written, the first of them that is free then: the name it
    // would take now is taken too, so the name a new dump chooses now is the one it gets. (One on
    // its first try holds the name it was given, free when it was chosen.)
    std::vector<std::vector<std::string>> underFree;
    {
        const std::lock_guard lock(writer_->mutex);
        for (const Record& record : writer_->records) {
            if (record.path == path) {
                return true;
            }
            if (record.underFree && record.failed) {
                underFree.push_back({record.path});
                underFree.back().insert(underFree.back().end(), record.later.begin(),
                                        record.later.end());
            }
        }
    }
    const auto exists = [](const std::string& name) {
        std::error_code error;
        return std::filesystem::exists(std::filesystem::symlink_status(name, error));
    };
    if (exists(path)) {
        return true;
    }
    return std::any_of(underFree.begin(), underFree.end(), [&](const auto& names) {
        const auto free = std::find_if_not(names.begin(), names.end(), exists);
        return free != names.end() && *free == path;
    });
}

std::vector<std::string> RecordFiles::waitingFiles() const {
    const std::lock_guard lock(writer_->mutex);
    std::vector<std::string> files;
    for (const Record& record : writer_->records) {
        files.push_back(record.whole ? record.path
                                     : record.path + " (" + std::to_string(record.lines.size()) +
                                           (record.lines.size() == 1 ? " line)" : " lines)"));
    }
    return files;
}

std::vector<RecordFiles::WaitingBytes> RecordFiles::waitingBytes() const {
    const std::lock_guard lock(writer_->mutex);
    std::vector<WaitingBytes> records;
    for (const Record& record : writer_->records) {
        if (record.whole) {
            records.push_back(
                {record.path,
                 record.newOnly ? WaitingBytes::Kind::MakeNew : WaitingBytes::Kind::Replace,
                 record.content});
            continue;
        }
        // Every line whole, also one whose first part may have reached the file: a line cut
        // there reads as damaged, a line left out would be lost.
        std::string bytes;
        for (const std::string& line : record.lines) {
            bytes += line + "\n";
        }
        records.push_back({record.path, WaitingBytes::Kind::Append, std::move(bytes)});
    }
    return records;
}

std::string RecordFiles::lastReason() const {
    const std::lock_guard lock(writer_->mutex);
    return writer_->lastReason;
}
