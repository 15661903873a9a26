// World 22, the humming-bird world: its set-up on the mission frame, the bird and its plot, the
// milestones, the control tick (sensors, keys, the pilot's lines) and the running step (whirl,
// flowers, misses, pops, the mission's end).
#include "worlds/wHBird.h"

#include "framework/ResourceManager.h"
#include "game/HudText.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "toolkit/DataPlot.h"
#include "worlds/missionServices.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using namespace hbird;

constexpr int kFeedbackShowsPerformance = 6;
constexpr double kZoom = 1.667;
constexpr double kDomain = 100.0;

// Billboards 0 and 1 carry the same lines, one near either wall.
constexpr double kBoardXs[] = {8.49, 91.51};
constexpr double kBoardTopY = 30.2;
constexpr double kBoardMiddleY = 29.28;
constexpr double kBoardLowY = 28.4;
constexpr double kBoardLevelY = 28.5;

// The burst of a popped flower.
constexpr int kBurstParticles = 60;

// The size may be left out of a braced entry and is then 1.0; only the closing cheer gives its
// own, 1.2.
struct BoardLine {
    std::string text;
    double y;
    double size = 1.0;
};

// Each board is reset before its lines are added, so a call replaces whatever stood there, and
// both boards get the same lines at their own x.
void showBoards(Zelvane& game, std::initializer_list<BoardLine> lines) {
    for (int b = 0; b < 2; ++b) {
        Billboard& board = game.billboards[b];
        board.reset();
        for (const BoardLine& line : lines) {
            board.addToMessage(line.text, 0, 0, kBoardXs[b], line.y, line.size);
        }
    }
}

// The count line: popped " of " released in practice, popped "/" goal in the competition.
void showCount(Zelvane& game, const HBirdMission& w) {
    if (w.level == 3) {
        showBoards(game, {{"Complete:", kBoardTopY},
                          {std::to_string(w.popped) + "/" + std::to_string(w.goal), kBoardLowY}});
    } else {
        showBoards(game,
                   {{"Flowers:", kBoardTopY},
                    {std::to_string(w.popped) + " of " + std::to_string(w.released), kBoardLowY}});
    }
}

// The burst's dot image (0 red, 2 orange, 3 green) for a flower's slot.
int burstDot(int flowerSlot) {
    // The result indexes the images loaded at init, so it depends on the order of the names there.
    // A slot without a case of its own, such as 20, gets the red dot.
    switch (flowerSlot) {
    case 18:
    case 19:
        return 2;
    case 21:
    case 22:
        return 3;
    default:
        return 0;
    }
}

} // namespace

// The craft step resets the mission's values and the milestone step then fills in the best score,
// which the reset leaves alone. The world is marked live last, once the craft, images, burst and
// milestones are in place.
void Zelvane::wHBirdInit() {
    HBirdMission& w = hbirdMission;
    initItfData();
    setWorldNames({"HumBird", "humbird", "HummingBird", "HummBird", "Hum_Bird", "Humming_Bird"});
    loadWorldGroup(kGroup, "Loading HumBird resources");

    view.setDomain(kDomain, kDomain);
    view.clampTop = true;
    view.topMax = kDomain;
    view.clampBottom = true;
    view.bottomMin = -11.0;
    view.clampLeft = true;
    view.leftMin = 0.0;
    view.clampRight = true;
    view.rightMax = kDomain;
    view.placeFOV(kZoom, kStartX, 0.0, 0.5, 0.5);

    mission::readBoundary(*this, kBoundaryPath, "wHBirdInit: Unable to load boundary init file.");
    wHBirdCraftHardCode();
    setSceneImages(imageManager);
    // The order matters: burstDot picks entries 0, 2 and 3 by number. The list must hold at least
    // as many names as w.dots has places, since the loop runs over the latter.
    const char* const dots[] = {"IMAGE_DOTR", "IMAGE_DOTY", "IMAGE_DOTO",
                                "IMAGE_DOTG", "IMAGE_DOTP", "IMAGE_DOTB"};
    for (std::size_t i = 0; i < w.dots.size(); ++i) {
        w.dots[i] = Tarn::getImage(dots[i]);
    }
    w.explosion = std::make_unique<Explosion>();
    mission::writeFrameDefaults(*this);

    locRecorder.setUp(&view, mouse, nullptr);

    wHBirdInitMileStone();
    keyManager.createLogEntry("NewWorld,HumBird");
    worldLive = true;
}

