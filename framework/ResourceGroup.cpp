/*
 * Keeps paths in a list for their order and in a set for the duplicate test; one shared cursor
 * allows one walk at a time.
 */
#include "framework/ResourceGroup.h"

namespace Tarn {

void ResourceGroup::addPath(const std::string& path) {
    if (members_.insert(path).second) {
        paths_.push_back(path);
    }
}

const std::string* ResourceGroup::first() {
    cursor_ = 0;
    return paths_.empty() ? nullptr : &paths_[0];
}

const std::string* ResourceGroup::next() {
    if (cursor_ < paths_.size()) {
        ++cursor_;
    }
    return cursor_ < paths_.size() ? &paths_[cursor_] : nullptr;
}

} // namespace Tarn
