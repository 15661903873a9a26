// The program entry: the game's own option (--help) and the check of the window options, then
// the game's steps (game/Entry.h). An argument that is no option, or a window option with a
// value it does not take, ends the program with status 2 before it looks for any folder, so a
// mistyped option never starts the game. A program on a drive that can go away runs from a copy
// in memory before anything else (platform/ResidentProgram.h): a stick pulled while the game
// runs then takes none of the game's code with it.
#include "framework/windows/WinD3DInterface.h"
#include "game/Console.h"
#include "game/Entry.h"
#include "game/FolderSearch.h"
#include "platform/RegularFile.h"
#include "platform/ResidentProgram.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kBadArguments = 2;

// The program's own file, by its real path, for its copy in memory: the copy's /proc/self/exe
// names the memory file, while the program folder is the real file's.
constexpr const char* kProgramFileVariable = "ZELVANE_PROGRAM_FILE";

const char* const kOptionHelp =
    "  -windowed     open the game in a window (the default)\n"
    "  -fullscreen   open it in full screen (Alt+Enter switches while it runs)\n"
    "  -width N      a window N pixels wide (64 to 16384) and three quarters of N high, in\n"
    "                place of the size config.txt or the data folder's settings give\n"
    "  --help        print this and end\n"
    "Start the game from its program folder (zelvane101, beside the data folder zelNoDelete).\n";

std::string programName(const char* path) {
    const std::string name = path != nullptr ? path : "";
    const std::size_t slash = name.find_last_of('/');
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    return base.empty() ? "zelvane" : base;
}

bool asksForHelp(const std::string& arg) {
    return arg == "--help" || arg == "-help" || arg == "-h";
}

} // namespace

int main(int argc, char** argv) {
    // Before anything reads the environment or starts a thread: the variable is taken out.
    const std::string programFile = platform::runningProgramFile(kProgramFileVariable);
    const std::string program = programName(argc > 0 ? argv[0] : nullptr);
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    for (const std::string& arg : args) {
        if (asksForHelp(arg)) {
            std::fputs(Tarn::WinD3DInterface::usageLine(program).c_str(), stdout);
            std::fputs(kOptionHelp, stdout);
            return 0;
        }
    }
    const Tarn::WinD3DInterface::DeviceOptions options =
        Tarn::WinD3DInterface::parseDeviceOptions(args, program, true);
    if (!options.refused.empty() || !options.unknown.empty()) {
        if (!options.refused.empty()) {
            std::fprintf(stderr, "%s: %s\n", program.c_str(), options.refused.c_str());
        } else {
            const std::string& first = options.unknown.front();
            const bool isOption = first.size() > 1 && first[0] == '-';
            std::fprintf(stderr, "%s: %s %s\n", program.c_str(),
                         isOption ? "unknown option" : "unexpected argument", first.c_str());
        }
        std::fputs(Tarn::WinD3DInterface::usageLine(program).c_str(), stderr);
        return kBadArguments;
    }
    std::string refused;
    if (platform::makeProgramResident(programFile, argv, kProgramFileVariable, refused) ==
        platform::Residence::Refused) {
        consoleLine("The game runs from " + programFile +
                    ", on a drive that can be taken out, and cannot be kept in memory (" + refused +
                    "): do not take that drive out while the game runs.");
    }
    return zelvaneMain(argc, argv, defaultVolumeRoots(), platform::folderOf(programFile));
}
