// Skeet, world 2 (worlds/wSkeet.h): the launch table, the paths, the hit and loss tests and the
// capture noise, and the world's own functions of the game object on the mission frame.
#include "worlds/wSkeet.h"

#include "framework/Graphics.h"
#include "framework/ResourceManager.h"
#include "game/Console.h"
#include "game/HudText.h"
#include "game/Zelvane.h"
#include "physics/BoundaryDef.h"
#include "physics/TinkerToy.h"
#include "toolkit/Explosion.h"
#include "toolkit/Random.h"
#include "worlds/missionFrame.h"
#include "worlds/missionServices.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace skeet {

namespace {

// A random part, rounded to a 32-bit float, and its constant added.
double plus(float part, double constant) {
    // The random part is already a 32-bit float when it gets here, so the sum is taken in double
    // precision but carries float rounding in that part.
    return static_cast<double>(part) + constant;
}

} // namespace

// The mode comes from the pilot's command integers and can hold anything. A value outside
// kStanding to kChallenge becomes aiming practice instead of being cut to the nearest end.
int clampMode(int read) {
    return read < kStanding || read > kChallenge ? kAiming : read;
}

double clampAim(double angle) {
    if (angle < kAimLow) {
        return kAimLow;
    }
    if (angle > kAimHigh) {
        return kAimHigh;
    }
    return angle;
}

// Draws the random launch of one target. The order of the random calls is part of the result:
// swapping two of them gives other launches from the same random sequence. A target number outside
// 1 to kTargetsPerRun draws nothing and returns the default launch with the pellet speed passed
// in.
Launch launchValues(int target, int mode, Random& random, double pelletSpeed) {
    Launch launch;
    launch.pelletSpeed = pelletSpeed;
    if (target < 1 || target > kTargetsPerRun) {
        return launch;
    }
    // A standing target is placed by polar coordinates about the origin, where the pellets start.
    // With r = 40 and e = 30 degrees it stands at x0 = 34.6 and y0 = 20.0, before the cap on
    // height. The pellet speed stays as passed in, and theta is not needed because targetAt
    // ignores it in this mode.
    if (mode == kStanding) {
        double r = 0.0;
        double e = 0.0; // degrees
        if (target == 1) {
            r = plus(30.0f * random.uniform(), 30.0);
            e = plus(69.0f * random.uniform(), 20.0);
        } else {
            r = random.floatRange(30.0f, 60.0f);
            e = random.floatRange(20.0f, target == 2 ? 89.0f : 90.0f);
        }
        // Degrees to radians with the range's own pi.
        const double elevation = e * 3.1415 / 180.0;
        launch.a = 0.0;
        launch.v = 0.0;
        launch.x0 = r * std::cos(elevation);
        launch.y0 = std::min(r * std::sin(elevation), kStandingTopY);
        return launch;
    }
    double theta = 0.0;
    switch (target) {
    // From the left, rising at about 30 degrees. With uniform() running from 0 to 1, a lies in
    // -4.25 to -3.75, v in 22 to 26 and y0 in 8 to 14.
    case 1:
        launch.a = plus(0.5f * random.uniform() - 0.25f, -4.0);
        launch.v = plus(4.0f * random.uniform() - 3.0f, 25.0);
        theta = plus(0.14f * random.uniform() - 0.07f, 0.5236);
        launch.x0 = -75.0;
        launch.y0 = plus(6.0f * random.uniform() - 2.0f, 10.0);
        launch.pelletSpeed = 30.0;
        break;
    // From the right: 2.67036 rad is 153 degrees, so the cosine is negative and the target flies
    // left while rising.
    case 2:
        launch.a = plus(random.floatRange(-0.15f, 0.15f), -3.0);
        launch.v = plus(random.floatRange(-3.0f, 3.0f), 25.0);
        theta = plus(random.floatRange(-0.03f, 0.03f), 2.67036);
        launch.x0 = 75.0;
        launch.y0 = plus(random.floatRange(-3.0f, 3.0f), 25.0);
        launch.pelletSpeed = 37.0;
        break;
    // From the left again, at a fixed 22.5 degrees; only a, v and y0 vary.
    case 3:
        launch.a = plus(random.floatRange(-0.2f, 0.2f), -5.0);
        launch.v = plus(random.floatRange(-1.0f, 0.0f), 32.0);
        theta = 0.3927;
        launch.x0 = -75.0;
        launch.y0 = plus(random.floatRange(0.0f, 1.0f), 5.0);
        launch.pelletSpeed = 31.0;
        break;
    // Target 4 and later ones come from the right at 198 degrees, that is left and downwards, and
    // the positive a bends the path up again. With a = 3, v = 25 and y0 = 35 the vertical speed
    // starts at -7.7, and the lowest point is about y = 25 after 2.6 s.
    default:
        launch.a = plus(random.floatRange(-0.1f, 0.1f), 3.0);
        launch.v = plus(random.floatRange(-2.0f, 2.0f), 25.0);
        theta = 3.45576;
        launch.x0 = 75.0;
        launch.y0 = plus(random.floatRange(-3.0f, 2.0f), 35.0);
        launch.pelletSpeed = 34.0;
        break;
    }
    launch.cosTheta = std::cos(theta);
    launch.sinTheta = std::sin(theta);
    return launch;
}

