// The swing practice course (world 14): its equations' values, the second gripper, the pellet and
// the panel (worlds/wSwingPractice.h), and the world's own functions of the game object with the
// swing interface loader.
#include "worlds/wSwingPractice.h"

#include "framework/Graphics.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "toolkit/DataPlot.h"
#include "worlds/missionFrame.h"
#include "worlds/missionServices.h"

#include <algorithm>

namespace swingPractice {

namespace {

// The five mass settings P, S, M, H and D of the swinging worlds: no world assigns them.
constexpr double kMassP = 0.0;
constexpr double kMassS = 0.0;
constexpr double kMassM = 0.0;
constexpr double kMassH = 0.0;
constexpr double kMassD = 0.0;
constexpr double kSide = 4.0; // "LPM", "LMP"

constexpr const char* kSmall = "WhiteOnBlack18";
constexpr const char* kLarge = "WhiteOnBlack26";

} // namespace

// Names and values are paired by position, 26 of each, so a name added to one list needs its value
// at the same place in the other. The sum of S, P and M goes out twice, as "m" and "M"; H and D
// have constants of their own but stay out of that sum.
Constants constants() {
    const double total = kMassS + kMassP + kMassM;
    return {{"g",  "LPM", "LMP", "mP", "mS", "mM", "m",  "G",  "Mp", "mp", "MP", "Ms", "ms",
             "MS", "Mm",  "mm",  "MM", "M",  "mH", "Mh", "MH", "mh", "mD", "Md", "MD", "md"},
            {kGravity, kSide,  kSide,  kMassP, kMassS, kMassM, total,  kGravity, kMassP,
             kMassP,   kMassP, kMassS, kMassS, kMassS, kMassM, kMassM, kMassM,   total,
             kMassH,   kMassH, kMassH, kMassH, kMassD, kMassD, kMassD, kMassD}};
}

const char* const kVariableList =
    "xP,yP,vPx,vPy,xS,yS,xM,yM,vMx,vMy,vB1,vB2,vB3,xp,yp,vpx,vpX,vpy,vpY,xs,ys,xm,ym,vmx,vmX,vmy,"
    "vmY,vb1,vb2,vb3";

void gatherValues(const MassMotion& p, const MassMotion& s, const MassMotion& m,
                  double values[kVariableCount]) {
    // The order is that of kVariableList, since a value meets its name by place alone. Velocities
    // in the lower-case half come twice because two spellings exist: entries 15 and 16, counted
    // from 0, are both p.vx, for "vpx" and "vpX". S hands over its position but no velocity.
    const double all[kVariableCount] = {p.x, p.y, p.vx, p.vy, s.x,  s.y,  m.x,  m.y,  m.vx, m.vy,
                                        0.0, 0.0, 0.0,  p.x,  p.y,  p.vx, p.vx, p.vy, p.vy, s.x,
                                        s.y, m.x, m.y,  m.vx, m.vx, m.vy, m.vy, 0.0,  0.0,  0.0};
    std::copy(all, all + kVariableCount, values);
}

// The state, not the byte, decides whether anything happens, so a held input writes the byte once.
// Inputs 1, 1, 0 from an open gripper answer true, false, true. Any non-zero input counts as
// closed, negative ones included.
bool followGripper(int input, int& gripState, unsigned char* commandFlags) {
    if (input != 0 && gripState == 0) {
        commandFlags[kSecondGripByte] = 1;
        gripState = 1;
        return true;
    }
    if (input == 0 && gripState != 0) {
        commandFlags[kSecondGripByte] = 0;
        gripState = 0;
        return true;
    }
    return false;
}

// The released mark is never cleared here, so a second call leaves the pellet's place and speed
// alone even after it has landed. A fresh Pellet, as Init assigns, is what allows another throw.
bool releasePellet(Pellet& pellet, double x, double y, double vx, double vy) {
    if (pellet.released) {
        return false;
    }
    pellet.released = true;
    pellet.flying = true;
    pellet.x = x;
    pellet.y = y;
    pellet.vx = vx;
    pellet.vy = vy;
    return true;
}

void flyPellet(Pellet& pellet, double dt, double g) {
    if (!pellet.flying) {
        return;
    }
    pellet.x += pellet.vx * dt;
    // The height must use the speed from the start of the step, so this line stays ahead of the
    // change to vy. From y 40 at rest with g 4 and dt 0.1, y falls by 0.02 to 39.98 and vy then
    // becomes -0.4.
    pellet.y += dt * (pellet.vy - dt * g / 2.0);
    pellet.vy -= g * dt;
    // A pellet exactly at y 0 still flies. Once below, it keeps its last position and speed,
    // because later calls return at the top.
    if (pellet.y < 0.0) {
        pellet.flying = false;
    }
}

// Takes the cross product of the offset and the relative velocity and divides by the squared
// distance, which leaves only the turning part of the motion. An offset of (2, 0) with a relative
// velocity of (0, 1) gives 2 / 4 = 0.5 rad/s; positive is counter-clockwise with y up.
double lineRate(const MassMotion& p, const MassMotion& m) {
    const double dx = m.x - p.x;
    const double dy = m.y - p.y;
    const double d2 = dx * dx + dy * dy;
    return d2 > 0.0 ? (dx * (m.vy - p.vy) - dy * (m.vx - p.vx)) / d2 : 0.0;
}

std::vector<PanelText> panelTexts(const PanelTexts& t, bool paused, bool parsed,
                                  const std::vector<std::string>& displays) {
    std::vector<PanelText> texts;
    if (paused) {
        texts.push_back({"PAUSE", kLarge, 0.01, 0.77, 1.32});
    }
    const std::vector<PanelText> column = {
        {"ZelCraft Data", kSmall, 0.8, 0.97, 1.1},
        {"Rotation Rate", kSmall, 0.8, 0.93, 0.85},
        {t.omega.c_str(), kSmall, 0.82, 0.895, 0.75},
        {"Center of Mass", kSmall, 0.8, 0.855, 0.85},
        {t.cgX.c_str(), kSmall, 0.82, 0.82, 0.75},
        {t.cgY.c_str(), kSmall, 0.82, 0.785, 0.75},
        {t.cgVx.c_str(), kSmall, 0.82, 0.75, 0.75},
        {t.cgVy.c_str(), kSmall, 0.82, 0.715, 0.75},
        {"Snare", kSmall, 0.8, 0.675, 0.85},
        {t.snareVx.c_str(), kSmall, 0.82, 0.64, 0.75},
        {"Energy Budget", kSmall, 0.8, 0.6, 0.85},
        {"Potential:", kSmall, 0.82, 0.565, 0.75},
        {t.potential.c_str(), kSmall, 0.97, 0.565, 0.75, true},
        {"Kinetic:", kSmall, 0.82, 0.53, 0.75},
        {t.kinetic.c_str(), kSmall, 0.97, 0.53, 0.75, true},
        {"Total:", kSmall, 0.82, 0.495, 0.75},
        {t.total.c_str(), kSmall, 0.97, 0.495, 0.75, true},
        {"Last Loss:", kSmall, 0.82, 0.46, 0.75},
        {t.loss.c_str(), kSmall, 0.97, 0.46, 0.75, true},
        {"Data from Pilot", kSmall, 0.8, 0.41, 1.1},
    };
    texts.insert(texts.end(), column.begin(), column.end());
    if (parsed) {
        // The pilot's lines continue the column below its last heading at 0.41. Four displays, the
        // most the course asks for, land at 0.37, 0.335, 0.3 and 0.265.
        double y = 0.37;
        for (const std::string& line : displays) {
            texts.push_back({line, kSmall, 0.8, y, 0.75});
            y -= 0.035;
        }
    }
    return texts;
}

// The one instance is built on the first call and lives until the program ends, so values from an
// earlier visit are still there when the world is entered again; Init has to reset them.
WorldValues& worldValues() {
    static WorldValues values;
    return values;
}

} // namespace swingPractice

