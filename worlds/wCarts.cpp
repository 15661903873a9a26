// World 18, the cart world: its set-up on the mission frame, the cart and its effects, the
// milestones, the control tick (sensors, strip chart, dumps, keys) and the running step (hitches,
// blade, flowers, pops, the mission's end). The pieces the cart-balance world shares (the
// billboard, the first Update, the control tick, the pop) are free functions here.
#include "worlds/wCarts.h"

#include "framework/ResourceManager.h"
#include "game/Console.h"
#include "game/HudText.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "toolkit/DataPlot.h"
#include "worlds/missionServices.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace carts;

// Compared with the feedback code in firstUpdate, on the level 2 path; a match sets
// showPerformance, which the pass-code text takes along with the score.
constexpr int kFeedbackShowsPerformance = 6;
// The length of w.texts. The score line is rewritten on each control tick, the best line once, by
// the first Update of level 2.
constexpr int kTextLines = 4;
constexpr int kScoreText = 0;
constexpr int kBestText = 1;

// The burst of a popped flower.
constexpr int kBurstParticles = 60;

} // namespace

// The board is reset first, so a call replaces what an earlier one showed; heading and line share
// the x and the size.
void carts::showBoard(Zelvane& game, const BoardLayout& layout, const std::string& heading,
                      double headingY, const std::string& line, double lineY, double size) {
    Billboard& board = game.billboards[0];
    board.reset();
    board.addToMessage(heading, 0, 0, layout.x, headingY, size);
    if (!line.empty()) {
        board.addToMessage(line, 0, 0, layout.x, lineY, size);
    }
}

// Level 2 counts against the fixed goal, level 1 against the flowers finished so far: three popped
// and two landed read "3 of 5".
void carts::showCount(Zelvane& game, const CartMission& w, const BoardLayout& board) {
    if (w.level == 2) {
        showBoard(game, board, "Complete:", board.heading,
                  std::to_string(w.popped) + "/" + std::to_string(w.goal), board.count);
    } else {
        showBoard(game, board, "Flowers:", board.heading,
                  std::to_string(w.popped) + " of " + std::to_string(w.counted), board.count);
    }
}

void carts::setTrackView(ViewManager& view) {
    view.setDomain(60.0, 60.0);
    view.clampTop = true;
    view.topMax = 60.0;
    view.clampBottom = true;
    view.bottomMin = -11.0;
    view.clampLeft = true;
    view.leftMin = -1.0;
    view.clampRight = true;
    view.rightMax = 61.0;
    view.placeFOV(1.0, kCartX, 0.0, 0.5, 0.5);
}

// bestAtEntry is left alone too: wCartsInit fills it through enterMilestones before calling this,
// and it has to survive.
void carts::resetRun(CartMission& w) {
    w.level = 1;
    w.competition = false;
    w.flowerFalling = false;
    w.newFlowerRequested = false;
    w.complete = false;
    w.blade = Blade{};
    w.leftHitch = true;
    w.rightHitch = true;
    w.leftWheelLost = false;
    w.rightWheelLost = false;
    w.popped = 0;
    w.counted = 0;
    w.goal = kGoal;
    w.score = 0.0;
    w.showPerformance = false;
    w.flower = Flower{};
    w.previousX = kFirstPreviousX;
    w.newBest = false;
    w.passLine.clear();
    w.dump = mission::DumpRecord{};
}

// Score 0 of the record is the best score. It is copied after enterWorld and kept unchanged
// through the run, so that popFlower can compare with the best from before it even once the stored
// score has moved.
void carts::enterMilestones(Zelvane& game, CartMission& w, const std::string& file) {
    MileStone::WorldProgress progress;
    progress.milestones = eventNames();
    progress.realScores = {0.0};
    progress.fileName = file;
    game.mileStone.enterWorld(progress);
    game.mileStone.writeLocData();
    w.bestAtEntry = game.mileStone.getLocDScore(0);
}

DataPlot& carts::makePlot(Zelvane& game, float left, float bottom, float right, float top) {
    // plotCount has to match the length of the array below. The reference returned points into
    // that array, so it holds only as long as the array does.
    game.pilotItf.plotCount = 1;
    game.pilotItf.plots = new DataPlot[1];
    DataPlot& plot = game.pilotItf.plots[0];
    plot.init(game.screenWidthF, game.screenHeightF, 0.9f, true, left, bottom, right, top);
    // Trace 1 spans the range controlTick clamps the command to. Traces 2 and 5 are distances from
    // the centre at 30 m, so 30 m either way covers the 60 m track.
    plot.setFixedLimits(1, -1.0f, 1.0f, false);
    plot.setFixedLimits(2, -30.0f, 30.0f, true);
    plot.setFixedLimits(5, -30.0f, 30.0f, true);
    return plot;
}

