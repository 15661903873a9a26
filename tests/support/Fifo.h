#pragma once

// A named pipe in a file's place, for the readers that must refuse anything but a regular file.
// A reader that opens it anyway would wait in open() or read() for a writer that never comes, and
// the test would hang: for the object's life a watcher opens the pipe's writing end whenever a
// reader waits on it and closes it at once, so such a reader goes on and reads an empty file, and
// the test fails on what it then checks.
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace zeltest {

class Fifo {
public:
    explicit Fifo(const std::filesystem::path& path) : path_(path.string()) {
        std::filesystem::create_directories(path.parent_path());
        made_ = ::mkfifo(path_.c_str(), 0644) == 0;
        watcher_ = std::thread([this] {
            while (!done_) {
                // Opens only while a reader has the pipe open (else ENXIO).
                const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~Fifo() {
        done_ = true;
        watcher_.join();
    }
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

    // Whether the pipe was made.
    bool made() const { return made_; }

private:
    std::string path_;
    bool made_ = false;
    std::atomic<bool> done_{false};
    std::thread watcher_;
};

} // namespace zeltest