void Zelvane::wHBirdCraftHardCode() {
    HBirdMission& w = hbirdMission;
    TinkerToy& craft = mission::makeCraft(*this);
    buildCraft(craft);

    // The count must match the length of the array allocated on the next line.
    pilotItf.plotCount = 1;
    pilotItf.plots = new DataPlot[1];
    DataPlot& plot = pilotItf.plots[0];
    plot.init(screenWidthF, screenHeightF, 0.9f, true, 0.65f, 0.85f, 0.95f, 0.99f);
    plot.setFixedLimits(1, -1.0f, 1.0f, false);
    plot.setFixedLimits(2, -30.0f, 30.0f, true);
    plot.setFixedLimits(5, -30.0f, 30.0f, true);

    // The mission's start values; the misses are zeroed when a competition starts.
    w.level = 1;
    w.goal = kGoal;
    w.popped = 0;
    w.released = 0;
    w.sameSpot = 0;
    w.pilotLines = 0;
    w.showPerformance = false;
    w.complete = false;
    w.competition = false;
    w.flowerDue = false;
    w.flowerShown = false;
    w.whirling = false;
    // Stays true until a miss in the competition breaks rod 4.
    w.whirlAllowed = true;
    // Level 1 keeps this full thrust; the first update draws a smaller factor for the higher
    // levels.
    w.thrustFactor = 1.0;
    w.score = 0.0;
    w.bladeAngle = 0.0;
    w.whirlLevel = 0.0;
    w.fallSpeed = 7.0;
    // The flower's x and the previous x start equal, so the first draw is compared with the
    // starting place.
    w.previousX = kFirstX;
    w.flowerX = kFirstX;
    w.flowerY = kFirstY;
    w.flowerSpin = 0.0;
    w.spinRate = 0.0;
    w.flowerSlot = kFirstFlowerSlot;
    w.passWritten = false;
    w.passLine.clear();
    w.scoreText.clear();
    w.bestText.clear();
}

// The best score is read once, after the world's progress has been entered, and kept for the whole
// run. The heads-up text and the test at the mission's end both use this value, so the score being
// earned doesn't move it.
void Zelvane::wHBirdInitMileStone() {
    MileStone::WorldProgress progress;
    progress.milestones = eventNames();
    progress.realScores = {0.0};
    progress.fileName = kMilestoneFile;
    mileStone.enterWorld(progress);
    mileStone.writeLocData();
    hbirdMission.bestAtEntry = mileStone.getLocDScore(0);
}

// Fills the pilot's sensors from the craft's present motion and answers true only in world state
// 2, the same state in which the display lines are counted afterwards.
bool Zelvane::wHBirdPreItf(double) {
    HBirdMission& w = hbirdMission;
    PilotItfBlock& block = pilotItf.blocks[0];
    TinkerToy& craft = *crafts[0];
    double cx = 0.0;
    double cy = 0.0;
    double vx = 0.0;
    double vy = 0.0;
    double ax = 0.0;
    double ay = 0.0;
    craft.getCGDat(0, cx, cy, vx, vy, ax, ay);
    block.sensors[HBIRD_CG_X] = cx;
    block.sensors[HBIRD_CG_Y] = cy;
    block.sensors[HBIRD_CG_VX] = vx;
    block.sensors[HBIRD_CG_VY] = vy;
    // Every tick puts the hover height back into this sensor, over the height written when a
    // flower was placed. The falling flower's own height is kept in w.flowerY.
    block.sensors[HBIRD_FLOWER_Y] = HBIRD_HOVER_HEIGHT;
    const MassMotion right = craft.getMassMotion(0, kRightSide);
    const MassMotion left = craft.getMassMotion(0, kLeftSide);
    block.sensors[HBIRD_ROLL] = roll(right.x, right.y, left.x, left.y);
    block.sensors[HBIRD_ROLL_RATE] =
        rollRate(right.x, right.y, right.vx, right.vy, left.x, left.y, left.vx, left.vy);
    block.sensors[HBIRD_WORLD_CLOCK] = playClock.worldClock;
    block.sensors[HBIRD_RUN_TIME] = playClock.playTime;
    w.scoreText = formatHudLine("Score: %.0f", w.score);
    // The recorder is updated before its last point is copied, so the pilot gets this tick's pick
    // rather than the one before.
    locRecorder.update();
    block.sensors[HBIRD_PICKED_X] = locRecorder.lastX;
    block.sensors[HBIRD_PICKED_Y] = locRecorder.lastY;
    mission::publishKeys(*this);
    return worldState == 2;
}

