#include "toolkit/RecordFiles.h"

#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <sys/stat.h>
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

// Reads up to size bytes at the place; answers how many (fewer at the file's end), or -1 with
// errno set.
ssize_t readAt(int fd, char* data, std::size_t size, off_t at) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, data + got, size - got, at + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// Whether the file's first line (its bytes before the first line feed, or all of them) is the
// line.
bool firstLineIs(int fd, const std::string& line) {
    std::string head(line.size() + 1, '\0');
    const ssize_t got = readAt(fd, head.data(), head.size(), 0);
    const auto size = static_cast<ssize_t>(line.size());
    return (got == size || (got == size + 1 && head.back() == '\n')) &&
           head.compare(0, line.size(), line) == 0;
}

// What reading bytes back at their place found.
enum class ReadBack { Same, Other, Unanswered };

// Reads the bytes back at their place from the drive: the system's copy of that part of the file
// is dropped first, so the read is the drive's (after a flush that the drive answered, the copy
// holds nothing the drive lacks; after one that failed, it may hold what the drive never got).
ReadBack readBack(int fd, off_t at, const std::string& bytes) {
    ::posix_fadvise(fd, at, static_cast<off_t>(bytes.size()), POSIX_FADV_DONTNEED);
    std::string found(bytes.size(), '\0');
    const ssize_t got = readAt(fd, found.data(), found.size(), at);
    if (got < 0) {
        return ReadBack::Unanswered;
    }
    return static_cast<std::size_t>(got) == bytes.size() && found == bytes ? ReadBack::Same
                                                                           : ReadBack::Other;
}

// Takes a write back: the file cut to the length it had where the write began. Through the
// descriptor while it is open; after a close that failed, through the name, only while the name
// still leads to the same file. Answers 0, or the system's error number when it cannot.
int takeBack(Descriptor& file, const std::string& path, const struct stat& before, off_t start) {
    if (file.open()) {
        return ::ftruncate(file.get(), start) == 0 ? 0 : errno;
    }
    const Descriptor again(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    struct stat now {};
    if (again.get() < 0 || ::fstat(again.get(), &now) != 0) {
        return errno;
    }
    if (now.st_dev != before.st_dev || now.st_ino != before.st_ino) {
        return ESTALE;
    }
    return ::ftruncate(again.get(), start) == 0 ? 0 : errno;
}

} // namespace

// One try at appending the lines that are not in the file yet. A try counts once the batch is
// written, flushed to the disk and the file closed, each without an error; otherwise the batch is
// taken back to where this write began, and where that fails what the write took is kept as left
// in the file, to be read back by the next try.
bool RecordFiles::appendLines(Record& record) {
    const std::string& path = record.path;
    // Opened to be read as well, so its first and last bytes can be looked at and what an
    // earlier try left read back; a file that may only be written is appended to without that
    // look. Never made here: a log that is gone (its folder pulled, its drive unmounted) is a
    // write that fails.
    int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    const bool readable = fd >= 0 || errno != EACCES;
    if (!readable) {
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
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
    if (const auto first = firstLines_.find(path); first != firstLines_.end()) {
        if (!readable) {
            record.reason = kWriteOnly;
            return false;
        }
        if (!firstLineIs(fd, first->second)) {
            record.reason = kTaken;
            return false;
        }
    }
    const FileId id{info.st_dev, info.st_ino};
    std::string text;
    for (const std::string& line : record.lines) {
        text += line;
        text.push_back('\n');
    }

    // What the last try left counts once the drive, answering a flush, holds it at its place in
    // the same file. A drive that does not answer yet keeps it for the next try.
    if (record.left) {
        if (::fsync(fd) != 0) {
            record.reason = std::strerror(errno);
            return false;
        }
        const LeftInFile& left = *record.left;
        const ReadBack found =
            readable && left.file == id ? readBack(fd, left.at, left.bytes) : ReadBack::Other;
        if (found == ReadBack::Unanswered) {
            record.reason = std::strerror(errno);
            return false;
        }
        if (found == ReadBack::Same) {
            record.reached = left.textEnd;
            record.reachedEnd = left.at + static_cast<off_t>(left.bytes.size());
            record.reachedIn = id;
        }
        record.left.reset();
    }

    // Part of a line goes on only right after itself, in the same file, which ends there; else
    // that line is written whole again.
    record.reached = std::min(record.reached, text.size());
    std::size_t resume = record.reached;
    if (resume > 0 && text[resume - 1] != '\n' &&
        (record.reachedIn != id || info.st_size != record.reachedEnd)) {
        const std::size_t lineFeed = text.rfind('\n', resume - 1);
        resume = lineFeed == std::string::npos ? 0 : lineFeed + 1;
        record.reached = resume;
    }
    const bool goesOn = resume > 0 && text[resume - 1] != '\n';
    std::string batch;
    char last = '\n';
    if (!goesOn && resume < text.size() && info.st_size > 0 &&
        ::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n') {
        batch.push_back('\n');
    }
    const std::size_t lineFeed = batch.size();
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
        return true;
    }
    record.reason = std::strerror(error);
    if (const int kept = done > 0 ? takeBack(file, path, info, start) : 0; kept != 0) {
        record.reason +=
            std::string("; the part written could not be taken back: ") + std::strerror(kept);
        record.left = LeftInFile{batch.substr(0, done), start, id,
                                 resume + (done > lineFeed ? done - lineFeed : 0)};
    }
    return false;
}

