// Sherwood, world 29 (worlds/wSherwood.h): the mouse force, the needles, the tracer's rule and
// the help lines, and the world's own functions of the game object on the mission frame: the
// level submenu and the second-stage init, the crafts built in code, the milestones, the run and
// its display.
#include "worlds/wSherwood.h"

#include "framework/Graphics.h"
#include "framework/ResourceManager.h"
#include "game/Console.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "toolkit/DataPlot.h"
#include "toolkit/Tracer.h"
#include "worlds/missionFrame.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

namespace sherwood {

namespace {

// layoutOf indexes these rows by level number, so their order must stay that of the levels. The
// last value is the needle's start angle, which agrees with what needle1D and needle2D give at
// rest (1.5708 and about 3.4034).
constexpr Layout kLayouts[] = {
    {kBoxSlot, 0.5, 0.12, 0.35, kPosNegSlot, 0.85, 0.12, 0.085, 1.5708},
    {kDiskSlot, 0.5, 0.22, 0.27, kSpeedoSlot, 0.85, 0.12, 0.085, 3.4033},
    {kDiskSlot, 0.15, 0.21, 0.27, kSpeedoSlot, 0.12, 0.9, 0.865, 3.4033},
};

// Fractions of the screen. The outermost hundredth counts as outside, so a pointer resting against
// an edge gives no force.
constexpr double kScreenLow = 0.01;
constexpr double kScreenHigh = 0.99;

// A press: down now and not at the last look; the latch follows the button.
bool pressed(bool down, bool& latch) {
    // Holding a button for three calls gives true, false, false. The latch must see the button on
    // every step: a skipped call would let a release and a new press pass as one long hold.
    const bool press = down && !latch;
    latch = down;
    return press;
}

// The next point is due one period after this one, not after the time this one was due, so a slow
// frame delays the trail instead of causing a burst of points to catch up.
void addTracerPoint(TracerRule& rule, Tracer& tracer, double time, double x, double y) {
    tracer.addPoint(x, y);
    rule.next = time + kTracerPeriod;
}

} // namespace

// A name's position is its event index in the milestone record, so the order must not change:
// "SuccessLvl1" is at 4 and "SuccessLvl23" at 26, 27 names in all. The list is built on the first
// call and then shared by reference.
const std::vector<std::string>& eventNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list = {"UpdatePilot", "Crash", "SuccessLvl0", "SuccessLvl00"};
        for (int i = 1; i <= 23; ++i) {
            list.push_back("SuccessLvl" + std::to_string(i));
        }
        return list;
    }();
    return names;
}

// A level outside the table gets the 1D row, so the lookup cannot run past the array.
const Layout& layoutOf(int level) {
    return level >= kPractice1D && level <= kPathMinder ? kLayouts[level] : kLayouts[kPractice1D];
}

bool insideScreen(double x, double y) {
    return x >= kScreenLow && x <= kScreenHigh && y >= kScreenLow && y <= kScreenHigh;
}

