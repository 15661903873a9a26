// Makes the game's enciphered data files (boundaries, craft models) from readable sources, and
// reads them and the game's records back.
//
//   datafile [--cipher TABLE] [--all] encipher PLAIN OUT
//   datafile [--cipher TABLE] [--all] decipher IN PLAIN
//
// The first line stays in the clear, because the game's readers skip it; every further line
// goes through the line cipher, one stored line per source line. --all takes the first line
// through the cipher too, as the research log, the pass codes and the milestone files store
// it. --cipher uses the table of a course's setting file (the game's "res/cipher.txt") in
// place of the built-in one; a file that is not a table ends the tool. Lines may end in "\n",
// "\r\n" or "\r". "-" as a file is standard input or standard output. On success the exit
// status is 0. A stored line that does not decipher is named on standard error and left out,
// every other line is written, and the status is 1. Any other failure is one line on standard
// error, a status that is not 0 and the output left as it was. An output that exists and is
// not a regular file (a link, a device, standard output by any of its names) is written
// through, never replaced. --help prints the usage.
#include "toolkit/MxCrypt2.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The game's readers take at most this many characters of a stored line.
constexpr std::size_t kLongestStoredLine = 1023;

// The file name that stands for standard input or standard output.
constexpr const char* kStandardStream = "-";

constexpr int kFailure = 1;
constexpr int kBadArguments = 2;

const char* const kUsage = "usage: datafile [--cipher TABLE] [--all] encipher PLAIN OUT\n"
                           "       datafile [--cipher TABLE] [--all] decipher IN PLAIN\n"
                           "       datafile --help\n";

const char* const kHelp =
    "encipher makes a stored file from readable text, one stored line per text line; decipher\n"
    "reads one back. A file named - is standard input (IN, PLAIN of encipher) or standard\n"
    "output (OUT, PLAIN of decipher).\n"
    "  --all           take the first line through the cipher too, as the research log, the\n"
    "                  milestone files and the pass codes store it; without it the first line\n"
    "                  stays in the clear, as in the boundary and craft files\n"
    "  --cipher TABLE  use the course's cipher table in the file TABLE (the program folder's\n"
    "                  res/cipher.txt) in place of the built-in one\n"
    "A stored line that does not decipher is named on standard error and left out; the others\n"
    "are written and the status is 1.\n";

int fail(const std::string& message) {
    std::fprintf(stderr, "datafile: %s\n", message.c_str());
    return kFailure;
}

int badArguments(const std::string& message) {
    if (!message.empty()) {
        std::fprintf(stderr, "datafile: %s\n", message.c_str());
    }
    std::fputs(kUsage, stderr);
    return kBadArguments;
}

bool isStandardStream(const std::string& path) {
    return path == kStandardStream;
}

// The name a message gives the file.
std::string shownName(const std::string& path) {
    return isStandardStream(path) ? "standard input" : path;
}

std::string at(const std::string& path, std::size_t index) {
    return shownName(path) + ":" + std::to_string(index + 1) + ": ";
}

void splitLines(const std::string& text, std::vector<std::string>& lines) {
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
}

bool readLines(const std::string& path, std::vector<std::string>& lines, std::string& error) {
    if (isStandardStream(path)) {
        std::string text;
        char buffer[65536];
        std::size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
            text.append(buffer, count);
        }
        if (std::ferror(stdin) != 0) {
            error = std::string("cannot read standard input: ") + std::strerror(errno);
            return false;
        }
        splitLines(text, lines);
        return true;
    }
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
    splitLines(content.str(), lines);
    return true;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

// Whether the path names the file standard output is open on (/dev/stdout, /dev/fd/1, the
// terminal's own name, the file the shell redirected it to).
bool isStandardOutput(const std::string& path) {
    struct stat target {};
    struct stat out {};
    return ::stat(path.c_str(), &target) == 0 && ::fstat(STDOUT_FILENO, &out) == 0 &&
           target.st_dev == out.st_dev && target.st_ino == out.st_ino;
}

