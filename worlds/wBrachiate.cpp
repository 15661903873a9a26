// Sling, the brachiating world (world 9): its parse file, triggers, grippers and mission phases
// (worlds/wBrachiate.h), and the world's own functions of the game object.
#include "worlds/wBrachiate.h"

#include "equations/ExpressionBounds.h"
#include "equations/SimpleItf.h"
#include "framework/Environment.h"
#include "framework/Graphics.h"
#include "framework/ResourceManager.h"
#include "framework/TextNumbers.h"
#include "game/Console.h"
#include "game/HudText.h"
#include "game/Zelvane.h"
#include "physics/BdyPatch.h"
#include "physics/TinkerToy.h"
#include "platform/RegularFile.h"
#include "toolkit/DataPlot.h"
#include "toolkit/WorldImage.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <ostream>
#include <sstream>

namespace brachiate {

// The order is a contract: a name's place here is the index of its value in the array craftValues
// fills, so a name added, removed or moved here needs the same change there and in kVariableCount.
const char* const kVariableList = "xP,yP,vPx,vPy,aPx,aPy,xG,yG,vGx,vGy,aEx,aEy,LGP,LPG,L";

namespace {

struct Code {
    const char* text;
    int value;
};

// The second field of a Trigger line. The value is the signal stored in the trigger; isGripH later
// tells from it which gripper is meant, and testTriggers whether it closes or opens.
constexpr Code kSignals[] = {{"HG", closeH}, {"HR", openH}, {"VG", closeV}, {"VR", openV}};
// The values are the codes PadState::down takes: positive ones index the button array, negative
// ones pick a bit of the hat once 4 is added, so "DL" (-1) reads bit 3.
constexpr Code kButtons[] = {{"B1", 1},  {"B2", 2},  {"B3", 3},  {"B4", 4},
                             {"DU", -4}, {"DD", -2}, {"DL", -1}, {"DR", -3}};
// The value is the sign the expression must have after the crossing: 1 for rising through zero, -1
// for falling through it, 0 for either way.
constexpr Code kCrossings[] = {{"Z", 0}, {"P", 1}, {"N", -1}};

// Matches the whole text exactly, so a stray space or a lower-case letter fails. On failure value
// keeps what it had, and the caller must not use it.
template <std::size_t N> bool lookUp(const Code (&codes)[N], const std::string& text, int& value) {
    for (const Code& code : codes) {
        if (text == code.text) {
            value = code.value;
            return true;
        }
    }
    return false;
}

// The line split at its colons into `count` fields, the last one taking the rest of the line;
// fields the line does not have are empty.
template <std::size_t N> std::array<std::string, N> fields(const std::string& line) {
    // With N = 3, "Display:Speed:a:b" gives "Display", "Speed" and "a:b".
    std::array<std::string, N> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < N; ++i) {
        // A line ending in a colon leaves start equal to its size, which substr accepts and
        // answers with an empty field. One past the size means the line is used up, and substr
        // would throw there.
        if (start > line.size()) {
            break;
        }
        // The last field is not searched for a colon, so an expression holding one arrives whole.
        const std::size_t colon = i + 1 < N ? line.find(':', start) : std::string::npos;
        if (colon == std::string::npos) {
            out[i] = line.substr(start);
            start = line.size() + 1;
        } else {
            out[i] = line.substr(start, colon - start);
            start = colon + 1;
        }
    }
    return out;
}

bool isGripH(int signal) {
    return signal == closeH || signal == openH;
}

} // namespace

// Labels, expressions and parsers keep their old contents; the zero counts and the "END" kind in
// slot 0 are what keep them from being used.
void ParseFile::clear() {
    triggerCount = 0;
    for (Trigger& trigger : triggers) {
        trigger.armed = false;
        trigger.state = false;
        trigger.lastState = false;
        trigger.value = 0.0;
        trigger.lastValue = kNoValue;
        trigger.crossing = 0;
    }
    displayCount = 0;
    for (Display& display : displays) {
        display.kind.clear();
    }
    displays[0].kind = "END";
}

// The table is cleared before the file is looked for, so a failed read leaves no triggers or
// displays rather than the previous ones. A rejected line does not make the answer false; it is
// reported on the console and the reading goes on.
bool ParseFile::read(const platform::FileRead& file, std::ostream& console) {
    clear();
    std::string text;
    if (!platform::readFileIfThere(file, text, console, "Parse file")) {
        return false;
    }
    console << "Parse file found." << std::endl;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // A file saved with carriage returns reads as the same file.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        readLine(line, console);
    }
    // Displays are walked until a kind that is neither "Display" nor "ParseError", so the end mark
    // must follow the last one. With the table full the mark goes to index kMaxDisplays, and the
    // array has to have that entry.
    displays[static_cast<std::size_t>(displayCount)].kind = "END";
    return true;
}

