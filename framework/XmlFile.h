#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class TiXmlDocument;

namespace Tarn {

// Every XML file the framework reads goes through four file hooks: open (a handle, 0 when
// the file can't be opened), size, read (1 when exactly count bytes were read, else 0) and
// close. The environment points them at its storage before it reads anything.
struct XmlFileHooks {
    int (*open)(const char* path);
    int (*size)(int handle);
    int (*read)(int handle, void* buffer, int count);
    int (*close)(int handle);
};

void setXmlFileHooks(const XmlFileHooks& hooks);
// Hooks that read through the C library; installed until the environment sets its own.
XmlFileHooks standardXmlFileHooks();

// The deepest nesting of elements a document may have; the game's files need four levels. The
// parser descends once per level on the stack, so a document of some thousands of levels would
// overflow it: a deeper one is refused before the parser sees it.
inline constexpr int kMaxXmlDepth = 64;

// What reading a whole file through file hooks found.
enum class HookedRead {
    Read,
    Unopened, // the file can't be opened
    Unread,   // it opened but can't be read whole
    TooLarge, // it holds more than the limit: refused unread
};

// Reads a whole file through the hooks: opens it, asks the open file its size, and reads it
// when it holds at most limit bytes (kRecordFileLimit and the others); closes it after
// any successful open. On TooLarge, reason names the size ("it holds 70000 bytes, more than the
// 65536 such a file may hold"). A size the hooks cannot tell (-1: more than they can count) is
// too large as well.
HookedRead readHookedFile(const XmlFileHooks& hooks, const char* path, std::size_t limit,
                          std::string& bytes, std::string& reason);

// What reading a document found. Every result but Read leaves the document empty with an error.
enum class XmlRead {
    Read,
    Unopened,  // the file can't be opened or read (the error TIXML_ERROR_OPENING_FILE when it
               // can't be opened)
    TooLarge,  // the file holds more than the limit: refused unread
    Malformed, // the bytes don't parse: the document holds the parser's error
    TooDeep,   // the elements nest deeper than kMaxXmlDepth: refused unparsed
};

// Reads the file whole through the installed hooks (readHookedFile: at most limit bytes, else
// TooLarge with the reason) and parses the bytes.
XmlRead loadXmlFile(TiXmlDocument& document, const char* path, std::size_t limit,
                    std::string& reason);

// Parses the bytes as one document. Nothing after the bytes is read, even when they end inside
// a UTF-8 character; a zero byte among them ends the text.
XmlRead parseXml(TiXmlDocument& document, std::string_view bytes);

// How deep the elements of the bytes nest, counted no lower than the parser would descend, up
// to kMaxXmlDepth + 1 (the scan stops there).
int xmlNestingDepth(std::string_view bytes);

} // namespace Tarn
