// Pump, the pendulum world (world 17): its bob cycle, ramp and equation values (worlds/wPump.h),
// the world's own functions of the game object, and the overlay the pendulum worlds share.
#include "worlds/wPump.h"

#include "framework/Graphics.h"
#include "game/Console.h"
#include "game/HudText.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "toolkit/DataPlot.h"
#include "worlds/missionServices.h"

#include <algorithm>
#include <cmath>

namespace pump {

// The order is a contract with gatherValues, which fills the array by index: mL is 0, vLy is 4,
// xClick is 13 and yClick is 14. Adding, removing or moving a name means changing those indices
// and kVariableCount as well.
const char* const kVariableList = "mL,xL,yL,vLx,vLy,x1,y1,v1x,v1y,x2,y2,v2x,v2y,xClick,yClick";

// Both arguments are squares, so no root is needed. Offsets of 2 and 2.5 m give 4 + 6.25 = 10.25,
// which is under 12.25 and a catch, while exactly 3.5 m gives 12.25 and is none.
bool withinCatch(double distanceSq, double radiusSq) {
    return distanceSq < radiusSq;
}

// Runs after every craft step, so a bob that passes no catcher is simply tested again next tick
// and the cycle waits on it. A catch sets caught and catchTime, the two values nextBobDue works
// from.
bool tryCatch(BobCycle& cycle, TinkerToy& craft, double runTime) {
    if (cycle.bobOnArm || cycle.caught || cycle.nextCatchRod > cycle.lastCatchRod ||
        cycle.allBobsUsed) {
        return false;
    }
    double bx = 0.0, by = 0.0, bvx = 0.0, bvy = 0.0, bax = 0.0, bay = 0.0;
    craft.getMassDat(0, cycle.currentBob, bx, by, bvx, bvy, bax, bay);
    // The list grows inside this loop, but the function returns straight after, so the bob is
    // never measured against itself. List order decides, not distance: with two catchers in range
    // the earlier one takes the bob.
    for (int i = 0; i < cycle.catcherCount; ++i) {
        const int catcher = cycle.catchers[static_cast<std::size_t>(i)];
        double cx = 0.0, cy = 0.0, cvx = 0.0, cvy = 0.0, cax = 0.0, cay = 0.0;
        craft.getMassDat(0, catcher, cx, cy, cvx, cvy, cax, cay);
        const double dx = bx - cx;
        const double dy = by - cy;
        if (!withinCatch(dx * dx + dy * dy, cycle.catchRadiusSq)) {
            continue;
        }
        craft.reassignConstraint(cycle.nextCatchRod, catcher, cycle.currentBob);
        // One starting catcher and five bobs reach six entries at most, well below 16; the test
        // keeps the write inside the array should those counts be raised.
        if (cycle.catcherCount < kMaxCatchers) {
            cycle.catchers[static_cast<std::size_t>(cycle.catcherCount++)] = cycle.currentBob;
        }
        ++cycle.nextCatchRod;
        cycle.catchTime = runTime;
        cycle.caught = true;
        return true;
    }
    return false;
}

// The clock starts at the catch, not at the release. For a catch at 12.0 s the bob is not yet due
// at 13.0 s, but on the first tick after it.
bool nextBobDue(const BobCycle& cycle, double runTime) {
    return !cycle.allBobsUsed && !cycle.bobOnArm && cycle.caught &&
           runTime - cycle.catchTime > kNextBobDelay;
}

bool advanceBob(BobCycle& cycle, TinkerToy& craft, double runTime) {
    if (!nextBobDue(cycle, runTime)) {
        return false;
    }
    // The number moves on before the range test, so after bob 8 it stays at 9, which is no bob.
    // Code that reads currentBob as a mass must therefore check allBobsUsed first, as gatherValues
    // and panelLines do.
    ++cycle.currentBob;
    if (cycle.currentBob > cycle.lastBob) {
        cycle.allBobsUsed = true;
        return false;
    }
    // The waiting bob was switched off in wPumpInit, so it is moved while still inactive and joins
    // the motion at its new place rather than at its old one.
    craft.shiftMassTo(cycle.currentBob, kBobX, kBobY);
    craft.activateMass(cycle.currentBob);
    craft.reassignConstraint(kBobRod, cycle.currentBob, kArmEnd);
    // Both flags change together: bobOnArm lets wPumpEvalItf release this bob, and clearing caught
    // lets tryCatch take it afterwards.
    cycle.bobOnArm = true;
    cycle.caught = false;
    return true;
}

// Each call makes at most one change of state, and the command is left untouched in the calls that
// start a ramp. An input dropped halfway up takes effect only once the rise has finished and state
// 2 looks at it.
void stepRamp(Ramp& ramp, int input, double runTime, double& command) {
    switch (ramp.state) {
    case 0:
        if (input == 1) {
            ramp.start = runTime;
            ramp.state = 1;
        }
        break;
    case 1: {
        // The fraction comes from elapsed time, not from a count of steps, so the tick length does
        // not alter the slope: 0.2 s into the 0.8 s rise the command is 0.25.
        const double r = (runTime - ramp.start) / ramp.seconds;
        if (r >= 1.0) {
            command = 1.0;
            ramp.state = 2;
        } else {
            command = r;
        }
        break;
    }
    case 2:
        if (input == 0) {
            ramp.start = runTime;
            ramp.state = -1;
        }
        break;
    case -1: {
        // The fall mirrors the rise: 0.2 s after its start the command is 0.75. At or below zero
        // it is set to exactly 0, so a late tick cannot leave a negative command.
        const double r = 1.0 - (runTime - ramp.start) / ramp.seconds;
        if (r <= 0.0) {
            command = 0.0;
            ramp.state = 0;
        } else {
            command = r;
        }
        break;
    }
    default:
        break;
    }
}

void gatherValues(const BobCycle& cycle, TinkerToy& craft, double lastX, double lastY,
                  double values[kVariableCount]) {
    double x = 0.0, y = 0.0, vx = 0.0, vy = 0.0, ax = 0.0, ay = 0.0;
    double mass = 0.0;
    // With the bobs used up currentBob is past the last mass, so it must not be looked up. The
    // zeros then stand in for it, and xL and yL become the arm end's own position negated.
    if (!cycle.allBobsUsed) {
        mass = craft.getMassVal(cycle.currentBob);
        craft.getMassDat(0, cycle.currentBob, x, y, vx, vy, ax, ay);
    }
    double x3 = 0.0, y3 = 0.0, vx3 = 0.0, vy3 = 0.0, ax3 = 0.0, ay3 = 0.0;
    craft.getMassDat(0, kArmEnd, x3, y3, vx3, vy3, ax3, ay3);
    // Has to come before the assignments below, as it clears the whole array; indices 5 to 12 keep
    // this zero.
    std::fill(values, values + kVariableCount, 0.0);
    values[0] = mass;
    values[1] = x - x3;
    values[2] = y - y3;
    values[3] = vx;
    values[4] = vy;
    // The recorder starts at (10, 10), so both click values are 0 until another point is recorded;
    // a last x of 12.5 gives 2.5.
    values[13] = lastX - 10.0;
    values[14] = lastY - 10.0;
}

PanelLines panelLines(const BobCycle& cycle, TinkerToy& craft) {
    double r = 0.0;
    double speed = 0.0;
    if (!cycle.allBobsUsed) {
        double x = 0.0, y = 0.0, vx = 0.0, vy = 0.0, ax = 0.0, ay = 0.0;
        craft.getMassDat(0, cycle.currentBob, x, y, vx, vy, ax, ay);
        double x3 = 0.0, y3 = 0.0, vx3 = 0.0, vy3 = 0.0, ax3 = 0.0, ay3 = 0.0;
        craft.getMassDat(0, kArmEnd, x3, y3, vx3, vy3, ax3, ay3);
        r = std::hypot(x - x3, y - y3);
        speed = std::hypot(vx, vy);
    }
    // The arm test alone picks the text, so a released bob shows dashes although its distance and
    // speed were computed above.
    if (cycle.bobOnArm) {
        return {formatHudLine("length: %.3f m", r), formatHudLine("v: %.3f m/s", speed)};
    }
    return {"r: -----", "thetaDot: -----"};
}

namespace {
constexpr double kDomainWidth = 30.0;
constexpr double kDomainHeight = 50.0;
constexpr double kZoom = 0.6;
constexpr double kViewX = 15.0;
constexpr double kViewY = 15.0;
constexpr double kRecorderX = 10.0;
constexpr double kRecorderY = 10.0;
} // namespace

// The limits are written before the view is placed, so the first placement already has them. The
// later calls of placeView, one per update, leave them as they are.
void setView(ViewManager& view) {
    view.setDomain(kDomainWidth, kDomainHeight);
    view.clampTop = true;
    view.topMax = kDomainHeight;
    view.clampBottom = true;
    view.bottomMin = 0.0;
    view.clampLeft = true;
    view.leftMin = 0.0;
    view.clampRight = true;
    view.rightMax = kDomainWidth;
    placeView(view);
}

void placeView(ViewManager& view) {
    view.placeFOV(kZoom, kViewX, kViewY, 0.5, 0.5);
}

void setUpRecorder(LocRecorder& recorder, ViewManager* view, Tarn::Mouse* mouse) {
    recorder.setUp(view, mouse, nullptr);
    recorder.lastX = kRecorderX;
    recorder.lastY = kRecorderY;
    recorder.selectedX = kRecorderX;
    recorder.selectedY = kRecorderY;
}

mission::Interface interfaceDescription(bool inputsOnly) {
    mission::Interface itf;
    itf.parseFile = kParseFile;
    itf.constantNames = {"g", "m12"};
    itf.constantValues = {4.0, 1.5};
    itf.sections = {{mission::InterfaceSection::Main, kVariableList, kVariableCount}};
    if (!inputsOnly) {
        itf.sections.push_back(
            {mission::InterfaceSection::Triggers, kVariableList, kVariableCount});
        itf.sections.push_back(
            {mission::InterfaceSection::Displays, kVariableList, kVariableCount});
    }
    itf.maxDisplays = 8;
    itf.inputs = 1;
    itf.discreteInputs = 2;
    itf.customFirst = true;
    itf.failureLine.clear(); // the worlds say nothing on either outcome
    return itf;
}

// The caller saves the depth beforehand. On true the depth stays at 0.35 and the caller must put
// its own back; on false this function has not set it.
bool drawFrameTexts(Zelvane& game, Tarn::Graphics& g, float pauseX, float pauseY) {
    if (mission::drawSurveyPage(game, g, nullptr)) {
        return false;
    }
    g.setZ(0.35f);
    if (!game.parseOk) {
        mission::drawTexts(game, g, mission::parseErrorTexts());
    }
    if (game.pilotItf.names.paused != 0) {
        game.screenWriter.setFont("WhiteOnBlack26");
        game.screenWriter.write(g, "PAUSE", pauseX, pauseY, 1.32f);
    }
    // The pause mark switches the writer to a larger font, and the panel lines that follow rely on
    // the font chosen here.
    game.screenWriter.setFont("WhiteOnBlack18");
    return true;
}

} // namespace pump

