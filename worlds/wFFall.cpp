// World 1, the free-fall docking mission: its display file and stage machine (worlds/wFFall.h),
// and the world's own functions of the game object.
#include "worlds/wFFall.h"

#include "equations/ExpressionBounds.h"
#include "equations/SimpleItf.h"
#include "framework/Environment.h"
#include "framework/Graphics.h"
#include "framework/ResourceManager.h"
#include "framework/TextNumbers.h"
#include "game/Console.h"
#include "game/Fade.h"
#include "game/HudText.h"
#include "game/Zelvane.h"
#include "physics/BdyPatch.h"
#include "physics/TinkerToy.h"
#include "platform/RegularFile.h"
#include "toolkit/DataPlot.h"
#include "toolkit/WorldImage.h"
#include "worlds/missionServices.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <sstream>

namespace freefall {

// Names and order are a contract with the values array in wFFallPreItf: Eval receives plain
// numbers by position, so a name added or moved here needs the same change there, and
// kVariableCount must agree.
const char* const kVariableList = "y,yBot,yTgt,vy,m";

DisplayTable::DisplayTable() {
    // An END in the first record makes shown() return 0, so a table that was never read displays
    // nothing.
    records[0].keyword = "END";
}

bool DisplayTable::read(const platform::FileRead& file, std::ostream& console) {
    std::string text;
    // Records and parsers are touched only after the text is in hand, so a false return leaves
    // whatever an earlier read put in the table.
    if (!platform::readFileIfThere(file, text, console, "Parse file")) {
        return false;
    }
    console << "Parse file found." << std::endl;
    std::istringstream in(text);
    readText(in, console);
    return true;
}

// Each line is split at its first two colons, and anything after the second belongs to the
// expression, further colons included. "Display:Height:y" gives keyword Display, label Height and
// expression y. Because fields outlives the loop body, a blank line straight after that one counts
// as a second, identical display. Lines with another keyword take no slot but still change what
// later lines inherit.
void DisplayTable::readText(std::istream& in, std::ostream& console) {
    // The fields of the line before: a line without a colon keeps all three, a line with one
    // colon only the label and the expression.
    DisplayRecord fields;
    std::size_t count = 0;
    bool overflowReported = false;
    std::string line;
    while (std::getline(in, line)) {
        // A file saved with carriage returns reads as the same file.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::size_t first = line.find(':');
        if (first != std::string::npos) {
            fields.keyword = line.substr(0, first);
            const std::size_t second = line.find(':', first + 1);
            if (second != std::string::npos) {
                fields.label = line.substr(first + 1, second - first - 1);
                fields.expression = line.substr(second + 1);
            }
        }
        if (fields.keyword != "Display") {
            continue;
        }
        // Slots past the limit are dropped while the reading goes on, and only the first one
        // dropped is reported. The message spells the limit out as a word, so it has to change
        // together with kMaxDisplays.
        if (count == kMaxDisplays) {
            if (!overflowReported) {
                console << "Parse file: only four displays are shown; ignoring " << fields.label
                        << std::endl;
                overflowReported = true;
            }
            continue;
        }
        DisplayRecord& record = records[count];
        record = fields;
        if (!parseReportingOnConsole(parsers[count], record.expression, kVariableList, console)) {
            // A failed expression still uses up its slot. Since shown() stops at the first record
            // that is not Display, this hides the later displays too: with a bad second expression
            // only the first is shown.
            record.keyword = "None";
        }
        ++count;
    }
    // count can equal kMaxDisplays here, so records needs one element more than there are
    // displays. The marker also cuts off records left from a longer, earlier read.
    records[count].keyword = "END";
}

// Counts the unbroken run of Display records from the front. The bound is tested before the record
// is read, so a full table ends the loop without looking at its END marker.
int DisplayTable::shown() const {
    int n = 0;
    while (n < kMaxDisplays && records[static_cast<std::size_t>(n)].keyword == "Display") {
        ++n;
    }
    return n;
}

// Runs the mission's stage machine for one step. The blocks are separate tests in stage order, so
// a change to a later stage takes effect within the same call: a craft first seen in the port goes
// from approach to holding and has its first bit of hold time counted at once. A change to an
// earlier stage, such as docked to leftEarly, is acted on in the next call. Sounds and results go
// through events, which keeps the game object out of the logic.
void advanceStages(StageState& s, BdyPatch& port, const CraftFacts& craft, double dt,
                   double runTime, StageEvents& events) {
    const bool inPort = port.occupied;
    if (s.stage == approach) {
        events.stopHydraulics();
        if (inPort) {
            s.stage = holding;
            events.startHydraulics();
        }
    }
    if (s.stage == holding) {
        // The timer runs down at half speed here and refills at full speed in leftEarly. With 1.5
        // left on it the craft must hold for 3 seconds, while 1.5 seconds away gives the same
        // amount back.
        s.dockTimer -= 0.5 * dt;
        if (!inPort) {
            s.stage = leftEarly;
            events.stopHydraulics();
            events.startHydraulics();
            ++s.failedAttempts;
        } else if (s.dockTimer <= 0.0) {
            s.stage = docked;
            // Clears the small overshoot below zero. The timer is also the angle of the docking
            // arm, so the arm rests at exactly 0 while docked.
            s.dockTimer = 0.0;
            // The port's own timing starts from the game time at docking, not from the moment the
            // craft entered. The docked stage then waits for port.complete, which this function
            // only reads.
            port.enterTime = runTime;
            port.timed = true;
            events.stopHydraulics();
            events.playGulp();
        }
    }
    if (s.stage == leftEarly) {
        // An empty port refills the timer from where it stood. Coming back before it is full
        // resumes the hold with the amount reached, and only a full refill returns to approach.
        if (!inPort) {
            s.dockTimer += dt;
        }
        if (inPort) {
            s.stage = holding;
            events.stopHydraulics();
            events.startHydraulics();
        } else if (s.dockTimer >= kDockTimerStart) {
            s.stage = approach;
            events.stopHydraulics();
        }
    }
    if (s.stage == docked) {
        if (inPort) {
            s.wheelPhase += dt;
            if (s.wheelPhase >= 6.283) {
                // The test value lies just under a full turn, so the phase may land slightly below
                // zero, at about -0.0002. That does no harm to an angle.
                s.wheelPhase -= 6.2831854;
            }
        }
        if (!inPort) {
            // The timer is 0 when a docked craft leaves, so the refill starts from nothing. Being
            // away for 0.4 seconds costs about 0.8 seconds of renewed holding before it docks
            // again.
            s.stage = leftEarly;
            port.timed = false;
            events.stopGulp();
            events.startHydraulics();
            ++s.failedAttempts;
        } else if (port.complete) {
            s.stage = undocking;
            events.stopGulp();
            port.active = false;
            events.portCompleted();
            events.startHydraulics();
            // From here the target is the pad, so the y read-out and the pilot's yTgt, both
            // measured from targetY, jump to height over the pad.
            s.targetY = kPadLevel;
        }
    }
    if (s.stage == undocking) {
        // Winds the timer back up at the speed it ran down, which swings the arm away again. The
        // landing checks wait until this is finished.
        s.dockTimer += 0.5 * dt;
        if (s.dockTimer >= kDockTimerStart) {
            s.stage = descent;
            events.stopHydraulics();
        }
    }
    if (s.stage == descent) {
        // Stamps the moment the second contact is made. A bounce that loses a contact and regains
        // it stamps again, so the half second below has to be continuous: touching at 12.0 counts
        // as on the pads once the clock passes 12.5, provided no mass was lost.
        if (craft.landContacts == 2 && craft.landContactsPrev < 2) {
            s.touchdownTime = craft.clock;
        }
        if (craft.landContacts == 2 && craft.massesLost == 0 &&
            craft.clock - s.touchdownTime > 0.5) {
            s.stage = onPads;
            events.playAnticipation();
        }
    }
    if (s.stage == onPads) {
        if (craft.landContacts < 2) {
            s.stage = descent;
            events.stopAnticipation();
        } else if (craft.thrust < 0.05 && craft.speed < 0.001) {
            s.stage = settling;
            // The one second of rest is counted from here. If thrust or speed rises above its
            // limit the stage falls back to onPads, and the next rest takes a new stamp, so short
            // pauses do not add up.
            s.settleTime = craft.clock;
        }
    }
    if (s.stage == settling) {
        if (craft.landContacts < 2) {
            s.stage = descent;
        } else if (craft.thrust > 0.05 || craft.speed > 0.001) {
            s.stage = onPads;
        } else if (craft.clock - s.settleTime > 1.0) {
            s.stage = landed;
            events.playCheer();
            // Must be set before the landed block runs, because events.landed() reports the time
            // through elapsedTime().
            s.landingTime = craft.clock;
        }
    }
    if (s.stage == landed) {
        // Reached in the same call that sets landed, and the stage moves straight on to complete.
        // The results are therefore written once, and a caller looking between steps sees settling
        // followed by complete.
        events.landed();
        s.stage = complete;
    }
}

double elapsedTime(const StageState& state, double craftClock) {
    // A negative landingTime stands for not landed yet. Until then the craft's clock is shown, and
    // afterwards the time stays frozen at the landing.
    return state.landingTime >= 0.0 ? state.landingTime : craftClock;
}

} // namespace freefall