// Turns the pointer's offset from the input area's centre into a force of at most 1 in size, a
// state for the arrows and the thruster commands. It only computes: wSherwoodMouseForce copies the
// commands to the exchange block and wSherwoodDraw reads u, v and the state.
MouseForce mouseForce(int level, const Layout& area, const Pointer& pointer) {
    MouseForce force;
    const bool inside = insideScreen(pointer.x, pointer.y);
    const bool down = (pointer.buttons & 1) != 0;
    if (level == kPractice1D) {
        if (down && inside) {
            // Half the box's width is full force. With the centre at 0.5 and a width of 0.35, a
            // pointer at 0.5875 gives 2 * 0.0875 / 0.35 = 0.5. Dragging past the box's end holds
            // the force at 1 or -1.
            force.u = std::clamp(2.0 * (pointer.x - area.cx) / area.w, -1.0, 1.0);
            force.state = kPushing;
            force.commands = {force.u, 0.0, 0.0, 0.0};
        }
        // The 1D level has no hover state: without a press inside the screen the force keeps its
        // defaults.
        return force;
    }
    if ((level != kPractice2D && level != kPathMinder) || !inside) {
        return force;
    }
    // The vertical factor is three quarters of the horizontal one, so on a 4:3 screen equal
    // distances give equal force. On the 2D disk (centre 0.5, 0.22, width 0.27) a pointer at
    // 0.5675, 0.31 gives u = 0.5 and v = 0.5.
    force.u = 2.0 * (pointer.x - area.cx) / area.w;
    force.v = 1.5 * (pointer.y - area.cy) / area.w;
    force.state = down ? kPushing : kHovering;
    const double r = std::hypot(force.u, force.v);
    // Outside the disk the vector is cut to length 1 and keeps its direction: (1.2, 0.9) has
    // length 1.5 and becomes (0.8, 0.6). A press still pushes there at full force, but a mere
    // hover counts as no input.
    if (r > 1.0) {
        force.u /= r;
        force.v /= r;
        if (force.state == kHovering) {
            force.state = kNoInput;
            return force;
        }
    } else if (force.state == kHovering) {
        // Hovering inside the disk only aims: the caller is told to note where the craft is, and
        // no commands are set.
        force.takeHover = true;
        return force;
    }
    if (level == kPractice2D) {
        force.commands = {force.u, force.v, 0.0, 0.0};
    } else {
        // Channels 0 and 2 are the facing thrusters along x, 1 and 3 those along y. They are
        // one-way, so opposite signs leave one of a pair working: u = 0.5 gives -0.5 and 0.5, and
        // channel 2, on the left mass with thrust angle 0, pushes right.
        force.commands = {-force.u, -force.v, force.u, force.v};
    }
    return force;
}

// Standing still points the needle straight up at 1.5708. A speed of kSpeedScale turns it to
// -0.2618 and the same speed backwards to 3.4034. There is no limit here, so a faster craft turns
// it further.
double needle1D(double vx) {
    return 1.5708 - vx * 1.8326 / kSpeedScale;
}

double needle2D(double speed) {
    // The dial sweeps from 3.4034 at rest through 1.5708 at half of kSpeedScale to -0.2618 at full
    // scale, where the needle stays for higher speeds.
    return speed < kSpeedScale ? 3.4034 - speed * 3.6652 / kSpeedScale : -0.2618;
}

void clearTracer(Tracer& tracer) {
    // Only the write position and the filling flag are reset; the stored points themselves are not
    // touched, and new ones go in from the start.
    tracer.next = 0;
    tracer.filling = true;
}

void stepTracer(TracerRule& rule, Tracer& tracer, const TracerInputs& in, double x, double y) {
    // The trail starts by itself once, at the first horizontal movement. The started flag keeps
    // this from switching the tracer on again after the player has turned it off.
    if (!rule.started && std::fabs(in.vx) > 0.001) {
        rule.started = true;
        rule.on = true;
        addTracerPoint(rule, tracer, in.time, x, y);
    }
    // Stick and key have a latch each, so holding one does not hide a press of the other. Clearing
    // leaves the tracer on or off as it was.
    if (pressed(in.stickRight, rule.stickRightDown)) {
        clearTracer(tracer);
    }
    if (pressed(in.keyC, rule.keyCDown)) {
        clearTracer(tracer);
    }
    // Both are read into variables before any test. Calling pressed inside the || would skip the
    // second call when the first is true and leave its latch out of date.
    const bool stickLeft = pressed(in.stickLeft, rule.stickLeftDown);
    const bool keyR = pressed(in.keyR, rule.keyRDown);
    if (rule.on) {
        // At most one point is added per step, however late it is. A point added by the automatic
        // start above has already moved the due time on, so it is not doubled here.
        if (rule.next < in.time) {
            addTracerPoint(rule, tracer, in.time, x, y);
        }
        if (stickLeft || keyR) {
            rule.on = false;
        }
        // Leaving here keeps the press that has just switched the tracer off from reaching the
        // toggle below and switching it on again.
        return;
    }
    if (stickLeft || keyR) {
        rule.on = true;
        addTracerPoint(rule, tracer, in.time, x, y);
    }
}

