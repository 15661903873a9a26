// The folder labels' readers on any file. The input is the program folder's "dirLabel.txt" and
// the data folder's "dirLabel.txt" (split at its first byte 0, or the same bytes for both),
// beside each other as the game finds them: "./dirLabel.txt" in the working folder and
// "../zelNoDelete/dirLabel.txt". Both searches, the entry's for the data folder and the game
// object's for both folders, run over them; a folder is taken exactly when its label is right.
#include "fuzz/FuzzSupport.h"
#include "game/FolderSearch.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The label rule itself: the first line (up to 63 characters, its line end dropped) begins with
// the first 19 characters of the expected text.
bool labelHolds(const std::string& content, const std::string& expected) {
    std::string line = content.substr(0, 63);
    line = line.substr(0, line.find('\n'));
    line = line.substr(0, line.find('\0'));
    while (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line.size() >= 19 && line.compare(0, 19, expected, 0, 19) == 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string scratch = zelfuzz::scratchFolder();
    std::filesystem::create_directories(scratch + "/zelvane101");
    std::filesystem::create_directories(scratch + "/zelNoDelete");
    if (::chdir((scratch + "/zelvane101").c_str()) != 0) {
        zelfuzz::check(false, "the working folder can be entered");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string program = input.substr(0, split);
    const std::string dataLabel = split == std::string::npos ? input : input.substr(split + 1);
    zelfuzz::writeFile("./dirLabel.txt", program);
    zelfuzz::writeFile("../zelNoDelete/dirLabel.txt", dataLabel);

    const bool programRight = labelHolds(program, kProgramFolderLabel);
    const bool dataRight = labelHolds(dataLabel, kDataFolderLabel);
    zelfuzz::check((checkLabel("./dirLabel.txt", kProgramFolderLabel) == LabelCheck::Right) ==
                       programRight,
                   "the program label is taken exactly when it is right");
    zelfuzz::check((checkLabel("../zelNoDelete/dirLabel.txt", kDataFolderLabel) ==
                    LabelCheck::Right) == dataRight,
                   "the data label is taken exactly when it is right");

    const std::string found = findDataFolder({});
    zelfuzz::check(found == (dataRight ? "../zelNoDelete/" : ""),
                   "the entry finds the data folder exactly when its label is right");

    const GameFolders folders = findGameFolders({}, 101);
    const bool both = programRight && dataRight;
    // The folders as full paths: the working folder, and the data folder beside it.
    const std::filesystem::path working = std::filesystem::current_path();
    const std::string programPath = working.string() + "/";
    const std::string dataPath = working.parent_path().string() + "/zelNoDelete/";
    zelfuzz::check(folders.failure.empty() == both, "a wrong label is a failure");
    zelfuzz::check(folders.programFolder == (programRight ? programPath : "") &&
                       folders.dataFolder == (both ? dataPath : ""),
                   "the folders are taken exactly when their labels are right");
    return 0;
}