// The world's own functions.

namespace {

using namespace freefall;

constexpr double kDomainWidth = 92.04;
constexpr double kDomainHeight = 250.0;
constexpr double kStartY = 243.0;
constexpr double kGravity = -2.0;
constexpr float kIntroSeconds = 4.0f;
constexpr float kOutroSeconds = 1.8f;
constexpr float kVeilInSeconds = 0.8f;
constexpr double kIntroZoom = 5.0;
// The intro zooms from kIntroZoom by 3.4 in wFFallRun, and 5.0 - 3.4 = 1.6 meets this value, so
// the view does not jump when play begins. Changing either zoom means changing that 3.4 as well.
constexpr double kRunZoom = 1.6;
constexpr int kVelocityTrace = 3;
constexpr int kAccelerationTrace = 4;
constexpr int kTimeSensor = 255;
constexpr int kMassSensor = 254;

// The scene's pictures: width in metres and in pixels.
enum Picture {
    // These enumerators index both kPictures and FreeFallMission::pictures, so their order must
    // match the table below.
    top,
    upperLeft,
    lowerLeft,
    upperRight,
    lowerRight,
    gray,
    pad,
    padLamp,
    redLight,
    shelf,
    gift,
    hump,
    nub,
    arm,
    stationLamp,
    lampGlow,
    sign,
    propeller,
    smallWheel,
    gear,
    bigWheel,
};
struct PictureSpec {
    const char* id;
    double metres;
    double pixels;
};
constexpr PictureSpec kPictures[] = {
    {"IMAGE_BG_FFTOP", 92.04, 800},      {"IMAGE_BG_FFUL", 29.796, 130},
    {"IMAGE_BG_FFLL", 37.62, 164},       {"IMAGE_BG_FFUR", 36.01, 157},
    {"IMAGE_BG_FFLR", 54.416, 237},      {"IMAGE_BG_FFGRAY", 92.04, 8},
    {"IMAGE_BG_FF_LPAD", 17.49, 304},    {"IMAGE_BG_FF_LLAMP", 40.38, 702},
    {"IMAGE_BG_FF_REDLIGHT", 4.78, 118}, {"IMAGE_BG_FF_SHELF", 6.62, 115},
    {"IMAGE_BG_FF_REGALO", 4.26, 74},    {"IMAGE_BG_FF_HUMP", 4.72, 82},
    {"IMAGE_BG_FF_NUB", 5.41, 94},       {"IMAGE_BG_FF_PIPE", 13.06, 227},
    {"IMAGE_BG_FF_HILAMP", 15.19, 264},  {"IMAGE_BG_FF_HILAMPGLOW", 26.0, 452},
    {"IMAGE_BG_FF_SIGN", 19.26, 335},    {"IMAGE_PROP", 13.0, 256},
    {"IMAGE_WHEEL2BLACK", 4.5, 128},     {"IMAGE_GEAR1BLACK", 7.0, 218},
    {"IMAGE_WHEEL1BLACK", 7.0, 256},
};
// Guards the number of entries only. Two swapped rows would still compile and draw the wrong
// pictures.
static_assert(std::size(kPictures) == std::tuple_size_v<decltype(FreeFallMission::pictures)>);

// Where a picture turns: not at all, or by a factor of one of the world's phases.
enum class Turn { none, wheel, dockTimer, spinner };
// One fixed picture of the scene, with its position in world metres. factor multiplies the phase
// chosen by turn and is ignored for Turn::none. For wheel and spinner it should be a whole number:
// those phases drop back by a full turn, and a factor of 1.5 would make the picture jump by half a
// turn each time.
struct Placement {
    float depth;
    Picture picture;
    double x;
    double y;
    Turn turn;
    double factor;
};
// The docking arm is placed apart (it turns about its pivot), between the rocks and the nub.
constexpr Placement kBehind[] = {
    {0.0f, gray, 46.02, 120.8, Turn::none, 0},
    {0.03f, padLamp, 48.72, 16.51, Turn::none, 0},
    {0.03f, lampGlow, 44.17, 124.05, Turn::none, 0},
    {0.04f, redLight, 37.275, 14.63, Turn::none, 0},
    {0.04f, redLight, 54.765, 14.63, Turn::none, 0},
    {0.04f, shelf, 60.02, 19.15, Turn::none, 0},
    {0.04f, stationLamp, 26.35, 140.21, Turn::none, 0},
    {0.04f, sign, 28.7, 95.0, Turn::none, 0},
    {0.04f, smallWheel, 28, 127, Turn::wheel, 3},
    {0.04f, smallWheel, 31, 125, Turn::wheel, -3},
    {0.04f, gear, 30, 116, Turn::dockTimer, -3},
    {0.04f, bigWheel, 35.26, 8, Turn::spinner, -2},
    {0.05f, top, 46.02, 215.48, Turn::none, 0},
    {0.05f, upperLeft, 14.9, 155.78, Turn::none, 0},
    {0.05f, lowerLeft, 18.81, 64.37, Turn::none, 0},
    {0.05f, upperRight, 74.04, 140.31, Turn::none, 0},
    {0.05f, lowerRight, 64.832, 37.73, Turn::none, 0},
};
constexpr Placement kInFront[] = {
    {0.06f, gift, 58.85, 22.49, Turn::none, 0},
    {0.06f, hump, 36.12, 7.51, Turn::none, 0},
    {0.06f, nub, 31.99, 118.21, Turn::none, 0},
    {0.06f, propeller, 20.48, 244.94, Turn::spinner, -3},
};
// The docking arm's pivot and its picture's centre from it at angle 0.
constexpr double kArmPivotX = 33.08;
// At angle 0 the picture's centre is at (33.08 + 7.2, 118.61 - 0.805) = (40.28, 117.805).
// wFFallDrawScene rotates that offset about the pivot, so a quarter turn puts it at (33.885,
// 125.81).
constexpr double kArmPivotY = 118.61;
constexpr double kArmAlong = 7.2;
constexpr double kArmBelow = 0.805;

// What the stages do in the game.
class GameStages : public StageEvents {
public:
    // Keeps only a reference to the game. wFFallStages builds one on the stack for each step, so
    // it must carry no state from step to step.
    explicit GameStages(Zelvane& game) : game_(game) {}
    void startHydraulics() override { game_.soundPlayer.startHydraulics(); }
    void stopHydraulics() override { game_.soundPlayer.stopHydraulics(); }
    void playGulp() override { game_.soundPlayer.play("Gulp", 1.0f); }
    void stopGulp() override { game_.soundPlayer.stop("Gulp"); }
    void portCompleted() override {
        game_.soundPlayer.playRandomGleeShort(1.0f);
        // Ends the fragile phase begun in wFFallInit: once the port is completed, wall contacts
        // stop being lethal.
        game_.crafts[0]->lethalContact = false;
    }
    void playAnticipation() override { game_.soundPlayer.play("Anticipation", 1.0f); }
    void stopAnticipation() override { game_.soundPlayer.stop("Anticipation"); }
    void playCheer() override { game_.soundPlayer.play("Cheer", 1.0f); }
    // Freezes the results as text for the overlay, then logs them and writes the pass code. The
    // loading is a ratio, so 0.753 is shown as 75.3%, while the log gets the plain ratio. The
    // result of writing the pass code decides what the overlay shows for the file.
    void landed() override {
        FreeFallMission& w = game_.freeFall;
        const TinkerToy& craft = *game_.crafts[0];
        const double loading = craft.maxStressRatio;
        const double elapsed = elapsedTime(w.stages, craft.time);
        w.peakLoading = formatHudLine("%.1f%%", 100.0 * loading);
        w.elapsed = formatHudLine("%.2f sec", elapsed);
        w.failed = formatHudLine("%i", w.stages.failedAttempts);
        game_.keyManager.createLogEntry("Event,WorldComplete,maxLoading," +
                                        Tarn::realText(loading) + ",elapsedTime," +
                                        Tarn::realText(elapsed) + ",failedZellaidAttempts," +
                                        std::to_string(w.stages.failedAttempts));
        w.passCodeWritten = game_.keyManager.genPassCodeDefault("PassCode,FreeFall");
    }

private:
    Zelvane& game_;
};

// Mass i of body 0's motion; a craft without it prints the accessor's line and gives zeros.
MassMotion massMotion(TinkerToy& craft, int i) {
    MassMotion m;
    craft.getMassDat(0, i, m.x, m.y, m.vx, m.vy, m.ax, m.ay);
    return m;
}

MassMotion centreMotion(TinkerToy& craft) {
    MassMotion m;
    craft.getCGDat(0, m.x, m.y, m.vx, m.vy, m.ax, m.ay);
    return m;
}

} // namespace

