#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace zeltest {

// Counts the opens of the files in one folder (not below it), as the system reports them
// (inotify): what the code under test opened, seen from outside it, on any thread. Each open
// is reported when it happens, so every open before a call of opens() is counted by it.
class FileOpens {
public:
    // Counts from now on; a folder that can't be watched fails the test.
    explicit FileOpens(const std::filesystem::path& folder);
    ~FileOpens();
    FileOpens(const FileOpens&) = delete;
    FileOpens& operator=(const FileOpens&) = delete;

    // The opens of the file of that name in the folder so far.
    int opens(const std::string& name);

private:
    void take();

    int fd_ = -1;
    std::map<std::string, int> opens_;
};

} // namespace zeltest
