#pragma once

#include <string>

namespace platform {

// Shared libraries opened at run time (the pilot modules). A library is opened by the path
// given, never through the library search path when the path is absolute; every symbol is
// bound at once, and the library's own symbols stay out of the global namespace.

// A function of a library, as found; callers convert it to its real type.
using LibraryFunction = void (*)();

// Opens the library; null when it cannot be opened, with the reason in `error` (the path, a
// colon and why). The file is checked before the system's loader sees it: a regular file whose
// ELF header, program headers and segments lie within its size (a file cut short would end the
// process with SIGBUS inside the loader, a named pipe would hold it forever).
void* openLibrary(const std::string& path, std::string& error);
// The exported function of that name, or null.
LibraryFunction libraryFunction(void* library, const char* name);
// Closes a library that openLibrary opened.
void closeLibrary(void* library);

} // namespace platform
