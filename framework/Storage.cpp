#include "framework/Storage.h"

#include "framework/Environment.h"

namespace Tarn {

// The hooks may run before the environment has made its storage or after it has deleted it;
// they then fail the way a missing file does.

int storageOpen(const char* path) {
    Storage* storage = env().getStorage();
    int handle = 0;
    if (storage == nullptr || storage->open(path, Storage::kReadOnly, &handle) != 0) {
        return 0;
    }
    return handle;
}

int storageSize(int handle) {
    Storage* storage = env().getStorage();
    return storage == nullptr ? -1 : storage->getSize(handle);
}

int storageRead(int handle, void* buffer, int count) {
    Storage* storage = env().getStorage();
    return storage != nullptr && storage->read(handle, buffer, count) == 0 ? 1 : 0;
}

int storageClose(int handle) {
    Storage* storage = env().getStorage();
    return storage == nullptr ? 1 : storage->close(handle);
}

XmlFileHooks storageXmlFileHooks() {
    return {&storageOpen, &storageSize, &storageRead, &storageClose};
}

} // namespace Tarn
