#pragma once

#include <cstdint>
#include <vector>

namespace Tarn {

// A string of 16-bit code units built from UTF-8 text. It keeps a zero-terminated UTF-8 copy
// of itself, rebuilt after every change, so reading it costs nothing. Every sequence of the
// UTF-8 input gives exactly one unit: code points above 0xFFFF keep their low 16 bits and no
// surrogate pairs are formed.
class WideString {
public:
    WideString();
    explicit WideString(const char* utf8Text);
    explicit WideString(const char16_t* utf16Text);

    void assign(const WideString& other);
    void append(const WideString& other);
    // count < 0 means up to the end; start and count are clamped to the string.
    WideString substring(int start, int count) const;
    bool equals(const WideString& other) const;
    bool equals(const char* utf8Keyword) const { return equals(WideString(utf8Keyword)); }
    WideString trim() const;
    // Drops every backslash that is not itself escaped, keeping the unit after it verbatim.
    void removeEscapes();

    const char16_t* units() const { return units_.data(); }
    const char* utf8() const { return utf8_.data(); }
    int length() const { return static_cast<int>(units_.size()) - 1; }
    bool isAscii() const { return isAscii_; }
    char16_t at(int index) const { return units_[static_cast<std::size_t>(index)]; }

private:
    explicit WideString(std::vector<char16_t> unitsWithTerminator);
    void rebuildUtf8();

    std::vector<char16_t> units_; // always ends with one terminating 0, not counted
    std::vector<char> utf8_;      // always ends with one terminating 0
    bool isAscii_ = true;
};

// A cursor over a WideString with the token and character operations the font description
// reader is written with. A "set" is a WideString whose units are its members.
class WideStringReader {
public:
    explicit WideStringReader(const char* utf8Text);

    int findChar(int start, bool escapeAware, char16_t ch) const;
    int findAnyChar(int start, const WideString& set) const;
    WideString nextTokenUntil(char16_t ch, bool escapeAware);
    WideString nextTokenUntilAny(const WideString& set, char16_t* delimiter = nullptr);
    char16_t readCharIn(const WideString& set);
    void skipTo(char16_t ch);
    void skipSpaces();
    // Moves the cursor count units on, stopping at the end.
    void skip(int count);

    const WideString& text() const { return text_; }
    int position() const { return position_; }
    bool atEnd() const { return position_ >= text_.length(); }

private:
    static bool inSet(const WideString& set, char16_t unit);

    WideString text_;
    int position_ = 0;
};

} // namespace Tarn
