// World 16, Zig: its set-up on the mission frame, the control tick (sensors, strip chart, dumps,
// keys), the course of level 0 and the flower step of levels 1 and 2.
#include "worlds/wZig.h"

#include "framework/TextNumbers.h"
#include "game/Console.h"
#include "game/HudText.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "toolkit/DataPlot.h"
#include "worlds/missionServices.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace zig;

// The billboard's texts stand at x -20.45 m, centred.
constexpr double kBoardX = -20.45;
constexpr int kSmall = 0;
constexpr int kLarge = 1;
constexpr int kParamDisplay = 8;
constexpr int kParamKind = 8;
constexpr int kBurstParticles = 60;

struct BoardLine {
    std::string text;
    int font;
    double y;
    double size;
};

// The reset removes the lines of the message before, so each call replaces the whole board and
// must name every line that is to stand on it.
void showBoard(Zelvane& game, std::initializer_list<BoardLine> lines) {
    Billboard& board = game.billboards[0];
    board.reset();
    for (const BoardLine& line : lines) {
        board.addToMessage(line.text, line.font, 0, kBoardX, line.y, line.size);
    }
}

void placeView(Zelvane& game) {
    game.view.placeFOV(1.0, 0.0, kViewY, 0.5, 0.5);
}

Dials dialsOf(Zelvane& game) {
    return Dials{game.playClock.rotators[0], game.playClock.rotators[1]};
}

// The axes of the left and right dials mirror each other: wZigInit uses these x values with a
// minus sign for the left image and as they are for the right one.
constexpr double kGearAxisX = 11.653;
constexpr double kGearAxisY = 17.97;
constexpr double kNeedleAxisX = 9.79;
constexpr double kNeedleAxisY = 17.91;
constexpr double kNeedleOffset = 0.845;

} // namespace

// Puts the whole record back to its start for a new entry, so that nothing of an earlier run
// lingers. The level stays 0 until wZigFirstUpdate reads the chosen one. The strip chart and the
// text lines are allocated here because the control tick writes to both.
void Zelvane::wZigSetParams() {
    ZigMission& w = zigMission;
    w.level = 0;
    w.drawing = false;
    w.showTimer = keyManager.getFeedbackCode() == kFeedbackShowsTimer;
    w.runStart = 0.0;
    w.course = Course{};
    w.course.side = firstSide(random.uniform());
    w.secondRun = false;
    w.finalTime = 0.0;
    w.finalText.clear();
    w.dumpsWritten = false;
    w.competition = false;
    w.goal = kGoal;
    w.popped = 0;
    w.released = 0;
    w.whirlAllowed = true;
    w.blade = carts::Blade{};
    w.releaseDue = false;
    w.nextSlot = 0;
    w.previousX = 0.0;
    w.byteCut = {false, false};
    w.flowers = {};
    w.passLine.clear();
    w.dump = mission::DumpRecord{};
    w.aWasHeld = false;
    w.pilotLines = 0;

    pilotItf.plotCount = 1;
    pilotItf.plots = new DataPlot[1];
    DataPlot& plot = pilotItf.plots[0];
    plot.init(screenWidthF, screenHeightF, 0.9f, true, 0.65f, 0.85f, 0.95f, 0.99f);
    // Curve 1 is the net thrust, which the control tick clamps to the same limits. Curves 2 (the
    // flower's x) and 5 (the hub's x) have equal limits, so their heights on the chart can be
    // compared directly.
    plot.setFixedLimits(1, -1.0f, 1.0f, false);
    plot.setFixedLimits(2, -28.5f, 28.5f, true);
    plot.setFixedLimits(5, -28.5f, 28.5f, true);
    w.texts = std::make_unique<std::string[]>(kTextLines);
}

