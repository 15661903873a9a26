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

private:
    std::vector<std::string> paths_;
    std::set<std::string> members_;
    std::size_t cursor_ = 0;
};

} // namespace Tarn
