#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zeltest {

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes. Optionally the working folder moves into it for the object's life.
class TempDir {
public:
    explicit TempDir(bool enter = false);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Writes a file below the folder (creating folders on the way) and answers its path.
    std::string write(const std::string& name, const std::string& content) const;

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// Makes the folder the working folder for the object's life and goes back afterwards.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::filesystem::path& folder);
    ~ScopedCwd();
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

private:
    std::filesystem::path previous_;
};

// Reads a whole file; empty when it can't be read.
std::string readFile(const std::string& path);
// The lines of a text, without their line feeds.
std::vector<std::string> linesOf(const std::string& text);

// Sets an environment variable for the object's life and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value); // value nullptr unsets it
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    bool had_;
    std::string old_;
};

} // namespace zeltest