std::vector<std::string> helpLines(int gamepadType) {
    struct Line {
        const char* text;
        const char* mode0;
        const char* mode1;
    };
    static constexpr Line kLines[] = {
        {"To pause, press P key", " or button 5.", " or button LB."},
        {"To toggle tracer on/off, press R key", " or left thumb.", " or left thumb."},
        {"To clear tracer, press C key", " or right thumb button.", " or right thumb button."},
        {"To enter selection menu, press ESC key", " or button 10.", " or START button."},
        {"To quit challenge, press Q key", " or button 9.", " or BACK button."},
    };
    std::vector<std::string> lines;
    for (const Line& line : kLines) {
        // A gamepad type other than 0 or 1 leaves the keyboard part of the sentence alone.
        std::string text = line.text;
        if (gamepadType == 0) {
            text += line.mode0;
        } else if (gamepadType == 1) {
            text += line.mode1;
        }
        lines.push_back(text);
    }
    lines.insert(lines.begin() + 5, "To reset, press Z key.");
    return lines;
}

std::vector<OverlayText> overlayTexts(int level, int gamepadType) {
    // Path Minder shows no help text.
    if (level != kPractice1D && level != kPractice2D) {
        return {};
    }
    const std::vector<std::string> lines = helpLines(gamepadType);
    // Line numbers from 1, top first: pause, clear, toggle, selection menu, reset, quit.
    constexpr int kOrder[] = {1, 3, 2, 4, 6, 5};
    std::vector<OverlayText> texts;
    double y = 0.99;
    for (int line : kOrder) {
        texts.push_back({lines[static_cast<std::size_t>(line - 1)], 0.01, y, false});
        y -= 0.03;
    }
    if (level == kPractice1D) {
        texts.push_back(
            {"Apply horizontal force by clicking & dragging mouse in box above.", 0.5, 0.07, true});
    } else {
        texts.push_back(
            {"Apply force by clicking & dragging mouse in disk above.", 0.5, 0.02, true});
    }
    return texts;
}

// Defined here, where Tracer and the menu state are complete types, as a unique_ptr needs in order
// to delete what it owns.
State::State() = default;
State::~State() = default;

// The one instance lives as long as the program and outlasts a visit to the world, so the init
// stages and wSherwoodDestroy must reset its fields themselves.
State& state() {
    static State world;
    return world;
}

} // namespace sherwood

namespace {

using namespace sherwood;

constexpr double kMassPixels = 64.0;
constexpr double kViewZoom = 1.3;
constexpr double kViewX = 40.0;
constexpr double kViewY = 10.0;
constexpr double kArrowShaft = 0.003;
constexpr double kArrowHead = 0.015;
constexpr double kHoverArrowLength = 5.0; // m
constexpr double kHoverArrowWidth = 0.1;  // m
constexpr float kInputDepth = 0.32f;
constexpr float kArrowDepth = 0.34f;
constexpr float kTracerDepth = 0.2f;
constexpr double kPi = 3.14159265358979;
constexpr const char* kFont = "WhiteOnBlack18";

// Built anew for setting up the submenu and for every step of it, so both work from the same
// description. The choices stand in level order, on which mapSherwoodEventIdx2MenuIdx relies.
mission::LevelMenu levelMenu() {
    mission::LevelMenu description;
    mission::LevelCategory levels;
    levels.heading = "Level:";
    levels.choices = {{"Sherwood Practice 1D", kPractice1D, true},
                      {"Sherwood Practice 2D", kPractice2D, true},
                      {"Path Minder", kPathMinder, false}};
    levels.columnX = 0.22;
    // Left of the heading, which ends at the column.
    levels.cursorX = 0.1;
    // Integer score 0 holds the chosen level; wSherwoodInit and the submenu's callback read it
    // back from there.
    levels.scoreIndex = 0;
    description.categories = {levels};
    description.cursorImage = kCursorSlot;
    return description;
}

// The one-mass crafts of levels 0 and 1: the body with one or two absolute two-way thrusters of
// 2 N, without gravity.
void buildPokey(TinkerToy& craft, double y, int thrusters) {
    craft.setNumberOfMasses(1);
    craft.defineMass(0, "IMAGE_POKEY", true, 1.0, 40.0, y, 1.0, kMassPixels, 2.0);
    const double angle[] = {0.0, 1.5707963};
    const int absolute[] = {1, 1};
    const int twoWay[] = {2, 2};
    const double maxThrust[] = {2.0, 2.0};
    const double sign[] = {1.0, 1.0};
    const int channel[] = {0, 1};
    // The arrays hold two rows, x first and then y, and the spans take the first n of them. The
    // count must therefore be 1 or 2. Channels 0 and 1 match the u and v that mouseForce writes.
    const auto n = static_cast<std::size_t>(thrusters);
    craft.setThrusterParams(0, thrusters, std::span(angle, n), std::span(absolute, n),
                            std::span(twoWay, n), std::span(maxThrust, n), std::span(sign, n),
                            std::span(channel, n));
    const int first[] = {0};
    const int last[] = {0};
    craft.defineBodies(1, first, last);
    craft.finishDefinition();
    craft.setGravity(0.0);
}

// The balloon craft of level 2: the body as a balloon at the centre of four masses, each with a
// one-way thruster that turns with the craft, on rigid rods with one spring.
struct BalloonMass {
    double x;
    double y;
    double thrustAngle;
};
// Row i - 1 describes mass i. Positions are relative to the body at the origin, and each thrust
// angle points back at it: the mass at (3, 0) pushes along kPi, to the left.
constexpr BalloonMass kBalloonMasses[] = {
    {3.0, 0.0, kPi}, {0.0, 3.0, -1.5708}, {-3.0, 0.0, 0.0}, {0.0, -3.0, 1.5708}};
struct Rod {
    int a;
    int b;
};
// Four spokes from the body to the outer masses, then three sides of the square. The fourth side,
// between masses 4 and 1, is left open for the spring.
constexpr Rod kRods[] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2}, {2, 3}, {3, 4}};
// (gyro, mass); gyro 7 names a record beyond the seven, which the craft refuses.
constexpr Rod kGyroPairs[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {0, 1}, {4, 1}, {7, 1}, {1, 2},
                              {4, 2}, {5, 2}, {2, 3}, {5, 3}, {6, 3}, {3, 4}, {6, 4}, {7, 4}};

