#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// Shared libraries opened at run time. A library is opened by the path
// given, never through the library search path when the path is absolute; every symbol is
// bound at once, and the library's own symbols stay out of the global namespace.

// The most a library file may hold: a larger one is refused unread. A library loaded at run time
// holds some tens of kilobytes, a few megabytes with its debugging information.
inline constexpr std::size_t kLibraryLimit = 64 << 20;

// A function of a library, as found; callers convert it to its real type.
using LibraryFunction = void (*)();

// Opens a private copy of the library; null when it cannot be opened, with the reason in
// `error` (the path, a colon and why).
//
// The system's loader maps the file it opens, so a library replaced, rebuilt or cut short on
// disk while it is loaded (a student copying a new build over it) would change the running code
// under the process or end it with SIGBUS. So the file is read once (a regular file of at most
// kLibraryLimit bytes: a named pipe would hold the start forever), the bytes are checked (an ELF
// header, program headers and segments within its size: a file cut short would end the process
// with SIGBUS inside the loader), and what was checked is what the loader loads, from a copy of
// the process's own; nothing done to the library's file after the read changes it.
//
// The copy is an anonymous memory file (platform/MemoryFile.h) loaded through /proc/PID/fd/N: it
// lies on no file system, so it loads whatever the library's folder and the temporary folder are
// mounted with (noexec, read-only, full), and it goes with the process however the process ends.
// The memory file stays open for the process's life, so the name the loader keeps for the library
// opens the very bytes loaded (for a debugger or a sanitizer's symbolizer too), and no later copy
// is given a name the loader knows. Where the kernel makes no memory file that may be executed,
// /proc is not mounted or the loader refuses the memory copy, the copy is a new file instead:
// beside the library (".NAME.XXXXXX"), else in a private folder in the temporary folder, in
// neither where that folder is mounted noexec (which the reason then says). A file copy is
// locked while it has a name, and its name is removed once it is loaded.
//
// The loader answers a name, or a file, it has loaded a library under with that library, and
// keeps a library it may never unload (a C++ library with a unique symbol) after it is closed:
// a library that was loaded before the call is never taken for the copy's, and the copy counts as
// refused. The loader's record of the library is left as the loader made it: it names the copy,
// so a library that needs its own folder learns it from its caller, not from the loader.
void* openLibrary(const std::string& path, std::string& error);
// The exported function of that name, or null.
LibraryFunction libraryFunction(void* library, const char* name);
// Closes a library that openLibrary opened (the loader unloads it when it may).
void closeLibrary(void* library);

// Removes the file copies of these libraries that earlier processes left behind: a process
// killed while its copy had a name left it for good, beside the library or in a private folder
// in the temporary folder. A copy goes only when no process holds its lock (its maker is gone)
// and it is this user's; one that is in use, or on a file system that takes no locks, stays.
void removeCopiesLeftBehind(const std::vector<std::string>& paths);

} // namespace platform
