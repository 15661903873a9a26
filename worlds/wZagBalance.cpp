// World 20, the cart-balance world: its set-up on the mission frame, the cart with its pole, the
// milestones, the control tick (the cart world's with the pole's tilt and tilt rate) and the
// running step (the lap, the target, the pole, the hitches, the blade at the pole's tip, the
// scheduled flowers, the pops, the mission's end), and its drawing, which is the cart world's
// with the blade at the tip.
#include "worlds/wZagBalance.h"

#include "framework/ResourceManager.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "toolkit/DataPlot.h"
#include "worlds/missionServices.h"

namespace {

using namespace balance;

constexpr int kTextLines = 4;

} // namespace

// Images are fetched only after loadWorldGroup, and the craft is built before the milestones and
// the run are set up. The goal is written after resetRun so that this world's ten stands whatever
// the reset leaves there. worldLive goes up last, once all the rest is in place.
void Zelvane::wZagBalanceInit() {
    BalanceMission& w = balanceMission;
    initItfData();
    setWorldNames({"ZagBalance", "zagBalance", "ZAGBALANCE"});
    loadWorldGroup(kGroup, "Loading Carts resources");
    carts::setTrackView(view);
    mission::readBoundary(*this, carts::kBoundaryPath,
                          "wZagBalanceInit: Unable to load boundary init file.");
    wZagBalanceCraftHardCode();
    carts::setSceneImages(imageManager);
    for (std::size_t i = 0; i < w.cart.dots.size(); ++i) {
        w.cart.dots[i] = Tarn::getImage(carts::dotImages()[i]);
    }
    mission::writeFrameDefaults(*this);
    carts::enterMilestones(*this, w.cart, kMilestoneFile);
    keyManager.createLogEntry("NewWorld,ZagBalance");

    carts::resetRun(w.cart);
    w.cart.goal = kGoal;
    w.lapStart = 0.0;
    // The target lies between point index - 1 and point index, so 1 is the lowest usable index.
    // wZagBalanceEnterRunning sets it again together with the lap start.
    w.targetIndex = 1;
    w.flowerIndex = 0;
    w.target = 0.0;
    w.tilt = 0.0;
    w.poleLength = 0.0;
    billboards[0].reset();
    worldLive = true;
}

void Zelvane::wZagBalanceCraftHardCode() {
    BalanceMission& w = balanceMission;
    TinkerToy& craft = mission::makeCraft(*this);
    buildCraft(craft);
    // Read from the finished craft, so it has to follow buildCraft, whose six masses add up to 8.2
    // + 2 + 2 + 1 + 1 + 1 = 15.2.
    pilotItf.blocks[0].sensors[254] = craft.bodyMassInitial[0];
    carts::makePlot(*this, 0.65f, 0.85f, 0.95f, 0.99f);

    w.cart.explosion = std::make_unique<Explosion>();

    locRecorder.setUp(&view, mouse, nullptr);

    w.cart.texts = std::make_unique<std::string[]>(kTextLines);
}

// Adds the pole's tilt and tilt rate to the sensors the cart world's tick writes. Both are worked
// out afresh from the craft, because BalanceMission::tilt was taken before the last craft step and
// lags by one step.
bool Zelvane::wZagBalancePreItf(double) {
    carts::controlTick(*this, balanceMission.cart, kPivot);
    const MassMotion pivot = crafts[0]->getMassMotion(0, kPivot);
    const MassMotion driver = crafts[0]->getMassMotion(0, kDriver);
    PilotItfBlock& block = pilotItf.blocks[0];
    block.sensors[119] = tilt(pivot, driver);
    block.sensors[120] = tiltRate(pivot, driver);
    return true;
}

void Zelvane::wZagBalancePostItf(double) {
    balanceMission.cart.pilotLines = mission::pilotDisplayCount(*this);
}

void Zelvane::wZagBalanceUpdate(double step) {
    mission::FrameHooks hooks;
    hooks.firstUpdate = [this] { carts::firstUpdate(*this, balanceMission.cart, kGoal); };
    hooks.enterRunning = [this] { wZagBalanceEnterRunning(); };
    hooks.quitWrites = [this] {
        keyManager.writeLogEntries();
        mileStone.writeLocData();
    };
    mission::runUpdate(*this, mission::FrameRules{}, hooks,
                       [this, step] { return wZagBalanceRunningStep(step); });
}

// The lap clock starts from the play time at this moment, so the schedules begin at zero however
// long the fade-in took. Both indices return to their starts with it.
void Zelvane::wZagBalanceEnterRunning() {
    BalanceMission& w = balanceMission;
    carts::enterRunning(*this, w.cart, kTrackX);
    w.lapStart = playClock.playTime;
    w.targetIndex = 1;
    w.flowerIndex = 0;
}