// The acceleration acts on y alone; x moves at constant speed. For a = -5, v = 32, theta = 0.3927,
// x0 = -75 and y0 = 5, two seconds give x = -15.9 and y = 19.5. The result depends only on t, so
// no error builds up from step to step.
Point targetAt(const Launch& launch, int mode, double t) {
    if (mode == kStanding) {
        return {launch.x0, launch.y0};
    }
    return {launch.v * launch.cosTheta * t + launch.x0,
            (launch.a / 2.0 * t + launch.v * launch.sinTheta) * t + launch.y0};
}

// Pellets start at the origin; tau is the time since this pellet was fired, not since the launch.
// Gravity is added with its sign, so a downward pull must be negative.
Point pelletAt(const Pellet& pellet, double speed, double gravity, double tau) {
    return {pellet.cosAim * speed * tau, (gravity / 2.0 * tau + pellet.sinAim * speed) * tau};
}

// Two circles overlap when their centres are closer than the sum of the radii; exact contact is
// not a hit. Both points must be for the same moment.
bool hits(const Point& pellet, const Point& target) {
    return std::hypot(pellet.x - target.x, pellet.y - target.y) < kTargetRadius + kPelletRadius;
}

// Only the sides and the ground end a flight; there is no limit upwards.
bool pelletLeaves(const Point& pellet) {
    return std::fabs(pellet.x) > kPelletRangeX || pellet.y < 0.0;
}

// A target is lost by passing the side range or falling below the ground. A standing target does
// neither, so it is lost once the allowed pellets are fired and the second one, entry 1, is down
// without a hit.
bool targetLost(const Point& target, int mode, const std::array<Pellet, kPelletEntries>& pellets,
                int pelletCount, bool hit) {
    if (std::fabs(target.x) > kTargetRangeX || target.y < 0.0) {
        return true;
    }
    return mode == kStanding && pelletCount == kPelletsPerTarget && !pellets[1].inFlight && !hit;
}

// The offset is 0.05 (g - 1), so it centres on -0.05 when g centres on 0: for a value of 20, g = 1
// leaves 20, g = 0 gives 19.95 and g = -1 gives 19.9. Each call takes one deviate.
float withNoise(float value, Random& random) {
    const float g = random.gaussDev();
    return value + (0.05f * g - 0.05f);
}

// Defined here, where Explosion is a complete type, because the unique_ptr members need that to
// destroy their bursts.
State::State() = default;
State::~State() = default;

// One object, built at the first call and kept until the program ends. It outlives a visit to the
// world, so wSkeetReset has to set the values again.
State& state() {
    static State world;
    return world;
}

} // namespace skeet

