#include "framework/XmlFile.h"

#include "platform/RegularFile.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <tinyxml.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Tarn {

namespace {

// C-library files by handle, for the standard hooks.
std::mutex filesMutex;
std::map<int, std::FILE*> files;
int lastHandle = 0;

std::FILE* fileOf(int handle) {
    std::lock_guard<std::mutex> lock(filesMutex);
    auto it = files.find(handle);
    return it == files.end() ? nullptr : it->second;
}

int standardOpen(const char* path) {
    const platform::RegularFile regular = platform::openRegularFile(path);
    if (regular.fd < 0) {
        return 0;
    }
    std::FILE* file = ::fdopen(regular.fd, "rb");
    if (file == nullptr) {
        ::close(regular.fd);
        return 0;
    }
    std::lock_guard<std::mutex> lock(filesMutex);
    files[++lastHandle] = file;
    return lastHandle;
}

int standardSize(int handle) {
    std::FILE* file = fileOf(handle);
    if (file == nullptr) {
        return -1;
    }
    const long position = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, position, SEEK_SET);
    // A size beyond the answer's range is answered as none, never cut to a smaller one.
    return size < 0 || size > INT_MAX ? -1 : static_cast<int>(size);
}

int standardRead(int handle, void* buffer, int count) {
    std::FILE* file = fileOf(handle);
    return file != nullptr && buffer != nullptr && count >= 0 &&
                   std::fread(buffer, 1, static_cast<std::size_t>(count), file) ==
                       static_cast<std::size_t>(count)
               ? 1
               : 0;
}

int standardClose(int handle) {
    std::FILE* file = nullptr;
    {
        std::lock_guard<std::mutex> lock(filesMutex);
        auto it = files.find(handle);
        if (it == files.end()) {
            return 1;
        }
        file = it->second;
        files.erase(it);
    }
    return std::fclose(file) == 0 ? 0 : 1;
}

XmlFileHooks installed = standardXmlFileHooks();

// The XML reader steps over a UTF-8 character by the length its first byte announces, up to
// four bytes, even when the text ends inside it; so many zero bytes after the file's bytes
// stop it there instead of past the end of the buffer.
constexpr std::size_t kParserOverrun = 4;

// The document emptied, holding the error alone (a document keeps its first error otherwise).
void refuse(TiXmlDocument& document, int error) {
    document.Clear();
    document.ClearError();
    document.SetError(error, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
}

} // namespace

XmlFileHooks standardXmlFileHooks() {
    return {&standardOpen, &standardSize, &standardRead, &standardClose};
}

void setXmlFileHooks(const XmlFileHooks& hooks) {
    installed = hooks;
}

HookedRead readHookedFile(const XmlFileHooks& hooks, const char* path, std::size_t limit,
                          std::string& bytes, std::string& reason) {
    bytes.clear();
    reason.clear();
    const int handle = hooks.open(path);
    if (handle == 0) {
        return HookedRead::Unopened;
    }
    const int size = hooks.size(handle);
    reason = platform::sizeRefusal(size, limit);
    bool read = reason.empty();
    if (read && size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        read = hooks.read(handle, bytes.data(), size) == 1;
    }
    hooks.close(handle);
    if (!reason.empty()) {
        return HookedRead::TooLarge;
    }
    if (!read) {
        bytes.clear();
        return HookedRead::Unread;
    }
    return HookedRead::Read;
}

XmlRead loadXmlFile(TiXmlDocument& document, const char* path, std::size_t limit,
                    std::string& reason) {
    std::string bytes;
    switch (readHookedFile(installed, path, limit, bytes, reason)) {
    case HookedRead::Read:
        return parseXml(document, bytes);
    case HookedRead::TooLarge:
        refuse(document, TiXmlBase::TIXML_ERROR);
        return XmlRead::TooLarge;
    case HookedRead::Unread:
        refuse(document, TiXmlBase::TIXML_ERROR);
        return XmlRead::Unopened;
    case HookedRead::Unopened:
        break;
    }
    refuse(document, TiXmlBase::TIXML_ERROR_OPENING_FILE);
    return XmlRead::Unopened;
}

XmlRead parseXml(TiXmlDocument& document, std::string_view bytes) {
    if (xmlNestingDepth(bytes) > kMaxXmlDepth) {
        refuse(document, TiXmlBase::TIXML_ERROR);
        return XmlRead::TooDeep;
    }
    // The text ends at its first zero byte: the parser, stepping over a UTF-8 character by
    // the length its first byte announces, would step over a zero byte inside one and read on.
    const std::string_view ended = bytes.substr(0, bytes.find('\0'));
    std::string text;
    text.reserve(ended.size() + kParserOverrun);
    text.assign(ended);
    text.append(kParserOverrun, '\0');
    document.Clear();
    document.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    return document.Error() ? XmlRead::Malformed : XmlRead::Read;
}

