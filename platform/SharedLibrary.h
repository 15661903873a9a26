#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Shared libraries opened at run time (the pilot modules). A library is opened by the path
// given, never through the library search path when the path is absolute; every symbol is
// bound at once, and the library's own symbols stay out of the global namespace.

// The most a library file may hold: a larger one is refused unread. A pilot module holds some
// tens of kilobytes, a few megabytes with its debugging information.
inline constexpr std::size_t kLibraryLimit = 64 << 20;

// A function of a library, as found; callers convert it to its real type.
using LibraryFunction = void (*)();

// Opens a private copy of the library; null when it cannot be opened, with the reason in
// `error` (the path, a colon and why).
//
// The system's loader maps the file it opens, so a library replaced, rebuilt or cut short on
// disk while it is loaded (a student copying a new build over it) would change the running code
// under the process or end it with SIGBUS. So the file is read once (a regular file of at most
// kLibraryLimit bytes: a named pipe would hold the start forever) into a new file of the
// process's own, made beside it (so that a library that finds its own files from its folder
// still does) or, where that folder cannot be written, in a private temporary folder. The copy
// is checked (an ELF header, program headers and segments within its size: a file cut short
// would end the process with SIGBUS inside the loader), loaded, and its name removed at once.
// What the check read is what the loader loads, and nothing done to the library's file after
// the read changes the running copy.
void* openLibrary(const std::string& path, std::string& error);
// The exported function of that name, or null.
LibraryFunction libraryFunction(void* library, const char* name);
// Closes a library that openLibrary opened.
void closeLibrary(void* library);

} // namespace platform