namespace {

using namespace skeet;

// The image slots of the scene.
struct SceneImage {
    int slot;
    const char* id;
    double metres;
    double pixels;
};
// Slots 10 to 15 are the six target pictures and must stay consecutive, since launchTarget picks
// one by arithmetic. Their size of 3 radii is one and a half times the diameter the hit test uses.
constexpr SceneImage kSceneImages[] = {
    {2, "IMAGE_DOTY", 2.0 * kPelletRadius, 16.0},
    {3, "IMAGE_GRPIPE2", 4.5, 128.0},
    {4, "IMAGE_BGSKEET", 80.0, 1002.0},
    {5, "IMAGE_BGSKEETL", 80.0, 1002.0},
    {6, "IMAGE_BGSKEETR", 80.0, 1002.0},
    {7, "IMAGE_BG_FF_REDLIGHT", 2.0, 118.0},
    {8, "IMAGE_BG_FF_GREENLIGHT", 2.0, 118.0},
    {9, "IMAGE_HGEAR_ORANGE", 3.5, 160.0},
    {10, "IMAGE_FLOR1", 3.0 * kTargetRadius, 127.0},
    {11, "IMAGE_FLOR2", 3.0 * kTargetRadius, 127.0},
    {12, "IMAGE_FLOR3", 3.0 * kTargetRadius, 127.0},
    {13, "IMAGE_FLOR4", 3.0 * kTargetRadius, 127.0},
    {14, "IMAGE_FLOR5", 3.0 * kTargetRadius, 127.0},
    {15, "IMAGE_FLOR6", 3.0 * kTargetRadius, 127.0},
};
constexpr int kPelletSlot = 2;
constexpr int kBarrelSlot = 3;
constexpr int kRedSlot = 7;
constexpr int kGreenSlot = 8;
constexpr int kGearSlot = 9;

// Pilot-interface channels.
constexpr int kAimCommand = 0;
constexpr int kFireByte = 0;
constexpr int kCaptureByte = 1;
constexpr int kLightsByte = 2;
constexpr int kWhistleByte = 10;
constexpr int kModeInt = 0;
// The estimates share their order with sensor reals 51 to 55: x speed, x0, acceleration, y speed,
// y0. Index 50 has no estimate, and its sensor is set to 0.
constexpr int kFirstEstimate = 51; // command reals 51 to 55
constexpr int kGravitySensor = 40;
constexpr int kSpeedSensor = 41;
constexpr int kLaunchSensors = 50; // sensor reals 50 to 55
constexpr int kCaptureTimeSensor = 63;
constexpr int kTargetXSensor = 64;
constexpr int kTargetYSensor = 65;
constexpr int kCapturesInt = 45;
constexpr int kNewTargetByte = 50;
constexpr int kTimeSensor = 255;

constexpr int kHudScore = 0;
constexpr int kHudCaptures = 11;
constexpr double kViewZoom = 2.5;
constexpr double kViewY = 24.5;

// The burst of a hit.
constexpr int kBurstParticles = 60;
constexpr double kBurstEndRadius = 35.0;
constexpr double kBurstLifetime = 2.0;
constexpr double kBurstParticleRadius = 0.15;
constexpr double kBurstPixels = 16.0;
constexpr double kBurstGravity = -5.81;

constexpr const char* kWhistle = "MissleWhistle";

// A standing target has no name: the null result makes drawTexts skip the line.
const char* modeName(int mode) {
    switch (mode) {
    case kAiming:
        return "Mode: Aiming Practice";
    case kClean:
        return "Mode: Clean Tracking Practice";
    case kNoisy:
        return "Mode: Noisy Tracking Practice";
    case kChallenge:
        return "Mode: Challenge";
    default:
        return nullptr;
    }
}

// Clears only the flight flags. The count is separate, and both callers set it to 0 themselves.
void clearPellets(State& w) {
    for (Pellet& pellet : w.pellets) {
        pellet.inFlight = false;
    }
}

// A new target: its spin and picture, its launch values (or, after the last target, the end of
// the run), and what the pilot module is told of it.
void launchTarget(Zelvane& game, State& w) {
    PilotItfBlock& block = game.pilotItf.blocks[0];
    // While a target flies the stamp is its launch time; while waiting it is the start of the
    // wait. Flight time and the launch interval are both measured from it.
    w.launchStamp = game.playClock.playTime;
    w.sinceLaunch = 0.0;
    w.launchState = kInFlight;
    game.soundPlayer.stop(kWhistle);
    // The whistle needs the pilot's flag, which wSkeetReset sets to 1, and a mode other than
    // standing.
    if (block.commandFlags[kWhistleByte] != 0 && w.mode >= 0) {
        game.soundPlayer.play(kWhistle, 0.3f);
    }
    w.spinAngle = 0.0;
    // The rate is 1.5 to 8.5 rad/s, and a second draw picks the direction.
    w.spinRate = 1.5 + 7.0 * static_cast<double>(game.random.uniform());
    if (2.0 * static_cast<double>(game.random.uniform()) - 1.0 < 0.0) {
        w.spinRate = -w.spinRate;
    }
    // Truncation gives slots 10 to 15: a draw of 0.5 gives 13, and 0.99 gives 15.94, hence 15.
    w.targetSlot = static_cast<int>(10.0 + 6.0 * static_cast<double>(game.random.uniform()));
    // The number can pass the last target here after that target was hit but an earlier one was
    // missed. The run then ends only after the usual interval, which leaves time for the last
    // burst.
    if (w.targetNumber <= w.targetsPerRun) {
        w.launch = launchValues(w.targetNumber, w.mode, game.random, w.pelletSpeed);
        w.pelletSpeed = w.launch.pelletSpeed;
    } else {
        w.runEnded = true;
    }
    // A standing target's position is told at once, because wSkeetPostItf takes captures only in
    // modes above 0.
    if (w.mode == kStanding) {
        block.sensors[kTargetXSensor] = w.launch.x0;
        block.sensors[kTargetYSensor] = w.launch.y0;
    }
    block.sensorInts[kCapturesInt] = 0;
    w.pelletGravity = kPelletGravity;
    // Pellets left from before must go: their fireTime counts from the old stamp and would be
    // wrong against the new one.
    clearPellets(w);
    block.sensorFlags[kNewTargetByte] = 1;
    block.sensors[kGravitySensor] = kPelletGravity;
    block.sensors[kSpeedSensor] = w.pelletSpeed;
    w.captures = 0;
    w.captureArmed = true;
    w.pelletCount = 0;
    w.hit = false;
    const Launch& l = w.launch;
    const double told[] = {0.0, l.v * l.cosTheta, l.x0, l.a, l.v * l.sinTheta, l.y0};
    // Only aiming practice is given the launch values. The other modes get zeros, so old values do
    // not linger in the sensors.
    for (int i = 0; i < 6; ++i) {
        block.sensors[kLaunchSensors + i] = w.mode == kAiming ? told[i] : 0.0;
    }
    for (int i = 0; i < 5; ++i) {
        block.commands[kFirstEstimate + i] = 0.0;
    }
}

// Called by fly at the first pellet that reaches the target. It starts the burst, scores, and
// opens the wait for the next target.
void hitTarget(Zelvane& game, State& w) {
    const double now = game.playClock.playTime;
    w.hit = true;
    // The burst is chosen by the target's number, so this must come before the increment below.
    // Each target has its own burst, and one may still run when the next target is hit.
    Explosion& burst = *w.explosions[static_cast<std::size_t>(w.targetNumber)];
    burst.init(kBurstParticles, Tarn::getImage("IMAGE_DOTC"), &game.view, &game.random,
               w.targetRadius, kBurstEndRadius, kBurstLifetime, kBurstParticleRadius, kBurstPixels,
               w.target.x, w.target.y, 0.0, 0.0, kBurstGravity);
    burst.start(now);
    game.soundPlayer.stop(kWhistle);
    game.soundPlayer.play("FireworkB", 1.0f);
    w.launchStamp = now;
    ++w.targetNumber;
    w.sinceLaunch = 0.0;
    ++w.hits;
    w.captureArmed = false;
    w.launchState = kWaiting;
    // Only a run without a miss gets here. kWon replaces kWaiting, so runningStep launches nothing
    // more and, as runEnded stays false, the run goes on with the winner text showing.
    if (w.hits == w.targetsPerRun) {
        w.launchState = kWon;
        game.soundPlayer.play("Cheer", 0.5f);
        mission::writePassCode(game, kPassCodeFile, kPassCodeText);
    }
}

// A miss uses up a target as a hit does but adds no score. Losing the last target ends the run in
// this same step, without waiting for the interval.
void loseTarget(Zelvane& game, State& w) {
    game.pilotItf.blocks[0].sensorFlags[kNewTargetByte] = 1;
    clearPellets(w);
    w.launchState = kWaiting;
    w.pelletCount = 0;
    game.soundPlayer.stop(kWhistle);
    game.soundPlayer.playRandomMumble(1.0f);
    w.launchStamp = game.playClock.playTime;
    ++w.targetNumber;
    w.sinceLaunch = 0.0;
    w.captureArmed = false;
    if (w.targetNumber > w.targetsPerRun) {
        w.runEnded = true;
    }
}

// The target and its pellets, t seconds after the launch.
void fly(Zelvane& game, State& w) {
    // A local copy is needed: hitTarget sets w.sinceLaunch to 0 in the middle of the loop below,
    // and the remaining pellets still have to be placed by the time since launch.
    const double t = w.sinceLaunch;
    w.target = targetAt(w.launch, w.mode, t);
    w.spinAngle = w.spinRate * t;
    // The view follows the target sideways at a fixed height; the clamps set in wSkeetInit keep it
    // inside the field.
    game.view.placeFOV(kViewZoom, w.target.x, kViewY, 0.5, 0.5);
    for (int i = 0; i < w.pelletCount; ++i) {
        Pellet& pellet = w.pellets[static_cast<std::size_t>(i)];
        if (!pellet.inFlight) {
            continue;
        }
        // fireTime is counted from the launch, so a pellet fired at 1.2 s has flown 0.8 s when t
        // is 2.0.
        const Point at = pelletAt(pellet, w.pelletSpeed, w.pelletGravity, t - pellet.fireTime);
        pellet.x = at.x;
        pellet.y = at.y;
        // One target is hit once, however many pellets reach it in the same step.
        if (!w.hit && hits(at, w.target)) {
            pellet.inFlight = false;
            hitTarget(game, w);
        }
        if (pelletLeaves(at)) {
            pellet.inFlight = false;
        }
    }
    // A target just hit is not lost as well.
    if (!w.hit && targetLost(w.target, w.mode, w.pellets, w.pelletCount, w.hit)) {
        loseTarget(game, w);
    }
}

// One running step; answers false once the run has ended.
bool runningStep(Zelvane& game, State& w) {
    const double now = game.playClock.playTime;
    w.sinceLaunch = now - w.launchStamp;
    // Bursts are updated in whatever launch state the run is in, because they play on through the
    // wait and after a win.
    for (auto& burst : w.explosions) {
        if (burst && burst->running) {
            burst->update(now);
        }
    }
    // The launch comes before the flight test, so a new target is placed at its start, with t = 0,
    // in the same step.
    if (w.launchState == kWaiting && w.sinceLaunch > w.launchInterval) {
        launchTarget(game, w);
    }
    if (w.launchState == kInFlight) {
        fly(game, w);
    }
    return !w.runEnded;
}

void drawTexts(Zelvane& game, Tarn::Graphics& g, const State& w) {
    ScreenWriter& writer = game.screenWriter;
    writer.write(g, game.hudLines[kHudScore], 0.87f, 0.97f, 1.0f);
    if (const char* name = modeName(w.mode)) {
        writer.write(g, name, 0.02f, w.mode == kAiming ? 0.97f : 0.95f, 0.9f);
    }
    if (w.mode == kClean || w.mode == kNoisy) {
        writer.write(g, game.hudLines[kHudCaptures], 0.03f, 0.9f, 0.8f);
        const char* const labels[] = {"xT0:", "vxT:", "yT0:", "vyT0:", "ayT:"};
        for (int row = 0; row < 5; ++row) {
            const float y = 0.865f - 0.035f * static_cast<float>(row);
            writer.write(g, labels[row], 0.03f, y, 0.8f);
            writer.write(g, game.hudLines[1 + 2 * row], 0.08f, y, 0.8f);
            writer.write(g, game.hudLines[2 + 2 * row], 0.16f, y, 0.8f);
        }
    }
    if (w.launchState == kWon) {
        // The writer belongs to the game, so the larger font is set back after this one text.
        writer.setFont("WhiteOnBlack26");
        writer.writeCentered(g, "Winner!", 0.5f, 0.55f, 1.2f);
        writer.setFont("WhiteOnBlack18");
    }
}

} // namespace