void ParseFile::readLine(const std::string& line, std::ostream& console) {
    // Without a colon find answers npos and the whole line is the type, which is how a bare "End"
    // is recognised. "End" does not stop the reading: lines after it are still taken. An empty
    // line has an empty type and is reported as unrecognised.
    const std::string type = line.substr(0, line.find(':'));
    if (type == "Trigger") {
        readTrigger(line, console);
    } else if (type == "Display") {
        readDisplay(line, console);
    } else if (type != "End") {
        console << "Parser:  Unrecognized type specifyer: " << type << std::endl;
    }
}

// Reads "Trigger:signal:button:crossing:expression", for example "Trigger:HG:B1:P:yP-100". The
// fields are written straight into the next free slot, but the slot counts only once triggerCount
// goes up at the end; a rejected line leaves it half filled for the next trigger to overwrite.
void ParseFile::readTrigger(const std::string& line, std::ostream& console) {
    const auto field = fields<5>(line);
    // A trigger read when the table is full is checked as any other, then left out.
    Trigger spare;
    const bool full = triggerCount == kMaxTriggers;
    // With the table full, triggerCount is one past the last usable slot, so the line is read into
    // the spare instead.
    Trigger& trigger = full ? spare : triggers[static_cast<std::size_t>(triggerCount)];
    bool valid = true;
    // A bad signal does not end the check, so a bad button or crossing on the same line is
    // reported in the same run.
    if (!lookUp(kSignals, field[1], trigger.signal)) {
        console << "Trigger signal (" << field[1] << ") not valid." << std::endl;
        valid = false;
    }
    if (!lookUp(kButtons, field[2], trigger.button)) {
        console << "Button code (" << field[2] << ") not valid." << std::endl;
        valid = false;
    }
    // Built before the remaining checks because the table-full message names the trigger by it.
    // The panel shows the same label, such as "HG:B1:P", while the trigger is armed.
    trigger.label = field[1] + ":" + field[2] + ":" + field[3];
    if (!lookUp(kCrossings, field[3], trigger.crossing)) {
        console << "Crossing code (" << field[3] << ") not valid." << std::endl;
        return;
    }
    // The expression is parsed only when signal and button were both valid, so an error in it may
    // first be reported after those are corrected.
    if (!valid || !parseReportingOnConsole(trigger.parser, field[4], kVariableList, console)) {
        return;
    }
    if (full) {
        console << "Parse file: only eight triggers are kept; ignoring " << trigger.label
                << std::endl;
        return;
    }
    trigger.armed = false;
    trigger.state = false;
    trigger.lastState = false;
    // The first test moves this 0.0 into lastValue, and a product with zero is never below zero,
    // so no crossing can be seen before the second test.
    trigger.value = 0.0;
    trigger.lastValue = kNoValue;
    ++triggerCount;
}

// Reads "Display:name:expression". Unlike a bad trigger, a display whose expression fails to parse
// keeps its slot, so that the panel shows "Parse Error" in its place.
void ParseFile::readDisplay(const std::string& line, std::ostream& console) {
    const auto field = fields<3>(line);
    if (displayCount == kMaxDisplays) {
        console << "Parse file: only four displays are shown; ignoring " << field[1] << std::endl;
        return;
    }
    Display& display = displays[static_cast<std::size_t>(displayCount)];
    display.kind = "Display";
    display.name = field[1];
    display.expression = field[2];
    if (!parseReportingOnConsole(display.parser, display.expression, kVariableList, console)) {
        display.kind = "ParseError";
    }
    ++displayCount;
}

// Fills values in the order of kVariableList: P is mass 0, G the centre of mass and E mass 1 of
// body 0. The velocity of mass 1 and the acceleration of the centre are fetched because the calls
// give them, but no variable carries them.
void craftValues(TinkerToy& craft, double values[kVariableCount]) {
    double px = 0.0;
    double py = 0.0;
    double pvx = 0.0;
    double pvy = 0.0;
    double pax = 0.0;
    double pay = 0.0;
    craft.getMassDat(0, 0, px, py, pvx, pvy, pax, pay);
    double gx = 0.0;
    double gy = 0.0;
    double gvx = 0.0;
    double gvy = 0.0;
    double gax = 0.0;
    double gay = 0.0;
    craft.getCGDat(0, gx, gy, gvx, gvy, gax, gay);
    double ex = 0.0;
    double ey = 0.0;
    double evx = 0.0;
    double evy = 0.0;
    double eax = 0.0;
    double eay = 0.0;
    craft.getMassDat(0, 1, ex, ey, evx, evy, eax, eay);
    // The distance from mass 0 to the centre of mass, given under both LGP and LPG. With mass 0 at
    // (3, 4) and the centre at (0, 0) both are 5.
    const double toBody = std::hypot(px - gx, py - gy);
    const double values15[kVariableCount] = {
        px,  py,  pvx,    pvy,    pax,
        pay, gx,  gy,     gvx,    gvy,
        eax, eay, toBody, toBody, std::hypot(ex - px, ey - py)};
    for (int i = 0; i < kVariableCount; ++i) {
        values[i] = values15[i];
    }
}

