#pragma once

#include "framework/PersistenceLayer.h"
#include "framework/WideString.h"

#include <map>
#include <string>
#include <vector>

namespace Tarn {

class Storage;

// The store in the file <data folder>/Tarn/<file name>, where the data folder is
// $XDG_DATA_HOME when it is set and absolute, else $HOME/.local/share. The file holds one
// record per value with a non-empty key, in key order: the key's length in decimal, a comma,
// the key, the value's length, a comma, the value; then ",0." and zero bytes up to a whole
// number of 16-byte blocks, all enciphered when a cipher key is given.
class WinPersistenceLayer : public PersistenceLayer {
public:
    // Builds the path, creates its folders and loads the file through the storage. Without a
    // data folder the store lives in memory only, and says so once in the log.
    //
    // Loading removes the temporaries of saves that never finished. A file that does not read
    // cleanly up to its end marker (and zero padding) logs "bad data" with the position and
    // the reason; the values read before it are kept, and so is the damaged file, as
    // <file>.bad (or <file>.bad.2, ...) beside it, before any save can replace it. A file
    // that exists but cannot be read is logged and moved aside to that name.
    WinPersistenceLayer(const WideString& fileName, const char* cipherKey, Storage& storage);
    // Frees everything without saving.
    ~WinPersistenceLayer() override = default;
    WinPersistenceLayer(const WinPersistenceLayer&) = delete;
    WinPersistenceLayer& operator=(const WinPersistenceLayer&) = delete;

    void setValue(const std::string& key, const std::string& value, bool saveNow) override;
    std::string getValue(const std::string& key) override;
    bool removeValue(const std::string& key, bool saveNow) override;
    int getNumValues() override { return static_cast<int>(values_.size()); }
    std::string getKeyAt(int index) override;
    // Writes a temporary file beside the store's file, flushes it to the disk and renames it
    // over the old one (platform::replaceFile), so that the file is always the old or the new
    // one, never a part, and nothing planted under the temporary file's name is written through.
    // A failure is logged with the system's reason; it leaves the old file, and the values in
    // memory, which the next save writes (an unchanged value set with saveNow saves again).
    void save() override;

    // The full path of the file in UTF-8; empty when the store lives in memory only.
    const std::string& filePath() const { return path_; }

private:
    void load();
    // False when the data did not read cleanly to the end marker (the bad data is logged).
    bool parse(const unsigned char* data, int length);
    // Keeps a copy of the damaged bytes beside the file, or without bytes moves the file
    // there.
    void keepDamaged(const std::vector<unsigned char>* bytes);
    void removeStaleTemporaries();
    void replaceFile(const std::vector<unsigned char>& content);

    const char* cipherKey_;
    std::map<std::string, std::string> values_;
    // Kept as the UTF-8 bytes the system takes: 16-bit units would lose characters beyond
    // their range.
    std::string path_;
    Storage& storage_;
    // False after a save that failed, until one succeeds.
    bool savedAll_ = true;
};

// The folder the framework keeps its user data in: $XDG_DATA_HOME when it is set and absolute,
// else $HOME/.local/share when HOME is set and absolute, else empty.
std::string localDataFolder();

} // namespace Tarn