// Puts the run back to target 1, waiting, with no score. The trigger starts armed but the capture
// does not: launchTarget arms it, so nothing can be captured before the first target.
void Zelvane::wSkeetReset() {
    State& w = state();
    w.launchInterval = kLaunchInterval;
    w.targetRadius = kTargetRadius;
    w.pelletRadius = kPelletRadius;
    w.pelletGravity = kPelletGravity;
    w.pelletSpeed = kPelletSpeed;
    w.aim = kStartAim;
    w.targetNumber = 1;
    w.targetsPerRun = kTargetsPerRun;
    w.pelletsPerTarget = kPelletsPerTarget;
    w.hits = 0;
    w.captures = 0;
    w.launchState = kWaiting;
    w.triggerArmed = true;
    w.captureArmed = false;
    w.pellets = {};
    w.pelletCount = 0;
    w.mode = kAiming;
    w.launch = Launch{};
    w.target = Point{};
    w.hit = false;
    w.launchStamp = 0.0;
    w.sinceLaunch = 0.0;
    w.lastCapture = 0.0;
    w.lights = false;
    w.runEnded = false;

    PilotItfBlock& block = pilotItf.blocks[0];
    block.commandFlags[kCaptureByte] = 0;
    block.commandFlags[kWhistleByte] = 1;
    for (int i = 0; i < 5; ++i) {
        block.commands[kFirstEstimate + i] = 0.0;
    }
    block.sensorFlags[kNewTargetByte] = 1;
    block.sensorInts[kCapturesInt] = 0;
}