void freefall::formatReadouts(FreeFallMission& w, const double* sensors, const MassMotion& cg,
                              double craftClock) {
    // Reads slots 64 to 67 and the mass slot, so the caller has to fill those sensors first.
    // Position and velocity come from the sensors, acceleration directly from the centre of mass.
    w.x = formatHudLine("x: %+.2f m", sensors[64]);
    w.y = formatHudLine("y: %+.2f m", sensors[65]);
    // The small offset keeps a tiny negative value from showing as -0.00: -0.000001 becomes
    // +0.000009 and prints as +0.00. The acceleration in x gets the same treatment.
    w.vx = formatHudLine("vx: %+.2f m/s", sensors[66] + 0.00001);
    w.vy = formatHudLine("vy: %+.2f m/s", sensors[67]);
    w.ax = formatHudLine("ax: %+.2f m/s", cg.ax + 0.000001);
    w.ay = formatHudLine("ay: %+.2f m/s", cg.ay);
    w.time = formatHudLine("Time: %.2f sec", elapsedTime(w.stages, craftClock));
    w.mass = formatHudLine("Total Mass: %.2f kg", sensors[kMassSensor]);
}

void Zelvane::wFFallInit() {
    setUpPilotBlock(false);
    setWorldNames({"free fall", "Free Fall", "Free-Fall", "free-fall", "FreeFall", "freeFall"});
    // Has to come before the lines below: it creates crafts[0] and replaces the whole freeFall
    // state, which would discard a sparkler made earlier.
    wFFallSetUp();
    // Fragile until docked: every wall contact takes the touching mass.
    crafts[0]->lethalContact = true;
    wFFallReadParseFile();

    keyManager.createLogEntry("NewWorld,FreeFall");
    worldLive = true;

    // The pass code of an earlier landing is not this entry's.
    if (!platform::replaceFile(workingFolder + "passcode.txt", "None\n")) {
        // A failed reset is only reported, and the mission starts all the same.
        consoleLine("wFFallInit: Unable to reset passcode.txt");
    }

    FreeFallMission& w = freeFall;
    w.sparkler = std::make_unique<Sparkler>();
    w.sparkler->x = 40.0;
    w.sparkler->y = 240.0;
    w.sparkler->init(Tarn::getImage("IMAGE_SPARK8YW"), &view, &random, 0.5, 2.0, 0.08, 8.0,
                     kGravity);
}

