#pragma once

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

// Opens the file through the hooks, reads it whole, closes it and parses the bytes. False,
// with the document's usual error, when the file can't be opened or read or doesn't parse.
bool loadXmlFile(TiXmlDocument& document, const char* path);

// Parses the bytes as one document; false, with the document's error, when they don't parse.
// Nothing after the bytes is read, even when they end inside a UTF-8 character; a zero byte
// among them ends the text.
bool parseXml(TiXmlDocument& document, std::string_view bytes);

} // namespace Tarn