void Zelvane::wSkeetInit() {
    State& w = state();
    // The interface data is set up before wSkeetReset, which then writes this world's own starting
    // values into the block.
    initItfData();
    wSkeetReset();
    setWorldNames({"Skeet", "skeet"});
    loadWorldGroup(kGroup, "Loading Skeet resources");

    view.setDomain(200.0, 200.0);
    view.clampTop = true;
    view.topMax = 200.0;
    view.clampBottom = true;
    view.bottomMin = -5.5;
    view.clampLeft = true;
    view.leftMin = -70.0;
    view.clampRight = true;
    view.rightMax = 70.0;
    view.placeFOV(kViewZoom, -70.0, kViewY, 0.5, 0.5);

    mission::readBoundary(*this, kBoundaryPath, "wSkeetInit: Unable to load boundary init file.");
    // Scenery: read and drawn with the other crafts, never stepped.
    mission::readCraft(*this, kCraftPath, 10.0, 10.0, 0.0,
                       "wSkeetInit: Unable to load TinkerToy init file.");

    mission::FrameLengths lengths;
    lengths.intro = 1.0f;
    lengths.outro = 1.0f;
    mission::writeFrameDefaults(*this, lengths);

    for (const SceneImage& image : kSceneImages) {
        imageManager.setImage(image.slot, image.id, image.metres, image.pixels);
    }
    // Fresh bursts for the run. hitTarget dereferences its entry without a test, so they must
    // exist before the world runs.
    for (auto& burst : w.explosions) {
        burst = std::make_unique<Explosion>();
    }

    locRecorder.setUp(&view, mouse, nullptr);

    keyManager.createLogEntry("NewWorld,Skeet");
    worldLive = true;
}