void buildBalloonCraft(TinkerToy& craft, double phase) {
    constexpr int kMasses = 5;
    craft.setNumberOfMasses(kMasses);
    craft.defineMass(0, "IMAGE_POKEY", true, 1.0, 0.0, 0.0, 1.0, kMassPixels, 2.0);
    craft.setBalloonParams(0, "IMAGE_BUBBLE1", kBuoyancyChannel, 34.0, 2.5, 128.0);
    craft.setBalloonWobbleDat(0, kWobbleChannel, 0.05, phase);
    for (int i = 1; i < kMasses; ++i) {
        const BalloonMass& row = kBalloonMasses[i - 1];
        craft.defineMass(i, "IMAGE_WRB", false, 4.0, row.x, row.y, 0.9, kMassPixels, 1.8);
        const double angle[] = {row.thrustAngle};
        const int relative[] = {0};
        const int oneWay[] = {1};
        const double maxThrust[] = {140.0};
        const double sign[] = {1.0};
        // Outer masses 1 to 4 listen to channels 0 to 3, the four commands mouseForce fills for
        // this level.
        const int channel[] = {i - 1};
        const std::string nozzle[] = {"IMAGE_NOZZLE"};
        const std::string flame[] = {"IMAGE_FLAMEG"};
        const double nozzlePixels[] = {64.0};
        const double nozzleMetres[] = {0.8};
        const double flameWidth[] = {32.0};
        const double flameLength[] = {64.0};
        const double flameMetres[] = {1.5};
        const TinkerToy::ThrusterFlames flames{nozzle,     flame,       nozzlePixels, nozzleMetres,
                                               flameWidth, flameLength, flameMetres};
        craft.setThrusterParams(i, 1, angle, relative, oneWay, maxThrust, sign, channel, &flames);
    }
    const int first[] = {0};
    const int last[] = {kMasses - 1};
    craft.defineBodies(1, first, last);
    // The masses were laid out around the origin; this moves the body they form to its starting
    // place.
    craft.shiftBodyPointTo(0, 1, 40.0, 17.0);
    craft.finishDefinition();
    craft.enableThrustSound();

    const int rods = static_cast<int>(std::size(kRods));
    craft.setNumberOfConstraints(rods, rods);
    for (int i = 0; i < rods; ++i) {
        craft.setConstraintConstLength(i, kRods[i].a, kRods[i].b);
        craft.setConstraintImage(i, "IMAGE_RODB", 64, 28);
        craft.addGyroToConstraint(i, i);
    }
    for (const Rod& pair : kGyroPairs) {
        // The pairs are stored as gyro and mass, but the call takes the mass first.
        craft.associateMassWithGyro(pair.b, pair.a);
    }
    craft.setNumberOfSprings(1);
    // The spring closes the square on the side between masses 1 and 4, which has no rod.
    craft.attachSpring(0, 1, 4, 15.0, 2.0);
    craft.setSpringImg(0, "IMAGE_SPRINGLO", 277, 36, true, 0.8);
    craft.setGravity(-2.0);
}

} // namespace