// The world's own functions.

namespace {

constexpr const char* kGroup = "Pump";
constexpr double kCraftX = 10.0;
constexpr double kCraftY = 10.0;
constexpr double kGravity = -4.0;
constexpr int kMaxDisplays = 8;
constexpr int kPumpCommand = 1;
constexpr int kRampCommand = 100;
constexpr int kRampInput = 0;
constexpr int kReleaseInput = 1;
constexpr int kReleaseHold = 0;  // the release input's values: the bob stays on the arm
constexpr int kReleaseLetGo = 1; // and goes
constexpr int kMassSensor = 254;
// The pendulum panel and the pause mark stand right of the catcher (at x 0.4 of the screen) and
// of where the bobs it catches hang, so the room's right half carries the texts.
constexpr float kPanelX = 0.62f;

// How many of the parse file's displays the panel lists: none without a parse.
int shownDisplays(const Zelvane& game) {
    // The upper bound also guards the callers' indexing of hudLines and the display list: a count
    // of 12 gives 8, and a negative one gives 0.
    return game.parseOk ? std::clamp(game.simpleItf.nDisplays, 0, kMaxDisplays) : 0;
}

} // namespace

// Parameters are reset before anything is loaded, and the craft is read before its gravity, sensor
// and parts are touched. worldLive is set last, once the craft, interface and recorder are in
// place.
void Zelvane::wPumpInit() {
    pump::WorldValues& world = pumpWorld;
    initItfData();
    setWorldNames({"Pump", "pump"});
    wPumpSetParams();
    loadWorldGroup(kGroup, "Loading Pump resources");
    world.values = SimpleVarVals{};

    pump::setView(view);

    mission::readBoundary(*this, "res/pump/boundaryPump.bnd",
                          "wPumpInit: Unable to load boundary init file.");
    TinkerToy& craft = mission::readCraft(*this, "res/pump/craftPumpA.ttm", kCraftX, kCraftY, 0.0,
                                          "wPumpInit: Unable to load TinkerToy init file.");
    craft.setGravity(kGravity);
    pilotItf.blocks[0].sensors[kMassSensor] = craft.bodyMassInitial[0];
    // Rods 7 to 11 have nothing to hold until tryCatch hands them out one by one.
    for (int c = pump::kFirstCatchRod; c <= pump::kLastCatchRod; ++c) {
        craft.deactivateConstraint(c);
    }
    // Bob 4 is left active because it begins on the arm; bobs 5 to 8 wait for advanceBob.
    for (int m = pump::kFirstBob + 1; m <= pump::kLastBob; ++m) {
        craft.deactivateMass(m);
    }

    mission::writeFrameDefaults(*this);
    wPumpLoadItf();

    pump::setUpRecorder(world.recorder, &view, mouse);

    worldLive = true;
}