// The order matters: wZigSetParams clears the record first, the image group is loaded before
// images are set or fetched, and the craft is read before its mass goes to the sensors. worldLive
// comes last.
void Zelvane::wZigInit() {
    ZigMission& w = zigMission;
    initItfData();
    setWorldNames({"Zig", "zig", "ZIG"});
    wZigSetParams();
    loadWorldGroup(kGroup, "Loading Zig resources");

    view.setDomain(kDomain, kDomain);
    view.clampTop = true;
    view.topMax = 100.0;
    view.clampBottom = true;
    view.bottomMin = -100.0;
    view.clampLeft = true;
    view.leftMin = -100.0;
    view.clampRight = true;
    view.rightMax = 100.0;
    placeView(*this);

    mission::readBoundary(*this, kBoundaryPath, "wZigInit: Unable to load boundary init file.");
    TinkerToy& craft = mission::readCraft(*this, kCraftPath, 10.0, 10.0, 0.0,
                                          "wZigInit: Unable to load TinkerToy init file.");
    craft.setGravity(-kGravity);
    pilotItf.blocks[0].sensors[254] = craft.bodyMassInitial[0];

    // The level is not known yet, so the board carries level 0's opening text. wZigFirstUpdate
    // leaves it standing at level 0 and replaces it at the other levels.
    showBoard(*this, {{"Follow the", kSmall, 34.2, 1.2}, {"LIGHT", kLarge, 31.8, 1.2}});

    for (const carts::SceneImage& image : sceneImages()) {
        imageManager.setImage(image.slot, image.id, image.metres, image.pixels);
    }
    imageManager.setTypeRotateFixedAxis(1, -kGearAxisX, kGearAxisY, 0.0, 0.0);
    imageManager.setTypeRotateFixedAxis(2, kGearAxisX, kGearAxisY, 0.0, 0.0);
    // The needles are given an offset from their axis as well; the gears above have none.
    imageManager.setTypeRotateFixedAxis(16, -kNeedleAxisX, kNeedleAxisY, 0.0, kNeedleOffset);
    imageManager.setTypeRotateFixedAxis(17, kNeedleAxisX, kNeedleAxisY, 0.0, kNeedleOffset);
    setUpDials(dialsOf(*this));
    for (std::size_t i = 0; i < w.dots.size(); ++i) {
        w.dots[i] = Tarn::getImage(carts::dotImages()[i]);
    }
    w.explosion = std::make_unique<Explosion>();

    mission::writeFrameDefaults(*this);

    locRecorder.setUp(&view, mouse, nullptr);

    keyManager.createLogEntry("NewWorld,Zig");
    worldLive = true;
}

// Writes the sensors, feeds the chart, renews the text lines and answers the dump keys. It does
// not move the course or the flowers; those change in wZigUpdate.
bool Zelvane::wZigPreItf(double) {
    ZigMission& w = zigMission;
    PilotItfBlock& block = pilotItf.blocks[0];
    // The hub can be read only if the craft exists and has that many masses. Otherwise the four
    // sensors keep their last values.
    if (crafts != nullptr && crafts[0] != nullptr && crafts[0]->nMasses > kHub) {
        const MassMotion hub = crafts[0]->getMassMotion(0, kHub);
        block.sensors[128] = hub.x;
        block.sensors[129] = hub.y;
        block.sensors[130] = hub.vx;
        block.sensors[131] = hub.vy;
    }
    block.sensors[253] = playClock.worldClock;
    block.sensors[255] = playClock.playTime;

    DataPlot& plot = pilotItf.plots[0];
    // Points are added only while the world is running and not paused, so the curves hold neither
    // the fades nor a pause.
    if (worldState == 2 && pilotItf.names.paused == 0) {
        const auto t = static_cast<float>(playClock.playTime);
        plot.input(5, t, static_cast<float>(block.sensors[128]));
        // Sensor 64 carries a flower's x only at these levels; at level 0 there is nothing to
        // compare the hub with.
        if (w.level == 1 || w.level == 2) {
            plot.input(2, t, static_cast<float>(block.sensors[64]));
        }
        // One curve shows both thrusts, right as positive: commands of 0.8 right and 0.3 left plot
        // as 0.5.
        plot.input(1, t,
                   static_cast<float>(
                       std::clamp(block.commands[kRight] - block.commands[kLeft], -1.0, 1.0)));
    }
    const PilotItfNames::Display& param = pilotItf.names.displays[kParamDisplay];
    if (param.kind == kParamKind) {
        w.texts[kParamLine] = "Param: " + param.label;
    }
    if (w.showTimer) {
        // After a win at level 0 the line shows the time wZigCourseWon recorded; until then it
        // runs on with the play time.
        const bool won = w.level == 0 && w.stopped();
        w.texts[kTimeLine] =
            formatHudLine("Time: %.2f", won ? w.finalTime : playClock.playTime - w.runStart);
    }
    if ((w.level == 1 || w.level == 2) && !w.stopped()) {
        mission::runDumpButton(*this, w.dump, plot, kDumpPattern, w.level);
        if (keyState.held(KeyState::A)) {
            mission::writeNextDump(*this, w.dump, plot, kDumpPattern, w.level);
            // Cleared once the dump is written, so that the same key press is not answered again
            // at the next tick.
            keyState.clearHeld(KeyState::A);
        }
    }
    mission::publishKeys(*this);
    // The recorder must be updated before its last position is copied, or the sensors would carry
    // the previous tick's.
    locRecorder.update();
    block.sensors[68] = locRecorder.lastX;
    block.sensors[69] = locRecorder.lastY;
    return true;
}

