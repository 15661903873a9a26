#include "platform/SharedLibrary.h"

#include "platform/MemoryFile.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// The name of the private folder a file copy goes to in the temporary folder, before its six
// letters.
constexpr std::string_view kPrivateFolderPrefix = "zelvane-module-";

// The text with every occurrence of one path put as another: the loader names the file it
// opened, the copy, where the reader knows the library's own path.
std::string renamed(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A folder as a message names it: without its last slash, "." for the working folder.
std::string shown(const std::string& folder) {
    if (folder.empty()) {
        return ".";
    }
    return folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
}

// $TMPDIR when it is an absolute path, else /tmp.
std::string temporaryFolder() {
    const char* temporary = std::getenv("TMPDIR");
    return temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp";
}

// Whether the file system that holds the folder is mounted noexec: no file on it may be mapped
// for execution, so a library copied there cannot be loaded.
bool mountedNoExec(const std::string& folder) {
    struct statvfs system {};
    return ::statvfs(folder.empty() ? "." : folder.c_str(), &system) == 0 &&
           (system.f_flag & ST_NOEXEC) != 0;
}

// ---- Loading a copy ----

// Where each library the process holds has its dynamic section: where the loader's record of the
// library (its link_map's l_ld) says it lies, and no two loaded libraries share it. Listed with
// the loader's lock held (dl_iterate_phdr).
std::vector<ElfW(Addr)> loadedLibraries() {
    std::vector<ElfW(Addr)> loaded;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* list) {
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type == PT_DYNAMIC) {
                    static_cast<std::vector<ElfW(Addr)>*>(list)->push_back(
                        info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
                }
            }
            return 0;
        },
        &loaded);
    return loaded;
}

// Loads the copy the loader opens by the name `opened`; null with the reason (naming the
// library's own path) when the loader refuses it. The loader answers a name it has loaded a
// library under, or a file it has loaded, with that library: a library the loader never unloads
// (one with a unique symbol, as GCC makes for an inline function's static in a C++ module) keeps
// its name after it is closed. The library answered is the copy's only when it was not loaded
// before the call; one that was is given back at once, and the copy counts as refused.
void* loadCopy(const std::string& opened, const std::string& path, std::string& refused) {
    const std::vector<ElfW(Addr)> before = loadedLibraries();
    dlerror(); // forget an earlier failure
    void* library = ::dlopen(opened.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        refused = renamed(reason != nullptr ? reason : "unknown error", opened, path);
        return nullptr;
    }
    link_map* record = nullptr;
    if (::dlinfo(library, RTLD_DI_LINKMAP, &record) != 0 || record == nullptr ||
        std::find(before.begin(), before.end(), reinterpret_cast<ElfW(Addr)>(record->l_ld)) !=
            before.end()) {
        ::dlclose(library);
        refused = path + ": the system's loader answered with a library it had loaded before " +
                  "under the name " + opened + ", not with this file";
        return nullptr;
    }
    return library;
}

// Where a memory copy loaded, the library; else why not: the loader refused it, or no memory
// file could be made to load.
struct MemoryLoad {
    void* library = nullptr;
    std::string refused;
    std::string noMemoryFile;
};

