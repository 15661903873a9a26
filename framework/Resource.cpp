/*
 * Loads a resource at its first use and unloads it after its last; counting failed loads too keeps
 * every acquire paired with one release.
 */
#include "framework/Resource.h"

namespace Tarn {

bool Resource::acquire() {
    bool loaded = true;
    if (referenceCount_ == 0) {
        loaded = load(true);
    }
    ++referenceCount_;
    return loaded;
}

void Resource::reload() {
    if (referenceCount_ > 0) {
        unload(true);
        load(true);
    }
}

void Resource::release() {
    if (referenceCount_ == 0) {
        return;
    }
    if (--referenceCount_ == 0) {
        unload(true);
    }
}

} // namespace Tarn