// The world's own functions.

namespace {

using swingPractice::worldValues;

constexpr int kLineSlot = 16;   // the zip line
constexpr int kClampSlot = 17;  // the second gripper's clamp on the line
constexpr int kPelletSlot = 26; // the pellet

// Returns a copy, so the motion read before a craft step stays as it was while the step moves the
// mass.
MassMotion massOf(TinkerToy& craft, int i) {
    MassMotion m;
    craft.getMassDat(0, i, m.x, m.y, m.vx, m.vy, m.ax, m.ay);
    return m;
}

MassMotion centreOfMass(TinkerToy& craft) {
    MassMotion cg;
    craft.getCGDat(0, cg.x, cg.y, cg.vx, cg.vy, cg.ax, cg.ay);
    return cg;
}

} // namespace

void Zelvane::wSwingPracticeInit() {
    swingPractice::WorldValues& world = worldValues();
    initItfData();
    setWorldNames({"SwingPractice", "swingPractice"});
    loadWorldGroup(swingPractice::kGroup, "Loading Swingline resources");

    // A plot array left from before is freed first; the count must be kept equal to the length of
    // the new array.
    delete[] pilotItf.plots;
    pilotItf.plots = new DataPlot[1];
    pilotItf.plotCount = 1;
    DataPlot& plot = pilotItf.plots[0];
    plot.init(screenWidthF, screenHeightF, 0.9f, true, 0.01f, 0.8f, 0.75f, 0.99f);
    // These trace numbers are the ones wSwingPracticePreItf feeds: 0 is the x speed of mass 1, 3
    // that of the centre of mass and 5 the rotation rate. Trace 2 takes the total energy, which
    // needs its own far larger scale.
    for (const int trace : {0, 3, 5}) {
        plot.setAutoLimits(trace, -2.2f, 2.2f, 0.0f);
    }
    plot.setFixedLimits(2, 300.0f, 1300.0f, false);

    view.setDomain(swingPractice::kDomainWidth, swingPractice::kDomainHeight);
    view.clampTop = true;
    view.topMax = swingPractice::kDomainHeight;
    view.clampBottom = true;
    view.bottomMin = 0.0;
    view.clampLeft = true;
    view.leftMin = 0.0;
    view.clampRight = true;
    view.rightMax = swingPractice::kDomainWidth;

    // The messages name the brachiating world's set-up, as the course always has.
    mission::readBoundary(*this, swingPractice::kBoundaryPath,
                          "wBrachiateInit: Unable to load boundary init file.");
    TinkerToy& craft = mission::readCraft(*this, swingPractice::kCraftPath, swingPractice::kStartX,
                                          swingPractice::kStartY, 0.0,
                                          "wBrachiateInit: Unable to load TinkerToy init file.");
    // kGravity is a magnitude, so the craft, with y up, gets it negated. The pellet's copy below
    // stays positive because flyPellet subtracts it itself.
    craft.setGravity(-swingPractice::kGravity);
    craft.setConstraintMaxTravel(0, 99999999.0);

    mission::writeFrameDefaults(*this, {1.5f, 1.0f});

    imageManager.setImage(kLineSlot, "IMAGE_BG_ZIPLINE", 100.0, 1024.0);
    imageManager.setImage(kClampSlot, "IMAGE_BG_ZIPLINESV", 6.0, 32.0);
    imageManager.setImage(kPelletSlot, "IMAGE_DOTR", 0.8, 16.0);

    wSwingLoadItf();

    // The state outlives a run, so each entry clears it here: without the new Pellet the throw
    // would stay used up, and with autoGrabbed still set the craft would not hook on to the line.
    world.pelletGravity = swingPractice::kGravity;
    world.pellet = swingPractice::Pellet{};
    world.gripState = 0;
    world.autoGrabbed = false;
    world.omega = 0.0;
    world.texts = swingPractice::PanelTexts{};
    keyManager.createLogEntry("NewWorld,SwingPractice");
    worldLive = true;
}