// Writes to standard output as it stands, so a pipe, a terminal or a file opened for appending
// gets the lines where its writer would put them.
bool writeStandardOutput(const std::vector<std::string>& lines, std::string& error) {
    const std::string text = joined(lines);
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
        error = std::string("cannot write standard output: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// Writes beside the target first, so a failed run never leaves half a file behind.
bool writeLines(const std::string& path, const std::vector<std::string>& lines,
                std::string& error) {
    if (isStandardStream(path) || isStandardOutput(path)) {
        return writeStandardOutput(lines, error);
    }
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
        out << joined(lines);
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
        out << joined(lines);
        out.flush();
        if (!out) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            std::filesystem::remove(temporary, code);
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

// The cipher reports what it refuses on standard output; the tool reports it once, on standard
// error, with the file and line. While an object of this class lives, standard output goes to
// /dev/null; it is given back before the tool writes anything there.
class CipherQuiet {
public:
    CipherQuiet() {
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) {
            ::dup2(null, STDOUT_FILENO);
        }
        if (null >= 0) {
            ::close(null);
        }
    }
    ~CipherQuiet() {
        std::fflush(stdout);
        if (saved_ >= 0) {
            ::dup2(saved_, STDOUT_FILENO);
            ::close(saved_);
        }
    }
    CipherQuiet(const CipherQuiet&) = delete;
    CipherQuiet& operator=(const CipherQuiet&) = delete;

private:
    int saved_ = -1;
};

struct Options {
    bool all = false;
    bool help = false;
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
    std::vector<std::string> stored;
    {
        const CipherQuiet quiet;
        MxCrypt2 cipher;
        useOptions(cipher, options);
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
                    return fail(at(plainPath, i) + "character " + std::to_string(code) +
                                " at column " + std::to_string(column + 1) +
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
    }
    if (!writeLines(outPath, stored, error)) {
        return fail(error);
    }
    return 0;
}

// Every line that deciphers is written; each one that does not is named, and ends the tool
// with a failure once the rest are out, so a damaged record can still be read.
int decipher(const std::string& inPath, const std::string& plainPath, const Options& options) {
    std::vector<std::string> lines;
    std::string error;
    if (!readLines(inPath, lines, error)) {
        return fail(error);
    }
    std::vector<std::string> plain;
    std::vector<std::size_t> damaged;
    {
        const CipherQuiet quiet;
        MxCrypt2 cipher;
        useOptions(cipher, options);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i == 0 && !options.all) {
                plain.push_back(lines[i]);
            } else if (cipher.decode(lines[i])) {
                plain.push_back(cipher.getResult());
            } else {
                damaged.push_back(i);
            }
        }
    }
    for (const std::size_t i : damaged) {
        fail(at(inPath, i) + "damaged line, cannot be deciphered");
    }
    if (!writeLines(plainPath, plain, error)) {
        return fail(error);
    }
    return damaged.empty() ? 0 : kFailure;
}

// Takes the options that come before the command off the arguments. Answers 0, or the status
// the tool ends with after saying what is wrong.
int takeOptions(std::vector<std::string>& args, Options& options) {
    while (!args.empty() && args[0].size() > 1 && args[0][0] == '-') {
        const std::string option = args[0];
        if (option == "--help" || option == "-h") {
            options.help = true;
            args.erase(args.begin());
        } else if (option == "--all") {
            options.all = true;
            args.erase(args.begin());
        } else if (option == "--cipher") {
            if (args.size() < 2) {
                return badArguments("--cipher needs a table file");
            }
            const std::string& path = args[1];
            std::string reason;
            switch (MxCrypt2::readTableFile(path, options.table, reason)) {
            case MxCrypt2::TableFile::Read:
                break;
            case MxCrypt2::TableFile::Missing:
                return fail("cannot read cipher table " + path + ": no such file");
            case MxCrypt2::TableFile::Unreadable:
                return fail("cannot read cipher table " + path + ": " + reason);
            case MxCrypt2::TableFile::Invalid:
                return fail(path + ": not a cipher table (its first line must hold the numbers "
                                   "0 to 94, each once, separated by commas)");
            }
            options.ownTable = true;
            args.erase(args.begin(), args.begin() + 2);
        } else {
            return badArguments("unknown option " + option);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    if (const int status = takeOptions(args, options); status != 0) {
        return status;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (args.empty()) {
        return badArguments("");
    }
    const std::string& command = args[0];
    if (command != "encipher" && command != "decipher") {
        return badArguments("unknown command " + command);
    }
    if (args.size() != 3) {
        return badArguments(command + " takes two files");
    }
    return command == "encipher" ? encipher(args[1], args[2], options)
                                 : decipher(args[1], args[2], options);
}
