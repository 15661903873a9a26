#pragma once

#include <cstddef>
#include <string>

namespace Tarn {

// The most a file of records or settings may hold: this store, config.txt, the cipher table, and
// the game's profile, settings, milestone files and folder labels. A larger one is refused
// unread, like an unreadable one, so that a file a student replaced or let grow can neither
// exhaust the memory nor stall a frame. Each holds a few hundred bytes.
inline constexpr std::size_t kRecordFileLimit = 64 << 10;

// A key/value store of byte strings that survives between runs. Values are kept in key order
// (byte-wise); they reach the disk only through save, or a change made with saveNow.
class PersistenceLayer {
public:
    virtual ~PersistenceLayer() = default;
    // Nothing happens, and nothing is saved, when the key already holds exactly this value.
    // An empty value removes the key: the file can't hold one, and getValue answers the
    // empty string for an absent key anyway.
    virtual void setValue(const std::string& key, const std::string& value, bool saveNow) = 0;
    // A copy of the value, or the empty string when the key is absent.
    virtual std::string getValue(const std::string& key) = 0;
    // False when the key is absent.
    virtual bool removeValue(const std::string& key, bool saveNow) = 0;
    virtual int getNumValues() = 0;
    // The key at that position in key order; an index of 0 or below gives the first key, and
    // one past the end (or any index of an empty store) the empty string.
    virtual std::string getKeyAt(int index) = 0;
    virtual void save() = 0;
};

} // namespace Tarn