// The target, the pole and the hitches come first, then the craft's step, then the blade, the
// score and the flowers. The result is the craft step's own, or true once the mission is complete
// and the craft is no longer stepped.
bool Zelvane::wZagBalanceRunningStep(double step) {
    BalanceMission& m = balanceMission;
    CartMission& w = m.cart;
    TinkerToy& craft = *crafts[0];
    PilotItfBlock& block = pilotItf.blocks[0];
    const double t = playClock.playTime;
    if (w.explosion->running) {
        w.explosion->update(t);
    }
    // The lap time and both indices must restart together, since the indices only ever count up
    // within a lap. The new lap starts at t, so a lap that ran to 72.01 s begins again at 0 and
    // not at 0.01. At level 2 the lap does not repeat: the target stays at its last point.
    if (w.level == 1 && t - m.lapStart > kLapLength) {
        m.lapStart = t;
        m.flowerIndex = 0;
        m.targetIndex = 1;
    }
    const double lapTime = t - m.lapStart;
    m.target = advanceTarget(m.targetIndex, lapTime);
    block.sensors[64] = m.target;

    // Taken before craft.step, so the tilt, the blade's place, the score and the wheel test of
    // this frame all rest on the positions at the step's start.
    const MassMotion pivot = craft.getMassMotion(0, kPivot);
    const MassMotion driver = craft.getMassMotion(0, kDriver);
    m.tilt = tilt(pivot, driver);
    m.poleLength = poleLength(pivot, driver);

    carts::checkHitches(*this, w, pivot.x);

    view.placeFOV(1.0, kTrackX, 0.0, 0.5, 0.5);
    if (w.complete) {
        return true;
    }
    const bool stepped = craft.step(step, t);
    carts::turnBlade(w.blade, step);

    const bool out = bladeOut(w.blade.usable, m.tilt);
    carts::spinBlade(w.blade, out, step, soundPlayer);
    // The target is relative to 30, hence the subtraction: with the target at 8 and the pivot at x
    // 38.6 the distance is 0.6 m and the score runs.
    if (out && onTarget(m.target, pivot.x - kTrackX)) {
        w.score += carts::kScoreRate * step;
    }
    double bladeX = 0.0;
    double bladeY = 0.0;
    bladePlace(pivot, driver, bladeX, bladeY);

    // Remembered before stepFlower, which may raise the request for a new flower; comparing the
    // two afterwards shows whether the flower ended in this very frame.
    const bool falling = w.flowerFalling && !w.newFlowerRequested;
    carts::stepFlower(*this, w, step, kGroundY, bladeX, bladeY, carts::kZagBoard, kPop, [&] {
        const int wheel =
            carts::wheelLost(m.target, pivot.x - kTrackX, w.leftWheelLost, w.rightWheelLost);
        // A negative answer means that no wheel is lost. The flag set here goes back into
        // wheelLost at the next call, so it knows which wheels have already gone.
        if (wheel >= 0) {
            craft.deactivateMass(wheel);
            (wheel == kLeftWheel ? w.leftWheelLost : w.rightWheelLost) = true;
            soundPlayer.playRandomDeath(1.0f);
        }
    });
    // A flower popped or landed is gone until the schedule drops the next.
    if (falling && w.newFlowerRequested) {
        w.flowerFalling = false;
    }
    // The index is tested before the schedule is read, which keeps the access within its ten
    // entries. A flower whose time comes while the last one still falls is not skipped; it drops
    // as soon as the request is raised.
    if (w.newFlowerRequested && !w.complete && m.flowerIndex < kFlowersPerLap &&
        lapTime >= flowerSchedule()[static_cast<std::size_t>(m.flowerIndex)].time) {
        w.flower = dropFlower(random, m.flowerIndex);
        ++m.flowerIndex;
        w.newFlowerRequested = false;
        w.flowerFalling = true;
        block.sensors[66] = 0.0;
        // fallSpeed counts downwards as positive, so the vertical velocity is its negative.
        block.sensors[67] = -w.flower.fallSpeed;
    }
    return stepped;
}

void Zelvane::wZagBalanceDraw(Tarn::Graphics& g) {
    DataPlot* plot = pilotItf.plots;
    if (plot != nullptr) {
        plot->draw(g);
    }
    // The blade's place is worked out again here because the craft has moved since the running
    // step placed it.
    const MassMotion pivot = crafts[0]->getMassMotion(0, kPivot);
    const MassMotion driver = crafts[0]->getMassMotion(0, kDriver);
    double bladeX = 0.0;
    double bladeY = 0.0;
    bladePlace(pivot, driver, bladeX, bladeY);
    carts::drawScene(*this, g, balanceMission.cart, bladeX, bladeY);
}

void Zelvane::wZagBalanceDrawOverlay(Tarn::Graphics& g) {
    carts::drawOverlay(*this, g, balanceMission.cart);
}

// Only the two allocations are given back; the record itself stays in the game object and Init
// sets it up anew.
void Zelvane::wZagBalanceDestroy() {
    CartMission& w = balanceMission.cart;
    mission::destroyMission(*this, kGroup, "Unloading Carts resources", [&w] {
        w.texts.reset();
        w.explosion.reset();
    });
}