void Zelvane::wPumpSetParams() {
    pump::WorldValues& world = pumpWorld;
    // Assigning a fresh BobCycle also empties the catcher list back to mass 2, so catches from an
    // earlier run do not carry over.
    world.cycle = pump::BobCycle{};
    world.ramp = pump::Ramp{};
    world.values = SimpleVarVals{};
    world.variables.fill(0.0);
    view.domainWidth = pump::kDomainWidth;
    view.domainHeight = pump::kDomainHeight;
    consoleLine("Event Type = -1;  Craft Type = 1");

    // One strip chart in the family's box; only a pilot module's plot callbacks feed it, and
    // the world never draws it.
    delete[] pilotItf.plots;
    pilotItf.plotCount = 1;
    // pilotItf owns this array; the previous one is released just above, so entering the world
    // repeatedly does not pile up charts. plotCount must match the length given here.
    pilotItf.plots = new DataPlot[1];
    pilotItf.plots[0].init(screenWidthF, screenHeightF, 0.9f, true, 0.65f, 0.85f, 0.95f, 0.99f);
    world.textLines.fill("");
}

void Zelvane::wPumpLoadItf() {
    mission::Interface itf = pump::interfaceDescription(false);
    // After each catch the release goes back to the file's category of value 0, wherever the
    // file lists it.
    itf.categoryValues = {{kReleaseInput, {{kReleaseHold, "hold the next bob"}}}};
    mission::loadInterface(*this, itf);
    // Until the first evaluation the panel lists the displays by name, so it never shows the
    // lines an earlier world left.
    for (int i = 0; i < shownDisplays(*this); ++i) {
        hudLines[i] = simpleItf.getDisplayName(i) + ": ";
    }
}

