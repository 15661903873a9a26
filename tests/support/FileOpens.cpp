#include "support/FileOpens.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace zeltest {

FileOpens::FileOpens(const std::filesystem::path& folder)
    : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // The reads and closes are watched as well: the system merges an event into the one
    // before it when nothing has read them and they are the same, so two opens of a file one
    // after the other would count as one; its read or close falls between them.
    if (fd_ < 0 ||
        ::inotify_add_watch(fd_, folder.c_str(),
                            IN_OPEN | IN_ACCESS | IN_CLOSE_NOWRITE | IN_CLOSE_WRITE) < 0) {
        ADD_FAILURE() << "the folder " << folder << " can't be watched: " << std::strerror(errno);
    }
}

FileOpens::~FileOpens() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int FileOpens::opens(const std::string& name) {
    take();
    const auto it = opens_.find(name);
    return it == opens_.end() ? 0 : it->second;
}

void FileOpens::take() {
    alignas(inotify_event) char buffer[16384];
    while (fd_ >= 0) {
        const ssize_t length = ::read(fd_, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR) {
            continue;
        }
        if (length <= 0) {
            EXPECT_TRUE(length < 0 && errno == EAGAIN) << "the folder's events can't be read";
            return;
        }
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            EXPECT_EQ(event->mask & IN_Q_OVERFLOW, 0u) << "more events than the system keeps";
            if ((event->mask & IN_OPEN) != 0 && event->len > 0) {
                ++opens_[event->name];
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

} // namespace zeltest
