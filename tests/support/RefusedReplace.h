#pragma once

#include <filesystem>
#include <string>

namespace zeltest {

// The temporary file this process writes the file's new content to before renaming it over the
// file (platform::replaceFile, platform::makeNewFile).
std::string temporaryOf(const std::string& path);

// For its life, every replacement of the file by this process fails, as on a disk that takes
// nothing more: a folder stands where the replacement makes its temporary file, which the
// replacement neither writes through nor removes. The file itself is left as it is. Made in a
// child process, it holds for the child.
class RefusedReplace {
public:
    explicit RefusedReplace(const std::string& path);
    ~RefusedReplace();
    RefusedReplace(const RefusedReplace&) = delete;
    RefusedReplace& operator=(const RefusedReplace&) = delete;

private:
    std::filesystem::path folder_;
};

} // namespace zeltest
