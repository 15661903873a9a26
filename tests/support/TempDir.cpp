#include "support/TempDir.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unistd.h>

namespace zeltest {

namespace {

// The folders this process made that are still there. A process that ends by exit() runs no
// destructor of the objects it holds: a death test's child, which the "threadsafe" style starts
// afresh and which sets up its fixture (and its folders) again, ends so. Such a process removes
// its own folders at its exit; a child made by fork() inherits its parent's list, and leaves the
// parent's folders alone.
struct MadeFolder {
    pid_t maker;
    std::filesystem::path path;
};
struct MadeFolders {
    std::mutex lock;
    std::vector<MadeFolder> folders;
};
MadeFolders& madeFolders() {
    static auto* made = new MadeFolders;
    return *made;
}

// Removes the folder with everything in it; a folder below it that a test made read-only for
// its owner (the tests of refused permissions do) is opened to its owner first.
void removeAll(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::remove_all(path, error) != static_cast<std::uintmax_t>(-1)) {
        return;
    }
    for (std::filesystem::recursive_directory_iterator it(path, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
        }
    }
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(path, error);
}

void removeFoldersLeftAtExit() {
    MadeFolders& made = madeFolders();
    // A child made by fork() while another thread held the list would wait for ever; it has
    // made no folder of its own then, and leaves them.
    const std::unique_lock<std::mutex> held(made.lock, std::try_to_lock);
    if (!held.owns_lock()) {
        return;
    }
    for (const MadeFolder& folder : made.folders) {
        if (folder.maker == ::getpid()) {
            removeAll(folder.path);
        }
    }
}

void remember(const std::filesystem::path& path) {
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(removeFoldersLeftAtExit); });
    MadeFolders& made = madeFolders();
    const std::lock_guard<std::mutex> held(made.lock);
    made.folders.push_back({::getpid(), path});
}

void forget(const std::filesystem::path& path) {
    MadeFolders& made = madeFolders();
    const std::lock_guard<std::mutex> held(made.lock);
    made.folders.erase(std::remove_if(made.folders.begin(), made.folders.end(),
                                      [&](const MadeFolder& folder) {
                                          return folder.maker == ::getpid() && folder.path == path;
                                      }),
                       made.folders.end());
}

} // namespace

TempDir::TempDir(bool enter) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zeltest-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    remember(path_);
    if (enter) {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
}

TempDir::~TempDir() {
    if (!previous_.empty()) {
        std::filesystem::current_path(previous_);
    }
    removeAll(path_);
    forget(path_);
}

std::string TempDir::write(const std::string& name, const std::string& content) const {
    const std::filesystem::path target = path_ / name;
    std::filesystem::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary) << content;
    return target.string();
}

ScopedCwd::ScopedCwd(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

ScopedCwd::~ScopedCwd() {
    std::filesystem::current_path(previous_);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) {
        old_ = old;
    }
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    if (had_) {
        setenv(name_.c_str(), old_.c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

} // namespace zeltest