// Takes the codes of kButtons. A code outside 1 to 4 and -4 to -1 counts as not pressed, so the
// array is never indexed with it.
bool PadState::down(int code) const {
    if (code >= 1 && code <= 4) {
        return buttons[static_cast<std::size_t>(code)];
    }
    if (code >= -4 && code <= -1) {
        // -4 up (bit 0), -3 right (bit 1), -2 down (bit 2), -1 left (bit 3).
        return (hat >> (code + 4) & 1) != 0;
    }
    return false;
}

// The common way to change a gripper for the buttons, the triggers and the pilot's own calls. It
// disarms the closing and the opening triggers of that gripper alike, so one armed before the
// change cannot act later without a new press; the other gripper's triggers stay as they are.
void setGrip(ParseFile& file, unsigned char* commandFlags, int grip, unsigned char value) {
    commandFlags[grip] = value;
    const bool h = grip == kGripH;
    for (int i = 0; i < file.triggerCount; ++i) {
        Trigger& trigger = file.triggers[static_cast<std::size_t>(i)];
        if (isGripH(trigger.signal) == h) {
            trigger.armed = false;
        }
    }
}

// Works in three passes: sample all triggers, let buttons 7 and 8 toggle the grippers, then arm
// and fire. It must run once per frame, since both the button edges and the zero crossings compare
// this call with the one before.
void testTriggers(ParseFile& file, const double values[kVariableCount], const PadState& pad,
                  unsigned char* commandFlags, GripButtons& grips) {
    for (int i = 0; i < file.triggerCount; ++i) {
        Trigger& trigger = file.triggers[static_cast<std::size_t>(i)];
        // The old samples are saved before the new ones replace them. This is done for all
        // triggers, including those the last pass skips, so that a trigger whose gripper has just
        // changed state does not compare against a stale sample.
        trigger.lastValue = trigger.value;
        trigger.value = trigger.parser.Eval(values);
        trigger.lastState = trigger.state;
        trigger.state = pad.down(trigger.button);
    }

    const bool down7 = pad.buttons[7];
    const bool down8 = pad.buttons[8];
    // Acts on the press and not while the button is held, otherwise the gripper would flip on each
    // frame. As this comes before the trigger pass, the triggers see the new gripper state and
    // have already been disarmed by it.
    if (down7 && !grips.last7) {
        setGrip(file, commandFlags, kGripH, commandFlags[kGripH] != 0 ? 0 : 1);
    }
    if (down8 && !grips.last8) {
        setGrip(file, commandFlags, kGripV, commandFlags[kGripV] != 0 ? 0 : 1);
    }
    grips.last7 = down7;
    grips.last8 = down8;

    for (int i = 0; i < file.triggerCount; ++i) {
        Trigger& trigger = file.triggers[static_cast<std::size_t>(i)];
        const bool h = isGripH(trigger.signal);
        // Read afresh for each trigger, because one that fired earlier in this loop may have
        // changed the gripper.
        const bool closed = commandFlags[h ? kGripH : kGripV] != 0;
        const bool releases = trigger.signal == openH || trigger.signal == openV;
        // An opening trigger needs a closed gripper and a closing one an open gripper. Skipping
        // here also means that a press made in the wrong state does not arm the trigger.
        if (releases != closed) {
            continue; // this trigger's gripper is not in the state it acts on
        }
        // A press arms the trigger and a second press disarms it again. Holding the button changes
        // nothing.
        if (trigger.state && !trigger.lastState) {
            trigger.armed = !trigger.armed;
        }
        const double value = trigger.value;
        const double last = trigger.lastValue;
        // The two samples must have strictly opposite signs. From -0.5 to 0.2 the product is -0.1,
        // so it is a crossing: code 1 gives 0.2 and passes, code -1 gives -0.2 and does not. The
        // finite tests keep out an expression that divided by zero, and the limit a sample that
        // stands for no value.
        const bool crossed = std::isfinite(value) && std::isfinite(last) && last > kNoValueLimit &&
                             last * value < 0.0 &&
                             (trigger.crossing == 0 || trigger.crossing * value > 0.0);
        // A trigger armed a few lines above can fire in the same call. setGrip then disarms it, so
        // each firing takes a new press.
        if (trigger.armed && crossed) {
            setGrip(file, commandFlags, h ? kGripH : kGripV, releases ? 0 : 1);
        }
    }
}

