#include "framework/windows/WinPersistenceLayer.h"

#include "framework/Environment.h"
#include "framework/FileCipher.h"
#include "framework/Storage.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <signal.h>
#include <string_view>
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

// The system's reason for the last failure, or a neutral text when it gave none.
std::string systemReason(int error) {
    return error != 0 ? std::strerror(error) : "reason unknown";
}

// Whether the process is running (or exists under another user).
bool processRunning(long pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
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
    // A folder that can't be made shows later as a file that can't be opened. The folders made
    // here hold the user's own data: only the user may read them, whatever the umask.
    std::string ignored;
    platform::makePrivateFolders(tarnFolder, ignored);
    path_ = tarnFolder + "/" + fileName.utf8();
    load();
}

void WinPersistenceLayer::load() {
    removeStaleTemporaries();
    std::error_code error;
    const auto status = std::filesystem::status(path_, error);
    if (!std::filesystem::exists(status)) {
        return; // a missing file is an empty store
    }
    if (!std::filesystem::is_regular_file(status)) {
        // Nothing to keep; a save will say why it can't replace it.
        env().log("persistent data in %s cannot be read (not a file)\n", path_.c_str());
        return;
    }
    int handle = 0;
    errno = 0;
    if (storage_.open(path_.c_str(), Storage::kReadOnly, &handle) != 0) {
        const std::string reason = systemReason(errno);
        env().log("persistent data in %s cannot be read (%s)\n", path_.c_str(), reason.c_str());
        keepDamaged(nullptr);
        return;
    }
    // The store holds a few short values: a file far larger is refused unread, its size asked
    // of the open file.
    const int size = storage_.getSize(handle);
    std::string reason = platform::sizeRefusal(size, kRecordFileLimit);
    std::vector<unsigned char> bytes(reason.empty() ? static_cast<std::size_t>(size) : 0);
    errno = 0;
    const bool read =
        reason.empty() && (size == 0 || storage_.read(handle, bytes.data(), size) == 0);
    if (!read && reason.empty()) {
        reason = systemReason(errno);
    }
    storage_.close(handle);
    if (!read) {
        env().log("persistent data in %s cannot be read (%s)\n", path_.c_str(), reason.c_str());
        keepDamaged(nullptr);
        return;
    }
    std::vector<unsigned char> plain;
    if (!decryptBuffer(bytes.data(), bytes.size(), cipherKey_, plain)) {
        return; // the cipher said why; the file is left as it is
    }
    // Only the file's own bytes are parsed, never the padding the decipherer added.
    if (!parse(plain.data(), static_cast<int>(bytes.size()))) {
        keepDamaged(&bytes);
    }
}

bool WinPersistenceLayer::parse(const unsigned char* data, int length) {
    env().log("---------------- loading persistent data ----------------------------\n");
    const auto* bytes = reinterpret_cast<const char*>(data);
    auto bad = [&](int position, const char* reason) {
        env().log("bad data in %s at position %d (%s)\n", path_.c_str(), position, reason);
        return false;
    };
    int position = 0;
    while (true) {
        if (position == length) {
            return bad(position, "no end marker");
        }
        if (data[position] == ',') {
            // The end marker ",0.", then nothing but the zero bytes of the padding.
            if (length - position < 3 || data[position + 1] != '0' || data[position + 2] != '.') {
                return bad(position, "not a record or the end marker");
            }
            for (int at = position + 3; at < length; ++at) {
                if (data[at] != 0) {
                    return bad(at, "bytes after the end marker");
                }
            }
            break;
        }
        const int recordStart = position;
        long long keyLength = 0;
        const int afterKeyDigits = readNumber(data, length, position, length, keyLength);
        if (afterKeyDigits == position) {
            return bad(position, "not a record or the end marker");
        }
        if (afterKeyDigits == length || keyLength > length - afterKeyDigits - 1) {
            return bad(recordStart, "record runs past the end");
        }
        if (keyLength == 0) {
            return bad(recordStart, "zero length key");
        }
        if (data[afterKeyDigits] != ',') {
            return bad(afterKeyDigits, "no comma after the key length");
        }
        const int keyStart = afterKeyDigits + 1;
        const int lengthStart = keyStart + static_cast<int>(keyLength);
        long long valueLength = 0;
        const int afterDigits = readNumber(data, length, lengthStart, length, valueLength);
        if (afterDigits == length) {
            return bad(recordStart, "record runs past the end");
        }
        if (afterDigits == lengthStart || valueLength == 0) {
            return bad(afterDigits, "zero length value");
        }
        if (data[afterDigits] != ',') {
            return bad(afterDigits, "no comma after the value length");
        }
        const int valueStart = afterDigits + 1;
        if (valueLength > length - valueStart) {
            return bad(recordStart, "record runs past the end");
        }
        std::string key(bytes + keyStart, static_cast<std::size_t>(keyLength));
        std::string value(bytes + valueStart, static_cast<std::size_t>(valueLength));
        env().log("%s = %s\n", key.c_str(), value.c_str());
        values_[std::move(key)] = std::move(value);
        position = valueStart + static_cast<int>(valueLength);
    }
    env().log("%s", kClosingLine);
    return true;
}