namespace {

// The parser's rules, as the depth scan follows them. The parser (TinyXML) reads the text as a C
// string and a '<' by what follows it: "<?xml" (in any case) a declaration, "<!--" a comment up
// to "-->", "<![CDATA[" text up to "]]>", "</" the end of the open element, any other "<!" and
// anything else that is no element a node it passes over up to the next '>', and a letter, '_'
// or a byte of 127 or more an element.
//
// A declaration is read word by word up to a '>' outside the values of its attributes
// "version", "encoding" and "standalone" (any other word is passed over up to a blank or a '>').
// The first declaration outside the elements sets the text's encoding, unless the text began
// with a UTF-8 byte-order mark: UTF-8 when it names none or "UTF-8", another otherwise.
//
// Text and quoted attribute values are read a character at a time: in UTF-8 a character as long
// as its first byte says (up to four bytes, whatever they are), and an entity ("&amp;", or
// "&#...;" with digits back to its '#' or 'x') at once, so a '<' or a quote can lie inside
// either. Text outside the elements ends the parse, as does every error.
class DepthScan {
public:
    explicit DepthScan(std::string_view text) : text_(text) {}

    int deepest() {
        std::size_t at = 0;
        if (text_.starts_with("\xEF\xBB\xBF")) {
            utf8_ = true;
            encodingKnown_ = true;
        }
        while ((at = skipBlanks(at)) < text_.size()) {
            if (text_[at] != '<') {
                if (depth_ == 0) {
                    break; // text outside the elements: the parser stops
                }
                // Up to the next '<'; the parser stops where the text ends first or an entity
                // is refused.
                at = readText(at, '<', nullptr);
                if (at == kEnd) {
                    break;
                }
                continue;
            }
            const std::string_view rest = text_.substr(at);
            if (startsNoCase(rest, "<?xml")) {
                at = declaration(at + 5);
            } else if (rest.starts_with("<!--")) {
                at = past(at + 4, "-->");
            } else if (rest.starts_with("<![CDATA[")) {
                at = past(at + 9, "]]>");
            } else if (rest.starts_with("</")) {
                depth_ = depth_ > 0 ? depth_ - 1 : 0;
                at = past(at + 2, ">");
            } else if (rest.size() > 1 && startsName(rest[1])) {
                // The element is made as its start tag begins, whatever follows.
                deepest_ = std::max(deepest_, depth_ + 1);
                if (deepest_ > kMaxXmlDepth) {
                    break;
                }
                at = startTag(at + 1);
            } else {
                at = past(at + 1, ">");
            }
        }
        return deepest_;
    }

private:
    static constexpr std::size_t kEnd = std::string_view::npos;