void Zelvane::wSkeetUpdate(double step) {
    (void)step;
    State& w = state();
    mission::FrameRules rules;
    rules.surveyPreamble = false;
    mission::FrameHooks hooks;
    // The stamp is taken on entering running, so the first target comes one launch interval later
    // and the intro does not count. The mode is read only here; a later change of the command has
    // no effect on the current run.
    hooks.enterRunning = [this, &w] {
        w.launchState = kWaiting;
        w.launchStamp = playClock.playTime;
        const int read = pilotItf.blocks[0].commandInts[kModeInt];
        consoleLine("mode: " + std::to_string(read));
        w.mode = clampMode(read);
    };
    // The end of a run ends the running step as a crash does: a fade-out with the restart flag
    // still set, so the world is entered again for a new run; a quit request wins over it.
    mission::runUpdate(*this, rules, hooks, [this, &w] { return runningStep(*this, w); });
}

bool Zelvane::wSkeetPreItf(double step) {
    (void)step;
    State& w = state();
    PilotItfBlock& block = pilotItf.blocks[0];
    // During a wait this is the time since the last hit or loss, not since a launch.
    block.sensors[kTimeSensor] = w.sinceLaunch;
    locRecorder.update();
    const double* c = block.commands;
    const Launch& l = w.launch;
    // The second number counts finished targets: with two hits and one miss the current target is
    // 4 and the line reads 2/3.
    hudLines[kHudScore] = formatHudLine("Score: %i/%i", w.hits, w.targetNumber - 1);
    // The rows follow the screen's order, x0, vx, y0, vy, a, which differs from the order of the
    // command reals; hence the mixed indices.
    const double pairs[][2] = {{l.x0, c[52]},
                               {l.v * l.cosTheta, c[51]},
                               {l.y0, c[55]},
                               {l.v * l.sinTheta, c[54]},
                               {l.a, c[53]}};
    for (int row = 0; row < 5; ++row) {
        hudLines[1 + 2 * row] = formatHudLine("%.2f", pairs[row][0]);
        hudLines[2 + 2 * row] = formatHudLine("%.2f", pairs[row][1]);
    }
    hudLines[kHudCaptures] = formatHudLine("Data Captures: %i", w.captures);
    mission::publishKeys(*this);
    return w.launchState == kInFlight && !w.hit;
}

