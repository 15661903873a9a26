#include "platform/SharedLibrary.h"

#include "platform/RegularFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr unsigned char kElfClass = __ELF_NATIVE_CLASS == 64 ? ELFCLASS64 : ELFCLASS32;

// Reads exactly count bytes at the offset; false when the file has fewer.
bool readAt(int fd, void* buffer, std::size_t count, off_t offset) {
    auto* bytes = static_cast<char*>(buffer);
    while (count > 0) {
        const ssize_t n = ::pread(fd, bytes, count, offset);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes += n;
        count -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

// Whether a part of the file, at the offset and of the size the file's headers give, lies
// within its size (without overflow).
bool within(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
    return offset <= fileSize && size <= fileSize - offset;
}

// The loader maps the file's segments and reads them through the mapping, so a segment that
// reaches past the end of a file cut short ends the process with SIGBUS inside dlopen, beyond any
// message or fallback. The file is checked first: a regular file with an ELF header of this
// machine's class whose program headers, and every segment they describe, lie within its size.
// An empty text, or why not.
std::string libraryFileFault(const std::string& path) {
    const RegularFile file = openRegularFile(path);
    if (file.fd < 0) {
        return path + ": " + (file.missing ? std::string("no such file") : file.reason);
    }
    struct stat info {};
    ElfW(Ehdr) header{};
    std::string fault;
    if (::fstat(file.fd, &info) != 0) {
        fault = std::strerror(errno);
    } else if (!readAt(file.fd, &header, sizeof header, 0) ||
               std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
        fault = "not a shared library (no ELF header)";
    } else if (header.e_ident[EI_CLASS] != kElfClass || header.e_phentsize != sizeof(ElfW(Phdr))) {
        fault = "not a shared library of this machine";
    }
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);
    if (fault.empty() &&
        !within(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr)), fileSize)) {
        fault = "the file is cut short (its program headers lie past its end)";
    }
    for (int i = 0; fault.empty() && i < header.e_phnum; ++i) {
        ElfW(Phdr) segment{};
        if (!readAt(file.fd, &segment, sizeof segment,
                    static_cast<off_t>(header.e_phoff + i * sizeof segment)) ||
            !within(segment.p_offset, segment.p_filesz, fileSize)) {
            fault = "the file is cut short (" + std::to_string(fileSize) +
                    " bytes; its segments reach past its end)";
        }
    }
    ::close(file.fd);
    return fault.empty() ? fault : path + ": " + fault;
}

} // namespace

void* openLibrary(const std::string& path, std::string& error) {
    error = libraryFileFault(path);
    if (!error.empty()) {
        return nullptr;
    }
    dlerror(); // forget an earlier failure
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "unknown error";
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