void Zelvane::wFFallSetUp() {
    FreeFallMission& w = freeFall;

    // The plots are an owned array, so those of the world before are deleted before this world's
    // single plot replaces them. plotCount must follow the array's real size.
    delete[] pilotItf.plots;
    pilotItf.plots = new DataPlot[1];
    pilotItf.plotCount = 1;
    pilotItf.plots[0].init(screenWidthF, screenHeightF, 0.9f, true, 0.8f, 0.02f, 0.99f, 0.2f);

    view.setDomain(kDomainWidth, kDomainHeight);
    view.clampTop = true;
    view.topMax = kDomainHeight;
    view.clampBottom = true;
    view.bottomMin = 0.0;
    view.fitVertical(1.0, kIntroZoom, kTargetX, kStartY, kDomainHeight, 0.8);

    // The port is patch 0: a boundary without it cannot be played.
    if (!boundary.init(programFolder + kBoundaryPath) || boundary.patches.empty()) {
        fatalError("wFFallInit: Unable to load boundary init file.");
    }
    BdyPatch& port = boundary.patches[0];
    port.active = true;
    // Timing stays off until advanceStages sees the craft dock, so merely passing through the port
    // does not start it.
    port.timed = false;
    port.sounds = false;

    crafts = new TinkerToy*[1];
    crafts[0] = new TinkerToy(&view, &pilotItf.blocks[0], &boundary, &craftSounds, &random);
    if (!crafts[0]->readModelFile(programFolder + kCraftPath, kTargetX, kStartY, 0.0)) {
        fatalError("wFreeFallInit: Unable to load TinkerToy init file.");
    }
    TinkerToy& craft = *crafts[0];
    craft.setGravity(kGravity);

    // Resets stages, read-outs and counters from an earlier entry. It must precede the mass and
    // the pictures, which are filled in below and would otherwise be wiped.
    w = FreeFallMission{};
    w.totalMass = craft.bodyMassInitial[0];
    pilotItf.blocks[0].sensors[kMassSensor] = w.totalMass;

    // Negative means the intro has not begun. The first step in wFFallRun replaces it with the
    // world clock, so loading time does not shorten the intro.
    introStart = -1.0f;
    introLength = kIntroSeconds;
    outroLength = kOutroSeconds;
    nextWorld = 0;
    // 1 is the intro, 2 is play and 3 is the closing fade.
    worldState = 1;
    // Q and Back leave; the world pauses with its own button.
    playClock.enableQuit();

    for (std::size_t i = 0; i < std::size(kPictures); ++i) {
        w.pictures[i].image = Tarn::getImage(kPictures[i].id);
        w.pictures[i].scale = view.getNomObjScale(kPictures[i].metres, kPictures[i].pixels);
    }
    resetPauseSwitch();
}