// Makes at most one transition per call and answers the phase to keep; the caller stores it.
// Patches are switched off here, while all effects on the game go through events.
int advancePhase(int phase, BdyPatch& lower, BdyPatch& upper, BdyPatch& final,
                 MissionEvents& events) {
    switch (phase) {
    case phaseFree:
        // The starting patches are looked at before the final one, so they win if both are
        // occupied in one frame.
        if (lower.occupied || upper.occupied) {
            return onFirstPatch;
        }
        if (final.occupied) {
            events.finalPatchEntered();
            return onFinalPatch;
        }
        return phase;
    case onFirstPatch:
        // Leaving is tested before completion, so a patch counts as complete only while it is
        // still occupied.
        if (!lower.occupied && !upper.occupied) {
            return phaseFree;
        }
        // Both starting patches are switched off whichever was completed, and no later phase leads
        // back here, so one budget is granted at most. If both complete in the same frame the
        // lower one decides and the grant is 55, not 500.
        if (lower.complete || upper.complete) {
            const bool wasLower = lower.complete;
            lower.active = false;
            upper.active = false;
            if (wasLower) {
                events.grantBudget(55.0, "Lower Patch Complete", "Event,Milestone,LowerPatch");
            } else {
                events.grantBudget(500.0, "Upper Patch Complete", "Event,Milestone,UpperPatch");
            }
            return granted;
        }
        return phase;
    case granted:
        if (final.occupied) {
            events.finalPatchEntered();
            return onFinalPatch;
        }
        return phase;
    case onFinalPatch:
        // Leaving early goes back to granted, from where the patch can be entered again;
        // finalPatchEntered is then called once more.
        if (!final.occupied) {
            return granted;
        }
        if (final.complete) {
            final.active = false;
            events.missionComplete();
            return complete;
        }
        return phase;
    // The complete phase has no way out, so missionComplete is called once in a run.
    default:
        return phase;
    }
}

} // namespace brachiate

namespace brachiate {

// The one instance shared by the world's functions, built on the first call. It outlives a visit
// to the world, which is why wBrachiateInit assigns a fresh one.
WorldValues& worldValues() {
    static WorldValues values;
    return values;
}

} // namespace brachiate

// The world's own functions.

namespace {

using brachiate::worldValues;

constexpr double kDomainWidth = 250.0;
constexpr double kDomainHeight = 200.0;
constexpr double kStartX = 20.0;
constexpr double kStartY = 190.0;
constexpr double kGravity = -2.5;
// Below zero on purpose: the panel and wBrachiatePreItf take a budget above 0 as the sign that one
// was granted.
constexpr double kNoBudget = -0.01;
constexpr float kFadeInSeconds = 4.0f;
constexpr float kFadeOutSeconds = 1.8f;
// Both the end of the fade-in's zoom and the zoom of the run, so the view does not jump when the
// run starts.
constexpr double kRunZoom = 3.25;
constexpr double kBlendSeconds = 0.5;
// Index of the craft constraint whose travel is budgeted. Constraints 1 and 2 are the horizontal
// and vertical grippers, so the order in the craft's model file matters.
constexpr int kActuator = 0;
// First of 18 consecutive sensors, 122 to 139, written by wBrachiatePreItf.
constexpr int kFirstSensor = 122;
constexpr const char* kGroup = "Brachiate";

// What the mission's phases do in the game.
class GameMission : public brachiate::MissionEvents {
public:
    explicit GameMission(Zelvane& game) : game_(game) {}

    // The budget is kept twice, in the world's values for the panel and in the craft's constraint
    // as its travel limit; the two must be set together or the panel would show a limit the
    // actuator does not have.
    void grantBudget(double metres, const std::string& consoleText,
                     const std::string& entry) override {
        consoleLine(consoleText);
        worldValues().budget = metres;
        game_.crafts[0]->setConstraintMaxTravel(kActuator, metres);
        game_.keyManager.createLogEntry(entry);
    }

    void finalPatchEntered() override { game_.soundPlayer.play("Anticipation", 1.0f); }

    void missionComplete() override {
        brachiate::WorldValues& world = worldValues();
        TinkerToy& craft = *game_.crafts[0];
        game_.soundPlayer.stop("Anticipation");
        game_.soundPlayer.play("Cheer", 1.0f);
        const double consumed = craft.getConstraintTravel(kActuator);
        // The screen and the pass code use the travel held between 0 and the budget, while the log
        // entry keeps the measured one. With a budget of 55 and 55.02 consumed, the pass code gets
        // 55 and the log 55.02. The lower bound matters when the budget is still kNoBudget.
        const double travel = std::max(0.0, std::min(consumed, world.budget));
        double kinetic = 0.0;
        double potential = 0.0;
        craft.getBodyEnergy(0, kinetic, potential);
        const double energy = potential + kinetic;
        const double time = game_.playClock.gameTime;
        world.energyDone = formatHudLine("%.2f J", energy);
        world.travelDone = formatHudLine("%.2f m", travel);
        world.timeDone = formatHudLine("%.2f sec", time);
        game_.keyManager.createLogEntry("Event,WorldComplete,Energy," + Tarn::realText(energy) +
                                        ",Travel," + Tarn::realText(consumed) + ",Time," +
                                        Tarn::realText(time));
        world.passCodeWritten = game_.keyManager.genPassCodeDefault(
            "PassCode,Sling,ActuatorTravel," + Tarn::realText(travel));
    }

private:
    Zelvane& game_;
};

} // namespace