void Zelvane::wSkeetPostItf(double step) {
    (void)step;
    State& w = state();
    PilotItfBlock& block = pilotItf.blocks[0];
    const double now = playClock.playTime;
    w.aim = clampAim(block.commands[kAimCommand]);

    // One press fires one pellet: the trigger is armed again only when the flag has returned to 0
    // and pellets remain. After the last allowed pellet it stays unarmed until the count is set
    // back to 0.
    if (w.triggerArmed && block.commandFlags[kFireByte] != 0) {
        if (w.pelletCount < kPelletEntries) {
            w.triggerArmed = false;
            soundPlayer.play("Pop1", 1.0f);
            Pellet& pellet = w.pellets[static_cast<std::size_t>(w.pelletCount)];
            pellet.cosAim = std::cos(w.aim);
            pellet.sinAim = std::sin(w.aim);
            pellet.fireTime = now - w.launchStamp;
            pellet.x = 0.0;
            pellet.y = 0.0;
            pellet.inFlight = true;
            ++w.pelletCount;
        }
    } else if (!w.triggerArmed && block.commandFlags[kFireByte] == 0 &&
               w.pelletCount < w.pelletsPerTarget) {
        w.triggerArmed = true;
    }

    // Hits and losses disarm the capture, and it is armed only by a launch or in flight, so a
    // reading is always of a flying target.
    if (w.captureArmed && block.commandFlags[kCaptureByte] != 0 && w.mode > 0) {
        w.captureArmed = false;
        soundPlayer.play("ElectricBeep", 0.1f);
        w.lastCapture = now;
        block.sensors[kCaptureTimeSensor] = w.sinceLaunch;
        double x = w.target.x;
        double y = w.target.y;
        // Noise goes only into the values told to the pilot, in noisy tracking and the challenge.
        // The target's true position, used by the hit test, is untouched.
        if (w.mode >= kNoisy) {
            x = withNoise(static_cast<float>(x), random);
            y = withNoise(static_cast<float>(y), random);
        }
        block.sensors[kTargetXSensor] = x;
        block.sensors[kTargetYSensor] = y;
        ++w.captures;
        block.sensorInts[kCapturesInt] = w.captures;
    }
    // Unlike the trigger, this needs no release: a flag held at 1 gives a new capture each time
    // kCaptureGap has passed.
    if (!w.captureArmed && w.launchState == kInFlight && now - w.lastCapture > kCaptureGap) {
        w.captureArmed = true;
    }

    w.lights = block.commandFlags[kLightsByte] != 0;
    // The new-target flag, set at a launch or a loss, stays up through the wait and is lowered
    // here once a target is flying.
    if (w.launchState == kInFlight) {
        block.sensorFlags[kNewTargetByte] = 0;
    }
}