// Loads the bytes from an anonymous memory file: it lies on no file system, so no mount option
// (noexec, read-only, a full disk) stops it, and it is gone with the process however the process
// ends. None is made where the kernel makes no such file, or none that may be mapped for
// execution, or where /proc is not mounted.
//
// The loader opens it as "/proc/PID/fd/N" and keeps that name as the library's: the name a
// debugger, a sanitizer's symbolizer or dladdr gives, which opens the very bytes loaded, also
// from another process. A memory file given to the loader stays open for the process's life,
// loaded or refused, closed or not: its number is never taken again, so no later copy is ever
// given a name the loader knows.
MemoryLoad loadFromMemory(const std::string& path, std::string_view bytes) {
    MemoryLoad load;
    const int fd = executableMemoryFile(nameOf(path), bytes, load.noMemoryFile);
    if (fd < 0) {
        return load;
    }
    const std::string opened = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd);
    struct stat made {};
    struct stat named {};
    if (::fstat(fd, &made) != 0) {
        load.noMemoryFile = std::string("no memory file (") + std::strerror(errno) + ")";
    } else if (::access(opened.c_str(), R_OK) != 0 || ::stat(opened.c_str(), &named) != 0) {
        load.noMemoryFile = "no memory file (" + opened + ": " + std::strerror(errno) + ")";
    } else if (named.st_dev != made.st_dev || named.st_ino != made.st_ino) {
        // A /proc of another process namespace, where the number names another process.
        load.noMemoryFile = "no memory file (" + opened + " names another file)";
    }
    if (!load.noMemoryFile.empty()) {
        ::close(fd); // never given to the loader
        return load;
    }
    load.library = loadCopy(opened, path, load.refused);
    return load;
}

// ---- The file copy, where no memory copy loads ----

// The process's own copy of a library in a file: a new file (O_EXCL), which no one else has
// open, locked (flock) as long as it has its name, so that a later process tells a copy in use
// from one a killed process left (removeCopiesLeftBehind); and the private folder made for it
// (empty when the copy lies beside the library).
struct FileCopy {
    std::string path;
    std::string folder;
    int fd = -1;
};

// Locks the new file and writes the bytes to it; false (the file removed and closed) with the
// reason when they could not all be written.
bool fill(int fd, const std::string& path, std::string_view bytes, std::string& reason) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !writeAll(fd, bytes)) {
        reason = std::strerror(errno);
        ::unlink(path.c_str());
        ::close(fd);
        return false;
    }
    return true;
}

// Beside the library: ".NAME.XXXXXX" in its folder, so the copy's folder is the library's. Where
// that folder is mounted noexec or cannot be written (or the copy does not fit there): NAME in a
// new folder of mode 0700 under the temporary folder, unless it is mounted noexec. An empty path
// and the reason for each place when neither takes it.
FileCopy copyToFile(const std::string& path, std::string_view bytes, std::string& reason) {
    const std::string folder = folderOf(path);
    const std::string name = nameOf(path);
    FileCopy copy;
    std::string besideReason;
    if (mountedNoExec(folder)) {
        besideReason = shown(folder) + " is mounted noexec";
    } else {
        std::string beside = folder + "." + name + ".XXXXXX";
        const int fd = ::mkostemp(beside.data(), O_CLOEXEC);
        std::string why = fd < 0 ? std::strerror(errno) : std::string();
        if (fd >= 0 && fill(fd, beside, bytes, why)) {
            copy.path = beside;
            copy.fd = fd;
            return copy;
        }
        besideReason = "cannot write in " + shown(folder) + " (" + why + ")";
    }
    const std::string temporary = temporaryFolder();
    std::string temporaryReason;
    std::string privateFolder = temporary + "/" + std::string(kPrivateFolderPrefix) + "XXXXXX";
    if (mountedNoExec(temporary)) {
        temporaryReason = temporary + " is mounted noexec";
    } else if (::mkdtemp(privateFolder.data()) == nullptr) {
        temporaryReason = "cannot write in " + temporary + " (" + std::strerror(errno) + ")";
    } else {
        const std::string inside = privateFolder + "/" + name;
        const int fd = createNewFile(inside, 0600);
        std::string why = fd < 0 ? std::strerror(errno) : std::string();
        if (fd >= 0 && fill(fd, inside, bytes, why)) {
            copy.path = inside;
            copy.folder = privateFolder;
            copy.fd = fd;
            return copy;
        }
        ::rmdir(privateFolder.c_str());
        temporaryReason = "cannot write in " + privateFolder + " (" + why + ")";
    }
    reason = besideReason + ", " + temporaryReason;
    return copy;
}

// ---- Copies left behind ----