// The order matters in places: the boundary is loaded before the craft that is given its address,
// and the world's values are reset before the parse file is read into them.
void Zelvane::wBrachiateInit() {
    brachiate::WorldValues& world = worldValues();

    setUpPilotBlock(false);
    setWorldNames({"brachiate", "Brachiate", "brachiator", "Brachiator"});
    loadWorldGroup(kGroup, "Loading Brachiate resources");

    // Two strip charts for the pilot module; the world never draws them.
    delete[] pilotItf.plots;
    pilotItf.plotCount = 2;
    pilotItf.plots = new DataPlot[2];
    pilotItf.plots[0].init(screenWidthF, screenHeightF, 0.9f, false, 0.87f, 0.17f, 0.99f, 0.4f);
    pilotItf.plots[1].init(screenWidthF, screenHeightF, 0.9f, true, 0.8f, 0.01f, 0.99f, 0.15f);

    view.setDomain(kDomainWidth, kDomainHeight);
    view.clampTop = true;
    view.topMax = kDomainHeight;
    view.clampBottom = true;
    view.bottomMin = 0.0;
    view.clampLeft = true;
    view.leftMin = 0.0;
    view.clampRight = true;
    view.rightMax = kDomainWidth;
    // The same zoom and place the fade-in starts from in wBrachiateUpdate.
    view.placeFOV(1.0, kStartX, kStartY, 0.5, 0.5);

    // Three patches are required because the mission uses them by index: 0 is the lower, 1 the
    // upper and 2 the final one.
    if (!boundary.init(programFolder + "res/brachiate/boundaryBrach.bnd") ||
        boundary.patches.size() < 3) {
        fatalError("wBrachiateInit: Unable to load boundary init file.");
    }
    for (int p = 0; p < 3; ++p) {
        boundary.patches[static_cast<std::size_t>(p)].active = true;
    }
    // The mission plays its own sounds for the final patch, "Anticipation" on entry and "Cheer" on
    // completion.
    boundary.patches[2].sounds = false;

    crafts = new TinkerToy*[1];
    crafts[0] = new TinkerToy(&view, &pilotItf.blocks[0], &boundary, &craftSounds, &random);
    if (!crafts[0]->readModelFile(programFolder + "res/brachiate/craftBrach.ttm", kStartX, kStartY,
                                  0.0)) {
        fatalError("wBrachiateInit: Unable to load TinkerToy init file.");
    }
    crafts[0]->setGravity(kGravity);
    crafts[0]->setConstraintMaxTravel(kActuator, kNoBudget);

    // The parsed file is part of these values, so a reset after wBrachiateReadParseFile would
    // throw the triggers and displays away.
    world = brachiate::WorldValues{};
    world.budget = kNoBudget;
    wBrachiateReadParseFile();

    // A negative start means not yet stamped; the first update sets it to the world clock and
    // starts the music.
    introStart = -1.0f;
    introLength = kFadeInSeconds;
    nextWorld = 0;
    worldState = 1;
    outroLength = kFadeOutSeconds;
    // Q and Back leave; the world pauses with its own button, so the clock's pausing stays off.
    playClock.enableQuit();

    world.dash = Tarn::getImage("IMAGE_YDASH");
    world.dashScale = view.getNomObjScale(80.0, 1024.0);
    world.background = Tarn::getImage("IMAGE_BG_BRACH");
    world.backgroundScale = view.getNomObjScale(250.0, 1502.0);
    world.paused = pilotItf.names.paused != 0;
    keyManager.createLogEntry("NewWorld,Sling");

    worldLive = true;
}

// Opens both grippers before the triggers are replaced, so the new ones start from a known state
// whether or not the file can be read.
void Zelvane::wBrachiateReadParseFile() {
    brachiate::WorldValues& world = worldValues();
    pilotItf.blocks[0].commandFlags[brachiate::kGripH] = 0;
    pilotItf.blocks[0].commandFlags[brachiate::kGripV] = 0;
    world.file.read(entryDataFile(dataFolder + brachiate::kParseFile), std::cout);
}

