#pragma once

// Sling, the brachiating world (world 9): the parts of it that work without the game object.
// Its parse file of triggers and displays, the triggers' test on the game pad and the craft's
// values, the grippers' switching and the mission's phases over the course's three patches.
// The world's own functions (below them in worlds/wBrachiate.cpp) tie them to the game.

#include "platform/RegularFile.h"

#include <array>
#include <fparser.hh>
#include <iosfwd>
#include <string>

namespace Tarn {
class Image;
} // namespace Tarn

class BdyPatch;
class TinkerToy;

namespace brachiate {

// The student's parse file of triggers and displays, in the data folder itself.
constexpr const char* kParseFile = "parseSling.txt";
constexpr int kMaxTriggers = 8;
constexpr int kMaxDisplays = 4;
constexpr int kVariableCount = 15;
// The remembered value of a trigger that has none yet; any at or below kNoValueLimit is none.
constexpr double kNoValue = -999999.9;
constexpr double kNoValueLimit = -9999.9;

// The variables of every expression, in the order their values are passed.
extern const char* const kVariableList; // "xP,yP,vPx,...,L", as the parser takes them

// A trigger's signal: what it does to which gripper when it fires.
enum Signal { closeH = 1, openH = 2, closeV = 3, openV = 4 }; // "HG", "HR", "VG", "VR"

// Command bytes of the grippers in the craft's pilot block.
constexpr int kGripH = 0;
constexpr int kGripV = 1;

struct Trigger {
    int signal = 0;
    // 1 to 4: logical game-pad buttons 1 to 4; -4, -2, -1, -3: the direction pad's up, down,
    // left and right (bits 0, 2, 3 and 1 of the hat's byte).
    int button = 0;
    int crossing = 0; // 0 either way, 1 upward, -1 downward
    bool armed = false;
    bool state = false;
    bool lastState = false;
    double value = 0.0;
    double lastValue = kNoValue;
    std::string label; // signal:button:crossing as written
    FunctionParser parser;
};

struct Display {
    std::string kind; // "Display", "ParseError", or "END" behind the last
    std::string name;
    std::string expression;
    FunctionParser parser;
};

// The parse file "parseSling.txt" of the data folder: up to 8 triggers and 4 displays.
//
// Lines are "Trigger:SIGNAL:BUTTON:CROSSING:EXPRESSION" (SIGNAL "HG" closes gripper H when the
// trigger fires, "HR" releases it, "VG" and "VR" likewise for V; BUTTON "B1" to "B4" or "DU",
// "DD", "DL", "DR", the button that arms and disarms it; CROSSING "Z" either way, "P" from
// negative to positive, "N" from positive to negative), "Display:NAME:EXPRESSION" and "End".
// Each line's faults go to the console; a faulty trigger is dropped, a display whose expression
// does not parse stays and shows "Parse Error".
struct ParseFile {
    int triggerCount = 0;
    std::array<Trigger, kMaxTriggers> triggers;
    int displayCount = 0;
    std::array<Display, kMaxDisplays + 1> displays; // the one behind the last is "END"

    // No triggers (each disarmed, its values and states cleared) and no displays.
    void clear();
    // Clears, then reads the file read (at most SimpleItf::kParseFileLimit) when it opened
    // ("Parse file found."), writing every message to the console; one that is there but cannot
    // be read (no regular file, no permission) is named on the console
    // (platform::readFileIfThere). Answers whether the file was read.
    bool read(const platform::FileRead& file, std::ostream& console);
    // Reads one line of the file.
    void readLine(const std::string& line, std::ostream& console);

private:
    void readTrigger(const std::string& line, std::ostream& console);
    void readDisplay(const std::string& line, std::ostream& console);
};

// The 15 values from the craft: mass 0, the centre of mass of body 0, mass 1's acceleration,
// the distance from the centre of mass to mass 0 (twice) and from mass 0 to mass 1.
void craftValues(TinkerToy& craft, double values[kVariableCount]);

// What the triggers read of controller 0: its logical buttons 1 to 12 and its hat's byte.
struct PadState {
    std::array<bool, 13> buttons{}; // index = logical button
    unsigned char hat = 0;          // up 1, right 2, down 4, left 8
    // Whether a trigger's button code is down.
    bool down(int code) const;
};

// Sets a gripper's command byte (kGripH or kGripV) and disarms every trigger of its signals.
void setGrip(ParseFile& file, unsigned char* commandFlags, int grip, unsigned char value);

// The triggers' latches of the gripper buttons (7 toggles H, 8 toggles V) from frame to frame.
struct GripButtons {
    bool last7 = false;
    bool last8 = false;
};

// One frame of the triggers: every trigger's value and button taken anew, buttons 7 and 8 toggle
// the grippers on their presses, and each trigger of its gripper's present state ("HR" while H
// is closed, "HG" while it is open; "VR" and "VG" likewise) toggles its arming on a press of its
// button and, armed, fires when its value changes sign the way its crossing allows (a value of
// exactly 0, or one that is not a number, does not count).
void testTriggers(ParseFile& file, const double values[kVariableCount], const PadState& pad,
                  unsigned char* commandFlags, GripButtons& grips);

// The mission: 0 free, 1 on the lower or upper patch, 2 budget granted, 10 on the final patch,
// 11 complete.
enum Phase { phaseFree = 0, onFirstPatch = 1, granted = 2, onFinalPatch = 10, complete = 11 };

// What the world does when the phase moves on.
class MissionEvents {
public:
    virtual ~MissionEvents() = default;
    // The lower or the upper patch completed: the actuator's travel budget, the console line and
    // the console entry.
    virtual void grantBudget(double metres, const std::string& consoleText,
                             const std::string& entry) = 0;
    virtual void finalPatchEntered() = 0;
    virtual void missionComplete() = 0;
};

// One frame of the mission over patches 0 (lower), 1 (upper) and 2 (final) as the craft's
// contact pass left them; switches patches off as they are done with. Answers the new phase.
int advancePhase(int phase, BdyPatch& lower, BdyPatch& upper, BdyPatch& final,
                 MissionEvents& events);

// The world's values from one entry to the next, kept by its source file: the game has one
// brachiating world at most, and its Init resets them.
struct WorldValues {
    int phase = phaseFree;
    double budget = -0.01; // the actuator's travel budget, metres; not above 0: out of service
    double viewX = 20.0;   // the view's centre
    double viewY = 190.0;
    // The view's blends after a gripper lets go: when it began and the coordinate it began at.
    double blendStampH = -10.0;
    double blendStampV = -10.0;
    double blendY = 0.0;
    double blendX = 0.0;
    bool attachedH = false;
    bool attachedHLast = false;
    bool attachedV = false;
    bool attachedVLast = false;
    GripButtons grips;
    bool pauseButtonLast = false;
    bool paused = false; // the game's pause flag as the last update saw it
    bool intact = true;
    bool passCodeWritten = false;
    // The panel's texts, made on the control ticks.
    std::string potential, kinetic, total, loss, time, traveled, remaining;
    int triggerLineCount = 0;
    std::array<std::string, kMaxTriggers> triggerLines;
    int displayLines = 0;
    // The completion's texts.
    std::string energyDone, travelDone, timeDone;
    Tarn::Image* dash = nullptr;
    Tarn::Image* background = nullptr;
    float dashScale = 0.0f;
    float backgroundScale = 0.0f;
    ParseFile file;
};

WorldValues& worldValues();

} // namespace brachiate