void Zelvane::wSwingLoadItf() {
    const swingPractice::Constants c = swingPractice::constants();
    mission::Interface itf;
    itf.parseFile = swingPractice::kParseFile;
    itf.constantNames = c.names;
    itf.constantValues = c.values;
    // The four sections share one variable list, which lets wSwingPracticeEvalItf point all four
    // value pointers at a single array. Giving a section a list of its own would need a separate
    // array there too.
    for (const auto kind :
         {mission::InterfaceSection::Main, mission::InterfaceSection::Functions,
          mission::InterfaceSection::Triggers, mission::InterfaceSection::Displays}) {
        itf.sections.push_back({kind, swingPractice::kVariableList, swingPractice::kVariableCount});
    }
    itf.maxDisplays = swingPractice::kMaxDisplays;
    itf.inputs = swingPractice::kInputs;
    itf.discreteInputs = swingPractice::kDiscreteInputs;
    // The release springs back to the file's category of value 0, wherever the file lists it.
    itf.categoryValues = {
        {swingPractice::kReleaseInput, {{swingPractice::kReleaseHold, "hold the pellet"}}}};
    itf.customFirst = true;
    itf.failureLine.clear(); // the world prints nothing of its own
    mission::loadInterface(*this, itf);
}

// Runs the student's equations on the craft as it stands before this tick's step, then turns the
// discrete results into the gripper's command byte and the pellet's throw. The craft must exist,
// since crafts is not tested here.
void Zelvane::wSwingPracticeEvalItf() {
    swingPractice::WorldValues& world = worldValues();
    TinkerToy& craft = *crafts[0];
    const MassMotion cg = centreOfMass(craft);

    double variables[swingPractice::kVariableCount] = {};
    swingPractice::gatherValues(massOf(craft, 0), massOf(craft, 1), massOf(craft, 2), variables);
    SimpleVarVals values;
    values.inpVals = variables;
    values.funcVals = variables;
    values.trigVals = variables;
    values.dispVals = variables;
    double results[swingPractice::kInputs] = {};
    int discrete[swingPractice::kDiscreteInputs] = {};
    mission::equationStep(*this, values, results, discrete, true);

    unsigned char* flags = pilotItf.blocks[0].commandFlags;
    swingPractice::followGripper(discrete[swingPractice::kGripperInput], world.gripState, flags);

    // The pellet leaves from the centre of mass with its velocity, both read before the equations
    // ran. The input is set back to hold even when the pellet was already gone and releasePellet
    // did nothing.
    if (discrete[swingPractice::kReleaseInput] == swingPractice::kReleaseThrow) {
        swingPractice::releasePellet(world.pellet, cg.x, cg.y, cg.vx, cg.vy);
        // The release input springs back, so the pellet is thrown once per press.
        simpleItf.setDiscreteInputValue(swingPractice::kReleaseInput, swingPractice::kReleaseHold);
    }
    if (!parseOk) {
        world.gripState = 0;
    }
}

