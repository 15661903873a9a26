#pragma once

#include "framework/Storage.h"

#include <fstream>
#include <map>
#include <memory>
#include <mutex>

namespace Tarn {

// Files as standard-library streams in a table of handles. The loader thread and the main
// thread use it at once during the initial load: the table and the handle counter are
// guarded by one lock, and each open file by its own, so that closing a handle never pulls a
// stream from under a read on another thread.
class WinStorage : public Storage {
public:
    WinStorage() = default;
    // Closes the files still open.
    ~WinStorage() override = default;
    WinStorage(const WinStorage&) = delete;
    WinStorage& operator=(const WinStorage&) = delete;

    int open(const char* path, int mode, int* handle) override;
    int read(int handle, void* buffer, int count) override;
    int write(int handle, const void* buffer, int count) override;
    int close(int handle) override;
    int getSize(int handle) override;

private:
    struct OpenFile {
        std::mutex mutex;
        std::fstream stream;
    };

    // The open file of a handle, or none.
    std::shared_ptr<OpenFile> findFile(int handle);

    std::mutex tableMutex_;
    int lastHandle_ = 0; // handles are never reused while the object lives
    std::map<int, std::shared_ptr<OpenFile>> files_;
};

} // namespace Tarn