void Zelvane::wHBirdPostItf(double) {
    hbirdMission.pilotLines = worldState == 2 ? mission::pilotDisplayCount(*this) : 0;
}

// The hooks and the step are handed to the shared frame, which decides when each runs. On
// quitting, the log entries are written before the milestones.
void Zelvane::wHBirdUpdate(double step) {
    mission::FrameHooks hooks;
    hooks.firstUpdate = [this] { wHBirdFirstUpdate(); };
    hooks.enterRunning = [this] { wHBirdEnterRunning(); };
    hooks.quitWrites = [this] {
        keyManager.writeLogEntries();
        mileStone.writeLocData();
    };
    mission::runUpdate(*this, mission::FrameRules{}, hooks,
                       [this, step] { return wHBirdRunningStep(step); });
}

// Reads the level the pilot module asked for, so that command must be set by now. Practice returns
// early; everything after that return belongs to the competition.
void Zelvane::wHBirdFirstUpdate() {
    HBirdMission& w = hbirdMission;
    PilotItfBlock& block = pilotItf.blocks[0];
    TinkerToy& craft = *crafts[0];
    w.level = levelFrom(block.commandInts[HBIRD_LEVEL]);
    // From level 2 up the bird is less predictable: thrust is scaled by 0.85 to 1.0 and both
    // weights get one shared draw of 0.1 to 2.0, which keeps the two sides equally loaded.
    if (w.level >= 2) {
        w.thrustFactor = random.floatRange(0.85f, 1.0f);
        const double weights = random.floatRange(0.1f, 2.0f);
        craft.resetMassVal(kLeftWeight, weights);
        craft.resetMassVal(kRightWeight, weights);
    }
    block.commands[HBIRD_LEFT_DOWN] = 0.0;
    block.sensors[HBIRD_FLOWER_X] = kFirstX;
    block.sensors[HBIRD_FLOWER_Y] = kFirstY;
    if (w.level < 3) {
        soundPlayer.loopMusic("DWtD2", 0.8f, true);
        showBoards(*this, {{"Practice Level", kBoardMiddleY}});
        keyManager.createLogEntry(w.level == 1 ? "EventType,Level1Practice"
                                               : "EventType,Level2Practice");
        mileStone.addLocAchievement(w.level == 1 ? RunLevel1 : RunLevel2);
        mileStone.writeLocData();
        return;
    }
    soundPlayer.loopMusic("DWtD1", 0.8f, true);
    w.goal = kGoal;
    w.popped = 0;
    w.misses = 0;
    // From here on a miss costs points and can break a rod; in practice it just adds to the
    // released count.
    w.competition = true;
    showBoards(*this, {{"Competition", kBoardTopY}, {"Level 3", kBoardLevelY}});
    keyManager.createLogEntry("EventType,Level3Challenge");
    // Settled once here and used at the end, when the pass code text is made.
    w.showPerformance = keyManager.getFeedbackCode() == kFeedbackShowsPerformance;
    mileStone.addLocAchievement(RunLevel3);
    mileStone.writeLocData();
    w.bestText = formatHudLine("Best: %.0f", w.bestAtEntry);
}

void Zelvane::wHBirdEnterRunning() {
    HBirdMission& w = hbirdMission;
    PilotItfBlock& block = pilotItf.blocks[0];
    block.commandFlags[HBIRD_RUNNING] = 1;
    // The hum loops silent from the start and follows the whirl level.
    soundPlayer.play(kHum, 1.0f, false, true);
    soundPlayer.setSpecVolume(kHum, 0.0f);
    // Seeds the picked point with the starting place, so the pilot's picked-point sensors hold a
    // sensible value before anything is clicked.
    locRecorder.lastX = kStartX;
    locRecorder.lastY = 0.0;
    locRecorder.selectedX = kStartX;
    locRecorder.selectedY = 0.0;
    block.sensors[HBIRD_FLOWER_X] = kFirstX;
    block.sensors[HBIRD_FLOWER_Y] = kFirstY;
    // The first running step ends by drawing a real flower, which replaces the starting one.
    w.flowerDue = true;
    w.flowerShown = true;
}

