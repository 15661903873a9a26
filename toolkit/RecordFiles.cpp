#include "toolkit/RecordFiles.h"

#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// What a record's try finds at the name when the file there is not the run's own.
constexpr const char* kTaken = "another file has taken its name";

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

ssize_t writeOnce(int fd, const char* data, std::size_t size) {
    ssize_t written = 0;
    do {
        written = ::write(fd, data, size);
    } while (written < 0 && errno == EINTR);
    return written;
}

// Whether the file's first line (its bytes before the first line feed, or all of them) is the
// line.
bool firstLineIs(int fd, const std::string& line) {
    std::string head(line.size() + 1, '\0');
    ssize_t got = 0;
    do {
        got = ::pread(fd, head.data(), head.size(), 0);
    } while (got < 0 && errno == EINTR);
    const auto size = static_cast<ssize_t>(line.size());
    return (got == size || (got == size + 1 && head.back() == '\n')) &&
           head.compare(0, line.size(), line) == 0;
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

// One try at appending the lines that are not in the file yet: those after the first reached
// bytes of their text. A try counts once the batch is written, flushed to the disk and the file
// closed, each without an error; otherwise the batch is taken back to where this write began,
// and where that fails what reached the file is added to reached, never to be written again.
bool appendLines(const std::string& path, const std::string* firstLine,
                 const std::vector<std::string>& lines, std::size_t& reached, std::string& reason) {
    // Opened to be read as well, so its first and last bytes can be looked at; a file that may
    // only be written is appended to without that look. Never made here: a log that is gone
    // (its folder pulled, its drive unmounted) is a write that fails.
    int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    const bool readable = fd >= 0 || errno != EACCES;
    if (!readable) {
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    }
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    Descriptor file(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    if (firstLine != nullptr && (!readable || !firstLineIs(fd, *firstLine))) {
        reason = kTaken;
        return false;
    }
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text.push_back('\n');
    }
    reached = std::min(reached, text.size());
    std::string batch;
    char last = '\n';
    // After part of a line that reached the file, the rest goes on that line.
    if (reached == 0 && info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) == 1 &&
        last != '\n') {
        batch.push_back('\n');
    }
    const std::size_t lineFeed = batch.size();
    batch.append(text, reached, std::string::npos);

    std::size_t done = 0;
    off_t start = info.st_size;
    int error = 0;
    while (done < batch.size()) {
        const ssize_t written = writeOnce(fd, batch.data() + done, batch.size() - done);
        if (written <= 0) {
            // A write cut short says nothing; the one after it tells why (a full disk, say).
            error = written < 0 ? errno : EIO;
            break;
        }
        if (done == 0) {
            // Appended at the end as it was then, which may lie past the length seen before.
            const off_t end = ::lseek(fd, 0, SEEK_CUR);
            start = end >= written ? end - written : info.st_size;
        }
        done += static_cast<std::size_t>(written);
    }
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
    }
    if (error == 0 && !file.close()) {
        error = errno;
    }
    if (error == 0) {
        reached = 0;
        return true;
    }
    reason = std::strerror(error);
    if (const int kept = done > 0 ? takeBack(file, path, info, start) : 0; kept != 0) {
        reason += std::string("; the part written could not be taken back: ") + std::strerror(kept);
        reached += done > lineFeed ? done - lineFeed : 0;
    }
    return false;
}

} // namespace

bool RecordFiles::tryWrite(Record& record) {
    if (!record.whole) {
        const auto first = firstLines_.find(record.path);
        return appendLines(record.path, first == firstLines_.end() ? nullptr : &first->second,
                           record.lines, record.reached, record.reason);
    }
    if (!record.newOnly) {
        return platform::replaceFile(record.path, record.content, record.reason);
    }
    switch (platform::makePrivateFile(record.path, record.content, record.reason)) {
    case platform::NewFile::Made:
        return true;
    case platform::NewFile::Exists:
        record.reason = kTaken;
        break;
    case platform::NewFile::Failed:
        break;
    }
    return false;
}

bool RecordFiles::makeNew(const std::string& path, std::string content, const std::string& writer) {
    return submitWhole(path, std::move(content), writer, true);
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
    const auto same = std::find_if(waiting_.begin(), waiting_.end(), [&](const Record& r) {
        return r.path == record.path && r.whole == record.whole;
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