void Zelvane::wZigPostItf(double) {
    zigMission.pilotLines = mission::pilotDisplayCount(*this);
}

// Goes through the phases in turn: a survey may hold the world, then come the fade-in, the running
// step and the fade-out. A fade-in that reports true falls through, so a world that has just begun
// to run takes its first step in the same Update.
void Zelvane::wZigUpdate(double step) {
    ZigMission& w = zigMission;
    mission::FrameHooks hooks;
    hooks.firstUpdate = [this] { wZigFirstUpdate(); };
    hooks.enterRunning = [this] { wZigEnterRunning(); };
    hooks.quitWrites = [this, &w] {
        // The entry is created before writeLogEntries, so that it is among those written. Only the
        // practice level reports its pops and attempts this way.
        if (w.level == 1) {
            keyManager.createLogEntry("Event,Exit,Flowers," + std::to_string(w.popped) +
                                      ",Attempts," + std::to_string(w.released));
        }
        keyManager.writeLogEntries();
    };
    if (mission::surveyHolds(*this)) {
        return;
    }
    if (worldState == 1 && !mission::runFadeIn(*this, hooks)) {
        return;
    }
    if (worldState == 2) {
        // Level 0 follows the light and has no flowers; the other levels have flowers and no
        // course events. Either step's result goes to endRunningStep, which decides whether the
        // run ends.
        const bool stepped = w.level == 0 ? wZigCourseStep(step) : wZigCheckFlowers(step);
        const mission::Ending ending =
            mission::endRunningStep(*this, mission::FrameRules{}, stepped, hooks);
        // After the flower step the next Update stamps the fade-out.
        if (w.level != 0 && ending != mission::Ending::None) {
            return;
        }
    }
    mission::runFadeOut(*this);
}

// The level comes from a command integer of the pilot module and is read here for the first time,
// so all that depends on it (music, board, goal, hum) is set here and not in wZigInit.
void Zelvane::wZigFirstUpdate() {
    ZigMission& w = zigMission;
    PilotItfBlock& block = pilotItf.blocks[0];
    w.level = levelFrom(block.commandInts[kLevelInt]);
    if (w.level == 0) {
        soundPlayer.loopMusic("DWtD1", 0.8f, true);
        keyManager.createLogEntry("EventType,Level0Zig");
    } else if (w.level == 1) {
        soundPlayer.loopMusic("DWtD2", 0.8f, true);
        showBoard(*this, {{"Practice Level", kLarge, 32.5, 1.0}});
        keyManager.createLogEntry("EventType,Level1Practice");
    } else {
        soundPlayer.loopMusic("DWtD1", 0.8f, true);
        w.goal = kGoal;
        w.popped = 0;
        w.competition = true;
        showBoard(*this, {{"Competition", kLarge, 34.0, 1.0}, {"Level", kSmall, 31.8, 1.3}});
        keyManager.createLogEntry("EventType,Level2Challenge");
    }
    if (w.level != 0) {
        carts::startHum(soundPlayer);
    }
    // Forgets positions recorded earlier and gives the flower's sensors a defined value until the
    // first release.
    locRecorder.lastX = 0.0;
    locRecorder.lastY = 0.0;
    locRecorder.selectedX = 0.0;
    locRecorder.selectedY = 0.0;
    block.sensors[64] = 0.0;
    block.sensors[65] = 0.0;
    consoleLine("LEVEL:  " + std::to_string(w.level));
    w.drawing = true;
}