// One step in a fixed order: burst, measurements, craft, whirl, flower, then miss, score and pop,
// and last the new flower. The positions are measured before the craft moves, so the whirl and its
// tip refer to the start of the step.
bool Zelvane::wHBirdRunningStep(double step) {
    HBirdMission& w = hbirdMission;
    TinkerToy& craft = *crafts[0];
    PilotItfBlock& block = pilotItf.blocks[0];
    const double t = playClock.playTime;
    // Comes before the completion test so that the last flower's burst goes on playing after the
    // mission has ended.
    if (w.explosion->running) {
        w.explosion->update(t);
    }

    const MassMotion head = craft.getMassMotion(0, kHead);
    double cx = 0.0;
    double cy = 0.0;
    double vx = 0.0;
    double vy = 0.0;
    double ax = 0.0;
    double ay = 0.0;
    craft.getCGDat(0, cx, cy, vx, vy, ax, ay);
    const MassMotion right = craft.getMassMotion(0, kRightSide);
    const MassMotion left = craft.getMassMotion(0, kLeftSide);
    const double rollAngle = roll(right.x, right.y, left.x, left.y);

    view.placeFOV(kZoom, cx, 0.0, 0.5, 0.5);
    // Once the mission is complete the craft, the flower and the score stand still, while the view
    // is still placed.
    if (w.complete) {
        return true;
    }
    // The request and the scaled thrust are separate channels, so the factor is applied once per
    // step and does not compound: a request of 100 with a factor of 0.9 gives 90 each time.
    block.commands[HBIRD_MAIN_THRUST] = block.commands[HBIRD_MAIN_REQUEST] * w.thrustFactor;
    // The result is kept for the return at the end; the rest of the step runs whatever it is.
    const bool stepped = craft.step(step, t);

    w.bladeAngle += kBladeSpeed * step;
    if (w.bladeAngle > kBladeWrap) {
        // Takes off one full turn, 2 pi, so the angle stays bounded through a long run.
        w.bladeAngle -= 6.2831853;
    }

    if (whirls(w.whirlAllowed, cy)) {
        // The volume is set before the level grows, so a fresh whirl starts silent and the sound
        // trails the level by one step.
        soundPlayer.setSpecVolume(kHum, static_cast<float>(w.whirlLevel));
        w.whirling = true;
        tipOf(head.x, head.y, rollAngle, w.tipX, w.tipY);
        w.whirlLevel = std::min(1.0, w.whirlLevel + kWhirlGrowth * step);
    } else {
        // Muting is done once, on the change from whirling to not. The level drops to zero at
        // once, so the next whirl has to build up from nothing.
        if (w.whirling) {
            soundPlayer.setSpecVolume(kHum, 0.0f);
            w.whirling = false;
        }
        w.whirlLevel = 0.0;
    }

    w.flowerY -= w.fallSpeed * step;
    w.flowerSpin += w.spinRate * step;

    // A miss only marks a new flower as due. It is drawn at the end of this same step, so the next
    // step tests the new flower and not the missed one again.
    if (w.flowerY < kMissY) {
        wHBirdMiss();
    }

    if (w.whirling) {
        const double dx = w.flowerX - w.tipX;
        const double dy = w.flowerY - w.tipY;
        // Points depend on the sideways distance alone, so hovering under a flower earns them
        // while it is still high. They are added before the pop test, so the popping step counts
        // in the final score.
        if (std::fabs(dx) < kScoreReach) {
            w.score += kScoreRate * step;
        }
        // Popping uses the full distance from the tip, against a radius taken from the present
        // whirl level.
        if (std::hypot(dx, dy) < popRadius(w.whirlLevel)) {
            wHBirdPop();
        }
    }

    // Left until last because the miss and pop handling still need the old flower's place and
    // slot.
    if (w.flowerDue) {
        wHBirdNewFlower();
    }
    return stepped;
}

