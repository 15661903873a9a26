// The parse-file reader on any file. The input is written as a student's own parse file in the
// data folder's "parseFiles/" and parsed for a world with two contexts (result names and their
// aliases), its own variables and constants for every kind, two inputs and one discrete input,
// as a world's interface loader sets the interface up; the text the reader keeps for the records
// must be the file as read, less a leading byte-order mark. A file that parses is then evaluated
// over a run of control ticks while the pilot moves the sticks and presses every button and
// hat direction in turn, so that its switches and triggers act.
#include "equations/SimpleItf.h"
#include "fuzz/FuzzSupport.h"
#include "game/PilotItf.h"
#include "toolkit/KeyState.h"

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

// The pilot of the run: tick t moves the sticks and holds one button or hat direction.
int tick = 0;
double axis(int) {
    return 0.25 * (tick % 9) - 1.0;
}
unsigned char button(int, int number) {
    return (tick / 2) % 12 + 1 == number ? 1 : 0;
}
unsigned char hat(int, int) {
    return static_cast<unsigned char>((tick / 3) % 16);
}

void evaluate(SimpleItf& itf) {
    static PilotItf pilot;
    static KeyState keys;
    pilot.callbacks.pilotJoystickAuxX = axis;
    pilot.callbacks.pilotJoystickAuxY = axis;
    pilot.callbacks.pilotJoystickRightX = axis;
    pilot.callbacks.pilotJoystickRightY = axis;
    pilot.callbacks.pilotJoystickButton = button;
    pilot.callbacks.pilotJoystickRawButton = hat;
    itf.pilotItf = &pilot;
    itf.keyState = &keys;
    double ctx[2] = {1.0, -2.0};
    double func[1] = {0.5};
    double inp[3] = {1.0, 2.0, 0.0};
    double trig[2] = {3.0, -1.0};
    double disp[2] = {4.0, 5.0};
    double pbla[2] = {0.0, 1.0};
    const SimpleVarVals values{ctx, func, inp, trig, disp, pbla};
    double inputs[2] = {};
    int discrete[1] = {};
    for (tick = 0; tick < 60; ++tick) {
        inp[2] = tick * 0.1;
        trig[0] = 3.0 - tick * 0.2;
        keys.bytes[KeyState::LeftIsDown + tick % 4] = static_cast<std::uint8_t>(tick % 2);
        itf.setActiveCtx(tick % 2);
        const int bits = itf.eval(values, inputs, discrete, tick % 5 != 0);
        zelfuzz::check(bits >= 0 && bits <= 3, "an evaluation answers bits 1 and 2 only");
        std::string names[SimpleItf::maxTriggerDisplays];
        double shown[SimpleItf::maxTriggerDisplays];
        const int armed = itf.getArmedTriggerDisplays(names, shown);
        zelfuzz::check(armed >= 0 && armed <= SimpleItf::maxTriggerDisplays,
                       "at most eight armed triggers are shown");
        zelfuzz::check(armed == 0 || itf.anyTriggersArmed(), "shown triggers are armed");
        itf.testTriggers(values);
        if (tick == 40) {
            itf.resetInputs();
            zelfuzz::check(!itf.anyTriggersArmed(), "a reset disarms every trigger");
        }
    }
    itf.pilotItf = nullptr;
    itf.keyState = nullptr;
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
    std::string read(reinterpret_cast<const char*>(data), size);
    if (read.rfind("\xEF\xBB\xBF", 0) == 0) {
        read.erase(0, 3);
    }
    zelfuzz::check(itf.parsedText() == read,
                   "the text kept for the records is the file read, less a byte-order mark");
    zelfuzz::check(itf.fallbackNotice().empty(), "a file that reads flies itself, without notice");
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
    evaluate(itf);
    return 0;
}