// Prepares what the pilot module and the panel read: the actuator command, the sensors, the energy
// and budget lines, the armed triggers and the displays. It moves nothing and answers false on
// each path.
bool Zelvane::wBrachiatePreItf(double step) {
    (void)step;
    brachiate::WorldValues& world = worldValues();
    PilotItfBlock& block = pilotItf.blocks[0];
    const PilotItfCallbacks& pad = pilotItf.callbacks;

    block.commands[1] = pad.pilotJoystickRightY(0) + pad.pilotJoystickAuxY(0);

    // Asks once: while a quit request is pending, a held Back button does not ask again.
    if (pad.pilotJoystickBack(0) != 0 && pilotItf.names.quitRequest == 0) {
        pad.pilotRequestQuit();
        return false;
    }

    // A robot that is lost has nothing left to measure (the world is fading out).
    if (!world.intact) {
        return false;
    }
    TinkerToy& craft = *crafts[0];
    // Three groups of six, each position, velocity and acceleration in x and y: the centre of mass
    // from 122, mass 0 from 128 and mass 1 from 134.
    double* sensor = &block.sensors[kFirstSensor];
    craft.getCGDat(0, sensor[0], sensor[1], sensor[2], sensor[3], sensor[4], sensor[5]);
    craft.getMassDat(0, 0, sensor[6], sensor[7], sensor[8], sensor[9], sensor[10], sensor[11]);
    craft.getMassDat(0, 1, sensor[12], sensor[13], sensor[14], sensor[15], sensor[16], sensor[17]);

    double kinetic = 0.0;
    double potential = 0.0;
    craft.getBodyEnergy(0, kinetic, potential);
    world.potential = formatHudLine("%.1f J", potential);
    world.kinetic = formatHudLine("%.1f J", kinetic);
    world.total = formatHudLine("%.1f J", potential + kinetic);
    world.loss = formatHudLine("%.1f J", craft.impactEnergyLoss);
    world.time =
        worldState == 2 ? formatHudLine("Time: %.2f sec", playClock.gameTime) : "Time: -.-- sec";
    // Travel is capped at the budget so that the remainder cannot show below zero: 55.3 of 55
    // reads as 55.0 traveled and 0.0 remaining.
    if (world.budget > 0.0) {
        const double traveled = std::min(craft.getConstraintTravel(kActuator), world.budget);
        world.traveled = formatHudLine("%.1f m", traveled);
        world.remaining = formatHudLine("%.1f m", world.budget - traveled);
    }

    brachiate::ParseFile& file = world.file;
    // The list is rebuilt on each call and holds armed triggers alone. The value shown is the one
    // testTriggers last sampled, not a new evaluation.
    world.triggerLineCount = 0;
    for (int i = 0; i < file.triggerCount; ++i) {
        const brachiate::Trigger& trigger = file.triggers[static_cast<std::size_t>(i)];
        if (trigger.armed) {
            world.triggerLines[static_cast<std::size_t>(world.triggerLineCount++)] =
                formatHudLine("%s: %.2f", trigger.label.c_str(), trigger.value);
        }
    }

    double values[brachiate::kVariableCount];
    brachiate::craftValues(craft, values);
    int lines = 0;
    for (brachiate::Display& display : file.displays) {
        std::string text;
        if (display.kind == "Display") {
            text = formatHudLine("%s: %.2f", display.name.c_str(), display.parser.Eval(values));
        } else if (display.kind == "ParseError") {
            text = "Parse Error";
        } else {
            break;
        }
        // The index is held at 3 so that a longer list could not write past the fourth slot.
        PilotItfNames::Display& slot = pilotItf.names.displays[std::min(lines, 3)];
        slot.kind = 1;
        slot.label = text;
        ++lines;
    }
    // Tells wBrachiateDraw how many slots belong to this world.
    world.displayLines = lines;
    return false;
}

// Goes through setGrip, so a command from the pilot module also disarms this gripper's triggers.
// Any value but 0 closes.
void Zelvane::wBrachiateSetGripH(int value) {
    brachiate::setGrip(worldValues().file, pilotItf.blocks[0].commandFlags, brachiate::kGripH,
                       value != 0 ? 1 : 0);
}

void Zelvane::wBrachiateSetGripV(int value) {
    brachiate::setGrip(worldValues().file, pilotItf.blocks[0].commandFlags, brachiate::kGripV,
                       value != 0 ? 1 : 0);
}

void Zelvane::wBrachiateTestTriggers() {
    brachiate::WorldValues& world = worldValues();
    const PilotItfCallbacks& callbacks = pilotItf.callbacks;
    brachiate::PadState pad;
    // The hat comes as a bit mask from raw button 0, while buttons 1 to 12 are read one by one;
    // entry 0 of the array is not filled.
    pad.hat = callbacks.pilotJoystickRawButton(0, 0);
    for (int b = 1; b <= 12; ++b) {
        pad.buttons[static_cast<std::size_t>(b)] = callbacks.pilotJoystickButton(0, b) != 0;
    }
    double values[brachiate::kVariableCount];
    // Taken before this frame's craft step, so the triggers judge the state the previous step
    // left.
    brachiate::craftValues(*crafts[0], values);
    brachiate::testTriggers(world.file, values, pad, pilotItf.blocks[0].commandFlags, world.grips);
}

