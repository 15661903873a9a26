// World 19, the two-cart world: its set-up on the mission frame, the carts and their effects, the
// control tick (sensors, strip chart, dumps and the chart's run files, keys) and the running step
// (the breaks, the blade, the flowers and what a landed one takes, the pops, the mission's end).
// The blade, the flowers, the pop and the billboard are the cart world's (worlds/wCarts.h).
#include "worlds/wCarts2.h"

#include "framework/ResourceManager.h"
#include "game/Console.h"
#include "game/HudText.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "toolkit/DataPlot.h"
#include "worlds/missionServices.h"

#include <algorithm>

namespace {

using namespace carts2;

// The feedback code at which the level 2 set-up turns the performance display on; with other codes
// showPerformance is false.
constexpr int kFeedbackShowsPerformance = 6;
constexpr int kTextLines = 4;
constexpr int kBestText = 1;

} // namespace

// Builds one entry of the world. The mission record belongs to the game object, so values from an
// earlier entry must be overwritten here: the initialisers in Carts2Mission act only when the
// record itself is constructed.
void Zelvane::wCarts2Init() {
    Carts2Mission& w = carts2Mission;
    initItfData();
    setWorldNames({"zag2", "Zag2", "ZAG2"});
    loadWorldGroup(kGroup, "Loading Carts2 resources");

    // The view is 100 m wide and centred on x 50, so it starts by showing x 0 to 100. The clamps
    // leave one metre of slack at each side, -1 and 101.
    view.setDomain(kDomain, kDomain);
    view.clampTop = true;
    view.topMax = 60.0;
    view.clampBottom = true;
    view.bottomMin = -11.0;
    view.clampLeft = true;
    view.leftMin = -1.0;
    view.clampRight = true;
    view.rightMax = 101.0;
    view.placeFOV(1.0, kViewX, 0.0, 0.5, 0.5);

    mission::readBoundary(*this, kBoundaryPath, "wCarts2Init: Unable to load boundary init file.");
    wCarts2CraftHardCode();
    carts::setSceneImages(imageManager, sceneImages());
    // The loop is bounded by the record's own array, so dotImages() must hold at least as many
    // names as there are dots.
    for (std::size_t i = 0; i < w.cart.dots.size(); ++i) {
        w.cart.dots[i] = Tarn::getImage(carts::dotImages()[i]);
    }
    mission::writeFrameDefaults(*this);
    keyManager.createLogEntry("NewWorld,Carts2");

    carts::resetRun(w.cart);
    // Both hitches start whole. The armed flags gate the break tests in the running step, and the
    // lost flags steer which mass the next landing takes, so a value left over from the last entry
    // would change the rules of this one.
    w.leftBreakArmed = true;
    w.rightBreakArmed = true;
    w.frontHitchLost = false;
    w.drivenHitchLost = false;
    billboards[0].reset();
    worldLive = true;
}

// Makes what the tick and the running step use without a null test: the craft, the explosion and
// the text lines. It must therefore run before either of them.
void Zelvane::wCarts2CraftHardCode() {
    Carts2Mission& w = carts2Mission;
    TinkerToy& craft = mission::makeCraft(*this);
    buildCraft(craft);
    // Read after buildCraft, because the masses do not exist before it. Body 0 is the front cart.
    pilotItf.blocks[0].sensors[254] = craft.bodyMassInitial[0];
    DataPlot& plot = carts::makePlot(*this, 0.3f, 0.85f, 0.7f, 0.99f);
    plot.setFiles(dataFolder + kRunFileBase, kRunLabelBase, kRunLabelSeconds);

    w.cart.explosion = std::make_unique<Explosion>();

    locRecorder.setUp(&view, mouse, nullptr);

    // Four lines, indexed 0 to 3; the first update writes index 1, so kBestText must stay below
    // kTextLines.
    w.cart.texts = std::make_unique<std::string[]>(kTextLines);
}

