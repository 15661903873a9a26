#include "platform/SharedLibrary.h"

#include "platform/RegularFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <string_view>
#include <unistd.h>

namespace platform {

namespace {

constexpr unsigned char kElfClass = __ELF_NATIVE_CLASS == 64 ? ELFCLASS64 : ELFCLASS32;

// Whether a part of the file, at the offset and of the size the file's headers give, lies
// within its size (without overflow).
bool within(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
    return offset <= fileSize && size <= fileSize - offset;
}

// A record of the file's bytes at the offset; false when the file is too short for it.
template <typename Record>
bool recordAt(std::string_view bytes, std::uint64_t offset, Record& record) {
    if (!within(offset, sizeof record, bytes.size())) {
        return false;
    }
    std::memcpy(&record, bytes.data() + offset, sizeof record);
    return true;
}

// The loader maps the file's segments and reads them through the mapping, so a segment that
// reaches past the end of a file cut short ends the process with SIGBUS inside dlopen, beyond any
// message or fallback. The bytes are checked first: an ELF header of this machine's class whose
// program headers, and every segment they describe, lie within the file. An empty text, or why
// not.
std::string libraryFault(std::string_view bytes) {
    ElfW(Ehdr) header{};
    if (!recordAt(bytes, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
        return "not a shared library (no ELF header)";
    }
    if (header.e_ident[EI_CLASS] != kElfClass || header.e_phentsize != sizeof(ElfW(Phdr))) {
        return "not a shared library of this machine";
    }
    const std::uint64_t fileSize = bytes.size();
    if (!within(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr)), fileSize)) {
        return "the file is cut short (its program headers lie past its end)";
    }
    for (int i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment{};
        if (!recordAt(bytes, header.e_phoff + i * sizeof segment, segment) ||
            !within(segment.p_offset, segment.p_filesz, fileSize)) {
            return "the file is cut short (" + std::to_string(fileSize) +
                   " bytes; its segments reach past its end)";
        }
    }
    return {};
}

// The process's own copy of a library: a new file (O_EXCL), which no one else has open, and
// the private folder made for it (empty when the copy lies beside the library).
struct LibraryCopy {
    std::string path;
    std::string folder;
    std::string reason; // why no copy was made, when path is empty
};

// Writes the bytes to a new file, which mkostemp or createNewFile made; false (the file
// removed) when they could not all be written.
bool fill(int fd, const std::string& path, std::string_view bytes, std::string& reason) {
    const bool written = writeAll(fd, bytes);
    if (!written) {
        reason = std::strerror(errno);
    }
    if (::close(fd) != 0 && written) {
        reason = std::strerror(errno);
    }
    if (!reason.empty()) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

// Beside the library: ".NAME.XXXXXX" in its folder, so the copy's folder is the library's. Where
// that folder cannot be written (or the copy does not fit there): NAME in a new folder of mode
// 0700 under the temporary folder ($TMPDIR, else /tmp).
LibraryCopy copyLibrary(const std::string& path, std::string_view bytes) {
    const std::size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    LibraryCopy copy;
    std::string beside = folder + "." + name + ".XXXXXX";
    int fd = ::mkostemp(beside.data(), O_CLOEXEC);
    if (fd >= 0 && fill(fd, beside, bytes, copy.reason)) {
        copy.path = beside;
        return copy;
    }
    const std::string besideReason = fd < 0 ? std::strerror(errno) : copy.reason;
    const char* temporary = std::getenv("TMPDIR");
    std::string privateFolder = (temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp");
    privateFolder += "/zelvane-module-XXXXXX";
    if (::mkdtemp(privateFolder.data()) == nullptr) {
        copy.reason = "cannot make a copy to load: " + besideReason + " beside it, " +
                      std::strerror(errno) + " in the temporary folder";
        return copy;
    }
    const std::string inside = privateFolder + "/" + name;
    fd = createNewFile(inside, 0600);
    std::string insideReason = fd < 0 ? std::strerror(errno) : std::string();
    if (fd >= 0 && fill(fd, inside, bytes, insideReason)) {
        copy.path = inside;
        copy.folder = privateFolder;
        copy.reason.clear();
        return copy;
    }
    ::rmdir(privateFolder.c_str());
    copy.reason = "cannot make a copy to load: " + besideReason + " beside it, " + insideReason +
                  " in " + privateFolder;
    return copy;
}

// The text with every occurrence of one path put as another: the loader names the file it
// opened, the copy, where the reader knows the library's own path.
std::string renamed(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
        text.replace(at, from.size(), to);
    }
    return text;
}

} // namespace

void* openLibrary(const std::string& path, std::string& error) {
    std::string content;
    std::string unread;
    const WholeFile read = readWholeFile(path, content, unread, kLibraryLimit);
    if (read != WholeFile::Read) {
        error = path + ": " + (read == WholeFile::Missing ? std::string("no such file") : unread);
        return nullptr;
    }
    error = libraryFault(content);
    if (!error.empty()) {
        error = path + ": " + error;
        return nullptr;
    }
    const LibraryCopy copy = copyLibrary(path, content);
    if (copy.path.empty()) {
        error = path + ": " + copy.reason;
        return nullptr;
    }
    dlerror(); // forget an earlier failure
    void* library = dlopen(copy.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        error = renamed(reason != nullptr ? reason : "unknown error", copy.path, path);
    }
    // The mapping holds the file; its name is no longer needed.
    ::unlink(copy.path.c_str());
    if (!copy.folder.empty()) {
        ::rmdir(copy.folder.c_str());
    }
    return library;
}

LibraryFunction libraryFunction(void* library, const char* name) {
    if (library == nullptr) {
        return nullptr;
    }
    void* symbol = dlsym(library, name);
    // POSIX guarantees that a function's address survives the trip through void*.
    LibraryFunction function = nullptr;
    static_assert(sizeof function == sizeof symbol);
    std::memcpy(&function, &symbol, sizeof function);
    return function;
}

void closeLibrary(void* library) {
    if (library != nullptr) {
        dlclose(library);
    }
}

} // namespace platform
