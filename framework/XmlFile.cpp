#include "framework/XmlFile.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <tinyxml.h>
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
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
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
    return static_cast<int>(size);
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

} // namespace

XmlFileHooks standardXmlFileHooks() {
    return {&standardOpen, &standardSize, &standardRead, &standardClose};
}

void setXmlFileHooks(const XmlFileHooks& hooks) {
    installed = hooks;
}

bool loadXmlFile(TiXmlDocument& document, const char* path) {
    const int handle = installed.open(path);
    if (handle == 0) {
        document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr,
                          TIXML_ENCODING_UNKNOWN);
        return false;
    }
    const int size = installed.size(handle);
    std::string bytes;
    bool ok = true;
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        ok = installed.read(handle, bytes.data(), size) == 1;
    }
    installed.close(handle);
    if (!ok) {
        return false;
    }
    return parseXml(document, bytes);
}

bool parseXml(TiXmlDocument& document, std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() + kParserOverrun);
    text.assign(bytes);
    text.append(kParserOverrun, '\0');
    document.Clear();
    document.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    return !document.Error();
}

} // namespace Tarn