void Zelvane::wPumpEvalItf() {
    pump::WorldValues& world = pumpWorld;
    TinkerToy& craft = *crafts[0];
    pump::gatherValues(world.cycle, craft, world.recorder.lastX, world.recorder.lastY,
                       world.variables.data());
    // All three sets point at the same array, so scripts, triggers and displays see one snapshot
    // taken before the craft moves in this tick.
    world.values.inpVals = world.variables.data();
    world.values.trigVals = world.variables.data();
    world.values.dispVals = world.variables.data();

    // Without a parse the step changes nothing: the commands, the bob and the ramp stay.
    double* commands = pilotItf.blocks[0].commands;
    // Seeded with the present command, so an input the step leaves alone is written back unchanged
    // below.
    double inputs[1] = {commands[kPumpCommand]};
    int discrete[2] = {0, 0};
    mission::equationStep(*this, world.values, inputs, discrete, true, "simpleItf did not parse");
    if (!parseOk) {
        return;
    }
    commands[kPumpCommand] = inputs[0];
    // The arm flag makes the release happen once per bob: while the input stays at 1, later ticks
    // do nothing until advanceBob hangs a new bob.
    if (world.cycle.bobOnArm && discrete[kReleaseInput] == kReleaseLetGo) {
        craft.deactivateConstraint(pump::kBobRod);
        world.cycle.bobOnArm = false;
    }
    // The command goes in by reference, so the ramp writes command 100 directly, and in its idle
    // and held states the old value stands.
    pump::stepRamp(world.ramp, discrete[kRampInput], playClock.playTime, commands[kRampCommand]);

    for (int i = 0; i < shownDisplays(*this); ++i) {
        hudLines[i] = formatHudLine("%s: %.2f", simpleItf.getDisplayName(i).c_str(),
                                    simpleItf.getDisplayVal(i));
    }
}

