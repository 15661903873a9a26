#include "framework/windows/WinStorage.h"

#include "platform/RegularFile.h"

#include <climits>
#include <unistd.h>

namespace Tarn {

namespace {

// The stream flags of an accepted mode; false for a refused one.
bool streamModeOf(int mode, std::ios::openmode& flags) {
    if ((mode & 0x0f) == 0 || (mode & 0xf0) == 0) {
        return false;
    }
    switch (mode) {
    case Storage::kReadOnly:
        flags = std::ios::in | std::ios::binary;
        return true;
    case Storage::kReadWrite:
        flags = std::ios::in | std::ios::out | std::ios::binary;
        return true;
    case Storage::kCreate:
        flags = std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary;
        return true;
    default:
        return false;
    }
}

} // namespace

int WinStorage::open(const char* path, int mode, int* handle) {
    std::ios::openmode flags{};
    if (!streamModeOf(mode, flags) || handle == nullptr || path == nullptr) {
        return 1;
    }
    // Only a regular file is opened, or made where nothing is: a folder opens as a stream on
    // this system but has no content to read, and a named pipe or a device in a file's place
    // would block the open or the reads. The check opens the file without waiting; the stream
    // then opens it again by its name.
    const platform::RegularFile regular = platform::openRegularFile(path);
    if (regular.fd >= 0) {
        ::close(regular.fd);
    } else if (!regular.missing) {
        return 1;
    }
    // The path goes to the system as the UTF-8 bytes it is: converting it to 16-bit units
    // and back would change names with characters beyond the 16-bit range.
    auto file = std::make_shared<OpenFile>();
    file->stream.open(path, flags);
    if (!file->stream.is_open()) {
        return 1;
    }
    std::lock_guard<std::mutex> lock(tableMutex_);
    if (lastHandle_ == INT_MAX) {
        return 1;
    }
    files_[++lastHandle_] = std::move(file);
    *handle = lastHandle_;
    return 0;
}

std::shared_ptr<WinStorage::OpenFile> WinStorage::findFile(int handle) {
    std::lock_guard<std::mutex> lock(tableMutex_);
    auto it = files_.find(handle);
    return it == files_.end() ? nullptr : it->second;
}

int WinStorage::read(int handle, void* buffer, int count) {
    std::shared_ptr<OpenFile> file = findFile(handle);
    if (file == nullptr || buffer == nullptr || count < 0) {
        return 1;
    }
    std::lock_guard<std::mutex> lock(file->mutex);
    // A short read earlier leaves the stream failed; each call starts afresh.
    file->stream.clear();
    // Reading after writing needs the stream repositioned; seeking to where it stands does.
    file->stream.seekg(file->stream.tellg());
    file->stream.read(static_cast<char*>(buffer), count);
    return file->stream.gcount() == count ? 0 : 1;
}

int WinStorage::write(int handle, const void* buffer, int count) {
    std::shared_ptr<OpenFile> file = findFile(handle);
    if (file == nullptr || buffer == nullptr || count < 0) {
        return 1;
    }
    std::lock_guard<std::mutex> lock(file->mutex);
    file->stream.clear();
    file->stream.seekp(file->stream.tellp());
    file->stream.write(static_cast<const char*>(buffer), count);
    return file->stream.good() ? 0 : 1;
}

int WinStorage::close(int handle) {
    std::shared_ptr<OpenFile> file;
    {
        std::lock_guard<std::mutex> lock(tableMutex_);
        auto it = files_.find(handle);
        if (it == files_.end()) {
            return 1;
        }
        file = std::move(it->second);
        files_.erase(it);
    }
    std::lock_guard<std::mutex> lock(file->mutex);
    file->stream.clear();
    file->stream.close();
    return file->stream.fail() ? 1 : 0;
}

int WinStorage::getSize(int handle) {
    std::shared_ptr<OpenFile> file = findFile(handle);
    if (file == nullptr) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(file->mutex);
    std::fstream& stream = file->stream;
    stream.clear();
    const std::streampos position = stream.tellg();
    stream.seekg(0, std::ios::end);
    const std::streamoff size = stream.tellg();
    stream.seekg(position);
    stream.clear();
    // A file too long for the answer is reported like an unknown one: no caller can read it
    // whole anyway.
    if (position < 0 || size < 0 || size > INT_MAX) {
        return -1;
    }
    return static_cast<int>(size);
}

} // namespace Tarn
