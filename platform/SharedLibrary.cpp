#include "platform/SharedLibrary.h"

#include <cstring>
#include <dlfcn.h>

namespace platform {

void* openLibrary(const std::string& path, std::string& error) {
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
