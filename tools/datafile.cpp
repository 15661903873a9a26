// Makes the game's enciphered data files (boundaries, craft models) from readable sources, and
// reads them back.
//
//   datafile encipher PLAIN OUT
//   datafile decipher IN PLAIN
//
// The first line stays in the clear, because the game's readers skip it; every further line
// goes through the line cipher, one stored line per source line. Lines may end in "\n", "\r\n"
// or "\r". On success the exit status is 0. Otherwise one line on standard error says why, the
// status is not 0 and the output file is left as it was. An output that exists and is not a
// regular file (a link, a device) is written through, never replaced.
#include "toolkit/MxCrypt2.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The game's readers take at most this many characters of a stored line.
constexpr std::size_t kLongestStoredLine = 1023;

int fail(const std::string& message) {
    std::fprintf(stderr, "datafile: %s\n", message.c_str());
    return 1;
}

std::string at(const std::string& path, std::size_t index) {
    return path + ":" + std::to_string(index + 1) + ": ";
}

bool readLines(const std::string& path, std::vector<std::string>& lines, std::string& error) {
    std::error_code code;
    if (std::filesystem::is_directory(path, code)) {
        error = "cannot read " + path + ": it is a folder";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    const std::string text = content.str();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        // "\r\n" is one line end.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return true;
}

// Writes beside the target first, so a failed run never leaves half a file behind.
bool writeLines(const std::string& path, const std::vector<std::string>& lines,
                std::string& error) {
    std::error_code code;
    const auto existing = std::filesystem::symlink_status(path, code);
    if (std::filesystem::is_directory(std::filesystem::status(path, code))) {
        error = "cannot write " + path + ": it is a folder";
        return false;
    }
    if (std::filesystem::exists(existing) && !std::filesystem::is_regular_file(existing)) {
        // A link or a device node given as the output is written through: renaming a new
        // file over it would replace the link or the node itself.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines) {
            out << line << '\n';
        }
        out.flush();
        if (!out) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            return false;
        }
        return true;
    }
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines) {
            out << line << '\n';
        }
        out.flush();
        if (!out) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            std::filesystem::remove(temporary);
            return false;
        }
    }
    std::filesystem::rename(temporary, path, code);
    if (code) {
        error = "cannot write " + path + ": " + code.message();
        std::filesystem::remove(temporary, code);
        return false;
    }
    return true;
}

int encipher(const std::string& plainPath, const std::string& outPath) {
    std::vector<std::string> lines;
    std::string error;
    if (!readLines(plainPath, lines, error)) {
        return fail(error);
    }
    MxCrypt2 cipher;
    std::vector<std::string> stored;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (i == 0) {
            if (line.size() > kLongestStoredLine) {
                return fail(at(plainPath, i) + "first line longer than " +
                            std::to_string(kLongestStoredLine) + " characters");
            }
            stored.push_back(line);
            continue;
        }
        for (std::size_t column = 0; column < line.size(); ++column) {
            const int code = static_cast<unsigned char>(line[column]);
            if (code < 32 || code > 126) {
                return fail(at(plainPath, i) + "character " + std::to_string(code) + " at column " +
                            std::to_string(column + 1) +
                            " is not printable ASCII and cannot be enciphered");
            }
        }
        cipher.encode(line);
        if (cipher.getResult().size() > kLongestStoredLine) {
            return fail(at(plainPath, i) + "line of " + std::to_string(line.size()) +
                        " characters is too long for the game to read once enciphered");
        }
        stored.push_back(cipher.getResult());
    }
    if (!writeLines(outPath, stored, error)) {
        return fail(error);
    }
    return 0;
}

int decipher(const std::string& inPath, const std::string& plainPath) {
    std::vector<std::string> lines;
    std::string error;
    if (!readLines(inPath, lines, error)) {
        return fail(error);
    }
    MxCrypt2 cipher;
    std::vector<std::string> plain;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == 0) {
            plain.push_back(lines[i]);
            continue;
        }
        if (!cipher.decode(lines[i])) {
            return fail(at(inPath, i) + "damaged line, cannot be deciphered");
        }
        plain.push_back(cipher.getResult());
    }
    if (!writeLines(plainPath, plain, error)) {
        return fail(error);
    }
    return 0;
}

} // namespace

const char* const kUsage = "usage: datafile encipher PLAIN OUT\n"
                           "       datafile decipher IN PLAIN\n";

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The cipher reports what it refuses on standard output; the tool says it once, on
    // standard error, with the file and line.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::fclose(stdout);
    }
    if (args.size() == 3 && args[0] == "encipher") {
        return encipher(args[1], args[2]);
    }
    if (args.size() == 3 && args[0] == "decipher") {
        return decipher(args[1], args[2]);
    }
    std::fputs(kUsage, stderr);
    return 2;
}