bool Zelvane::wPumpPreItf(double step) {
    (void)step;
    pump::WorldValues& world = pumpWorld;
    // Comes before the craft test, so the recorder is kept up to date even while there is no craft
    // to describe.
    world.recorder.update();
    if (crafts == nullptr) {
        return false;
    }
    const pump::PanelLines lines = pump::panelLines(world.cycle, *crafts[0]);
    world.textLines[0] = lines.first;
    world.textLines[1] = lines.second;
    return false;
}

void Zelvane::wPumpUpdate(double step) {
    pump::WorldValues& world = pumpWorld;
    mission::FrameRules rules;
    rules.parseGated = true;
    mission::FrameHooks hooks;
    // The ramp does not write while idle, so command 100 needs this explicit zero to start from.
    hooks.firstUpdate = [this] { pilotItf.blocks[0].commands[kRampCommand] = 0.0; };
    hooks.enterRunning = [this] { pilotItf.blocks[0].commandFlags[0] = 1; };
    // The order matters: the equations may release the bob before the craft steps, and the catch
    // test then sees the positions after the step. A catch cannot bring the next bob in the same
    // tick, since its elapsed time is still 0.
    mission::runUpdate(*this, rules, hooks, [&] {
        pump::placeView(view);
        wPumpEvalItf();
        TinkerToy& craft = *crafts[0];
        const double runTime = playClock.playTime;
        const bool stepped = craft.step(step, runTime);
        craft.debugLevel = -1;
        pump::tryCatch(world.cycle, craft, runTime);
        if (pump::advanceBob(world.cycle, craft, runTime)) {
            // Without this the input would still hold the let-go value that freed the last bob,
            // and the next evaluation could drop the new one at once.
            simpleItf.setDiscreteInputValue(kReleaseInput, kReleaseHold);
        }
        return stepped;
    });
}

void Zelvane::wPumpDraw(Tarn::Graphics& g) {
    const float depth = g.getZ();
    if (!pump::drawFrameTexts(*this, g, kPanelX, 0.45f)) {
        return;
    }
    const pump::WorldValues& world = pumpWorld;
    screenWriter.write(g, "Pendulum Data", kPanelX, 0.4f, 1.1f);
    screenWriter.write(g, world.textLines[0], kPanelX, 0.36f, 0.8f);
    screenWriter.write(g, world.textLines[1], kPanelX, 0.328f, 0.8f);
    const int displays = shownDisplays(*this);
    if (displays > 0) {
        screenWriter.write(g, "Data from Pilot", kPanelX, 0.214f, 1.1f);
        for (int i = 0; i < displays; ++i) {
            // Lines run downwards 0.032 apart, so the third display (i = 2) sits at 0.174 - 0.064
            // = 0.110.
            screenWriter.write(g, hudLines[i], kPanelX, 0.174f - 0.032f * static_cast<float>(i),
                               0.8f);
        }
    }
    g.setZ(depth);
}

void Zelvane::wRotaToolDrawOverlay(Tarn::Graphics& g) {
    mission::drawMissionVeil(*this, g, true);
}

void Zelvane::wPumpDestroy() {
    // The bob cycle and ramp are not cleared here; wPumpSetParams rebuilds them at the next Init.
    mission::destroyMission(*this, kGroup, "Unloading Pump resources", [this] {
        pump::WorldValues& world = pumpWorld;
        world.values = SimpleVarVals{};
        world.textLines.fill("");
        world.recorder.close();
    });
}