void Zelvane::wFFallReadParseFile() {
    freeFallDisplays.read(entryDataFile(dataFolder + kDisplayFile), std::cout);
}

// Prepares what the pilot sees for this step: raw sensors first, then the plot, the text read-outs
// and the pilot's own displays, which all draw on those values. Returns false only in the step in
// which the back button asks to quit.
bool Zelvane::wFFallPreItf(double step) {
    (void)step;
    FreeFallMission& w = freeFall;
    PilotItfBlock& block = pilotItf.blocks[0];
    TinkerToy& craft = *crafts[0];
    double* sensors = block.sensors;

    sensors[kTimeSensor] = playClock.gameTime;
    const MassMotion m0 = massMotion(craft, 0);
    const double motion0[] = {m0.x, m0.y, m0.vx, m0.vy, m0.ax, m0.ay};
    // Each motion fills six consecutive slots in the order x, y, vx, vy, ax, ay: the centre of
    // mass from 122, mass 0 from 128 and mass 1 from 134. The height of mass 1 is thus in slot
    // 135.
    std::copy(std::begin(motion0), std::end(motion0), sensors + 128);
    consoleLine(Tarn::realText(m0.vx));
    const MassMotion m1 = massMotion(craft, 1);
    const double motion1[] = {m1.x, m1.y, m1.vx, m1.vy, m1.ax, m1.ay};
    std::copy(std::begin(motion1), std::end(motion1), sensors + 134);
    const MassMotion cg = centreMotion(craft);
    const double motionG[] = {cg.x, cg.y, cg.vx, cg.vy, cg.ax, cg.ay};
    std::copy(std::begin(motionG), std::end(motionG), sensors + 122);
    // The relative position is that of mass 1, while the two velocities beside it belong to the
    // centre of mass.
    sensors[64] = m1.x - kTargetX;
    sensors[65] = m1.y - w.stages.targetY;
    sensors[66] = cg.vx;
    sensors[67] = cg.vy;
    mission::publishKeys(*this);

    // Nothing is plotted during the intro, since gameTime is set back to 0 when it ends, or during
    // a pause.
    if (worldState != 1 && hubPauseToggle == 0) {
        const auto t = static_cast<float>(playClock.gameTime);
        pilotItf.plots[0].input(kVelocityTrace, t, static_cast<float>(cg.vy));
        pilotItf.plots[0].input(kAccelerationTrace, t, static_cast<float>(cg.ay));
    }

    formatReadouts(w, sensors, cg, craft.time);
    w.distance = formatHudLine("%.2f m", m1.y - kPadLevel);

    const double heightOverPad = m1.y - kPadLevel;
    // In the order of kVariableList. y and yBot are the same height over the pad. yTgt differs
    // from them only until undocking moves the target to the pad. m is the mass taken at setup.
    const double values[kVariableCount] = {heightOverPad, heightOverPad, m1.y - w.stages.targetY,
                                           cg.vy, w.totalMass};
    w.displayCount = 0;
    const int shown = freeFallDisplays.shown();
    for (int k = 0; k < shown; ++k) {
        const std::size_t slot = static_cast<std::size_t>(std::min(k, kMaxDisplays - 1));
        const double value = freeFallDisplays.parsers[slot].Eval(values);
        PilotItfNames::Display& display = pilotItf.names.displays[slot];
        // Marks the slot as filled, since the scene skips any slot whose kind is not 1.
        display.kind = 1;
        display.label = formatHudLine(
            "%s: %.2f", freeFallDisplays.records[static_cast<std::size_t>(k)].label.c_str(), value);
        ++w.displayCount;
    }

    const PilotItfCallbacks& callbacks = pilotItf.callbacks;
    // Testing quitRequest keeps a held button from asking and logging again while a request
    // stands. The shutdown is logged only before landing, which relies on the stages before landed
    // having smaller enum values.
    if (callbacks.pilotJoystickBack(0) != 0 && pilotItf.names.quitRequest == 0) {
        callbacks.pilotRequestQuit();
        if (w.stages.stage < landed) {
            keyManager.createLogEntry("Event,UserShutdown,auxInts0," +
                                      std::to_string(w.stages.stage) + "\n");
        }
        return false;
    }
    return true;
}

