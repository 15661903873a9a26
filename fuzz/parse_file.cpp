// The parse-file reader on any file. The input is written as a student's own parse file in the
// data folder's "parseFiles/" and parsed for a world with two contexts (result names and their
// aliases), its own variables and constants for every kind, two inputs and one discrete input,
// as a world's interface loader sets the interface up.
#include "equations/SimpleItf.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void setUpWorld(SimpleItf& itf) {
    static const std::string names[4] = {"g", "m", "k", "c"};
    static const double values[4] = {9.8, 2.0, 0.5, 3.0};
    itf.clear();
    itf.initContexts(2, "xNow,yNow,vxNow,vyNow", true);
    itf.setCtxResultAliases("xnow,ynow,vxnow,vynow,xN,yN,vxN,vyN,xn,yn,vxn,vyn");
    itf.setCtxVars(0, 2, "x,y");
    itf.setCtxVars(1, 1, "h");
    itf.setCtxConsts(1, 1, names, values);
    itf.setVars(3, "x,y,t");
    itf.setConsts(2, names, values);
    itf.setFuncVars(1, "t");
    itf.setFuncConsts(1, names + 1, values + 1);
    itf.setTrigVars(2, "y,vy");
    itf.setTrigConsts(1, names, values);
    itf.setDispVars(2, "x,y");
    itf.setDispConsts(4, names, values);
    itf.setPblaVars("x0,y0");
    itf.setPblaConsts(names, values);
    itf.maxDisplays = 4;
}

bool logStartsRight(const std::string& path) {
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    return first.rfind("Log file created: ", 0) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string program = zelfuzz::scratchFolder() + "/program/";
    static const std::string dataFolder = zelfuzz::scratchFolder() + "/data/";
    static const bool made = [] {
        std::filesystem::create_directories(program);
        std::filesystem::create_directories(dataFolder + "parseFiles");
        return true;
    }();
    (void)made;
    static SimpleItf itf;
    zelfuzz::writeFile(dataFolder + "parseFiles/fuzz.txt", data, size);

    setUpWorld(itf);
    itf.setFolders(program, dataFolder);
    const bool parsed = itf.parse("fuzz.txt", 2, 1, true);
    zelfuzz::check(parsed == itf.isParsed(), "the parse's answer is the parsed flag");
    zelfuzz::check(logStartsRight(program + "parseLog.txt"), "every parse writes a fresh log");
    if (!parsed) {
        return 0;
    }
    zelfuzz::check(itf.nDisplays >= 0 && itf.nDisplays <= itf.maxDisplays,
                   "no more displays than the maximum are parsed");
    zelfuzz::check(itf.nCtsSettings >= 0 && itf.nCtsSettings <= SimpleItf::maxSettings &&
                       itf.nDiscSettings >= 0 && itf.nDiscSettings <= SimpleItf::maxSettings,
                   "at most 16 settings of each group are stored");
    for (int d = 0; d < itf.nDisplays; ++d) {
        itf.getDisplayName(d);
        itf.getDisplayVal(d);
    }
    itf.getScriptName();
    return 0;
}