// Raises the two command flags, one of which wZigMiss may take down again, and starts the course.
// The first flower is only marked as due; wZigCheckFlowers releases it at the end of its first
// step.
void Zelvane::wZigEnterRunning() {
    ZigMission& w = zigMission;
    PilotItfBlock& block = pilotItf.blocks[0];
    block.commandFlags[0] = 1;
    block.commandFlags[1] = 1;
    w.runStart = 0.0;
    startCourse(w.course, dialsOf(*this));
    if (w.level != 0) {
        w.releaseDue = true;
    }
    if (w.level == 1) {
        showBoard(*this,
                  {{"Fillet the", kLarge, 34.2, 1.0}, {"Falling Flowers", kLarge, 31.8, 0.8}});
    } else if (w.level == 2) {
        showBoard(*this, {{"Go!", kLarge, 32.5, 1.2}});
    }
    soundPlayer.play("ElectricBeep", 1.0f);
}

// The driver's x is read before the craft moves, so the course is judged on the position at the
// step's start.
bool Zelvane::wZigCourseStep(double step) {
    ZigMission& w = zigMission;
    TinkerToy& craft = *crafts[0];
    PilotItfBlock& block = pilotItf.blocks[0];
    const double x0 = craft.getMassMotion(0, kDriver).x;
    // A craft that has broken gets no thrust: both commands are zeroed before the step that would
    // use them.
    if (!craft.intact) {
        block.commands[kRight] = 0.0;
        block.commands[kLeft] = 0.0;
    }
    placeView(*this);
    const double t = playClock.playTime;
    // Once the run has stopped the craft is not stepped, and the step counts as good.
    const bool stepped = w.stopped() || craft.step(step, t);
    for (CourseEvent event : stepCourse(w.course, dialsOf(*this), x0, t)) {
        wZigCourseEvent(event);
    }
    return stepped;
}

// Most events only change the board and play a sound. StopPhase also restarts the chart the first
// time, and Won closes the run.
void Zelvane::wZigCourseEvent(CourseEvent event) {
    ZigMission& w = zigMission;
    const Course& course = w.course;
    switch (event) {
    case CourseEvent::TooSlow:
    case CourseEvent::StopFailed:
        soundPlayer.playRandomMumble(1.0f);
        showBoard(*this, {{"Too Slow!!!", kLarge, 33.02, 1.0}});
        break;
    case CourseEvent::LateArrival:
        // Groans on about 15 late arrivals in 100 and pops on the rest.
        if (random.uniform() < 0.15f) {
            soundPlayer.playRandomGroan(1.0f);
        } else {
            soundPlayer.play("Pop", 1.0f);
        }
        break;
    case CourseEvent::Crossed:
        showBoard(*this, {{"Complete: " + std::to_string(course.crossings) + "/" +
                               std::to_string(course.toMake),
                           kSmall, 33.02, 1.2}});
        if (random.uniform() > 0.0f) {
            soundPlayer.play("Bell1", 1.0f);
        } else {
            soundPlayer.playRandomGlee(1.0f);
        }
        break;
    case CourseEvent::StopPhase:
        soundPlayer.play("Anticipation", 1.0f);
        // Only the first stop phase restarts the chart. When a stop fails and the phase comes
        // again, the chart goes on, so wZigCourseWon finds one part for the course and one for the
        // stop.
        if (!w.secondRun) {
            pilotItf.plots[0].restart();
            w.secondRun = true;
        }
        showBoard(*this, {{"Stop in the", kSmall, 34.2, 1.2}, {"LIGHT", kLarge, 31.8, 1.2}});
        break;
    case CourseEvent::OnTarget:
        showBoard(*this, {{"On Target.", kLarge, 33.02, 1.0}});
        break;
    case CourseEvent::GoBack:
        showBoard(*this, {{"Go Back", kLarge, 33.02, 1.0}});
        break;
    case CourseEvent::Won:
        wZigCourseWon();
        break;
    }
}