// Publishes the carts' motion to the pilot, each x measured from that cart's own start. At the
// start both read 0; a driver at x 70 gives 70 - 65 = 5 in sensor 140. Heights and velocities go
// out unshifted.
bool Zelvane::wCarts2PreItf(double) {
    CartMission& w = carts2Mission.cart;
    PilotItfBlock& block = pilotItf.blocks[0];
    const TinkerToy& craft = *crafts[0];
    const MassMotion driven = craft.getMassMotion(0, kDrivenTop);
    block.sensors[134] = driven.x - kDrivenX;
    block.sensors[135] = driven.y;
    block.sensors[136] = driven.vx;
    block.sensors[137] = driven.vy;
    const MassMotion driver = craft.getMassMotion(0, kDriver);
    block.sensors[140] = driver.x - kFrontX;
    block.sensors[141] = driver.y;
    block.sensors[142] = driver.vx;
    block.sensors[143] = driver.vy;
    block.sensors[253] = playClock.worldClock;
    block.sensors[255] = playClock.playTime;

    DataPlot& plot = pilotItf.plots[0];
    // The chart takes points only while the world runs unpaused.
    if (worldState == 2 && pilotItf.names.paused == 0) {
        const auto t = static_cast<float>(playClock.playTime);
        plot.input(5, t, static_cast<float>(driver.x - kFrontX));
        if (w.level == 1 || w.level == 2) {
            plot.input(2, t, static_cast<float>(block.sensors[64]));
        }
        // The clamp applies to the plotted value alone: a command of 1.7 is drawn as 1 while the
        // block keeps 1.7.
        plot.input(1, t,
                   static_cast<float>(std::clamp(block.commands[carts::kCommand], -1.0, 1.0)));
    }
    // The dump on the right shoulder, then the chart's own run file, once a press; the chart is
    // armed again when the shoulder is up.
    const bool wasDown = w.dump.buttonDown;
    mission::runDumpButton(*this, w.dump, plot, kDumpPattern, w.level);
    if (w.dump.buttonDown && !wasDown && plot.saveArmed) {
        plot.saveRun(playClock.playTime, keyManager.records());
    }
    if (!w.dump.buttonDown) {
        plot.saveArmed = true;
    }
    locRecorder.update();
    // The recorded location uses the driver's offset, so it compares directly with sensor 140: x
    // 75 on the track reads as 10.
    block.sensors[68] = locRecorder.lastX - kFrontX;
    block.sensors[69] = locRecorder.lastY;
    mission::publishKeys(*this);
    return true;
}

// Keeps the count for Draw, which writes the pilot's panel only when it is above zero.
void Zelvane::wCarts2PostItf(double) {
    carts2Mission.cart.pilotLines = mission::pilotDisplayCount(*this);
}

// Hands the mission frame this world's hooks and its running step. The frame decides which of them
// runs on a given update.
void Zelvane::wCarts2Update(double step) {
    mission::FrameHooks hooks;
    hooks.firstUpdate = [this] { wCarts2FirstUpdate(); };
    hooks.enterRunning = [this] { carts::enterRunning(*this, carts2Mission.cart, kFrontX); };
    hooks.quitWrites = [this] {
        keyManager.writeLogEntries();
        mileStone.writeLocData();
    };
    // The world starts no survey, so its Update runs even while one shows.
    mission::FrameRules rules;
    rules.surveyPreamble = false;
    mission::runUpdate(*this, rules, hooks, [this, step] { return wCarts2RunningStep(step); });
}

void Zelvane::wCarts2FirstUpdate() {
    CartMission& w = carts2Mission.cart;
    PilotItfBlock& block = pilotItf.blocks[0];
    // The level is taken from the pilot's command once, here; the sounds, the board and the
    // flowers drawn later follow the stored value.
    w.level = carts::levelFrom(block.commandInts[carts::kLevelInt]);
    // Clears whatever the command held before the run, so an old value does not move the anchor.
    block.commands[carts::kCommand] = 0.0;
    Billboard& board = billboards[0];
    board.reset();
    if (w.level == 1) {
        soundPlayer.loopMusic("DWtD2", 0.8f, true);
        board.addToMessage("Practice Level", 0, 0, kBoard.x, 56.0, 1.0);
        board.addToMessage("Harmless Flowers", 0, 0, kBoard.x, 53.0, 0.9);
        keyManager.createLogEntry("EventType,Level1Practice");
        // Practice ends here, so the goal, the competition flag and the performance choice below
        // are set for the challenge alone.
        return;
    }
    soundPlayer.loopMusic("DWtD1", 0.8f, true);
    w.goal = carts::kGoal;
    w.popped = 0;
    w.competition = true;
    board.addToMessage("Competition", 0, 0, kBoard.x, kBoard.heading, 1.0);
    board.addToMessage("Level", 0, 0, kBoard.x, kBoard.level, 1.0);
    keyManager.createLogEntry("EventType,Level2Challenge");
    w.showPerformance = keyManager.getFeedbackCode() == kFeedbackShowsPerformance;
    // No record is set up: the best is 0, and the text is never drawn.
    w.texts[kBestText] = formatHudLine("Best: %.0f", 0.0);
}