// Runs the world by worldState: 1 is the fade-in with its zoom, 2 the run, and anything else the
// fade-out.
void Zelvane::wBrachiateUpdate(double step) {
    brachiate::WorldValues& world = worldValues();
    const PilotItfCallbacks& callbacks = pilotItf.callbacks;

    const bool pauseDown = callbacks.pilotJoystickButton(0, PlayClock::kDefaultPauseButton) != 0;
    // Toggles on the press only. It stands before the state branches, so the pause button is
    // followed during the fades too.
    if (pauseDown && !world.pauseButtonLast) {
        pilotItf.names.paused = pilotItf.names.paused != 0 ? 0 : 1;
    }
    world.pauseButtonLast = pauseDown;
    world.paused = pilotItf.names.paused != 0;

    const float clock = playClock.worldClock;
    if (worldState == 1) {
        if (introStart < 0.0f) {
            introStart = clock;
            soundPlayer.loopMusic("KaptainPolka", 0.25f, true);
        }
        const float elapsed = clock - introStart;
        if (elapsed < introLength) {
            // The zoom grows linearly from 1 to kRunZoom: after 2 of the 4 seconds it is 1 + 2.25
            // * 0.5 = 2.125.
            view.placeFOV(1.0 + (kRunZoom - 1.0) * (elapsed / introLength), kStartX, kStartY, 0.5,
                          0.5);
            return;
        }
        // There is no return here, so the first step of the run is taken in this same call, at
        // game time 0.
        worldState = 2;
        playClock.gameTime = 0.0;
    }

    if (worldState == 2) {
        TinkerToy& craft = *crafts[0];
        const double runTime = playClock.gameTime;
        // Once the mission is complete both grippers are set closed on each frame and the triggers
        // are no longer tested, which overrides whatever the pilot module wrote to the flags.
        if (world.phase == brachiate::complete) {
            pilotItf.blocks[0].commandFlags[brachiate::kGripH] = 1;
            pilotItf.blocks[0].commandFlags[brachiate::kGripV] = 1;
        } else {
            wBrachiateTestTriggers();
        }
        // Comes after the triggers, so a gripper changed in this frame already has its new flag
        // when the craft steps.
        world.intact = craft.step(step, runTime);

        // Saved before the constraints are read again; the difference between the two is how
        // follow notices a release.
        world.attachedHLast = world.attachedH;
        world.attachedVLast = world.attachedV;
        world.attachedH = craft.checkConstraint(1);
        world.attachedV = craft.checkConstraint(2);

        // The view follows the centre of mass along an axis while that axis's gripper is open,
        // blending over half a second from where it stood when the gripper let go.
        double cx = 0.0;
        double cy = 0.0;
        double cvx = 0.0;
        double cvy = 0.0;
        double cax = 0.0;
        double cay = 0.0;
        craft.getCGDat(0, cx, cy, cvx, cvy, cax, cay);
        // On the frame of a release k is 0 and the coordinate stays where it was, so the view does
        // not jump. A quarter second later k is 0.5 and it is halfway to the centre of mass, and
        // from half a second on it equals the target. While attached the coordinate is left alone.
        const auto follow = [runTime](bool attached, bool attachedLast, double& coordinate,
                                      double& stamp, double& from, double target) {
            if (attached) {
                return;
            }
            if (attachedLast) {
                from = coordinate;
                stamp = runTime;
            }
            const double k = (runTime - stamp) / kBlendSeconds;
            coordinate = k < 1.0 ? (1.0 - k) * from + k * target : target;
        };
        // The pairing is crosswise: the horizontal gripper holds the view's y and the vertical
        // gripper its x.
        follow(world.attachedH, world.attachedHLast, world.viewY, world.blendStampH, world.blendY,
               cy);
        follow(world.attachedV, world.attachedVLast, world.viewX, world.blendStampV, world.blendX,
               cx);
        view.placeFOV(kRunZoom, world.viewX, world.viewY, 0.5, 0.5);

        if (boundary.patches.size() >= 3) {
            // Made anew each frame, which loses nothing: it holds just the game reference, and the
            // phase and budget live in worldValues.
            GameMission mission(*this);
            world.phase =
                brachiate::advancePhase(world.phase, boundary.patches[0], boundary.patches[1],
                                        boundary.patches[2], mission);
        }

        // Tested after the phase has advanced, so a mission completed in the robot's last frame is
        // still recorded.
        if (pilotItf.names.quitRequest != 0 || !world.intact) {
            firstFamilyFade().beginFadeOut();
            soundPlayer.fadeMusic(kFadeOutSeconds);
        }
        return;
    }

    runFirstFamilyFadeOut(clock);
}

