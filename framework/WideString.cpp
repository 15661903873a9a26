/*
 * Decodes UTF-8 into 16-bit units, encodes them back, and cuts such text into tokens. The units
 * are the master copy: each constructor and each changing method ends in rebuildUtf8, which
 * derives the UTF-8 bytes and the ASCII flag from them. The reader holds one decoded string and a
 * cursor counted in units, not bytes; its find methods leave the cursor alone, while the token,
 * read and skip methods move it forward.
 */
#include "framework/WideString.h"

#include <algorithm>
#include <cwctype>

namespace Tarn {

namespace {

// Units produced for a byte that begins no sequence, and for a sequence cut short by the end
// of the text.
constexpr char16_t kReplacement = 0xFFFD;

// The number of bytes of the sequence that starts with b0.
int sequenceLength(unsigned char b0) {
    if (b0 < 0x80) {
        return 1;
    }
    if (b0 >= 0xC0 && b0 <= 0xDF) {
        return 2;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF7) {
        return 4;
    }
    if (b0 >= 0xF8 && b0 <= 0xFB) {
        return 5;
    }
    if (b0 >= 0xFC && b0 <= 0xFD) {
        return 6;
    }
    // Continuation bytes (0x80 to 0xBF) and 0xFE and 0xFF end here; decodeUtf8 turns each into one
    // replacement unit.
    return 1;
}

// The low 16 bits of a sequence whose last three bytes are b[0..2], the way a 3- to 6-byte
// sequence is reduced to one unit.
char16_t lastThree(const unsigned char* b) {
    // The mask on the first byte drops what lies above bit 15: U+1F600 is F0 9F 98 80, and its
    // last three bytes give 0xF600.
    return static_cast<char16_t>(((b[0] & 0x0F) << 12) | ((b[1] & 0x3F) << 6) | (b[2] & 0x3F));
}

std::vector<char16_t> decodeUtf8(const char* text) {
    std::vector<char16_t> units;
    if (text == nullptr) {
        // Null decodes as the empty text. The terminator is still needed, because length() is the
        // vector's size less one.
        units.push_back(0);
        return units;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    // The comparisons stop at the first mismatch, so a text shorter than the mark is not read
    // beyond its zero.
    if (p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        p += 3;
    }
    while (*p != 0) {
        const unsigned char b0 = *p;
        const int n = sequenceLength(b0);
        // A sequence cut short by the terminating zero yields one replacement unit and
        // stops before the zero, so nothing past the end is read.
        int available = 1;
        while (available < n && p[available] != 0) {
            ++available;
        }
        if (available < n) {
            // For E2 82 and then the end, available is 2 of 3: one replacement unit is stored and
            // p lands on the zero, which ends the loop.
            units.push_back(kReplacement);
            p += available;
            continue;
        }
        if (n == 1) {
            units.push_back(b0 < 0x80 ? b0 : kReplacement);
        } else if (n == 2) {
            units.push_back(static_cast<char16_t>(((b0 & 0x1F) << 6) | (p[1] & 0x3F)));
        } else if (n == 3) {
            units.push_back(
                static_cast<char16_t>(((b0 & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F)));
        } else {
            units.push_back(lastThree(p + n - 3));
        }
        p += n;
    }
    units.push_back(0);
    return units;
}

} // namespace

WideString::WideString() : units_{0} {
    rebuildUtf8();
}

WideString::WideString(const char* utf8Text) : units_(decodeUtf8(utf8Text)) {
    rebuildUtf8();
}

WideString::WideString(const char16_t* utf16Text) {
    if (utf16Text != nullptr) {
        for (const char16_t* p = utf16Text; *p != 0; ++p) {
            units_.push_back(*p);
        }
    }
    units_.push_back(0);
    rebuildUtf8();
}

// The vector must already end in its zero, since nothing here adds one.
WideString::WideString(std::vector<char16_t> unitsWithTerminator)
    : units_(std::move(unitsWithTerminator)) {
    rebuildUtf8();
}

// A unit needs at most three bytes, as it cannot exceed 0xFFFF: 0x20AC becomes E2 82 AC. The flag
// starts true and is cleared by the first unit from 0x80 up, so an empty string counts as ASCII.
void WideString::rebuildUtf8() {
    std::vector<char> bytes;
    bytes.reserve(units_.size());
    isAscii_ = true;
    for (int i = 0; i < length(); ++i) {
        const char16_t u = units_[static_cast<std::size_t>(i)];
        if (u < 0x80) {
            bytes.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            isAscii_ = false;
            bytes.push_back(static_cast<char>(0xC0 | (u >> 6)));
            bytes.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            isAscii_ = false;
            bytes.push_back(static_cast<char>(0xE0 | (u >> 12)));
            bytes.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    bytes.push_back(0);
    utf8_ = std::move(bytes);
}

void WideString::assign(const WideString& other) {
    units_ = other.units_;
    rebuildUtf8();
}

void WideString::append(const WideString& other) {
    if (other.length() == 0) {
        return;
    }
    // The old terminator must go first, or it would stay in the middle; the one copied along with
    // the other's units ends the joined text.
    units_.pop_back();
    units_.insert(units_.end(), other.units_.begin(), other.units_.end());
    rebuildUtf8();
}

WideString WideString::substring(int start, int count) const {
    start = std::clamp(start, 0, length());
    // Comparing with what is left, instead of adding start and count, cannot overflow for a huge
    // count. With 5 units, start 3 and count 10 give the last 2.
    if (count < 0 || count > length() - start) {
        count = length() - start;
    }
    std::vector<char16_t> units(units_.begin() + start, units_.begin() + start + count);
    units.push_back(0);
    return WideString(std::move(units));
}

bool WideString::equals(const WideString& other) const {
    return units_ == other.units_;
}

// What counts as a space follows the C locale through iswspace. In a text of spaces alone begin
// reaches end, and the result is empty.
WideString WideString::trim() const {
    auto isSpace = [](char16_t u) { return std::iswspace(static_cast<wint_t>(u)) != 0; };
    int begin = 0;
    int end = length();
    while (begin < end && isSpace(units_[static_cast<std::size_t>(begin)])) {
        ++begin;
    }
    while (end > begin && isSpace(units_[static_cast<std::size_t>(end - 1)])) {
        --end;
    }
    return substring(begin, end - begin);
}

void WideString::removeEscapes() {
    std::vector<char16_t> units;
    units.reserve(units_.size());
    for (int i = 0; i < length(); ++i) {
        const char16_t u = units_[static_cast<std::size_t>(i)];
        if (u == u'\\') {
            // Steps onto the escaped unit, and the loop then steps past it, so of two backslashes
            // the second is kept and starts no new escape. No escape is translated: a backslash
            // and n leave a plain n. A backslash at the very end is dropped.
            ++i;
            if (i < length()) {
                units.push_back(units_[static_cast<std::size_t>(i)]);
            }
        } else {
            units.push_back(u);
        }
    }
    units.push_back(0);
    units_ = std::move(units);
    rebuildUtf8();
}

WideStringReader::WideStringReader(const char* utf8Text) : text_(utf8Text) {}

bool WideStringReader::inSet(const WideString& set, char16_t unit) {
    for (int i = 0; i < set.length(); ++i) {
        if (set.at(i) == unit) {
            return true;
        }
    }
    return false;
}

// Answers an index into the whole text, not an offset from start, or -1. In a\"b" an escape-aware
// search for the quote gives 4, a plain one 2.
int WideStringReader::findChar(int start, bool escapeAware, char16_t ch) const {
    for (int i = std::max(start, 0); i < text_.length(); ++i) {
        const char16_t u = text_.at(i);
        if (escapeAware && u == u'\\') {
            ++i; // the escaped unit is invisible, and the backslash itself never matches
            continue;
        }
        if (u == ch) {
            return i;
        }
    }
    return -1;
}

int WideStringReader::findAnyChar(int start, const WideString& set) const {
    for (int i = std::max(start, 0); i < text_.length(); ++i) {
        if (inSet(set, text_.at(i))) {
            return i;
        }
    }
    return -1;
}

// The delimiter is consumed but not returned, and escapes stay in the token as written. On a,b the
// calls give a, then b with the cursor at the end, and from there on empty tokens.
WideString WideStringReader::nextTokenUntil(char16_t ch, bool escapeAware) {
    const int found = findChar(position_, escapeAware, ch);
    if (found < 0) {
        WideString token = text_.substring(position_, -1);
        position_ = text_.length();
        return token;
    }
    WideString token = text_.substring(position_, found - position_);
    position_ = found + 1;
    return token;
}

WideString WideStringReader::nextTokenUntilAny(const WideString& set, char16_t* delimiter) {
    const int found = findAnyChar(position_, set);
    // With no delimiter found the rest is the token and *delimiter is left untouched, so a caller
    // sets it beforehand to recognise this case.
    if (found < 0) {
        WideString token = text_.substring(position_, -1);
        position_ = text_.length();
        return token;
    }
    WideString token = text_.substring(position_, found - position_);
    if (delimiter != nullptr) {
        *delimiter = text_.at(found);
    }
    position_ = found + 1;
    return token;
}

// Consumes units up to and including the first member of the set. Without one it runs to the end
// and answers the last unit read, so a nonzero result need not be in the set; 0 comes back when
// the cursor was already at the end.
char16_t WideStringReader::readCharIn(const WideString& set) {
    char16_t last = 0;
    while (position_ < text_.length()) {
        last = text_.at(position_++);
        if (inSet(set, last)) {
            return last;
        }
    }
    return last;
}

// The unit found is consumed too; if there is none, the cursor stops at the end.
void WideStringReader::skipTo(char16_t ch) {
    while (position_ < text_.length()) {
        if (text_.at(position_++) == ch) {
            return;
        }
    }
}

// Passes over U+0020 alone: tabs and line breaks stop it, unlike trim.
void WideStringReader::skipSpaces() {
    while (position_ < text_.length() && text_.at(position_) == u' ') {
        ++position_;
    }
}

void WideStringReader::skip(int count) {
    // A negative count is taken as 0, so the cursor never moves back.
    position_ = std::min(position_ + std::max(count, 0), text_.length());
}

} // namespace Tarn
