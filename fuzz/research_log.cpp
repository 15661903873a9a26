// The research log's reader on any file: the input is the data folder's "log.txt", whose header
// the key manager checks when it opens the log, and whose lines it then reads back one by one
// as the milestone files are read. The same bytes are also read as the course's cipher table.
#include "fuzz/FuzzSupport.h"
#include "game/KeyManager.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool printable(const std::string& text) {
    for (const char c : text) {
        if (c < 32 || c > 126) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::filesystem::create_directories(zelfuzz::scratchFolder() + "/res");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = zelfuzz::scratchFolder() + "/";
    const std::string log = folder + "log.txt";
    const std::string input(reinterpret_cast<const char*>(data), size);
    zelfuzz::writeFile(log, input);

    KeyManager keys;
    keys.setProfile("key42", "Ada", "ada@example.org", 7, 6);
    const bool opened = keys.setLogFileName(folder);
    zelfuzz::check(opened == keys.isReady(), "the log is ready exactly when it opened");
    zelfuzz::check(zelfuzz::readFile(log) == input,
                   "an existing log is never rewritten on opening");
    if (opened) {
        zelfuzz::check(input.size() >= 9, "a log that opens has a header of at least one block");
    }

    std::ifstream in(log, std::ios::binary);
    std::string text;
    std::size_t lines = 0;
    while (keys.readCodedLine(in, text)) {
        zelfuzz::check(printable(text), "a line read back is printable text");
        zelfuzz::check(text.size() <= KeyManager::kLongestLine, "a line read back is short");
        ++lines;
        zelfuzz::check(lines <= size, "every read takes at least one byte");
    }
    zelfuzz::check(text.empty(), "the end of the input reads as the empty text");

    // The same bytes as the course's cipher table: either refused or a table that reads back
    // what it writes.
    zelfuzz::writeFile(folder + "res/cipher.txt", input);
    KeyManager course;
    if (course.readCipherTable(folder)) {
        std::ostringstream out;
        course.writeCodedLine("key42,7,1,2,3,4,E,1,0,2.5", out);
        std::istringstream back(out.str());
        zelfuzz::check(course.readCodedLine(back, text) && text == "key42,7,1,2,3,4,E,1,0,2.5",
                       "a table that is taken reads back what it writes");
    }
    return 0;
}