void Zelvane::wSwingPracticeFlyPellet(double step) {
    swingPractice::WorldValues& world = worldValues();
    swingPractice::flyPellet(world.pellet, step, world.pelletGravity);
}

void Zelvane::wSwingPracticeUpdate(double step) {
    swingPractice::WorldValues& world = worldValues();
    // A failed parse holds the course in its fade-in under the parse-error texts.
    if (!parseOk) {
        return;
    }
    mission::FrameHooks hooks;
    // Both slots are opened when the run begins, so neither the zip line nor the second gripper
    // holds the craft before its own condition closes it.
    hooks.enterRunning = [this] {
        pilotItf.blocks[0].commandFlags[swingPractice::kZipLineByte] = 0;
        pilotItf.blocks[0].commandFlags[swingPractice::kSecondGripByte] = 0;
    };
    mission::FrameRules rules;
    rules.surveyPreamble = false; // the course keeps no milestones, so no survey shows
    rules.parseGated = true;
    // The order matters: the equations write their command bytes before the craft steps, the
    // pellet then flies the same time step, and the hook-on test sees the craft's new height. The
    // craft's answer goes back to runUpdate as the result of the tick.
    mission::runUpdate(*this, rules, hooks, [this, step, &world] {
        wSwingPracticeEvalItf();
        TinkerToy& craft = *crafts[0];
        const bool intact = craft.step(step, playClock.playTime);
        wSwingPracticeFlyPellet(step);
        // Mass 1 starts at y 40 and so falls 25 m before this fires. The byte set here first acts
        // in the next craft step, and the latch keeps it from being written again during the run.
        if (!world.autoGrabbed && massOf(craft, 1).y <= swingPractice::kLineY) {
            pilotItf.blocks[0].commandFlags[swingPractice::kZipLineByte] = 1;
            world.autoGrabbed = true;
        }
        return intact;
    });
    if (worldState == 4) {
        soundPlayer.stopAll();
    }
}

