/*
 * Builds parse files from small specifications and evaluates the parsed interface against a fake
 * pilot, one control tick at a time. The block and section helpers write text that a test puts
 * into FileParts; parseParts joins it and hands it to the parser. A test then sets FakePilot's
 * static state and the fixture's variable arrays and calls tick, press or click. The evaluation
 * reads them through the callback table and the pointers in values, and leaves its results in
 * inputs and discrete. Names of variables used in equations have to be given to itf before
 * parsing.
 */
#pragma once

#include "ParseFixture.h"
#include "game/PilotItf.h"
#include "toolkit/KeyState.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace eqntest {

// A parse file put together from its sections; every part holds whole lines.
struct FileParts {
    std::string head = kHead; // time tag to the pilot functions
    // Must match the number of blocks in inputs, since it is written to the text and passed to the
    // parser as given. The same holds for nDiscrete and discrete.
    int nInputs = 1;
    std::string inputs = "NewInput0:Thrust\nnScripts:1\nNewScript0:Plain\ninp0:stickVR\n"
                         "EndScript0:\nEndInput0:\n";
    int nDiscrete = 0;
    std::string discrete;
    std::string triggers = "nTriggers:0\n";
    std::string switches = "nSwitches:0\n";
    std::string displays = "nDisplays:0\n";
    std::string parabola = "defParabola:N\n";

    // Both counts come ahead of the blocks they count. Nothing is added between the parts, so one
    // without its last newline would run into the next.
    std::string text() const {
        return head + "nInputs:" + std::to_string(nInputs) +
               "\nnCatInputs:" + std::to_string(nDiscrete) + "\n" + inputs + discrete + triggers +
               switches + displays + "nPlots:0\n" + parabola;
    }
};

// Input block w with one script per expression, named S0, S1, ...
inline std::string inputBlock(int w, const std::vector<std::string>& scripts) {
    // For example, inputBlock(1, {"1"}) gives the lines NewInput1:In1, nScripts:1, NewScript0:S0,
    // inp1:1, EndScript0: and EndInput1:.
    std::string block = "NewInput" + std::to_string(w) + ":In" + std::to_string(w) +
                        "\nnScripts:" + std::to_string(scripts.size()) + "\n";
    for (std::size_t a = 0; a < scripts.size(); ++a) {
        block += "NewScript" + std::to_string(a) + ":S" + std::to_string(a) + "\ninp" +
                 std::to_string(w) + ":" + scripts[a] + "\nEndScript" + std::to_string(a) + ":\n";
    }
    return block + "EndInput" + std::to_string(w) + ":\n";
}

// Discrete-input block w: category j has the value 10 j.
inline std::string discreteBlock(int w, int categories, int defaultCategory) {
    std::string block = "NewCatInput" + std::to_string(w) + ":Cat" + std::to_string(w) +
                        "\nnCats:" + std::to_string(categories) + "\n";
    for (int j = 0; j < categories; ++j) {
        block += "cat" + std::to_string(j) + ":" + std::to_string(10 * j) + ":C" +
                 std::to_string(j) + "\n";
    }
    // The default is written unchecked, so a test can ask for category 7 of 2.
    return block + "default:" + std::to_string(defaultCategory) + "\n";
}

using Actions = std::vector<std::pair<int, int>>; // (input, action value)

// Script and category actions are numbered separately, each from 0, after a line with both counts.
// The lists {{0, -2}} and {{0, 3}} give nActionsByType:1:1, action0:0:-2 and catAction0:0:3.
inline std::string actionLines(const Actions& scripts, const Actions& categories) {
    std::string lines = "nActionsByType:" + std::to_string(scripts.size()) + ":" +
                        std::to_string(categories.size()) + "\n";
    for (std::size_t k = 0; k < scripts.size(); ++k) {
        lines += "action" + std::to_string(k) + ":" + std::to_string(scripts[k].first) + ":" +
                 std::to_string(scripts[k].second) + "\n";
    }
    for (std::size_t k = 0; k < categories.size(); ++k) {
        lines += "catAction" + std::to_string(k) + ":" + std::to_string(categories[k].first) + ":" +
                 std::to_string(categories[k].second) + "\n";
    }
    return lines;
}

struct TriggerSpec {
    int button;
    std::string condition;
    Actions scripts;
    Actions categories = {};
};

inline std::string triggerSection(const std::vector<TriggerSpec>& triggers) {
    std::string section = "nTriggers:" + std::to_string(triggers.size()) + "\n";
    for (std::size_t i = 0; i < triggers.size(); ++i) {
        section += "NewTrigger" + std::to_string(i) + ":" + std::to_string(triggers[i].button) +
                   "\neqn:t:" + triggers[i].condition + "\n" +
                   actionLines(triggers[i].scripts, triggers[i].categories) + "EndTrigger" +
                   std::to_string(i) + ":\n";
    }
    return section;
}