void carts::firstUpdate(Zelvane& game, CartMission& w, int goal) {
    PilotItfBlock& block = game.pilotItf.blocks[0];
    w.level = levelFrom(block.commandInts[kLevelInt]);
    // A command of 0 stands for an anchor mid-point of 30 + 25 x 0 = 30 m, the track's centre.
    block.commands[kCommand] = 0.0;
    if (w.level == 1) {
        game.soundPlayer.loopMusic("DWtD2", 0.8f, true);
        showBoard(game, kZagBoard, "Practice Level", kZagBoard.cheer);
        game.keyManager.createLogEntry("EventType,Level1Practice");
        game.mileStone.addLocAchievement(RunLevel1);
        game.mileStone.writeLocData();
        // Practice ends here, so competition and showPerformance keep the false that resetRun gave
        // them and no best text is made.
        return;
    }
    game.soundPlayer.loopMusic("DWtD1", 0.8f, true);
    w.goal = goal;
    w.popped = 0;
    w.competition = true;
    showBoard(game, kZagBoard, "Competition", kZagBoard.heading, "Level", kZagBoard.level);
    game.keyManager.createLogEntry("EventType,Level2Challenge");
    w.showPerformance = game.keyManager.getFeedbackCode() == kFeedbackShowsPerformance;
    game.mileStone.addLocAchievement(RunLevel2);
    game.mileStone.writeLocData();
    w.texts[kBestText] = formatHudLine("Best: %.0f", w.bestAtEntry);
}

void carts::enterRunning(Zelvane& game, CartMission& w, double recorderX) {
    PilotItfBlock& block = game.pilotItf.blocks[0];
    block.commandFlags[0] = 1;
    startHum(game.soundPlayer);
    game.locRecorder.lastX = recorderX;
    game.locRecorder.lastY = 0.0;
    block.sensors[64] = 0.0;
    block.sensors[65] = 0.0;
    // No flower exists yet: stepFlower waits while the request stands, and the first running step
    // answers it through startFlower, which also replaces the zeros in sensors 64 and 65.
    w.newFlowerRequested = true;
    w.flowerFalling = true;
}

void carts::controlTick(Zelvane& game, CartMission& w, int sensedMass) {
    PilotItfBlock& block = game.pilotItf.blocks[0];
    const MassMotion sensed = game.crafts[0]->getMassMotion(0, sensedMass);
    block.sensors[128] = sensed.x - kCartX;
    block.sensors[129] = sensed.y;
    block.sensors[130] = sensed.vx;
    block.sensors[131] = sensed.vy;
    block.sensors[253] = game.playClock.worldClock;
    block.sensors[255] = game.playClock.playTime;

    DataPlot& plot = game.pilotItf.plots[0];
    // Outside world state 2, or while paused, the tick still refreshes the sensors and the score
    // text but adds no point to the chart.
    if (game.worldState == 2 && game.pilotItf.names.paused == 0) {
        const auto t = static_cast<float>(game.playClock.playTime);
        plot.input(5, t, static_cast<float>(sensed.x - kCartX));
        if (w.level == 1 || w.level == 2) {
            plot.input(2, t, static_cast<float>(block.sensors[64]));
        }
        // Only the charted value is clamped; a command of 1.7 is drawn as 1.0 and stays 1.7 in the
        // block.
        plot.input(1, t, static_cast<float>(std::clamp(block.commands[kCommand], -1.0, 1.0)));
    }
    mission::runDumpButton(game, w.dump, plot, kDumpPattern, w.level);
    w.texts[kScoreText] = formatHudLine("Score: %.0f", w.score);
    game.locRecorder.update();
    block.sensors[68] = game.locRecorder.lastX - kCartX;
    block.sensors[69] = game.locRecorder.lastY;
    mission::publishKeys(game);
}

