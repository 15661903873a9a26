#pragma once

#include <set>
#include <string>
#include <vector>

namespace Tarn {

// The paths of the resources a manifest group names, in the order first named, each once,
// with a cursor to walk them.
class ResourceGroup {
public:
    virtual ~ResourceGroup() = default;

    // Appends the path unless the group has it already.
    void addPath(const std::string& path);
    // The first path, with the cursor on it; null when the group is empty.
    const std::string* first();
    // Moves the cursor on: the next path, or null at the end.
    const std::string* next();

    const std::vector<std::string>& paths() const { return paths_; }

    // A member the manifest marks when="start": what the first screens draw, decoded with the
    // group even when the group's other images are decoded later.
    void markAtStart(const std::string& path) { atStart_.insert(path); }
    bool isAtStart(const std::string& path) const { return atStart_.count(path) != 0; }

private:
    std::vector<std::string> paths_;
    std::set<std::string> members_;
    std::set<std::string> atStart_;
    std::size_t cursor_ = 0;
};

} // namespace Tarn