void Zelvane::wFFallUpdate(double step) {
    wFFallRun(step, true);
}

// Advances the world by one step according to worldState. The intro returns early until its time
// is up, and the step that ends it goes straight on into play. With mission false the craft is
// simply stepped, without sparkler, stages or crash log.
void Zelvane::wFFallRun(double step, bool mission) {
    FreeFallMission& w = freeFall;
    runPauseSwitch();
    w.spinnerPhase += step;
    // The spinner's factors are whole numbers, so dropping a full turn leaves the pictures where
    // they were: 6.3 becomes about 0.017.
    if (w.spinnerPhase > 6.3) {
        w.spinnerPhase -= 6.2831852;
    }

    const float clock = playClock.worldClock;
    if (worldState == 1) {
        if (introStart < 0.0f) {
            introStart = clock;
            soundPlayer.loopMusic("MINI_OTTBB", 1.0f, true);
        }
        const float elapsed = clock - introStart;
        if (elapsed < introLength) {
            const double t = elapsed / introLength;
            view.fitVertical(1.0, kIntroZoom - 3.4 * t, kTargetX, kStartY, kDomainHeight, 0.8);
            return;
        }
        // Game time counts from the end of the intro. It is reset before runTime is read below and
        // before the sparkler starts at 0.0, so both share the same zero.
        playClock.gameTime = 0.0;
        worldState = 2;
        soundPlayer.playRandomGlee(1.0f);
        if (mission) {
            w.sparkler->start(0.0);
        }
    }

    if (worldState == 2) {
        TinkerToy& craft = *crafts[0];
        const double runTime = playClock.gameTime;
        // The view follows the height of mass 1 but stays on the target's column sideways. It is
        // placed before the craft moves, so it uses the position from the end of the last step.
        view.placeFOV(kRunZoom, kTargetX, massMotion(craft, 1).y, 0.5, 0.5);
        if (!mission) {
            w.intact = craft.step(step, runTime);
        } else if (w.stages.stage < landed) {
            w.intact = craft.step(step, runTime);
            w.sparkler->update(runTime);
            if (!w.intact) {
                keyManager.createLogEntry("Event,Crash,auxInts0," + std::to_string(w.stages.stage));
            }
        } else {
            // After landing the craft is no longer stepped. Calling it intact keeps the finished
            // mission on screen until the player quits.
            w.intact = true;
        }

        if (mission) {
            // Comes after the craft's step, so the stages judge contacts, thrust and speed as they
            // are now.
            wFFallStages(step, runTime);
        }

        if (pilotItf.names.quitRequest != 0 || !w.intact) {
            firstFamilyFade().beginFadeOut();
            soundPlayer.fadeMusic(kOutroSeconds);
        }
        return;
    }

    runFirstFamilyFadeOut(clock);
}