void Zelvane::wBrachiateDraw(Tarn::Graphics& graphics) {
    brachiate::WorldValues& world = worldValues();
    const float depth = graphics.getZ();

    graphics.setZ(0.05f);
    if (crafts != nullptr && crafts[0] != nullptr) {
        const MassMotion hand = crafts[0]->getMassMotion(0, 1);
        const double x1 = hand.x;
        const double y1 = hand.y;
        const double s = world.dashScale;
        // The three centres lie 80 apart, the length given to getNomObjScale for this image. They
        // form a line through mass 1, horizontal for the horizontal gripper and turned by a
        // quarter circle for the vertical one.
        for (const double at : {40.0, 120.0, 200.0}) {
            if (world.attachedH) {
                drawWorldImage(graphics, view, world.dash, s, s, 0.0, at, y1);
            }
            if (world.attachedV) {
                drawWorldImage(graphics, view, world.dash, s, s, 1.5708, x1, at);
            }
        }
    }

    graphics.setZ(0.07f);
    drawWorldImage(graphics, view, world.background, world.backgroundScale, world.backgroundScale,
                   0.0, kDomainWidth / 2.0, kDomainHeight / 2.0);

    graphics.setZ(0.35f);
    ScreenWriter& text = screenWriter;
    if (pilotItf.names.paused != 0) {
        text.setFont("WhiteOnBlack26");
        text.write(graphics, "PAUSE", 0.8f, 0.95f, 1.32f);
    }
    text.setFont("WhiteOnBlack18");
    text.write(graphics, "ZelSling Data", 0.8f, 0.9f, 1.1f);
    text.write(graphics, "Energy Budget", 0.8f, 0.86f, 0.85f);
    // Must stay in the order of energyNames, as the loop pairs them by index.
    const std::string* energies[] = {&world.potential, &world.kinetic, &world.total, &world.loss};
    const char* energyNames[] = {"Potential:", "Kinetic:", "Total:", "Last Loss:"};
    float y = 0.825f;
    for (int i = 0; i < 4; ++i) {
        text.write(graphics, energyNames[i], 0.82f, y, 0.75f);
        text.writeRight(graphics, *energies[i], 0.97f, y, 0.75f);
        y -= 0.035f;
    }
    text.write(graphics, "Actuator Budget", 0.8f, 0.68f, 0.85f);
    if (world.budget > 0.0) {
        text.write(graphics, "Traveled:", 0.82f, 0.645f, 0.75f);
        text.writeRight(graphics, world.traveled, 0.97f, 0.645f, 0.75f);
        text.write(graphics, "Remaining:", 0.82f, 0.61f, 0.75f);
        text.writeRight(graphics, world.remaining, 0.97f, 0.61f, 0.75f);
        // y is left at the last line written, so what follows closes up under either form: the
        // time stands at 0.57 with a budget and at 0.605 without one.
        y = 0.61f;
    } else {
        text.write(graphics, "Out-of-Service", 0.82f, 0.645f, 0.75f);
        y = 0.645f;
    }
    y -= 0.04f;
    text.write(graphics, world.time, 0.8f, y, 0.8f);
    y -= 0.08f;
    text.write(graphics, "Pilot Data", 0.8f, y, 0.85f);
    y -= 0.04f;
    text.write(graphics, "Triggers", 0.8f, y, 0.8f);
    for (int i = 0; i < world.triggerLineCount; ++i) {
        y -= 0.035f;
        text.write(graphics, world.triggerLines[static_cast<std::size_t>(i)], 0.82f, y, 0.75f);
    }
    if (world.displayLines > 0) {
        y -= 0.035f + 0.015f;
        text.write(graphics, "Displays", 0.8f, y, 0.8f);
        // Only the slots this world's displays wrote: an earlier world's may still be set.
        for (int i = 0; i < std::min(world.displayLines, 4); ++i) {
            const PilotItfNames::Display& slot = pilotItf.names.displays[i];
            if (slot.kind == 1) {
                y -= 0.035f;
                text.write(graphics, slot.label, 0.82f, y, 0.75f);
            }
        }
    }

    // The depth is restored before the patches are drawn, so they use the caller's and not the
    // panel's.
    graphics.setZ(depth);
    boundary.drawPatches(graphics);
}

void Zelvane::wBrachiateDrawOverlay(Tarn::Graphics& graphics) {
    const brachiate::WorldValues& world = worldValues();
    // The result lines are filled by missionComplete, which runs in the same phase change, so they
    // are ready whenever this branch is taken.
    if (world.phase == brachiate::complete) {
        const float depth = graphics.getZ();
        graphics.setZ(0.9f);
        screenWriter.setFont("WhiteOnBlack26");
        screenWriter.writeCentered(graphics, "Mission Complete", 0.5f, 0.94f, 1.0f);
        screenWriter.setFont("WhiteOnBlack18");
        const char* labels[] = {"Total Remaining Energy:", "Actuator Travel Consumed:",
                                "Total Elapsed Time:", "Pass Code File:"};
        const std::string values[] = {world.energyDone, world.travelDone, world.timeDone,
                                      world.passCodeWritten ? "passcode.txt" : "not written"};
        float y = 0.89f;
        for (int i = 0; i < 4; ++i) {
            screenWriter.writeRight(graphics, labels[i], 0.49f, y, 1.0f);
            screenWriter.write(graphics, values[i], 0.51f, y, 1.0f);
            y -= 0.04f;
        }
        graphics.setZ(depth);
    }
    // Drawn in all phases and after the result text, at the end of the overlay.
    drawFadeVeil(graphics, firstFamilyFade());
}

void Zelvane::wBrachiateDestroy() {
    // The group name has to be the one wBrachiateInit loaded.
    destroyWorldCommon(kGroup, "Unloading Brachiate resources");
}