void Zelvane::wZigCourseWon() {
    ZigMission& w = zigMission;
    soundPlayer.play("Cheer", 1.0f);
    showBoard(*this, {{"Congratulations!", kSmall, 33.02, 1.1}});
    // Fixed at this moment, because the timer line, the final text and the log entry all use it.
    w.finalTime = playClock.playTime - w.runStart;
    w.finalText = timeText(w.finalTime);
    DataPlot& plot = pilotItf.plots[0];
    // Both dumps are tried before their results are combined, so a failure of the first does not
    // prevent the second.
    const bool first = plot.dump(dataFolder + kCourseDump, false, 0, keyManager.records());
    const bool second = plot.dump(dataFolder + kStopDump, false, 1, keyManager.records());
    w.dumpsWritten = first && second;
    keyManager.createLogEntry("Event,Success,time," + Tarn::realText(w.finalTime) + ",ShowTimer," +
                              (w.showTimer ? "Yes" : "No"));
}

// The craft and the blade move first, then the flowers are advanced and judged, and a new one is
// released last. The driver's motion is read before the craft's step and serves for the blade, the
// pop test and the choice of the byte to cut.
bool Zelvane::wZigCheckFlowers(double step) {
    ZigMission& w = zigMission;
    TinkerToy& craft = *crafts[0];
    PilotItfBlock& block = pilotItf.blocks[0];
    const MassMotion driver = craft.getMassMotion(0, kDriver);
    // Both commands are zeroed together, on the word of thrustCut, which weighs a broken craft, a
    // cut byte and the driver's velocity.
    if (thrustCut(!craft.intact, w.byteCut[0] || w.byteCut[1], driver.vx, driver.vy)) {
        block.commands[kRight] = 0.0;
        block.commands[kLeft] = 0.0;
    }
    const double t = playClock.playTime;
    // Stands before the return for a stopped run, so that the burst of the last pop still plays
    // out.
    if (w.explosion->running) {
        w.explosion->update(t);
    }
    placeView(*this);
    if (w.stopped()) {
        return true;
    }
    const bool stepped = craft.step(step, t);
    carts::turnBlade(w.blade, step);
    // Copied every frame, so a miss at level 2, which clears whirlAllowed, stops the blade from
    // the next frame on. Nothing raises it again before the next entry.
    w.blade.usable = w.whirlAllowed;
    carts::stepBlade(w.blade, driver.vx, step, soundPlayer);

    for (FlowerSlot& slot : w.flowers) {
        // The run is tested for each slot because a pop inside this loop can reach the goal and
        // stop it.
        if (!slot.active || w.stopped()) {
            continue;
        }
        carts::Flower& flower = slot.flower;
        flower.y -= flower.fallSpeed * step;
        flower.angle += flower.spin * step;
        // Landing is tested before popping, so a flower that has passed the ground in this step
        // counts as missed even when the blade is near.
        if (flower.y < carts::kGroundY) {
            slot.active = false;
            w.releaseDue = true;
            wZigMiss(driver.x);
        } else if (carts::pops(w.blade, driver.x, kBladeTipY, flower.x, flower.y)) {
            slot.active = false;
            wZigPop(flower);
        }
    }
    // Waits until the loop is over, so a new flower does not fall in the frame of its release. As
    // a release follows only the start, a miss or a pop, one flower is in the air at a time.
    if (w.releaseDue && !w.stopped()) {
        wZigRelease();
    }
    return stepped;
}

