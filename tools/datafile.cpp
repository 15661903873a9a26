// Makes the game's enciphered data files (boundaries, craft models) from readable sources, and
// reads them back.
//
//   datafile [--cipher TABLE] [--all] encipher PLAIN OUT
//   datafile [--cipher TABLE] [--all] decipher IN PLAIN
//
// The first line stays in the clear, because the game's readers skip it; every further line
// goes through the line cipher, one stored line per source line. --all takes the first line
// through the cipher too, as the research log, the pass codes and the milestone files store
// it. --cipher uses the table of a course's setting file (the game's "res/cipher.txt") in
// place of the built-in one; a file that is not a table ends the tool. Lines may end in "\r\n".
// On success the exit status is 0. Otherwise one line on standard error says why, the status
// is not 0 and the output file is left as it was.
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
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return true;
}

// Writes beside the target first, so a failed run never leaves half a file behind.
bool writeLines(const std::string& path, const std::vector<std::string>& lines,
                std::string& error) {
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
    std::error_code code;
    std::filesystem::rename(temporary, path, code);
    if (code) {
        error = "cannot write " + path + ": " + code.message();
        std::filesystem::remove(temporary, code);
        return false;
    }
    return true;
}

struct Options {
    bool all = false;
    bool ownTable = false;
    MxCrypt2::Table table{};
};

void useOptions(MxCrypt2& cipher, const Options& options) {
    if (options.ownTable) {
        cipher.useTable(options.table);
    }
}

int encipher(const std::string& plainPath, const std::string& outPath, const Options& options) {
    std::vector<std::string> lines;
    std::string error;
    if (!readLines(plainPath, lines, error)) {
        return fail(error);
    }
    MxCrypt2 cipher;
    useOptions(cipher, options);
    std::vector<std::string> stored;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (i == 0 && !options.all) {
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

int decipher(const std::string& inPath, const std::string& plainPath, const Options& options) {
    std::vector<std::string> lines;
    std::string error;
    if (!readLines(inPath, lines, error)) {
        return fail(error);
    }
    MxCrypt2 cipher;
    useOptions(cipher, options);
    std::vector<std::string> plain;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == 0 && !options.all) {
            plain.push_back(lines[i]);
            continue;
        }
        if (!cipher.decode(lines[i])) {
            std::fflush(stdout);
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

// Takes the options that come before the command off the arguments; false after reporting a
// table file that cannot be used.
bool takeOptions(std::vector<std::string>& args, Options& options, int& status) {
    while (!args.empty()) {
        if (args[0] == "--all") {
            options.all = true;
            args.erase(args.begin());
        } else if (args[0] == "--cipher" && args.size() >= 2) {
            const std::string& path = args[1];
            switch (MxCrypt2::readTableFile(path, options.table)) {
            case MxCrypt2::TableFile::Read:
                break;
            case MxCrypt2::TableFile::Missing:
                status = fail("cannot read cipher table " + path + ": no such file");
                return false;
            case MxCrypt2::TableFile::Invalid:
                status = fail(path + ": not a cipher table (its first line must hold the numbers "
                                     "0 to 94, each once, separated by commas)");
                return false;
            }
            options.ownTable = true;
            args.erase(args.begin(), args.begin() + 2);
        } else {
            break;
        }
    }
    return true;
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    int status = 0;
    if (!takeOptions(args, options, status)) {
        return status;
    }
    if (args.size() == 3 && args[0] == "encipher") {
        return encipher(args[1], args[2], options);
    }
    if (args.size() == 3 && args[0] == "decipher") {
        return decipher(args[1], args[2], options);
    }
    std::fprintf(stderr, "usage: datafile [--cipher TABLE] [--all] encipher PLAIN OUT\n"
                         "       datafile [--cipher TABLE] [--all] decipher IN PLAIN\n");
    return 2;
}
