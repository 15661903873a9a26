// Pump2, the second pendulum world (world 21): a body of four masses hangs from a pivot at
// (10, 10), its width changed by one servo, with a loose mass waiting at (30, 35). It shares
// Pump's room, view, image group, point recorder and parse file (worlds/wPump.h); its craft is
// built here in code, and its equation step evaluates nothing.
#include "framework/Graphics.h"
#include "game/Console.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "worlds/missionCraft.h"
#include "worlds/missionServices.h"
#include "worlds/wPump.h"

namespace {

constexpr const char* kGroup = "Pump";
constexpr double kPivotX = 10.0; // the grip mass 1 is pinned on
constexpr double kPivotY = 10.0;
constexpr double kGravity = -4.0;
constexpr int kRampCommand = 100;
constexpr int kMassSensor = 254;

// 0 the heavy bob, 1 the pivot, 2 and 3 the servo's ends, 4 the loose mass.
constexpr mission::MassRow kMasses[] = {
    {"IMAGE_POKEY", true, 3.0, -5.0, 0.0, 0.9, 1.8},
    {"IMAGE_WRB", false, 1.0, 0.0, 0.0, 0.5, 1.0},
    {"IMAGE_WRB", false, 1.0, -2.5, 1.25, 0.5, 1.0},
    {"IMAGE_WRB", false, 1.0, -2.5, -1.25, 0.5, 1.0},
    {"IMAGE_WRB", false, 2.0, 30.0, 35.0, 0.6, 1.2},
};
constexpr int kPivot = 1;
constexpr int kConstraintCount = 10;
constexpr int kServo = 2;
constexpr int kLooseRod = 5; // joins the bob to the loose mass; off from the start

struct SlotRow {
    int constraint;
    int mass;
    double angle;
    int channel; // the command byte that switches it
};
// The pivot held on two crossing lines through its grip by byte 0; the loose mass on a level
// line through its grip by byte 0, and on an upright one by byte 1.
constexpr SlotRow kSlots[] = {
    {6, kPivot, 0.0, 0},
    {7, kPivot, 1.5708, 0},
    {8, 4, 0.0, 0},
    {9, 4, 1.5708, 1},
};

} // namespace

void Zelvane::wPump2Init() {
    initItfData();
    setWorldNames({"Pump2", "pump2"});
    loadWorldGroup(kGroup, "Loading Pump resources");
    pump::setView(view);
    mission::readBoundary(*this, "res/pump/boundaryPump.bnd",
                          "wPump2Init: Unable to load boundary init file.");
    wPump2CraftHardCode();
    mission::writeFrameDefaults(*this);
    wPump2LoadItf();
    pump::setUpRecorder(pumpWorld.recorder, &view, mouse);
    worldLive = true;
}

void Zelvane::wPump2CraftHardCode() {
    consoleLine("Event Type = -1;  Craft Type = 1");
    TinkerToy& craft = mission::makeCraft(*this);
    mission::defineMasses(craft, kMasses);
    const int first[] = {0};
    const int last[] = {3};
    craft.defineBodies(1, first, last);
    craft.shiftBodyPointTo(0, kPivot, kPivotX, kPivotY);
    craft.finishDefinition();

    craft.setNumberOfConstraints(kConstraintCount, 0);
    craft.setConstraintConstLength(0, 1, 2);
    craft.setConstraintConstLength(1, 1, 3);
    craft.setConstraintVarLength(kServo, 2, 3, 1, 1.5, 3.5, 130.0, 18.0);
    craft.setConstraintConstLength(3, 0, 2);
    craft.setConstraintConstLength(4, 0, 3);
    craft.setConstraintConstLength(kLooseRod, 0, 4);
    for (const SlotRow& slot : kSlots) {
        craft.setConstraintSlotSwitched(slot.constraint, slot.mass, slot.angle, slot.channel);
    }
    // The rods and the servo show as rods; the slots have no picture of their own.
    for (int c = 0; c <= kLooseRod; ++c) {
        craft.setConstraintImage(c, "IMAGE_RODB", 64, 28);
    }
    craft.deactivateConstraint(kLooseRod);
    craft.setGravity(kGravity);

    double total = 0.0;
    for (int i = 0; i < craft.nMasses; ++i) {
        total += craft.getMassVal(i);
    }
    pilotItf.blocks[0].sensors[kMassSensor] = total;
    pumpWorld.textLines.fill("");
}

void Zelvane::wPump2LoadItf() {
    mission::loadInterface(*this, pump::interfaceDescription(true));
}

void Zelvane::wPump2EvalItf() {
    TinkerToy& craft = *crafts[0];
    // The masses the step would read; a craft without them says so through the accessors.
    for (int m = 0; m <= kPivot; ++m) {
        double x = 0.0, y = 0.0, vx = 0.0, vy = 0.0, ax = 0.0, ay = 0.0;
        craft.getMassDat(0, m, x, y, vx, vy, ax, ay);
        craft.getMassVal(m);
    }
    // Nothing is evaluated, and no command changes: commands 1 and 100 stay 0.
    consoleLine(parseOk ? "Outdated use of SimpleItf::eval: must update to SimpleVarVals version."
                        : "simpleItf did not parse");
}

bool Zelvane::wPump2PreItf(double step) {
    (void)step;
    pumpWorld.recorder.update();
    return false;
}

void Zelvane::wPump2Update(double step) {
    mission::FrameRules rules;
    rules.parseGated = true;
    mission::FrameHooks hooks;
    hooks.firstUpdate = [this] { pilotItf.blocks[0].commands[kRampCommand] = 0.0; };
    hooks.enterRunning = [this] {
        pilotItf.blocks[0].commandFlags[0] = 1; // the pivot pinned on its grip
        pilotItf.blocks[0].commandFlags[1] = 0; // the loose mass kept on its level line
    };
    mission::runUpdate(*this, rules, hooks, [&] {
        pump::placeView(view);
        wPump2EvalItf();
        TinkerToy& craft = *crafts[0];
        const bool stepped = craft.step(step, playClock.playTime);
        craft.debugLevel = -1;
        return stepped;
    });
}

void Zelvane::wPump2Draw(Tarn::Graphics& g) {
    const float depth = g.getZ();
    if (!pump::drawFrameTexts(*this, g, 0.8f, 0.95f)) {
        return;
    }
    g.setZ(depth);
}

void Zelvane::wPump2Destroy() {
    mission::destroyMission(*this, kGroup, "Unloading Pump resources", [this] {
        pump::WorldValues& world = pumpWorld;
        world.textLines.fill("");
        world.recorder.close();
    });
}