struct SwitchSpec {
    int button;
    Actions scripts;
    // The empty default lets a test leave this list out when its switch acts on scripts alone.
    Actions categories = {};
};

inline std::string switchSection(const std::vector<SwitchSpec>& switches) {
    std::string section = "nSwitches:" + std::to_string(switches.size()) + "\n";
    for (std::size_t i = 0; i < switches.size(); ++i) {
        section += "NewSwitch" + std::to_string(i) + ":" + std::to_string(switches[i].button) +
                   "\n" + actionLines(switches[i].scripts, switches[i].categories) + "EndSwitch" +
                   std::to_string(i) + ":\n";
    }
    return section;
}

// The pilot as the callback table shows it: sticks, logical buttons 1 to 12 and the hat bits,
// set by the test. The table's functions are plain C functions, so the state is shared.
struct FakePilot {
    static inline std::array<double, 6> axes{};            // entries 0 to 5
    static inline std::array<unsigned char, 13> buttons{}; // logical buttons 1 to 12
    static inline unsigned char hat = 0;

    // The state is static and outlives a test, so each new fixture puts it back to rest.
    FakePilot() {
        axes.fill(0.0);
        buttons.fill(0);
        hat = 0;
        PilotItfCallbacks& table = record.callbacks;
        // A lambda without captures converts to a plain function pointer, and static members can
        // be used without a capture.
        table.pilotJoystickLeftX = [](int) { return axes[0]; };
        table.pilotJoystickLeftY = [](int) { return axes[1]; };
        table.pilotJoystickAuxX = [](int) { return axes[2]; };
        table.pilotJoystickAuxY = [](int) { return axes[3]; };
        table.pilotJoystickRightX = [](int) { return axes[4]; };
        table.pilotJoystickRightY = [](int) { return axes[5]; };
        table.pilotJoystickButton = [](int, int number) -> unsigned char {
            // Numbers outside 1 to 12 read as released and never index the array.
            return number >= 1 && number <= 12 ? buttons[static_cast<std::size_t>(number)] : 0;
        };
        table.pilotJoystickRawButton = [](int, int) { return hat; };
    }

    PilotItf record;
};

// An interface evaluated against the fake pilot and a key-state record of the test's own.
class EvalTest : public ParseTest {
protected:
    EvalTest() {
        itf.pilotItf = &pilot.record;
        itf.keyState = &keys;
    }

    bool parseParts(const FileParts& parts) {
        const bool parsed = parseText(parts.text(), parts.nInputs, parts.nDiscrete);
        // EXPECT adds the log to a failure and goes on, since ASSERT needs a void function.
        // Callers stop the test by using ASSERT_TRUE on the result.
        EXPECT_TRUE(parsed) << log();
        return parsed;
    }
    // One control tick; the result bits.
    int tick(bool inputEnabled = true) {
        // Bit 1 is set when a switch changed something and bit 2 when a trigger fired, so a tick
        // with both gives 3.
        return itf.eval(values, inputs.data(), discrete.data(), inputEnabled);
    }
    // Presses a logical button (or holds it released) and evaluates.
    int press(int button) {
        FakePilot::buttons[static_cast<std::size_t>(button)] = 1;
        const int bits = tick();
        // The interface learns of the release at the next tick. A second press without a tick in
        // between would look like a hold and do nothing.
        FakePilot::buttons[static_cast<std::size_t>(button)] = 0;
        return bits;
    }
    int release() { return tick(); }
    // Presses and releases: two ticks; the press's bits.
    int click(int button) {
        const int bits = press(button);
        // This tick evaluates the triggers too, with the same values. Its bits are dropped, so a
        // trigger firing here would be missing from the result.
        release();
        return bits;
    }

    FakePilot pilot;
    KeyState keys;
    std::array<double, 4> trigVals{};
    std::array<double, 4> inpVals{};
    std::array<double, 4> dispVals{};
    std::array<double, 4> ctxVals{};
    std::array<double, 4> funcVals{};
    std::array<double, 4> pblaVals{};
    // Points into the arrays, so a value written between ticks is seen by the next evaluation. The
    // order of the six decides which array serves which equations.
    SimpleVarVals values{ctxVals.data(),  funcVals.data(), inpVals.data(),
                         trigVals.data(), dispVals.data(), pblaVals.data()};
    std::array<double, 4> inputs{};
    // Holds category values, not indices: category 1 of a discreteBlock shows as 10.
    std::array<int, 4> discrete{};
};

} // namespace eqntest