void WinPersistenceLayer::keepDamaged(const std::vector<unsigned char>* bytes) {
    const std::string content =
        bytes != nullptr ? std::string(bytes->begin(), bytes->end()) : std::string();
    // The first free name of <file>.bad, <file>.bad.2, ...; a copy already kept with the same
    // bytes (the same damage seen at an earlier start) is not made again.
    std::string kept;
    for (int n = 1; n <= 99 && kept.empty(); ++n) {
        const std::string name = path_ + ".bad" + (n == 1 ? "" : "." + std::to_string(n));
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(name, error))) {
            kept = name;
            break;
        }
        std::string earlier;
        std::string unread;
        if (bytes != nullptr &&
            platform::readWholeFile(name, earlier, unread, kRecordFileLimit) ==
                platform::WholeFile::Read &&
            earlier == content) {
            env().log("the damaged file is kept as %s\n", name.c_str());
            return;
        }
    }
    if (kept.empty()) {
        env().log("the damaged file cannot be kept: too many damaged copies beside it\n");
        return;
    }
    std::string reason;
    bool done = false;
    if (bytes == nullptr) {
        // Unreadable as it is: it is moved aside whole, so no save replaces it.
        errno = 0;
        done = std::rename(path_.c_str(), kept.c_str()) == 0;
        reason = done ? std::string() : systemReason(errno);
    } else {
        // A copy made new, only its user's as the store is, never through what another process
        // has put under its name since. The kept names are the store's own: only another copy
        // of the game keeping the same damaged store in the same instant would make one, so
        // where the file system cannot refuse a taken name at the move it is looked at first.
        const platform::NewFile made =
            platform::makeNewFile(kept, content, 0600, platform::Unguarded::LookFirst, reason);
        done = made == platform::NewFile::Made;
        if (made == platform::NewFile::Exists) {
            reason = systemReason(EEXIST);
        }
    }
    if (done) {
        env().log("the damaged file is kept as %s\n", kept.c_str());
    } else {
        env().log("the damaged file cannot be kept as %s (%s)\n", kept.c_str(), reason.c_str());
    }
}

void WinPersistenceLayer::removeStaleTemporaries() {
    // Saves write <file>.<process id>.tmp; one left by a process that is gone is a save that
    // never finished.
    const std::filesystem::path path(path_);
    const std::string prefix = path.filename().string() + ".";
    std::error_code error;
    std::filesystem::directory_iterator it(path.parent_path(), error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0) {
            continue;
        }
        const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) {
                return isDigit(static_cast<unsigned char>(c));
            })) {
            continue;
        }
        const long pid = std::stol(digits);
        if (pid == ::getpid() || !processRunning(pid)) {
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
}

void WinPersistenceLayer::setValue(const std::string& key, const std::string& value, bool saveNow) {
    if (value.empty()) {
        removeValue(key, saveNow);
        return;
    }
    auto it = values_.find(key);
    // A value the file may not hold yet (the last save failed) is saved again when asked.
    if (it != values_.end() && it->second == value && (savedAll_ || !saveNow)) {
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
    // The platform's replacement writes <file>.<process id>.tmp, the temporary that load removes
    // when its process is gone.
    std::string reason;
    platform::WriteStep failedStep = platform::WriteStep::None;
    savedAll_ = platform::replaceFile(
        path_, std::string_view(reinterpret_cast<const char*>(content.data()), content.size()),
        reason, &failedStep);
    if (!savedAll_) {
        const char* step = failedStep == platform::WriteStep::Create  ? "cannot create the new file"
                           : failedStep == platform::WriteStep::Write ? "cannot write the new file"
                                                                      : "cannot replace the file";
        env().log("persisting data to %s failed: %s (%s); the values are kept for the next "
                  "save\n",
                  path_.c_str(), step, reason.c_str());
    }
}

} // namespace Tarn