// Level numbers double as positions in the submenu. An unknown level selects the first entry, with
// a line on the console.
int Zelvane::mapSherwoodEventIdx2MenuIdx(int level) {
    if (level >= kPractice1D && level <= kPathMinder) {
        return level;
    }
    consoleLine("WARNING - mapSherwoodEventIdx2MenuIdx: unknown menu index " +
                std::to_string(level) + ". Using default.");
    return 0;
}

// First stage of entry, which ends in one of two ways. With the submenu, the second stage waits
// until a level is chosen in wSherwoodLevelSelect; without it, wSherwoodInit2 runs at once for the
// stored level.
void Zelvane::wSherwoodInit() {
    State& w = state();
    initItfData();
    setWorldNames({"Sherwood", "sherwood"});
    loadWorldGroup(kGroup, "Loading Sherwood resources");
    // No parse file: the flag that gates the quit and selection-menu requests is the world's.
    simpleItf.clear();
    parseOk = true;

    wSherwoodInitMileStone();
    // Read only after the milestones have been entered for this world, as the score belongs to
    // that record.
    w.level = mileStone.getLocIScore(0);

    view.setDomain(80.0, 100.0);
    imageManager.setScreenImage(kCursorSlot, "IMAGE_MARKER_O", 0.05, 64.0);
    imageManager.setScreenImage(kCheckSlot, "IMAGE_PCHECK2", 0.05, 150.0);

    w.menu.reset();
    w.tracer.reset();
    // Kept in a local because the flag itself is cleared further down, before the last test needs
    // it. Clearing it makes the submenu a one-time request.
    const bool withMenu = selectOnEntry;
    if (withMenu) {
        w.menu = std::make_unique<mission::LevelMenuState>();
        mission::setUpLevelMenu(*this, *w.menu, levelMenu());
        w.menu->menu.selectElement(0, mapSherwoodEventIdx2MenuIdx(w.level));
        consoleLine("enterIntoSubmenu .?.?.?.?.?.?.?.?.?.?");
    }
    mission::writeFrameDefaults(*this);
    selectOnEntry = false;
    worldLive = true;
    if (!withMenu) {
        wSherwoodInit2();
    }
}

void Zelvane::wSherwoodInitMileStone() {
    MileStone::WorldProgress progress;
    progress.milestones = eventNames();
    progress.intScores.assign(eventNames().size(), 0);
    progress.realScores.assign(eventNames().size() - 1, 0.0);
    progress.fileName = kMilestoneFile;
    progress.surveyQuestions = MileStone::standardSurveyQuestions();
    progress.surveyMinder = [this](MileStone&, int event) { wSherwoodSurveyMinder(event); };
    mileStone.enterWorld(progress);
    mileStone.writeLocData();
}

void Zelvane::wSherwoodSurveyMinder(int event) {
    // The practice course asks no survey; the minder keeps the draw of the others.
    (void)event;
    (void)MileStone::timeTag();
    (void)random.uniform();
}

void Zelvane::wSherwoodLevelSelect(double step) {
    State& w = state();
    // Only a quit is looked at while the submenu shows. A selection-menu request is dropped
    // here, so that it does not stay pending and end the first running step of the level chosen.
    pilotItf.names.selectRequest = 0;
    mission::runLevelStep(*this, *w.menu, levelMenu(), step, [this, &w] {
        w.level = mileStone.getLocIScore(0);
        consoleLine("Selected event level = " + std::to_string(w.level));
        wSherwoodInit2();
    });
}

