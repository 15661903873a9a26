#include "platform/MemoryFile.h"

#include "platform/RegularFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

// The kernel's flag for a memory file that may be mapped for execution (Linux 6.3); older
// kernels refuse it as unknown (EINVAL), and their memory files are executable anyway.
#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U
#endif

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

} // namespace

std::string elfFault(std::string_view bytes, const std::string& kind) {
    ElfW(Ehdr) header{};
    if (!recordAt(bytes, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
        return "not " + kind + " (no ELF header)";
    }
    if (header.e_ident[EI_CLASS] != kElfClass || header.e_phentsize != sizeof(ElfW(Phdr))) {
        return "not " + kind + " of this machine";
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

int executableMemoryFile(const std::string& name, std::string_view bytes, std::string& reason) {
    int fd = ::memfd_create(name.c_str(), MFD_CLOEXEC | MFD_EXEC);
    if (fd < 0 && errno == EINVAL) {
        fd = ::memfd_create(name.c_str(), MFD_CLOEXEC);
    }
    if (fd < 0 || !writeAll(fd, bytes)) {
        reason = std::string("no memory file (") + std::strerror(errno) + ")";
        if (fd >= 0) {
            ::close(fd);
        }
        return -1;
    }
    return fd;
}

} // namespace platform