bool RecordFiles::makeUnderFree(Record& record) {
    while (true) {
        switch (platform::makeNewFile(record.path, record.content, kRecordMode,
                                      platform::Unguarded::LookFirst, record.reason)) {
        case platform::NewFile::Made:
            return true;
        case platform::NewFile::Failed:
            return false;
        case platform::NewFile::Exists:
            break;
        }
        if (record.later.empty()) {
            record.reason = kTaken;
            return false;
        }
        record.path = record.later.front();
        record.later.erase(record.later.begin());
    }
}

bool RecordFiles::tryWrite(Record& record) {
    if (!record.whole) {
        return appendLines(record);
    }
    if (!record.newOnly) {
        return platform::replaceFile(record.path, record.content, record.reason);
    }
    return makeUnderFree(record);
}

bool RecordFiles::makeNew(const std::string& path, std::string content, const std::string& writer) {
    return submitWhole(path, std::move(content), writer, true);
}

bool RecordFiles::makeNewUnderFree(std::vector<std::string> names, std::string content,
                                   const std::string& writer) {
    if (names.empty()) {
        return false;
    }
    Record record;
    record.path = names.front();
    record.later.assign(std::make_move_iterator(names.begin() + 1),
                        std::make_move_iterator(names.end()));
    record.writer = writer;
    record.newOnly = true;
    record.underFree = true;
    record.content = std::move(content);
    return submit(std::move(record));
}

void RecordFiles::appendOnlyTo(const std::string& path, std::string firstLine) {
    firstLines_[path] = std::move(firstLine);
}

void RecordFiles::refuseWrites(std::string reason) {
    refusal_ = std::move(reason);
}

void RecordFiles::checkBeforeWrites(std::function<std::string()> check) {
    check_ = std::move(check);
}

std::string RecordFiles::barred() const {
    return check_ ? check_() : std::string();
}

bool RecordFiles::mayWrite(Record& record, const std::string& barred) const {
    record.reason = !barred.empty() ? barred : record.whole ? refusal_ : std::string();
    return record.reason.empty();
}

bool RecordFiles::replace(const std::string& path, std::string content, const std::string& writer) {
    return submitWhole(path, std::move(content), writer, false);
}

bool RecordFiles::submitWhole(const std::string& path, std::string content,
                              const std::string& writer, bool newOnly) {
    Record record;
    record.path = path;
    record.writer = writer;
    record.newOnly = newOnly;
    record.content = std::move(content);
    return submit(std::move(record));
}

bool RecordFiles::append(const std::string& path, std::vector<std::string> lines,
                         const std::string& writer) {
    Record record;
    record.path = path;
    record.writer = writer;
    record.whole = false;
    record.lines = std::move(lines);
    return submit(std::move(record));
}

bool RecordFiles::submit(Record record) {
    const std::string barring = barred();
    // A file under the first free of its names is a file of its own, never another's newer
    // content.
    const auto same = std::find_if(waiting_.begin(), waiting_.end(), [&](const Record& r) {
        return r.path == record.path && r.whole == record.whole && !r.underFree &&
               !record.underFree;
    });
    if (same == waiting_.end()) {
        writeWaitingUnless(barring);
        if (mayWrite(record, barring) && tryWrite(record)) {
            return true;
        }
        say(record);
        waiting_.push_back(std::move(record));
        return false;
    }
    // The file waits already: the new content takes the old one's place (new lines go after
    // the waiting ones), and it is written in its turn with the others.
    same->writer = record.writer;
    // A file not made yet is made new-only whatever content it gets meanwhile.
    same->newOnly = same->newOnly || record.newOnly;
    if (record.whole) {
        same->content = std::move(record.content);
    } else {
        same->lines.insert(same->lines.end(), std::make_move_iterator(record.lines.begin()),
                           std::make_move_iterator(record.lines.end()));
    }
    const std::string path = record.path;
    const bool whole = record.whole;
    writeWaitingUnless(barring);
    for (const Record& waiting : waiting_) {
        if (waiting.path == path && waiting.whole == whole) {
            say(waiting);
            return false;
        }
    }
    return true;
}

void RecordFiles::say(const Record& record) {
    lastReason_ = record.reason;
    std::cout << record.writer << ": cannot write " << record.path << ": " << record.reason
              << std::endl;
}

bool RecordFiles::writeWaiting() {
    return waiting_.empty() || writeWaitingUnless(barred());
}

bool RecordFiles::writeWaitingUnless(const std::string& barred) {
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (!mayWrite(*it, barred) || !tryWrite(*it)) {
            lastReason_ = it->reason;
            ++it;
            continue;
        }
        std::cout << it->writer << ": wrote " << it->path << ", which could not be written before"
                  << std::endl;
        it = waiting_.erase(it);
    }
    return waiting_.empty();
}

const std::string* RecordFiles::waitingContent(const std::string& path) const {
    for (const Record& record : waiting_) {
        if (record.whole && record.path == path) {
            return &record.content;
        }
    }
    return nullptr;
}

std::size_t RecordFiles::waitingLines(const std::string& path) const {
    std::size_t lines = 0;
    for (const Record& record : waiting_) {
        if (!record.whole && record.path == path) {
            lines += record.lines.size();
        }
    }
    return lines;
}

bool RecordFiles::nameTaken(const std::string& path) const {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error)) ||
           std::any_of(waiting_.begin(), waiting_.end(),
                       [&](const Record& record) { return record.path == path; });
}

std::vector<std::string> RecordFiles::waitingFiles() const {
    std::vector<std::string> files;
    for (const Record& record : waiting_) {
        files.push_back(record.whole ? record.path
                                     : record.path + " (" + std::to_string(record.lines.size()) +
                                           (record.lines.size() == 1 ? " line)" : " lines)"));
    }
    return files;
}

std::vector<RecordFiles::WaitingBytes> RecordFiles::waitingBytes() const {
    std::vector<WaitingBytes> records;
    for (const Record& record : waiting_) {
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