// Prepares what the drawing shows: the panel texts, the hud lines and the plot samples. Without a
// craft it leaves the previous texts in place, and both exits answer false.
bool Zelvane::wSwingPracticePreItf(double step) {
    (void)step;
    swingPractice::WorldValues& world = worldValues();
    if (crafts == nullptr) {
        return false;
    }
    TinkerToy& craft = *crafts[0];
    double kinetic = 0.0;
    double potential = 0.0;
    craft.getBodyEnergy(0, kinetic, potential);
    swingPractice::PanelTexts& t = world.texts;
    t.potential.format("%.1f J", potential);
    t.kinetic.format("%.1f J", kinetic);
    t.total.format("%.1f J", potential + kinetic);
    t.loss.format("%.1f J", craft.impactEnergyLoss);

    const MassMotion cg = centreOfMass(craft);
    t.cgX.format("xPos: %.2f m", cg.x);
    t.cgY.format("yPos: %.2f m", cg.y);
    t.cgVx.format("xVel: %.2f m/s", cg.vx);
    t.cgVy.format("yVel: %.2f m/s", cg.vy);
    const MassMotion m0 = massOf(craft, 0);
    const MassMotion m1 = massOf(craft, 1);
    const MassMotion m2 = massOf(craft, 2);
    // The rotation rate is that of the side from mass 0 to mass 2.
    world.omega = swingPractice::lineRate(m0, m2);
    t.omega.format("omega: %.2f rad/s", world.omega);
    t.snareVx.format("xVel: %.2f m/s", m1.vx);

    if (parseOk) {
        // Two limits apply: the displays the file defined and the room in hudLines.
        // wSwingPracticeDraw uses the same pair, so it reads just the lines filled here.
        for (int d = 0; d < simpleItf.nDisplays && d < kHudLines; ++d) {
            hudLines[d] = formatHudLine("%s: %.2f", simpleItf.getDisplayName(d).c_str(),
                                        simpleItf.getDisplayVal(d));
        }
    }

    // No samples are taken during the fade-in or a pause, so the traces gain no points while the
    // play clock should not count.
    if (worldState != 1 && pilotItf.names.paused == 0 && pilotItf.plots != nullptr) {
        DataPlot& plot = pilotItf.plots[0];
        const auto time = static_cast<float>(playClock.playTime);
        plot.input(3, time, static_cast<float>(cg.vx));
        plot.input(0, time, static_cast<float>(m1.vx));
        plot.input(5, time, static_cast<float>(world.omega));
        plot.input(2, time, static_cast<float>(potential + kinetic));
    }
    return false;
}

void Zelvane::wSwingPracticeDraw(Tarn::Graphics& g) {
    const swingPractice::WorldValues& world = worldValues();
    // The caller's depth is kept and put back before the boundary patches, which are therefore
    // drawn at that depth and not at the panel's.
    const float depth = g.getZ();
    g.setZ(0.08f);
    imageManager.draw(g, kLineSlot, 0, swingPractice::kLineX, swingPractice::kLineY, 0.0);
    // The clamp has no place of its own: it is drawn at mass 1, so it travels with the craft while
    // the gripper is closed.
    if (world.gripState != 0 && crafts != nullptr) {
        const MassMotion m1 = massOf(*crafts[0], 1);
        imageManager.draw(g, kClampSlot, 0, m1.x, m1.y, 0.0);
    }
    g.setZ(0.22f);
    // A pellet that has fallen below the room is not drawn again.
    if (world.pellet.released && world.pellet.flying) {
        imageManager.draw(g, kPelletSlot, 0, world.pellet.x, world.pellet.y, 0.0);
    }

    g.setZ(0.72f);
    std::vector<std::string> displays;
    if (parseOk) {
        for (int d = 0; d < simpleItf.nDisplays && d < kHudLines; ++d) {
            displays.push_back(hudLines[d]);
        }
    }
    ScreenWriter& w = screenWriter;
    for (const swingPractice::PanelText& t :
         swingPractice::panelTexts(world.texts, pilotItf.names.paused != 0, parseOk, displays)) {
        w.setFont(t.font);
        const auto x = static_cast<float>(t.x);
        const auto y = static_cast<float>(t.y);
        const auto s = static_cast<float>(t.scale);
        if (t.right) {
            w.writeRight(g, t.text, x, y, s);
        } else {
            w.write(g, t.text, x, y, s);
        }
    }
    if (!parseOk) {
        std::vector<mission::ScreenText> texts = mission::parseErrorTexts();
        // Moves the second line of the shared error texts; this relies on parseErrorTexts giving
        // at least two.
        texts[1].y = 0.35; // "To fix the error, quit Zelvane now,"
        mission::drawTexts(*this, g, texts);
    }
    g.setZ(depth);
    boundary.drawPatches(g);
}

void Zelvane::wSwingPracticeDrawOverlay(Tarn::Graphics& g) {
    if (pilotItf.plots != nullptr) {
        pilotItf.plots[0].draw(g);
    }
    // A failed parse never starts the fade-in: no veil covers its texts.
    if (parseOk) {
        mission::drawMissionVeil(*this, g, false);
    }
}

void Zelvane::wSwingPracticeDestroy() {
    mission::destroyMission(*this, swingPractice::kGroup, "Unloading Swingline resources");
}