// Whether the name is the prefix followed by the six letters and digits mkostemp and mkdtemp put.
bool madeName(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) {
        return false;
    }
    for (const char c : name.substr(prefix.size())) {
        if (!(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9')) {
            return false;
        }
    }
    return true;
}

// Removes a copy in the folder when no process holds its lock: its maker was killed before it
// removed its name (or made it before copies were locked). Only a regular file of this user that
// no one else may read, as a copy is made; a copy in use, or one on a file system that takes no
// locks, stays.
void removeWhenUnlocked(int folder, const char* name) {
    struct stat info {};
    if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        return;
    }
    const int fd = ::openat(folder, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::unlinkat(folder, name, 0);
    }
    ::close(fd);
}

// Calls the function with each name in the folder (an open descriptor of it, kept by the caller).
template <typename Each> void eachName(int folder, Each each) {
    const int listed = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (entries == nullptr) {
        if (listed >= 0) {
            ::close(listed);
        }
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(entries)) {
        names.emplace_back(entry->d_name);
    }
    ::closedir(entries);
    for (const std::string& name : names) {
        each(name);
    }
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
    error = elfFault(content, "a shared library");
    if (!error.empty()) {
        error = path + ": " + error;
        return nullptr;
    }
    const MemoryLoad memory = loadFromMemory(path, content);
    if (memory.library != nullptr) {
        return memory.library;
    }
    // A file copy where no memory copy loads: no memory file could be made, or the loader refused
    // it (a library the module needs found through $ORIGIN, which names no folder for a memory
    // file; a security module that lets no memory file execute; a library already loaded under
    // its name, by a part of the process that closed its own memory file). Its failure is told by
    // the memory copy's refusal where there was one: the loader's own reason.
    std::string reason;
    const FileCopy copy = copyToFile(path, content, reason);
    if (copy.path.empty()) {
        error = !memory.refused.empty()
                    ? memory.refused
                    : path + ": cannot make a copy to load: " + memory.noMemoryFile + ", " + reason;
        return nullptr;
    }
    std::string refused;
    void* library = loadCopy(copy.path, path, refused);
    if (library == nullptr) {
        error = !memory.refused.empty() ? memory.refused : refused;
    }
    // The mapping holds the file; its name is no longer needed, nor then its lock.
    ::unlink(copy.path.c_str());
    if (!copy.folder.empty()) {
        ::rmdir(copy.folder.c_str());
    }
    ::close(copy.fd);
    return library;
}

void removeCopiesLeftBehind(const std::vector<std::string>& paths) {
    // Beside each library: ".NAME.XXXXXX".
    for (const std::string& path : paths) {
        const std::string folder = folderOf(path);
        const int listed =
            ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (listed < 0) {
            continue;
        }
        const std::string prefix = "." + nameOf(path) + ".";
        eachName(listed, [&](const std::string& name) {
            if (madeName(name, prefix)) {
                removeWhenUnlocked(listed, name.c_str());
            }
        });
        ::close(listed);
    }
    // The private folders of this user in the temporary folder, with what they hold.
    const std::string temporary = temporaryFolder();
    const int top = ::open(temporary.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top < 0) {
        return;
    }
    eachName(top, [&](const std::string& name) {
        struct stat info {};
        if (!madeName(name, kPrivateFolderPrefix) ||
            ::fstatat(top, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
            return;
        }
        const int inside =
            ::openat(top, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inside < 0) {
            return;
        }
        eachName(inside, [&](const std::string& held) {
            if (held != "." && held != "..") {
                removeWhenUnlocked(inside, held.c_str());
            }
        });
        ::close(inside);
        ::unlinkat(top, name.c_str(), AT_REMOVEDIR); // only when nothing is left in it
    });
    ::close(top);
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
    // The loader frees its record of the library when it unloads it; a memory copy's file stays
    // open (loadFromMemory).
    if (library != nullptr) {
        ::dlclose(library);
    }
}

} // namespace platform