// Copies the few craft values the stage machine needs into plain facts, so advanceStages depends
// on neither TinkerToy nor the sound player. Patch 0 is the port prepared in wFFallSetUp.
void Zelvane::wFFallStages(double step, double runTime) {
    FreeFallMission& w = freeFall;
    TinkerToy& craft = *crafts[0];
    CraftFacts facts;
    facts.landContacts = craft.nLandContacts;
    facts.landContactsPrev = craft.nLandContactsPrev;
    facts.massesLost = craft.nMassesLost;
    facts.thrust = craft.thrustSum;
    facts.speed = craft.getBodyMaxSpeed(0);
    facts.clock = craft.time;
    GameStages events(*this);
    advanceStages(w.stages, boundary.patches[0], facts, step, runTime, events);
}

void Zelvane::wFFallDraw(Tarn::Graphics& graphics) {
    // The mission's own displays fill the slots from 0: it lists only the slots it wrote, as an
    // earlier world's may still be set.
    PanelLayout panel;
    panel.displayCount = freeFall.displayCount;
    panel.labelSlots = std::min(freeFall.displayCount, kMaxDisplays);
    panel.distanceShown = true;
    wFFallDrawScene(graphics, panel);
}

void Zelvane::wFFallDrawScene(Tarn::Graphics& graphics, const PanelLayout& panel) {
    const FreeFallMission& w = freeFall;
    const float depth = graphics.getZ();

    const auto place = [&](const Placement& p) {
        const FreeFallMission::Picture& picture = w.pictures[p.picture];
        double angle = 0.0;
        switch (p.turn) {
        case Turn::none:
            break;
        case Turn::wheel:
            angle = p.factor * w.stages.wheelPhase;
            break;
        case Turn::dockTimer:
            angle = p.factor * w.stages.dockTimer;
            break;
        case Turn::spinner:
            angle = p.factor * w.spinnerPhase;
            break;
        }
        graphics.setZ(p.depth);
        drawWorldImage(graphics, view, picture.image, picture.scale, picture.scale, angle, p.x,
                       p.y);
    };
    for (const Placement& p : kBehind) {
        place(p);
    }
    // The dock timer serves directly as the arm's angle in radians: the arm closes while the craft
    // holds and opens on undocking. The gear runs from the same timer at -3 times the angle.
    const double a = w.stages.dockTimer;
    const FreeFallMission::Picture& armPicture = w.pictures[arm];
    graphics.setZ(0.05f);
    drawWorldImage(graphics, view, armPicture.image, armPicture.scale, armPicture.scale, a,
                   kArmPivotX + kArmAlong * std::cos(a) + kArmBelow * std::sin(a),
                   kArmPivotY + kArmAlong * std::sin(a) - kArmBelow * std::cos(a));
    for (const Placement& p : kInFront) {
        place(p);
    }

    graphics.setZ(0.35f);
    ScreenWriter& text = screenWriter;
    text.setFont("WhiteOnBlack18");
    const int displayCount = panel.displayCount;
    // The column starts higher for each pilot display, so its end stays put. The data lines use
    // 0.52, the pilot heading 0.05 and the first row 0.04. With one display that is 0.835 - 0.61 =
    // 0.225, and with four, 0.94 - 0.61 - 3 * 0.035 = 0.225 again.
    float y = displayCount > 0 ? 0.75f + 0.05f + 0.035f * static_cast<float>(displayCount) : 0.75f;
    struct Line {
        const std::string* text;
        float x;
        // The drop applied before the line is written, so the first line has 0 and headings a
        // little more than the values under them.
        float step;
        float size;
        bool squared;
    };
    const std::string titles[] = {"ZelCraft Data", "(relative to target)", "Position",
                                  "Velocity",      "Acceleration",         "Distance to Bottom"};
    const Line lines[] = {
        {&titles[0], 0.8f, 0.0f, 1.1f, false},     {&titles[1], 0.8f, 0.035f, 0.8f, false},
        {&titles[2], 0.8f, 0.04f, 0.85f, false},   {&w.x, 0.84f, 0.035f, 0.8f, false},
        {&w.y, 0.84f, 0.035f, 0.8f, false},        {&titles[3], 0.8f, 0.04f, 0.85f, false},
        {&w.vx, 0.84f, 0.035f, 0.8f, false},       {&w.vy, 0.84f, 0.035f, 0.8f, false},
        {&titles[4], 0.8f, 0.04f, 0.85f, false},   {&w.ax, 0.84f, 0.035f, 0.8f, true},
        {&w.ay, 0.84f, 0.035f, 0.8f, true},        {&w.time, 0.8f, 0.04f, 0.85f, false},
        {&w.mass, 0.8f, 0.04f, 0.85f, false},      {&titles[5], 0.8f, 0.04f, 0.85f, false},
        {&w.distance, 0.84f, 0.035f, 0.8f, false},
    };
    // "Distance to Bottom" and its read-out are the last two lines.
    const std::size_t shownLines = panel.distanceShown ? std::size(lines) : std::size(lines) - 2;
    for (std::size_t i = 0; i < shownLines; ++i) {
        const Line& line = lines[i];
        y -= line.step;
        text.write(graphics, *line.text, line.x, y, line.size, line.squared);
    }
    if (!panel.distanceShown) {
        y -= 0.04f; // where the distance heading would have stood
    }
    if (displayCount > 0) {
        y -= 0.05f;
        text.write(graphics, "Data from Pilot", 0.8f, y, 1.1f);
        float gap = 0.04f;
        const int slots = std::clamp(panel.labelSlots, 0, kMaxDisplays);
        for (int i = 0; i < slots; ++i) {
            const PilotItfNames::Display& slot = pilotItf.names.displays[i];
            if (slot.kind == 1) {
                // Only filled slots move down a row, so an unset one leaves no gap in the list.
                y -= gap;
                gap = 0.035f;
                text.write(graphics, slot.label, 0.8f, y, 0.8f);
            }
        }
    }

    graphics.setZ(depth);
    boundary.drawPatches(graphics);
}