// Second stage, run at the start of a level, with or without the submenu before it. It sets the
// view, the screen images, the craft, the tracer and the chart, and clears the input left from an
// earlier run.
void Zelvane::wSherwoodInit2() {
    State& w = state();
    // A stored level without a row builds level 0.
    if (w.level < kPractice1D || w.level > kPathMinder) {
        // Corrected before anything is built, so the craft, the layout and the log entry all use
        // the same level.
        w.level = kPractice1D;
    }
    view.clampTop = true;
    view.topMax = 500.0;
    view.clampBottom = true;
    view.bottomMin = -200.0;
    view.clampLeft = true;
    view.leftMin = -10.0;
    view.clampRight = true;
    view.rightMax = 90.0;
    view.placeFOV(kViewZoom, kViewX, kViewY, 0.5, 0.5);

    // The pictures take their widths from the same rows mouseForce divides by, so the drawn edge
    // of the box or disk is where the force reaches 1.
    imageManager.setScreenImage(kBoxSlot, "IMAGE_MOUSE_FINPUT1", layoutOf(kPractice1D).w, 289.0);
    imageManager.setScreenImage(kDiskSlot, "IMAGE_MOUSE_FINPUT2", layoutOf(kPractice2D).w, 289.0);
    imageManager.setScreenImage(kSpeedoSlot, "IMAGE_SPEEDO", 0.2, 300.0);
    imageManager.setScreenImage(kPosNegSlot, "IMAGE_SPEEDO_POSNEG", 0.2, 300.0);
    imageManager.setScreenImage(kNeedleSlot, "IMAGE_SPEEDO_NEEDLE", 0.2, 310.0);
    w.needle = layoutOf(w.level).needle;

    wSherwoodCraftHardCode();
    mission::writeFrameDefaults(*this);

    locRecorder.setUp(&view, mouse, &keyState);

    w.input = MouseForce{};
    w.hoverX = 0.0;
    w.hoverY = 0.0;
    w.tracerRule = TracerRule{};

    pilotItf.plotCount = 1;
    pilotItf.plots = new DataPlot[1];
    DataPlot& plot = pilotItf.plots[0];
    plot.init(screenWidthF, screenHeightF, 0.9f, true, 0.45f, 0.8f, 0.99f, 0.99f);
    // Channel 3 is the horizontal velocity and channel 4 the horizontal acceleration, as
    // wSherwoodPreItf feeds them.
    plot.setFixedLimits(3, -4.4f, 4.4f, true);
    plot.setFixedLimits(4, -2.2f, 2.2f, true);

    keyManager.createLogEntryStart(kWorld, w.level, 0, true);
    worldLive = true;
}

void Zelvane::wSherwoodCraftHardCode() {
    State& w = state();
    TinkerToy& craft = mission::makeCraft(*this);
    if (w.level == kPathMinder) {
        // A random starting phase, scaled to about one full turn, varies the balloon's wobble
        // between runs.
        buildBalloonCraft(craft, 6.28 * static_cast<double>(random.uniform()));
        PilotItfBlock& block = pilotItf.blocks[0];
        // Buoyancy is set once here, while the wobble command is renewed after every running craft
        // step.
        block.commands[kBuoyancyChannel] = 1.0;
        block.commands[kWobbleChannel] = 0.0;
    } else {
        buildPokey(craft, w.level == kPractice2D ? 15.0 : 5.0, w.level == kPractice2D ? 2 : 1);
    }
    craft.displayMassVel(0, 1.5);
    craft.displayMassAcc(0, 2.5);
    craft.switchDisplayVelVector(0, true);
    craft.switchDisplayAccVector(0, true);

    // A new tracer for every level start, so no trail is carried over from the level before.
    w.tracer = std::make_unique<Tracer>();
    w.tracer->init(&view, Tarn::getImage("IMAGE_DOTO"), static_cast<float>(kTracerPeriod), 0.5,
                   16.0, 30);
}

