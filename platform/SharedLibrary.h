#pragma once

#include <string>

namespace platform {

// Shared libraries opened at run time (the pilot modules). A library is opened by the path
// given, never through the library search path when the path is absolute; every symbol is
// bound at once, and the library's own symbols stay out of the global namespace.

// A function of a library, as found; callers convert it to its real type.
using LibraryFunction = void (*)();

// Opens the library; null when it cannot be opened, with the loader's reason in `error`.
void* openLibrary(const std::string& path, std::string& error);
// The exported function of that name, or null.
LibraryFunction libraryFunction(void* library, const char* name);
// Closes a library that openLibrary opened.
void closeLibrary(void* library);

} // namespace platform
