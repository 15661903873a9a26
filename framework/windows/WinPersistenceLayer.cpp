#include "framework/windows/WinPersistenceLayer.h"

#include "framework/Environment.h"
#include "framework/FileCipher.h"
#include "framework/Storage.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace Tarn {

namespace {

const char* const kClosingLine =
    "---------------------------------------------------------------------\n";

bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Reads the decimal digits at position at; answers the position of the first non-digit.
// Numbers beyond limit are held at limit + 1, which is past any record that fits.
int readNumber(const unsigned char* data, int length, int at, long long limit, long long& number) {
    number = 0;
    while (at < length && isDigit(data[at])) {
        number = std::min(number * 10 + (data[at] - '0'), limit + 1);
        ++at;
    }
    return at;
}

// Pushes what the system holds for the file (or folder) down to the disk.
bool syncToDisk(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

std::string localDataFolder() {
    auto absolute = [](const char* value) { return value != nullptr && value[0] == '/'; };
    std::string folder;
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); absolute(dataHome)) {
        folder = dataHome;
    } else if (const char* home = std::getenv("HOME"); absolute(home)) {
        folder = std::string(home) + "/.local/share";
    }
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

WinPersistenceLayer::WinPersistenceLayer(const WideString& fileName, const char* cipherKey,
                                         Storage& storage)
    : cipherKey_(cipherKey), storage_(storage) {
    const std::string folder = localDataFolder();
    if (folder.empty()) {
        env().log("persistent data is kept in memory only: neither XDG_DATA_HOME nor HOME "
                  "names an absolute folder\n");
        return;
    }
    const std::string tarnFolder = folder + "/Tarn";
    // A folder that can't be made shows later as a file that can't be opened.
    std::error_code ignored;
    std::filesystem::create_directories(tarnFolder, ignored);
    path_ = tarnFolder + "/" + fileName.utf8();
    load();
}

void WinPersistenceLayer::load() {
    int handle = 0;
    if (storage_.open(path_.c_str(), Storage::kReadOnly, &handle) != 0) {
        return;
    }
    const int size = storage_.getSize(handle);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(std::max(size, 0)));
    const bool read = size == 0 || (size > 0 && storage_.read(handle, bytes.data(), size) == 0);
    storage_.close(handle);
    // A file that can't be read holds nothing to parse: it counts as missing.
    std::vector<unsigned char> plain;
    if (!read || !decryptBuffer(bytes.data(), bytes.size(), cipherKey_, plain)) {
        return;
    }
    parse(plain.data(), static_cast<int>(plain.size()));
}

void WinPersistenceLayer::parse(const unsigned char* data, int length) {
    env().log("---------------- loading persistent data ----------------------------\n");
    int position = 0;
    while (position < length && isDigit(data[position])) {
        long long keyLength = 0;
        const int keyStart = readNumber(data, length, position, length, keyLength) + 1;
        if (keyLength == 0) {
            break;
        }
        // A record that runs past the end of the data (a cut-off file) is bad data too; it is
        // reported where the data ends.
        int bad = -1;
        long long valueLength = 0;
        int valueStart = 0;
        if (keyStart + keyLength > length) {
            bad = length;
        } else {
            const int lengthStart = keyStart + static_cast<int>(keyLength);
            const int afterDigits = readNumber(data, length, lengthStart, length, valueLength);
            valueStart = afterDigits + 1;
            if (valueLength == 0) {
                bad = afterDigits;
            } else if (valueStart + valueLength > length) {
                bad = length;
            }
        }
        if (bad >= 0) {
            env().log("bad data in %s at position %d (zero length value)\n", path_.c_str(), bad);
            return;
        }
        const auto* bytes = reinterpret_cast<const char*>(data);
        std::string key(bytes + keyStart, static_cast<std::size_t>(keyLength));
        std::string value(bytes + valueStart, static_cast<std::size_t>(valueLength));
        env().log("%s = %s\n", key.c_str(), value.c_str());
        values_[std::move(key)] = std::move(value);
        position = valueStart + static_cast<int>(valueLength);
    }
    env().log("%s", kClosingLine);
}

void WinPersistenceLayer::setValue(const std::string& key, const std::string& value, bool saveNow) {
    if (value.empty()) {
        removeValue(key, saveNow);
        return;
    }
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) {
        return;
    }
    values_[key] = value;
    if (saveNow) {
        save();
    }
}

std::string WinPersistenceLayer::getValue(const std::string& key) {
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

bool WinPersistenceLayer::removeValue(const std::string& key, bool saveNow) {
    if (values_.erase(key) == 0) {
        return false;
    }
    if (saveNow) {
        save();
    }
    return true;
}

std::string WinPersistenceLayer::getKeyAt(int index) {
    // An index at or below 0 asks for the first key, which an empty store doesn't have.
    if (values_.empty() || index >= getNumValues()) {
        return std::string();
    }
    return std::next(values_.begin(), std::max(index, 0))->first;
}

void WinPersistenceLayer::save() {
    if (path_.empty()) {
        return;
    }
    env().log("------------------------ persisting data ----------------------------\n");
    std::string text;
    for (const auto& [key, value] : values_) {
        // The format has no record for an empty key: such a value lives in memory only.
        if (key.empty()) {
            continue;
        }
        text += std::to_string(key.size()) + "," + key + std::to_string(value.size()) + "," + value;
        env().log("%s = %s\n", key.c_str(), value.c_str());
    }
    env().log("%s", kClosingLine);
    text += ",0.";
    std::vector<unsigned char> content;
    if (encryptBuffer(text.data(), text.size(), cipherKey_, content)) {
        replaceFile(content);
    }
}

void WinPersistenceLayer::replaceFile(const std::vector<unsigned char>& content) {
    // Named after the process, so two running copies never write into each other's file.
    const std::string temporary = path_ + "." + std::to_string(::getpid()) + ".tmp";
    int handle = 0;
    if (storage_.open(temporary.c_str(), Storage::kCreate, &handle) != 0) {
        return;
    }
    const bool written =
        storage_.write(handle, content.data(), static_cast<int>(content.size())) == 0;
    const bool closed = storage_.close(handle) == 0;
    if (!written || !closed || !syncToDisk(temporary)) {
        std::remove(temporary.c_str());
        return;
    }
    if (beforeReplace_ && !beforeReplace_()) {
        return;
    }
    if (std::rename(temporary.c_str(), path_.c_str()) != 0) {
        std::remove(temporary.c_str());
        return;
    }
    syncToDisk(std::filesystem::path(path_).parent_path().string());
}

} // namespace Tarn