void Zelvane::wSherwoodMouseForce() {
    State& w = state();
    Pointer pointer;
    locRecorder.getMouse(pointer.buttons, pointer.x, pointer.y);
    w.input = mouseForce(w.level, layoutOf(w.level), pointer);
    // Renewed on every hovering step inside the disk, so the grey arrow drawn in the world stays
    // with the craft.
    if (w.input.takeHover) {
        w.hoverX = crafts[0]->masses[0].x;
        w.hoverY = crafts[0]->masses[0].y;
    }
    PilotItfBlock& block = pilotItf.blocks[0];
    for (std::size_t i = 0; i < w.input.commands.size(); ++i) {
        block.commands[i] = w.input.commands[i];
    }
}

// The submenu and the survey hold back everything below them. After that come fade-in, running and
// fade-out in this order, so a change of state can take effect within the same step.
void Zelvane::wSherwoodUpdate(double step) {
    State& w = state();
    if (w.menuActive()) {
        wSherwoodLevelSelect(step);
        return;
    }
    if (!parseOk || mission::surveyHolds(*this)) {
        return;
    }
    mission::FrameHooks hooks;
    hooks.enterRunning = [this, &w] {
        // The two practice levels count as achieved as soon as they start running; Path Minder
        // gets no such entry.
        if (w.level == kPractice1D || w.level == kPractice2D) {
            mileStone.addLocAchievement(w.level == kPractice1D ? kEventLevel0 : kEventLevel1);
            mileStone.writeLocData();
        }
    };
    hooks.quitWrites = [this] {
        selectOnEntry = false;
        keyManager.createLogEntryExit();
    };
    if (worldState == 1 && !mission::runFadeIn(*this, hooks)) {
        return;
    }
    if (worldState == 2) {
        // Must come before the craft's step, so that the craft moves on this step's pointer and
        // not the last one's.
        wSherwoodMouseForce();
        const bool stepped = crafts[0]->step(step, playClock.playTime);
        if (w.level == kPathMinder) {
            // Written after the craft has stepped, so the new angle acts from the next step on.
            pilotItf.blocks[0].commands[kWobbleChannel] = playClock.rotators[kWobbleRotator].angle;
        }
        mission::FrameRules rules;
        rules.parseGated = true;
        rules.submenu = true;
        mission::endRunningStep(*this, rules, stepped, hooks);
        // A reset wins over both requests: the same level again, without the submenu.
        if (keyState.held(KeyState::Z)) {
            restartWorld = true;
            // Has to follow endRunningStep, so that a submenu request handled there cannot bring
            // the submenu up after a reset.
            selectOnEntry = false;
            mission::enterFadeOut(*this);
        }
    }
    mission::runFadeOut(*this);
}

// Reads the craft's state for the display: it sets the needle, feeds the chart and steps the
// tracer. It returns false on both paths, the value with which wScratchPreItf holds back the
// module's update; here the mouse supplies the commands.
bool Zelvane::wSherwoodPreItf(double step) {
    (void)step;
    State& w = state();
    if (w.menuActive() || crafts == nullptr) {
        return false;
    }
    double x = 0.0;
    double y = 0.0;
    double vx = 0.0;
    double vy = 0.0;
    double ax = 0.0;
    double ay = 0.0;
    crafts[0]->getMassDat(0, 0, x, y, vx, vy, ax, ay);
    const double now = playClock.playTime;
    if (w.level == kPractice1D) {
        w.needle = needle1D(vx);
        // The chart takes no points during the fade-in or a pause.
        if (worldState != 1 && pilotItf.names.paused == 0) {
            DataPlot& plot = pilotItf.plots[0];
            plot.input(3, static_cast<float>(now), static_cast<float>(vx));
            plot.input(4, static_cast<float>(now), static_cast<float>(ax));
        }
    } else {
        w.needle = needle2D(std::hypot(vx, vy));
    }
    if (w.level == kPractice1D || w.level == kPractice2D) {
        const auto button = pilotItf.callbacks.pilotJoystickButton;
        TracerInputs in;
        in.vx = vx;
        in.time = now;
        // Without a joystick callback both stick buttons count as released, and the keys still
        // work.
        in.stickRight = button != nullptr && button(0, 12) != 0;
        in.keyC = keyState.held(KeyState::C);
        in.stickLeft = button != nullptr && button(0, 11) != 0;
        in.keyR = keyState.held(KeyState::R);
        stepTracer(w.tracerRule, *w.tracer, in, x, y);
    }
    return false;
}