// Shared with the free flights, which have no sparkler and whose stage never leaves 0.
void Zelvane::wFFallDrawOverlay(Tarn::Graphics& graphics) {
    const FreeFallMission& w = freeFall;
    pilotItf.plots[0].draw(graphics);

    const float depth = graphics.getZ();
    if (w.sparkler != nullptr) {
        graphics.setZ(0.6f);
        w.sparkler->draw(graphics);
        graphics.setZ(depth);
    }

    // These texts are filled by GameStages::landed(), which runs before the stage becomes
    // complete, so they are ready whenever this holds.
    if (w.stages.stage >= complete) {
        graphics.setZ(0.9f);
        screenWriter.setFont("WhiteOnBlack26");
        screenWriter.writeCentered(graphics, "Mission Complete", 0.5f, 0.94f, 1.0f);
        screenWriter.setFont("WhiteOnBlack18");
        const char* labels[] = {"Peak Structural Loading:", "Total Elapsed Time:",
                                "Failed Zellaid Attempts:", "Pass Code File:"};
        const std::string values[] = {w.peakLoading, w.elapsed, w.failed,
                                      w.passCodeWritten ? "passcode.txt" : "not written"};
        float y = 0.89f;
        for (int i = 0; i < 4; ++i) {
            // Labels end at 0.49 and values begin at 0.51, which lines both columns up around the
            // middle of the screen.
            screenWriter.writeRight(graphics, labels[i], 0.49f, y, 1.0f);
            screenWriter.write(graphics, values[i], 0.51f, y, 1.0f);
            y -= 0.04f;
        }
    }

    graphics.setZ(0.9f);
    const FreeFallMission::Picture& padPicture = w.pictures[pad];
    // The pad is in neither placement list. Drawing it here, at a depth of 0.9 against the scene's
    // 0.06, puts it in front of the scene.
    drawWorldImage(graphics, view, padPicture.image, padPicture.scale, padPicture.scale, 0.0,
                   kTargetX, 12.88);
    graphics.setZ(depth);

    const float clock = playClock.worldClock;
    if (worldState == 1) {
        ::drawFadeVeil(graphics, veilAlpha(true, clock, introStart, kVeilInSeconds));
    } else if (worldState == 3) {
        ::drawFadeVeil(graphics, veilAlpha(false, clock, outroStart, outroLength));
    }
}

void Zelvane::wFFallDestroy() {
    // Free flights end here without a sparkler. The pool is released while the object still
    // exists, and the reset afterwards makes a second call skip this part.
    if (freeFall.sparkler != nullptr) {
        freeFall.sparkler->freePool();
        freeFall.sparkler.reset();
    }
    // No resource group of its own; the outro stopped the music.
    destroyWorldCommon("", "");
}