void Zelvane::wSkeetDraw(Tarn::Graphics& g) {
    State& w = state();
    const double c = std::cos(w.aim);
    const double s = std::sin(w.aim);
    const float depth = g.getZ();

    g.setZ(0.28f);
    // Gear and barrel sit behind the origin, opposite the aim: at an aim of 0 the gear is at
    // (-3.5, 0) and the barrel at (-1.7, 0). The gear turns against the barrel, one and a half
    // times as far.
    imageManager.draw(g, kGearSlot, 0, -3.5 * c, -3.5 * s, -1.5 * w.aim);

    g.setZ(0.3f);
    if (w.launchState == kInFlight && !w.hit) {
        imageManager.draw(g, w.targetSlot, 0, w.target.x, w.target.y, w.spinAngle);
    }
    if (w.launchState == kInFlight) {
        for (const Pellet& pellet : w.pellets) {
            if (pellet.inFlight) {
                imageManager.draw(g, kPelletSlot, 0, pellet.x, pellet.y, 0.0);
            }
        }
    }
    imageManager.draw(g, kBarrelSlot, 0, -1.7 * c, -1.7 * s, w.aim);
    for (const auto& burst : w.explosions) {
        if (burst && burst->running) {
            burst->draw(g);
        }
    }

    g.setZ(0.36f);
    imageManager.draw(g, 4, 0, 0.0, -2.459, 0.0);
    imageManager.draw(g, 5, 0, -57.4, -1.009, 0.0);
    imageManager.draw(g, 6, 0, 57.4, -1.009, 0.0);

    g.setZ(0.38f);
    const int light = w.lights ? kGreenSlot : kRedSlot;
    imageManager.draw(g, light, 0, -6.3, 1.3, 0.0);
    imageManager.draw(g, light, 0, 6.3, 1.3, 0.0);

    g.setZ(0.4f);
    drawTexts(*this, g, w);

    // The caller's depth is restored before the boundary patches are drawn, so they take that
    // depth and not the text's.
    g.setZ(depth);
    boundary.drawPatches(g);
}

void Zelvane::wSkeetDrawOverlay(Tarn::Graphics& g) {
    mission::drawMissionVeil(*this, g, false);
}

void Zelvane::wSkeetDestroy() {
    State& w = state();
    mission::destroyMission(*this, kGroup, "Unloading Skeet resources");
    // After the craft, the bursts; after the boundary, the point picker.
    for (auto& burst : w.explosions) {
        burst.reset();
    }
    locRecorder.close();
}