void Zelvane::wSherwoodDraw(Tarn::Graphics& g) {
    State& w = state();
    if (w.menuActive()) {
        w.menu->menu.draw(g, playClock, gamepadType);
        return;
    }
    if (mission::drawSurveyPage(*this, g, nullptr)) {
        return;
    }
    const Layout& area = layoutOf(w.level);
    g.setZ(kTracerDepth);
    if (w.tracer) {
        w.tracer->draw(g);
    }
    g.setZ(kInputDepth);
    imageManager.drawOnScreen(g, area.inputSlot, area.cx, area.cy, 1.0, 1.0, 0.0);
    imageManager.drawOnScreen(g, area.speedoSlot, area.speedoX, area.speedoY, 1.0, 1.0, 0.0);

    g.setZ(kArrowDepth);
    const MouseForce& in = w.input;
    const double r = std::hypot(in.u, in.v);
    const double angle = std::atan2(in.v, in.u);
    if (w.level == kPractice1D) {
        // The arrow's length undoes the scaling in mouseForce, so its tip lies level with the
        // pointer: u = 0.5 in a box 0.35 wide gives 0.0875. The sign of u picks the direction,
        // since the length is positive.
        imageManager.drawArrow(g, 0, area.cx, area.cy, std::fabs(in.u) * 0.5 * area.w,
                               in.u >= 0.0 ? 0.0 : kPi, kArrowShaft, kArrowHead, kArrowDepth, 0,
                               255, 0);
    } else if (in.state == kPushing) {
        imageManager.drawArrow(g, 0, area.cx, area.cy, r * 0.5 * area.w, angle, kArrowShaft,
                               kArrowHead, kArrowDepth, 0, 255, 0);
    } else if (in.state == kHovering && worldState == 2) {
        // The grey aiming arrow has a head no wider than its shaft, so it looks like a plain line
        // beside the green arrow of a real push.
        imageManager.drawArrow(g, 0, area.cx, area.cy, r * 0.5 * area.w, angle, kArrowShaft,
                               kArrowShaft, kArrowDepth, 80, 80, 80);
        // The same direction shown at the craft, in metres and with a fixed length; only the arrow
        // in the disk shows the strength.
        imageManager.drawArrowScaled(g, w.hoverX, w.hoverY, kHoverArrowLength, angle,
                                     kHoverArrowWidth, kHoverArrowWidth, kArrowDepth, 80, 80, 80);
    }
    // Drawn at the pivot, 0.035 below the dial's centre in all three layouts, and turned by the
    // angle from wSherwoodPreItf.
    imageManager.drawOnScreen(g, kNeedleSlot, area.speedoX, area.pivotY, 1.0, 1.0, w.needle);
}

void Zelvane::wSherwoodDrawOverlay(Tarn::Graphics& g) {
    State& w = state();
    if (surveyActive() || w.menuActive()) {
        return;
    }
    screenWriter.setFont(kFont);
    const auto scale = static_cast<float>(kOverlayScale);
    for (const OverlayText& text : overlayTexts(w.level, gamepadType)) {
        const auto x = static_cast<float>(text.x);
        const auto y = static_cast<float>(text.y);
        if (text.centred) {
            screenWriter.writeCentered(g, text.text, x, y, scale);
        } else {
            screenWriter.write(g, text.text, x, y, scale);
        }
    }
    // Only the 1D level feeds the chart, so only there is it drawn.
    if (w.level == kPractice1D && pilotItf.plotCount > 0) {
        pilotItf.plots[0].draw(g);
    }
    mission::drawMissionVeil(*this, g, false);
}

void Zelvane::wSherwoodDestroy() {
    State& w = state();
    // The state outlives the world, so the submenu and the tracer must be released explicitly
    // here.
    mission::destroyMission(*this, kGroup, "Unloading Sherwood resources", [&w] {
        w.menu.reset();
        w.tracer.reset();
    });
    locRecorder.close();
}