// Advances one step. The mass positions are read before the craft moves, so the breaks, the blade
// and a landing are all judged on where the carts stood at the start of the step.
bool Zelvane::wCarts2RunningStep(double step) {
    Carts2Mission& m = carts2Mission;
    CartMission& w = m.cart;
    TinkerToy& craft = *crafts[0];
    const double t = playClock.playTime;
    // Comes before the test for completion, so a burst still running plays on after the mission
    // has ended.
    if (w.explosion->running) {
        w.explosion->update(t);
    }
    const MassMotion drivenLeft = craft.getMassMotion(0, kDrivenLeftHitch);
    const MassMotion drivenRight = craft.getMassMotion(0, kDrivenRightHitch);
    const MassMotion drivenTop = craft.getMassMotion(0, kDrivenTop);
    const MassMotion frontLeft = craft.getMassMotion(0, kFrontLeftHitch);
    const MassMotion driver = craft.getMassMotion(0, kDriver);
    double anchorX = 0.0;
    double anchorY = 0.0;
    craft.getPositionTracked(0, anchorX, anchorY);

    if (m.leftBreakArmed && leftBreaks(drivenLeft.x, anchorX)) {
        consoleLine("LEFT BREAK");
        carts::breakHitch(*this, w, m.leftBreakArmed, kDrivenLeftHitch);
    }
    if (m.rightBreakArmed && rightBreaks(frontLeft.x, drivenRight.x)) {
        consoleLine("RIGHT BREAK");
        carts::breakHitch(*this, w, m.rightBreakArmed, kDrivenRightHitch);
    }

    // A complete mission holds the carts, the blade and the flower where they are; returning true
    // reports no failure to the frame.
    if (w.complete) {
        return true;
    }
    // The result is kept and returned last, so the blade and the flowers still get their step when
    // it is false.
    const bool stepped = craft.step(step, t);
    carts::turnBlade(w.blade, step);
    w.score += carts::stepBlade(w.blade, driver.vx, step, soundPlayer);

    // The callback runs within this call and reads the flower's landing x. It records the loss
    // after choosing the mass, so the choice depends on earlier landings only.
    carts::stepFlower(
        *this, w, step, carts::kGroundY, driver.x, carts::kBladeHeight, kBoard, kPop, [&] {
            const Landing landing =
                landingTakes(w.flower.x, drivenTop.x, m.frontHitchLost, m.drivenHitchLost);
            craft.deactivateMass(landing.mass);
            (landing.front ? m.frontHitchLost : m.drivenHitchLost) = true;
            soundPlayer.playRandomDeath(1.0f);
        });
    // Completion is tested again because the flower step above may have ended the mission since
    // the first test.
    if (w.newFlowerRequested && !w.complete) {
        wCarts2NewFlower();
    }
    return stepped;
}

void Zelvane::wCarts2NewFlower() {
    CartMission& w = carts2Mission.cart;
    carts::Flower flower = carts::drawFlower(random, w.previousX, w.level, kField);
    // The start height of 64 m lies above the view's upper limit of 60, so a flower falls into
    // sight from beyond the top edge.
    flower.y = kFlowerStartY;
    carts::startFlower(*this, w, flower, kFrontX);
}

void Zelvane::wCarts2Destroy() {
    CartMission& w = carts2Mission.cart;
    // Unloads the same group that Init loaded. The texts and the explosion are released in the
    // callback, and the next entry makes new ones.
    mission::destroyMission(*this, kGroup, "Unloading Carts resources", [&w] {
        w.texts.reset();
        w.explosion.reset();
    });
}