// At level 1 a miss only counts as an attempt: with 3 popped of 4, the board then reads 3 of 5. At
// level 2 it costs the blade and perhaps one of the two thrust bytes.
void Zelvane::wZigMiss(double x0) {
    ZigMission& w = zigMission;
    if (w.level == 1) {
        ++w.released;
        showBoard(*this,
                  {{"Flowers: " + std::to_string(w.popped) + " of " + std::to_string(w.released),
                    kSmall, 33.02, 1.1}});
        return;
    }
    w.whirlAllowed = false;
    soundPlayer.playRandomGroan(1.0f);
    PilotItfBlock& block = pilotItf.blocks[0];
    // Sensor 64 still holds the x of the flower just missed, because the next release, which
    // overwrites it, comes after the loop in wZigCheckFlowers.
    const int cut = byteToCut(x0, block.sensors[64], w.byteCut[0], w.byteCut[1]);
    // A negative answer means that nothing is cut. Otherwise the command's flag goes down, and
    // byteCut remembers it for thrustCut and for the next miss.
    if (cut >= 0) {
        block.commandFlags[cut] = 0;
        w.byteCut[static_cast<std::size_t>(cut)] = true;
    }
}

// Starts the burst where the flower was, counts the pop and renews the board; at level 2 it also
// ends the run when the goal is reached.
void Zelvane::wZigPop(const carts::Flower& flower) {
    ZigMission& w = zigMission;
    w.explosion->initAtRest(kBurstParticles,
                            w.dots[static_cast<std::size_t>(carts::burstDot(flower.slot))], &view,
                            &random, 0.45, 14.0, 0.9, 0.1, 16.0, flower.x, flower.y, -4.0);
    w.explosion->start(playClock.playTime);
    soundPlayer.play("Poof", 1.0f);
    ++w.popped;
    // Counted when a flower ends, here or in wZigMiss, and not when it is released, so the one
    // still falling is not among the attempts.
    ++w.released;
    if (w.level == 1) {
        showBoard(*this,
                  {{"Flowers: " + std::to_string(w.popped) + " of " + std::to_string(w.released),
                    kSmall, 33.02, 1.1}});
    } else {
        showBoard(*this, {{"Complete: " + std::to_string(w.popped) + "/" + std::to_string(w.goal),
                           kSmall, 33.02, 1.1}});
    }
    // Set even on the winning pop; the caller's test for a stopped run then keeps another flower
    // from being released.
    w.releaseDue = true;
    // Practice has no goal and goes on after any number of pops.
    if (w.level != 2 || w.popped < w.goal) {
        return;
    }
    w.course.stopped = true;
    soundPlayer.play("Cheer", 1.0f);
    showBoard(*this, {{"Bravo!", kSmall, 33.02, 1.2}});
    // The outcome of the writing goes into passLine, so the line can tell whether the file was
    // written.
    const bool written = mission::writePassCode(*this, kPassCodeFile, kPassCode);
    w.passLine = mission::passCodeLine(kPassCodeFile, written);
    keyManager.createLogEntry("Event,Success");
}

// Takes the slots in a ring, so after the last slot the first is used again. The previous x goes
// into the draw of the next flower and is then replaced by the new one.
void Zelvane::wZigRelease() {
    ZigMission& w = zigMission;
    FlowerSlot& slot = w.flowers[static_cast<std::size_t>(w.nextSlot)];
    w.nextSlot = (w.nextSlot + 1) % kFlowerSlots;
    slot.flower = carts::drawFlower(random, w.previousX, w.level, kField);
    slot.active = true;
    w.previousX = slot.flower.x;
    w.releaseDue = false;
    PilotItfBlock& block = pilotItf.blocks[0];
    // The pilot's sensors get the flower's place and velocity as it starts; wZigCheckFlowers does
    // not renew them while it falls.
    block.sensors[64] = slot.flower.x;
    block.sensors[65] = slot.flower.y;
    block.sensors[66] = 0.0;
    block.sensors[67] = -slot.flower.fallSpeed;
}

// Drawing is switched off together with the release of the texts and the explosion.
void Zelvane::wZigDestroy() {
    ZigMission& w = zigMission;
    mission::destroyMission(*this, kGroup, "Unloading Zig resources", [&w] {
        w.texts.reset();
        w.explosion.reset();
        w.drawing = false;
    });
}