void Zelvane::wHBirdMiss() {
    HBirdMission& w = hbirdMission;
    w.flowerDue = true;
    if (!w.competition) {
        ++w.released;
        showCount(*this, w);
        return;
    }
    soundPlayer.playRandomGroan(1.0f);
    // There is no floor: a score of 300 becomes -200.
    w.score -= 500.0;
    ++w.misses;
    // A negative answer means that this miss breaks nothing.
    const int rod = rodBrokenAtMiss(w.misses);
    if (rod >= 0) {
        crafts[0]->deactivateConstraint(rod);
    }
    if (rod == 4) {
        // Without a whirl there are no more points and no more pops, and nothing in the running
        // step allows it again.
        w.whirlAllowed = false;
    }
}

// Must run before the next flower is drawn, since the burst takes its place and colour from the
// current one. Practice stops after the count; level 3 goes on to the mission's end once the goal
// is reached.
void Zelvane::wHBirdPop() {
    HBirdMission& w = hbirdMission;
    w.explosion->initAtRest(kBurstParticles,
                            w.dots[static_cast<std::size_t>(burstDot(w.flowerSlot))], &view,
                            &random, 0.45, 14.0, 0.9, 0.1, 16.0, w.flowerX, w.flowerY, -4.0);
    w.explosion->start(playClock.playTime);
    soundPlayer.play("Poof", 1.0f);
    ++w.popped;
    ++w.released;
    showCount(*this, w);
    w.flowerDue = true;
    if (w.level != 3 || w.popped < w.goal) {
        return;
    }
    w.complete = true;
    soundPlayer.play("Cheer", 1.0f);
    showBoards(*this, {{"Yowee!", kBoardMiddleY, 1.2}});
    // An equal score does not replace the best. The score and the achievement are both set before
    // the write, so one write saves them together.
    if (w.score > w.bestAtEntry) {
        mileStone.setLocDScore(0, w.score);
    }
    mileStone.addLocAchievement(MissionAccomplished);
    mileStone.writeLocData();
    const std::string code = mission::scorePassCodeText(w.score, w.showPerformance);
    w.passWritten = mission::writePassCode(*this, kPassCodeFile, code);
    // Takes the outcome of the write, so the line shown can depend on whether the file was
    // written. The code is logged either way.
    w.passLine = mission::passCodeLine(kPassCodeFile, w.passWritten);
    keyManager.createLogEntry(code);
}

void Zelvane::wHBirdNewFlower() {
    HBirdMission& w = hbirdMission;
    PilotItfBlock& block = pilotItf.blocks[0];
    // The two ranges mirror each other about the middle of the 100-wide domain, 12 to 40 against
    // 60 to 88, so no draw falls between 40 and 60. placeFlower then settles the final place from
    // the draw, the previous x and the pops so far.
    const double drawn = leftSide(w.sameSpot, w.misses, w.popped) ? random.floatRange(12.0f, 40.0f)
                                                                  : random.floatRange(60.0f, 88.0f);
    const FlowerPlace place = placeFlower(drawn, w.previousX, w.popped);
    w.flowerX = place.x;
    w.flowerY = place.y;
    block.sensors[HBIRD_FLOWER_X] = place.x;
    block.sensors[HBIRD_FLOWER_Y] = place.y;
    block.sensors[HBIRD_FLOWER_VX] = 0.0;
    if (place.sameSpot) {
        // This count feeds back into the choice of side for the next flower.
        ++w.sameSpot;
    }
    if (place.dropFeet) {
        crafts[0]->deactivateMass(kLeftFoot);
        crafts[0]->deactivateMass(kRightFoot);
        soundPlayer.playRandomBreak(1.0f);
    }
    w.fallSpeed = place.fallSpeed;
    // The sensor counts upward as positive, so a fall speed of 7 is reported as -7.
    block.sensors[HBIRD_FLOWER_VY] = -w.fallSpeed;
    // Stored only after placeFlower has used the old value.
    w.previousX = w.flowerX;
    w.spinRate = random.floatRange(2.0f, 6.0f);
    // An even draw chooses the direction, giving a spin of 2 to 6 either way.
    if (random.intRange(0, 1) == 0) {
        w.spinRate = -w.spinRate;
    }
    w.flowerSlot = random.intRange(kFirstFlowerSlot, kLastFlowerSlot);
    w.flowerDue = false;
}

// The burst is released through the hook; the running step uses it without a check, so init must
// make a new one before the world runs again.
void Zelvane::wHBirdDestroy() {
    HBirdMission& w = hbirdMission;
    mission::destroyMission(*this, kGroup, "", [&w] { w.explosion.reset(); });
}