    static bool blank(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }
    static bool startsName(char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '_' ||
               byte >= 127;
    }
    static bool inName(char c) {
        return startsName(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
    }
    static char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
    static bool startsNoCase(std::string_view text, std::string_view word) {
        return text.size() >= word.size() &&
               std::equal(word.begin(), word.end(), text.begin(),
                          [](char a, char b) { return lower(a) == lower(b); });
    }

    // Past the next occurrence of the end, or the end of the text.
    std::size_t past(std::size_t from, std::string_view end) const {
        const std::size_t at = text_.find(end, std::min(from, text_.size()));
        return at == kEnd ? text_.size() : at + end.size();
    }

    // Past blanks; in UTF-8 also past the three-byte marks the parser takes as blanks.
    std::size_t skipBlanks(std::size_t at) const {
        while (at < text_.size()) {
            const std::string_view rest = text_.substr(at);
            if (utf8_ && (rest.starts_with("\xEF\xBB\xBF") || rest.starts_with("\xEF\xBF\xBE") ||
                          rest.starts_with("\xEF\xBF\xBF"))) {
                at += 3;
            } else if (blank(text_[at])) {
                ++at;
            } else {
                break;
            }
        }
        return at;
    }

    // How many bytes the parser takes as one character.
    std::size_t characterLength(std::size_t at) const {
        const auto byte = static_cast<unsigned char>(text_[at]);
        if (!utf8_ || byte < 0xC2 || byte > 0xF4) {
            return 1;
        }
        return byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    }

    // Past an entity at the '&', or kEnd when the parser refuses it (an error); decoded gets the
    // byte it stands for, as before the encoding is known (none for a '&' that starts no
    // entity).
    std::size_t entity(std::size_t at, std::string* decoded) const {
        static constexpr std::pair<std::string_view, char> kNamed[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        const std::string_view rest = text_.substr(at);
        if (rest.size() > 2 && rest[1] == '#') {
            const bool hex = rest[2] == 'x';
            if (hex && rest.size() < 4) {
                return kEnd;
            }
            const std::size_t semicolon = rest.find(';', hex ? 3 : 2);
            if (semicolon == kEnd) {
                return kEnd;
            }
            // The digits are read back from the ';' to the first 'x' or '#' before it.
            std::uint64_t value = 0;
            std::uint64_t unit = 1;
            for (std::size_t i = semicolon - 1; rest[i] != (hex ? 'x' : '#'); --i) {
                const char c = rest[i];
                int digit = -1;
                if (c >= '0' && c <= '9') {
                    digit = c - '0';
                } else if (hex && c >= 'a' && c <= 'f') {
                    digit = c - 'a' + 10;
                } else if (hex && c >= 'A' && c <= 'F') {
                    digit = c - 'A' + 10;
                }
                if (digit < 0) {
                    return kEnd;
                }
                value += unit * static_cast<std::uint64_t>(digit);
                unit *= hex ? 16 : 10;
            }
            if (decoded != nullptr) {
                decoded->push_back(static_cast<char>(value));
            }
            return at + semicolon + 1;
        }
        for (const auto& [name, c] : kNamed) {
            if (rest.starts_with(name)) {
                if (decoded != nullptr) {
                    decoded->push_back(c);
                }
                return at + name.size();
            }
        }
        // Any other '&' is passed over, and the parser keeps nothing of it.
        return at + 1;
    }

    // From the start of a text or a quoted value to its end character, a character at a time;
    // kEnd when the text ends first or an entity is refused (the parser stops at either).
    std::size_t readText(std::size_t at, char end, std::string* decoded) const {
        while (at < text_.size() && text_[at] != end) {
            if (text_[at] == '&') {
                at = entity(at, decoded);
                if (at == kEnd) {
                    return kEnd;
                }
                continue;
            }
            const std::size_t length = characterLength(at);
            if (decoded != nullptr) {
                decoded->append(text_.substr(at, length));
            }
            at += length;
        }
        return at < text_.size() ? at : kEnd;
    }

    // A start tag from its name: past its '>', the depth one more unless it ends in "/>". Only
    // a quote opens an attribute value; one in any other place is an error the parser stops at,
    // and the scan may then count more.
    std::size_t startTag(std::size_t at) {
        for (; at < text_.size(); ++at) {
            const char c = text_[at];
            if (c == '"' || c == '\'') {
                at = readText(at + 1, c, nullptr);
                if (at == kEnd) {
                    return text_.size();
                }
            } else if (c == '>') {
                if (text_[at - 1] != '/') {
                    ++depth_;
                }
                return at + 1;
            }
        }
        return text_.size(); // a start tag without its end: the parser stops there
    }

    // A declaration from after "<?xml": past its '>', or the end of the text where the parser
    // stops. The first one outside the elements sets the encoding.
    std::size_t declaration(std::size_t at) {
        const bool setsEncoding = depth_ == 0 && !encodingKnown_;
        std::string encoding;
        while (at < text_.size() && text_[at] != '>') {
            at = skipBlanks(at);
            const std::string_view rest = text_.substr(at);
            const bool named = startsNoCase(rest, "encoding");
            if (!named && !startsNoCase(rest, "version") && !startsNoCase(rest, "standalone")) {
                while (at < text_.size() && text_[at] != '>' && !blank(text_[at])) {
                    ++at;
                }
                continue;
            }
            // An attribute: its name, '=' and a value, quoted or up to a blank, '/' or '>'.
            while (at < text_.size() && inName(text_[at])) {
                ++at;
            }
            at = skipBlanks(at);
            if (at >= text_.size() || text_[at] != '=') {
                return text_.size();
            }
            at = skipBlanks(at + 1);
            if (at >= text_.size()) {
                return text_.size();
            }
            std::string value;
            const char quote = text_[at];
            if (quote == '"' || quote == '\'') {
                at = readText(at + 1, quote, &value);
                if (at == kEnd) {
                    return text_.size();
                }
                ++at;
            } else {
                for (;
                     at < text_.size() && !blank(text_[at]) && text_[at] != '/' && text_[at] != '>';
                     ++at) {
                    if (text_[at] == '"' || text_[at] == '\'') {
                        return text_.size();
                    }
                    value.push_back(text_[at]);
                }
            }
            if (named) {
                encoding = value;
            }
        }
        if (at >= text_.size()) {
            return text_.size();
        }
        if (setsEncoding) {
            // The parser compares the value as a C string.
            const std::string_view name(encoding.c_str());
            utf8_ = name.empty() || startsNoCase(name, "UTF-8") || startsNoCase(name, "UTF8");
            encodingKnown_ = true;
        }
        return at + 1;
    }

    std::string_view text_;
    bool utf8_ = false;
    bool encodingKnown_ = false;
    int depth_ = 0;
    int deepest_ = 0;
};

} // namespace

// The scan follows the parser's rules (DepthScan): where the bytes are no document the parser
// stops at the first error, and the scan may count more, never less.
int xmlNestingDepth(std::string_view bytes) {
    // The parser reads the bytes as a C string.
    return DepthScan(bytes.substr(0, bytes.find('\0'))).deepest();
}

} // namespace Tarn
