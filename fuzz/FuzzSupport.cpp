/*
 * Gives the fuzz targets their scratch folder, file access and property check. Failures that would
 * make a run meaningless print to stderr and abort, which libFuzzer reports as a crash; abort
 * skips static destructors, so the scratch folder then stays on disk.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace zelfuzz {

namespace {

class Scratch {
public:
    Scratch() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/zelfuzz-XXXXXX";
        // mkdtemp replaces the X's inside the string's own buffer, so pattern holds the real
        // folder name afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::fprintf(stderr, "zelfuzz: cannot make a scratch folder from %s\n",
                         pattern.c_str());
            std::abort();
        }
        path_ = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        // The error_code overload reports failure without a filesystem exception, which would end
        // the process if it left a destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace

const std::string& scratchFolder() {
    static Scratch scratch;
    return scratch.path();
}

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes the buffer, so a late write error, such as a full disk, is seen by the test
    // below.
    out.close();
    if (!out) {
        std::fprintf(stderr, "zelfuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
}

void writeFile(const std::string& path, const std::string& content) {
    writeFile(path, reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "zelfuzz: property broken: %s\n", what);
        std::abort();
    }
}

} // namespace zelfuzz