// The burst takes its place from w.flower, which still holds the popped flower: this only raises
// the request, and startFlower overwrites the record later.
void carts::popFlower(Zelvane& game, CartMission& w, const PopRules& rules) {
    const Flower& flower = w.flower;
    w.explosion->init(kBurstParticles, w.dots[static_cast<std::size_t>(burstDot(flower.slot))],
                      &game.view, &game.random, 0.45, 14.0, 0.9, rules.particleRadius, 16.0,
                      flower.x, flower.y, 0.0, 0.0, -4.0);
    w.explosion->start(game.playClock.playTime);
    game.soundPlayer.play("Poof", 1.0f);
    ++w.popped;
    ++w.counted;
    showCount(game, w, rules.board);
    w.newFlowerRequested = true;
    // Level 1 leaves here on every pop, so it has no end; level 2 goes on only with the pop that
    // reaches the goal.
    if (w.level != 2 || w.popped < w.goal) {
        return;
    }
    w.complete = true;
    w.flowerFalling = false;
    game.soundPlayer.play("Cheer", 1.0f);
    showBoard(game, rules.board, rules.cheer, rules.board.cheer, "", 0.0, 1.2);
    if (rules.keepsRecord) {
        // A tie with the best at entry counts as a new best, while the stored score changes only
        // when it is beaten.
        w.newBest = !(w.bestAtEntry > w.score);
        if (w.score > game.mileStone.getLocDScore(0)) {
            game.mileStone.setLocDScore(0, w.score);
        }
        game.mileStone.addLocAchievement(MissionAccomplished);
        game.mileStone.writeLocData();
    }
    const std::string code = mission::scorePassCodeText(w.score, w.showPerformance);
    const bool written = mission::writePassCode(game, rules.passFile, code);
    // The console entry gets the code whether or not the file was written; only the line for the
    // screen depends on that.
    w.passLine = mission::passCodeLine(rules.passFile, written);
    game.keyManager.createLogEntry(code);
}

// intact refers to the caller's own flag for this hitch, and clearing it keeps checkHitches from
// breaking the same one again. The blade stays unusable until resetRun makes a fresh one, so the
// run earns no more blade score.
void carts::breakHitch(Zelvane& game, CartMission& w, bool& intact, int mass) {
    game.crafts[0]->deactivateMass(mass);
    game.soundPlayer.playRandomDeath(1.0f);
    intact = false;
    w.blade.usable = false;
}

// With the driver at 30 and tracker 0 at 27.7 the left gap is 2.3 m, under the 2.35 m limit, so
// that hitch breaks. The sides are tested separately and both can go in one step. The heights are
// fetched but not used.
void carts::checkHitches(Zelvane& game, CartMission& w, double x) {
    TinkerToy& craft = *game.crafts[0];
    double leftX = 0.0;
    double rightX = 0.0;
    double y = 0.0;
    craft.getPositionTracked(0, leftX, y);
    craft.getPositionTracked(1, rightX, y);
    if (w.leftHitch && hitchBreaks(x - leftX)) {
        breakHitch(game, w, w.leftHitch, kLeftHitch);
    }
    if (w.rightHitch && hitchBreaks(rightX - x)) {
        breakHitch(game, w, w.rightHitch, kRightHitch);
    }
}

void carts::stepFlower(Zelvane& game, CartMission& w, double dt, double groundY, double bladeX,
                       double bladeY, const BoardLayout& board, const PopRules& pop,
                       const std::function<void()>& landed) {
    if (!w.flowerFalling || w.newFlowerRequested) {
        return;
    }
    Flower& flower = w.flower;
    // The flower moves before either test, and landing is tested first, so one that drops below
    // the ground in this step can no longer be popped. From 38 m at level 1's 7 m/s it passes the
    // blade's 3.4 m after about 4.9 s and the ground at -14 m after about 7.4 s.
    flower.y -= flower.fallSpeed * dt;
    flower.angle += flower.spin * dt;
    if (flower.y < groundY) {
        w.newFlowerRequested = true;
        if (w.level == 2) {
            // One miss in level 2 puts the blade out of use for the rest of the run, though
            // flowers keep falling.
            w.blade.usable = false;
            game.soundPlayer.playRandomGroan(1.0f);
            // w.flower is still the landed one here, so the callback can read where it came down.
            landed();
        } else {
            ++w.counted;
            showCount(game, w, board);
        }
    } else if (pops(w.blade, bladeX, bladeY, flower.x, flower.y)) {
        popFlower(game, w, pop);
    }
}

void carts::startFlower(Zelvane& game, CartMission& w, const Flower& flower, double trackX) {
    w.flower = flower;
    // The next draw measures its distance from this x, both for the pull-in and for the level 2
    // fall speed.
    w.previousX = flower.x;
    w.newFlowerRequested = false;
    w.flowerFalling = true;
    PilotItfBlock& block = game.pilotItf.blocks[0];
    // These four give the flower's start. As it falls straight down at a constant speed, its
    // height follows from them: at level 1, 3 s later, 38 - 7 x 3 = 17 m.
    block.sensors[64] = flower.x - trackX;
    block.sensors[65] = flower.y;
    block.sensors[66] = 0.0;
    block.sensors[67] = -flower.fallSpeed;
}

