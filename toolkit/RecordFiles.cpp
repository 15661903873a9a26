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

// Closes the descriptor when the append is done, whichever way.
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

// The lines in one write at the file's end. A write the disk cuts short leaves the file as long
// as it was before it.
bool appendLines(const std::string& path, const std::vector<std::string>& lines,
                 std::string& reason) {
    // Opened to be read as well, so its last byte can be looked at; a file that may only be
    // written is appended to without that look.
    int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EACCES) {
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    }
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    const Descriptor file(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    std::string batch;
    char last = '\n';
    if (info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n') {
        batch.push_back('\n');
    }
    for (const std::string& line : lines) {
        batch += line;
        batch.push_back('\n');
    }
    const ssize_t written = writeOnce(fd, batch.data(), batch.size());
    if (written == static_cast<ssize_t>(batch.size())) {
        return true;
    }
    int error = errno;
    if (written >= 0) {
        // Cut short without a word: the rest, tried once more, tells why (a full disk, say).
        const std::size_t done = static_cast<std::size_t>(written);
        error = writeOnce(fd, batch.data() + done, batch.size() - done) < 0 ? errno : EIO;
    }
    if (written > 0 && ::ftruncate(fd, info.st_size) != 0) {
        reason = std::string(std::strerror(error)) +
                 "; the part written could not be taken back: " + std::strerror(errno);
        return false;
    }
    reason = std::strerror(error);
    return false;
}

} // namespace

bool RecordFiles::tryWrite(const Record& record, std::string& reason) {
    return record.whole ? platform::replaceFile(record.path, record.content, reason)
                        : appendLines(record.path, record.lines, reason);
}

bool RecordFiles::replace(const std::string& path, std::string content, const std::string& writer) {
    Record record;
    record.path = path;
    record.writer = writer;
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
    const auto same = std::find_if(waiting_.begin(), waiting_.end(), [&](const Record& r) {
        return r.path == record.path && r.whole == record.whole;
    });
    if (same == waiting_.end()) {
        writeWaiting();
        if (tryWrite(record, record.reason)) {
            return true;
        }
        say(record);
        waiting_.push_back(std::move(record));
        return false;
    }
    // The file waits already: the new content takes the old one's place (new lines go after
    // the waiting ones), and it is written in its turn with the others.
    same->writer = record.writer;
    if (record.whole) {
        same->content = std::move(record.content);
    } else {
        same->lines.insert(same->lines.end(), std::make_move_iterator(record.lines.begin()),
                           std::make_move_iterator(record.lines.end()));
    }
    const std::string path = record.path;
    const bool whole = record.whole;
    writeWaiting();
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
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (!tryWrite(*it, it->reason)) {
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
