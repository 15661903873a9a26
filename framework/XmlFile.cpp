#include "framework/XmlFile.h"

#include "platform/RegularFile.h"

#include <climits>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <tinyxml.h>
#include <unistd.h>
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
    std::string text;
    text.reserve(bytes.size() + kParserOverrun);
    text.assign(bytes);
    text.append(kParserOverrun, '\0');
    document.Clear();
    document.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    return document.Error() ? XmlRead::Malformed : XmlRead::Read;
}

// The parser (TinyXML) reads a '<' by what follows it: "<!--" a comment up to "-->",
// "<![CDATA[" text up to "]]>", "</" the end of the open element, a letter, '_' or a byte of 127
// or more an element, whose start tag ends at the first '>' outside its quoted attribute values
// (an unquoted value holding a quote is an error), and anything else a node it passes over up to
// the next '>'. The scan follows the same rules; where a text is no document the parser stops at
// the first error, and the scan may count more, never less.
int xmlNestingDepth(std::string_view bytes) {
    // The parser reads the bytes as a C string.
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    const auto past = [&text](std::size_t from, std::string_view end) {
        const std::size_t at = text.find(end, from);
        return at == std::string_view::npos ? text.size() : at + end.size();
    };
    const auto startsElement = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '_' ||
               byte >= 127;
    };
    int depth = 0;
    int deepest = 0;
    std::size_t at = 0;
    while ((at = text.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = text.substr(at);
        if (rest.starts_with("<!--")) {
            at = past(at + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            at = past(at + 9, "]]>");
        } else if (rest.starts_with("</")) {
            depth = depth > 0 ? depth - 1 : 0;
            at = past(at + 2, ">");
        } else if (rest.size() > 1 && startsElement(rest[1])) {
            std::size_t end = at + 1;
            char quote = 0;
            for (; end < text.size(); ++end) {
                const char c = text[end];
                if (quote != 0) {
                    quote = c == quote ? 0 : quote;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (end == text.size()) {
                break; // a start tag without its end: the parser stops there
            }
            if (text[end - 1] != '/' && ++depth > deepest) {
                deepest = depth;
                if (deepest > kMaxXmlDepth) {
                    break;
                }
            }
            at = end + 1;
        } else {
            at = past(at + 1, ">");
        }
    }
    return deepest;
}

} // namespace Tarn