void Zelvane::wCartsInit() {
    CartMission& w = cartMission;
    initItfData();
    setWorldNames({"Zag", "zag", "ZAG", "Zag1", "zag1"});
    loadWorldGroup(kGroup, "Loading Carts resources");

    setTrackView(view);

    mission::readBoundary(*this, kBoundaryPath, "wCartsInit: Unable to load boundary init file.");
    wCartsCraftHardCode();
    setSceneImages(imageManager);
    // The order of dotImages is kept, because burstDot answers an index into this array.
    for (std::size_t i = 0; i < w.dots.size(); ++i) {
        w.dots[i] = Tarn::getImage(dotImages()[i]);
    }
    mission::writeFrameDefaults(*this);
    wCartsInitMileStone();

    resetRun(w);
    billboards[0].reset();
    worldLive = true;
}

void Zelvane::wCartsCraftHardCode() {
    CartMission& w = cartMission;
    TinkerToy& craft = mission::makeCraft(*this);
    buildCraft(craft);
    // Read from the finished craft, so this has to follow buildCraft.
    pilotItf.blocks[0].sensors[254] = craft.bodyMassInitial[0];
    makePlot(*this, 0.65f, 0.85f, 0.95f, 0.99f);

    // The running step and popFlower use the explosion without a null test, so it must be in place
    // before the first Update.
    w.explosion = std::make_unique<Explosion>();

    locRecorder.setUp(&view, mouse, nullptr);

    w.texts = std::make_unique<std::string[]>(kTextLines);
}

void Zelvane::wCartsInitMileStone() {
    enterMilestones(*this, cartMission, kMilestoneFile);
}

bool Zelvane::wCartsPreItf(double) {
    controlTick(*this, cartMission, kDriver);
    return true;
}

void Zelvane::wCartsPostItf(double) {
    cartMission.pilotLines = mission::pilotDisplayCount(*this);
}

void Zelvane::wCartsUpdate(double step) {
    // The hooks hold only this world's own work; when each one runs is up to mission::runUpdate.
    mission::FrameHooks hooks;
    hooks.firstUpdate = [this] { wCartsFirstUpdate(); };
    hooks.enterRunning = [this] { wCartsEnterRunning(); };
    hooks.quitWrites = [this] {
        keyManager.writeLogEntries();
        mileStone.writeLocData();
    };
    mission::runUpdate(*this, mission::FrameRules{}, hooks,
                       [this, step] { return wCartsRunningStep(step); });
}

void Zelvane::wCartsFirstUpdate() {
    firstUpdate(*this, cartMission, kGoal);
}

void Zelvane::wCartsEnterRunning() {
    enterRunning(*this, cartMission, kCartX);
}

// The driver's motion is taken once, before the craft steps, and the hitches, the blade and the
// flower all use that same sample.
bool Zelvane::wCartsRunningStep(double step) {
    CartMission& w = cartMission;
    TinkerToy& craft = *crafts[0];
    const double t = playClock.playTime;
    // This comes before the test for completion so that the last flower's burst plays on after the
    // mission ends.
    if (w.explosion->running) {
        w.explosion->update(t);
    }

    const MassMotion driver = craft.getMassMotion(0, kDriver);
    checkHitches(*this, w, driver.x);

    view.placeFOV(1.0, kCartX, 0.0, 0.5, 0.5);
    // A completed mission freezes here: the craft, the blade, the score and the flower no longer
    // advance.
    if (w.complete) {
        return true;
    }
    const bool stepped = craft.step(step, t);
    turnBlade(w.blade, step);

    // The blade is stepped before the flower so that the pop test sees this step's spin.
    w.score += stepBlade(w.blade, driver.vx, step, soundPlayer);

    stepFlower(*this, w, step, kGroundY, driver.x, kBladeHeight, kZagBoard, kZagPop, [&] {
        // A flower landing at 20 with the driver at 30 takes the left wheel, a second one there
        // the right wheel; after that the answer is -1 and nothing more comes off.
        const int wheel = wheelLost(w.flower.x, driver.x, w.leftWheelLost, w.rightWheelLost);
        if (wheel >= 0) {
            craft.deactivateMass(wheel);
            (wheel == kLeftWheel ? w.leftWheelLost : w.rightWheelLost) = true;
            soundPlayer.playRandomDeath(1.0f);
        }
    });
    // popFlower raises the request even on the winning pop, so completion is tested as well. A
    // flower started here begins to fall in the next step.
    if (w.newFlowerRequested && !w.complete) {
        wCartsNewFlower();
    }
    return stepped;
}

void Zelvane::wCartsPop() {
    popFlower(*this, cartMission, kZagPop);
}

void Zelvane::wCartsNewFlower() {
    CartMission& w = cartMission;
    // The draw reads previousX before startFlower replaces it with the new flower's x.
    startFlower(*this, w, drawFlower(random, w.previousX, w.level), kCartX);
}

void Zelvane::wCartsDestroy() {
    CartMission& w = cartMission;
    mission::destroyMission(*this, kGroup, "Unloading Carts resources", [&w] {
        w.texts.reset();
        w.explosion.reset();
    });
}
