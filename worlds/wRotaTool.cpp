// RotaTool, the rotating-frame tool (world 25): its rules (worlds/wRotaTool.h) and the world's
// own functions. The tool has no physics of its own: one placeholder mass outside the view
// satisfies the frame's craft step, and the ring and sliders are integrated here.
//
// For a slider at signed position p on the diameter of a ring at angle theta turning at omega
// with angular acceleration alpha, with s = sgn(p) and r = |p|:
//   velocity     = s dp/dt e_r + r omega e_theta
//   acceleration = (s d2p/dt2 - r omega^2) e_r + (2 s dp/dt omega + r alpha) e_theta
// where e_r = s (cos theta, sin theta) is the slider's own radial direction.
#include "worlds/wRotaTool.h"

#include "framework/Graphics.h"
#include "game/KeyManager.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "worlds/missionServices.h"
#include "worlds/wPump.h"

#include <cmath>

namespace rotatool {

namespace {

// Zero counts as positive, so a slider standing exactly at the centre keeps its radial velocity
// and its Coriolis term in derive(); a sign of 0 there would wipe out both.
double sign(double pos) {
    return pos >= 0.0 ? 1.0 : -1.0;
}

// A value beyond the limit is held at it; answers whether it was.
bool limit(double& value, double maximum) {
    // The comparisons are strict: a value exactly at the limit is left alone and answers false. A
    // slider parked at 6.95 can therefore pick up speed and move back inwards.
    if (value > maximum) {
        value = maximum;
        return true;
    }
    if (value < -maximum) {
        value = -maximum;
        return true;
    }
    return false;
}

// The position goes first, because hitting the end sets the speed to 0 and the speed test then has
// nothing left to do. A cleared acceleration lasts until control() writes it again.
void limitSlider(Slider& slider) {
    if (limit(slider.pos, kMaxPosition)) {
        slider.vel = 0.0;
        slider.acc = 0.0;
    }
    if (limit(slider.vel, kMaxSpeed)) {
        slider.acc = 0.0;
    }
}

// A press is the call where a button is first seen down; its latch clears when it is up.
bool pressed(bool down, bool& latch) {
    // The latch clears only through a call with the button up, so this has to run on each control
    // call and not just when a press is expected.
    if (!down) {
        latch = false;
        return false;
    }
    if (latch) {
        return false;
    }
    latch = true;
    return true;
}

} // namespace

ToolState startState() {
    ToolState state;
    state.one.pos = 4.0;
    state.two.pos = -3.0;
    // Deriving here gives a drawing made before the first integrate() valid places: slider 1 at
    // (14, 7.5) and slider 2 at (7, 7.5).
    derive(state.one, state.theta, state.omega, state.alpha);
    derive(state.two, state.theta, state.omega, state.alpha);
    return state;
}

// Turns the pad reading into accelerations, latches and flags; apart from zeroing speeds it moves
// nothing, which is left to integrate(). The selection is handled after the accelerations, so a
// newly selected slider answers the stick from the following call.
void control(ToolState& state, const PadReading& pad) {
    const auto down = [&pad](int button) { return pad.buttons[static_cast<std::size_t>(button)]; };
    // Set afresh on each call, so an alpha cleared at the speed limit returns while the stick is
    // held. The factor is negative: a reading of 1 gives -0.12 and turns the ring towards smaller
    // theta.
    state.alpha = kAlphaPerStick * pad.auxX;
    const double u = kAccelerationPerStick * pad.rightY;

    // While the latch is set the slider accelerations are not written and stay 0, so both sliders
    // stand still whatever the stick does. The call that sees the button up merely clears the
    // latch; the stick acts again one call later. The ring is not affected.
    if (!state.stopLatch) {
        if (down(kStop)) {
            state.stopLatch = true;
            state.one.vel = state.two.vel = 0.0;
            state.one.acc = state.two.acc = 0.0;
        } else {
            // The slider that is not selected is held in place with speed and acceleration 0. This
            // line does it for slider 2, and the second branch below overwrites it when slider 2
            // is the selected one.
            state.two.acc = 0.0;
            if (state.selected == 1) {
                // The stick means outward, while acc is signed along the diameter. At pos -3 a
                // reading of 1 gives acc -0.8, which drives the slider further from the centre;
                // derive() turns it back into +0.8 radially.
                state.one.acc = state.one.pos < 0.0 ? -u : u;
                state.two.vel = 0.0;
            }
            if (state.selected == 2) {
                state.two.acc = state.two.pos < 0.0 ? -u : u;
                state.one.vel = 0.0;
                state.one.acc = 0.0;
            }
        }
    } else if (!down(kStop)) {
        state.stopLatch = false;
    }

    state.accelerationArrows = down(kAccelArrows);
    if (pressed(down(kToggleVelocity), state.toggleLatch)) {
        state.velocityArrows = !state.velocityArrows;
    }
    if (pressed(down(kSelectOne), state.oneLatch)) {
        state.selected = 1;
    }
    if (pressed(down(kSelectTwo), state.twoLatch)) {
        state.selected = 2;
        state.twoShown = true;
    }
    // Tested last and without a latch, so hiding wins over a selection made in the same call. The
    // hidden slider keeps its position and reappears there.
    if (down(kHideTwoB) || down(kHideTwoY)) {
        state.selected = 1;
        state.twoShown = false;
    }
}

// A single turn is enough because the rates are limited: the fastest angle wrapped here changes by
// 1.4 * 2.5 = 3.5 rad/s, far below a turn per step for short steps. For example 6.3 becomes about
// 0.0168, while 6.2 and -6.2 stay as they are.
double wrapTurn(double angle) {
    if (angle > kTwoPi) {
        return angle - kTwoPi;
    }
    if (angle < -kTwoPi) {
        return angle + kTwoPi;
    }
    return angle;
}

// Components are taken along the slider's own outward direction. With pos -3, vel -1, acc 0, omega
// 0.5 and alpha 0: s is -1 and r is 3, so the radial velocity is 1, the tangential 1.5, the radial
// acceleration -0.75 and the transverse 1.
void derive(Slider& slider, double theta, double omega, double alpha) {
    const double s = sign(slider.pos);
    const double r = std::fabs(slider.pos);
    slider.radialVelocity = slider.vel * s;
    slider.tangentialVelocity = r * omega;
    slider.radialAcceleration = slider.acc * s - r * omega * omega;
    slider.transverseAcceleration = 2.0 * s * slider.vel * omega + r * alpha;

    const double c = std::cos(theta);
    const double n = std::sin(theta);
    // The signed position already carries the side, so s is not applied here. The gears sit along
    // (-sin theta, cos theta) on either side of the centre: at theta 0 and pos 4 they stand at
    // (14, 7.9) and (14, 7.1).
    slider.at = {kCentreX + slider.pos * c, kCentreY + slider.pos * n};
    slider.gearAhead = {slider.at.x - kGearOffset * n, slider.at.y + kGearOffset * c};
    slider.gearBehind = {slider.at.x + kGearOffset * n, slider.at.y - kGearOffset * c};
}

void integrate(ToolState& state, double dt) {
    state.theta += state.omega * dt;
    state.omega += state.alpha * dt;
    for (Slider* slider : {&state.one, &state.two}) {
        slider->pos += slider->vel * dt;
        slider->vel += slider->acc * dt;
    }
    state.theta = wrapTurn(state.theta);
    // The limits run before derive(), so the arrows show the motion as limited: at full ring speed
    // alpha is 0 and the r * alpha term drops out.
    if (limit(state.omega, kMaxOmega)) {
        state.alpha = 0.0;
    }
    limitSlider(state.one);
    limitSlider(state.two);

    // The gears use the rates left after the limits, so they stop with a slider that has reached
    // its end. The corner wheels turn against the ring, at up to 2.75 rad/s.
    state.gearAngle = wrapTurn(state.gearAngle - 5.5 * state.omega * dt);
    state.one.gearAngle = wrapTurn(state.one.gearAngle + 1.4 * state.one.vel * dt);
    state.two.gearAngle = wrapTurn(state.two.gearAngle + 1.4 * state.two.vel * dt);
    derive(state.one, state.theta, state.omega, state.alpha);
    derive(state.two, state.theta, state.omega, state.alpha);
}

// Follows slider 1 even while slider 2 is selected. Position 0 counts as positive, in step with
// sign().
double triadAngle(const ToolState& state) {
    return state.one.pos < 0.0 ? state.theta + M_PI : state.theta;
}

// The array holds exactly the largest case, 2 sliders with 2 velocity and 2 acceleration arrows
// each. The index is not checked, so a further kind of arrow needs a larger array. Entries from
// the returned count on are left untouched.
int arrows(const ToolState& state, std::array<Arrow, 8>& out) {
    int n = 0;
    const auto add = [&](const Slider& slider, double component, bool radial, int red, int green,
                         int blue) {
        double angle = radial ? state.theta : state.theta + M_PI / 2.0;
        // The two half turns can cancel out. At theta 0, a slider at -3 with radial acceleration
        // -0.75 gets 0 + pi + pi, which points along +x, towards the centre.
        if (slider.pos < 0.0) {
            angle += M_PI;
        }
        if (component < 0.0) {
            angle += M_PI;
        }
        out[static_cast<std::size_t>(n++)] = {slider.at, std::fabs(component), angle, red, green,
                                              blue};
    };
    const auto addSlider = [&](const Slider& slider) {
        if (state.velocityArrows) {
            add(slider, slider.radialVelocity, true, 0, 255, 255);
            add(slider, slider.tangentialVelocity, false, 0, 255, 255);
        }
        if (state.accelerationArrows) {
            add(slider, slider.radialAcceleration, true, 255, 0, 255);
            add(slider, slider.transverseAcceleration, false, 255, 0, 255);
        }
    };
    addSlider(state.one);
    if (state.twoShown) {
        addSlider(state.two);
    }
    return n;
}

// Built on the first call and shared by the functions below. It outlives a mission, so Init has to
// renew the tool and set up the recorder again.
WorldValues& worldValues() {
    static WorldValues values;
    return values;
}

} // namespace rotatool

// The world's own functions.

namespace {

using rotatool::kCentreX;
using rotatool::kCentreY;

constexpr int kWorld = 25;
constexpr const char* kGroup = "RotaTool";
constexpr double kDomainWidth = 20.0;
constexpr double kDomainHeight = 15.0;

struct SlotImage {
    int slot;
    const char* id;
    double metres;
    double pixels;
};
// The first column must agree with the slot constants below, which the drawing uses; nothing
// checks that they match.
constexpr SlotImage kImages[] = {
    {0, "IMAGE_WEBCOORDSB", 15.0, 376.0},    {1, "IMAGE_BG_GRAY_8BY8", 22.0, 8.0},
    {2, "IMAGE_ROTARING", 15.0, 564.0},      {4, "IMAGE_WRO", 0.9, 64.0},
    {6, "IMAGE_WHEEL1_GB", 3.3, 160.0},      {9, "IMAGE_WPO", 0.9, 64.0},
    {10, "IMAGE_HGEAR_ORANGE", 0.65, 160.0}, {11, "IMAGE_AXESRED", 1.1, 94.0},
    {12, "IMAGE_EHATR", 0.42, 27.0},         {13, "IMAGE_EHATTHETA", 0.42, 27.0},
};
constexpr int kWeb = 0;
constexpr int kBackground = 1;
constexpr int kRing = 2;
constexpr int kSliderOne = 4;
constexpr int kWheel = 6;
constexpr int kSliderTwo = 9;
constexpr int kGear = 10;
constexpr int kAxes = 11;
constexpr int kLabelR = 12;
constexpr int kLabelTheta = 13;
// The axes picture's centre from its origin, so that the origin sits on the ring's centre.
constexpr double kAxesOffsetX = 0.4177660;
constexpr double kAxesOffsetY = 0.3896809;
constexpr double kWheelCorner = 7.15;

} // namespace

void Zelvane::wRotaToolInit() {
    rotatool::WorldValues& world = rotatool::worldValues();
    initItfData();
    setWorldNames({"RotaTool", "rotaTool", "rotatool"});
    loadWorldGroup(kGroup, "Loading RotaTool resources");
    pilotItf.plotCount = 0;

    // The clamps match the domain's edges, 0 to 20 by 0 to 15, and the ring's centre is its
    // middle.
    view.setDomain(kDomainWidth, kDomainHeight);
    view.clampTop = true;
    view.topMax = kDomainHeight;
    view.clampBottom = true;
    view.bottomMin = 0.0;
    view.clampLeft = true;
    view.leftMin = 0.0;
    view.clampRight = true;
    view.rightMax = kDomainWidth;
    view.placeFOV(1.0, kCentreX, kCentreY, 0.5, 0.5);

    mission::readBoundary(*this, "res/spiro/boundaryRotaTool.bnd",
                          "wRotaToolInit: Unable to load boundary init file.");
    wRotaToolCraftHardCode();
    for (const SlotImage& image : kImages) {
        imageManager.setImage(image.slot, image.id, image.metres, image.pixels);
    }
    // Comes after the loop that fills the axes slot, since it changes how that picture is drawn.
    imageManager.setTypeRotateFixedAxis(kAxes, kCentreX, kCentreY, kAxesOffsetX, kAxesOffsetY);

    mission::FrameLengths lengths;
    lengths.intro = 0.0f;
    lengths.outro = 1.0f;
    mission::writeFrameDefaults(*this, lengths);
    pump::setUpRecorder(world.recorder, &view, mouse);
    keyManager.createLogEntryStart(kWorld, 0, 0, true);
    worldLive = true;
}

// Also puts the tool back to its start state, so calling this restarts the ring and sliders as
// well as building the craft.
void Zelvane::wRotaToolCraftHardCode() {
    TinkerToy& craft = mission::makeCraft(*this);
    craft.setNumberOfMasses(1);
    // Outside the view: the mass only gives the frame's craft step something to step.
    craft.defineMass(0, "IMAGE_POKEY", true, 1.0, 21.0, 12.0, 0.25, 64.0, 0.5);
    const int first[] = {0};
    const int last[] = {0};
    craft.defineBodies(1, first, last);
    craft.finishDefinition();
    craft.setNumberOfConstraints(0, 0);
    craft.setGravity(0.0);
    rotatool::worldValues().tool = rotatool::startState();
}

void Zelvane::wRotaToolControl() {
    rotatool::PadReading pad;
    const PilotItfCallbacks& table = pilotItf.callbacks;
    pad.auxX = table.pilotJoystickAuxX(0);
    pad.rightY = table.pilotJoystickRightY(0);
    // Starts at 1 because index 0 is unused; the array's size of 9 ends the loop at button 8.
    for (int b = 1; b < static_cast<int>(pad.buttons.size()); ++b) {
        pad.buttons[static_cast<std::size_t>(b)] = table.pilotJoystickButton(0, b) != 0;
    }
    rotatool::control(rotatool::worldValues().tool, pad);
}

bool Zelvane::wRotaToolPreItf(double step) {
    (void)step;
    rotatool::worldValues().recorder.update();
    return false;
}

// The controls are read before the integration, so the step uses fresh accelerations in place of
// those a limit cleared. The tool moves on whatever the craft step answers; that answer is just
// passed back to the frame.
void Zelvane::wRotaToolUpdate(double step) {
    mission::FrameRules rules;
    mission::FrameHooks hooks;
    hooks.quitWrites = [this] { keyManager.createLogEntryExit(); };
    mission::runUpdate(*this, rules, hooks, [&] {
        wRotaToolControl();
        TinkerToy& craft = *crafts[0];
        const bool stepped = craft.step(step, playClock.playTime);
        craft.debugLevel = -1;
        rotatool::integrate(rotatool::worldValues().tool, step);
        return stepped;
    });
}

// Paints from the background up with rising depths, from 0.05 to 0.3 for the pictures and 0.4 for
// the arrows. The depth found on entry is restored before the boundary patches. When the survey
// page is drawn, the tool is not.
void Zelvane::wRotaToolDraw(Tarn::Graphics& g) {
    const float depth = g.getZ();
    if (mission::drawSurveyPage(*this, g, nullptr)) {
        return;
    }
    const rotatool::ToolState& tool = rotatool::worldValues().tool;
    const double theta = tool.theta;
    const double psi = rotatool::triadAngle(tool);

    g.setZ(0.05f);
    imageManager.draw(g, kBackground, 0, kCentreX, kCentreY, 0.0);
    g.setZ(0.12f);
    const double w = kWheelCorner;
    imageManager.draw(g, kWheel, 0, kCentreX + w, kCentreY + w, tool.gearAngle);
    imageManager.draw(g, kWheel, 0, kCentreX - w, kCentreY - w, tool.gearAngle);
    // The wheels on this diagonal are drawn a quarter turn ahead of the other two.
    imageManager.draw(g, kWheel, 0, kCentreX - w, kCentreY + w, tool.gearAngle + 1.5708);
    imageManager.draw(g, kWheel, 0, kCentreX + w, kCentreY - w, tool.gearAngle + 1.5708);
    g.setZ(0.15f);
    imageManager.draw(g, kWeb, 0, kCentreX, kCentreY, 0.0);
    g.setZ(0.2f);
    imageManager.draw(g, kRing, 0, kCentreX, kCentreY, theta);

    const auto drawGears = [&](const rotatool::Slider& slider) {
        // The two gears of a slider turn in opposite senses, and both also carry the ring's angle.
        imageManager.draw(g, kGear, 0, slider.gearAhead.x, slider.gearAhead.y,
                          theta - slider.gearAngle);
        imageManager.draw(g, kGear, 0, slider.gearBehind.x, slider.gearBehind.y,
                          theta + slider.gearAngle);
    };
    if (tool.twoShown) {
        g.setZ(0.23f);
        drawGears(tool.two);
        g.setZ(0.25f);
        imageManager.draw(g, kSliderTwo, 0, tool.two.at.x, tool.two.at.y, 0.0);
    }

    g.setZ(0.27f);
    imageManager.drawFixedAxisRotation(g, kAxes, psi);
    const double c = std::cos(psi);
    const double s = std::sin(psi);
    // The label stands 1.3 m out along the radial axis and 0.4 m to its side: at psi 0 that is
    // (11.3, 7.1). Both labels are drawn at angle 0 and stay upright as the triad turns.
    imageManager.draw(g, kLabelR, 0, kCentreX + 1.3 * c + 0.4 * s, kCentreY + 1.3 * s - 0.4 * c,
                      0.0);
    imageManager.draw(g, kLabelTheta, 0, kCentreX - 1.3 * s, kCentreY + 1.3 * c, 0.0);
    g.setZ(0.28f);
    drawGears(tool.one);
    g.setZ(0.3f);
    imageManager.draw(g, kSliderOne, 0, tool.one.at.x, tool.one.at.y, 0.0);

    std::array<rotatool::Arrow, 8> shown;
    const int count = rotatool::arrows(tool, shown);
    for (int i = 0; i < count; ++i) {
        const rotatool::Arrow& a = shown[static_cast<std::size_t>(i)];
        imageManager.drawArrowScaled(g, a.from.x, a.from.y, a.length, a.angle, 0.07, 0.45, 0.4f,
                                     a.red, a.green, a.blue);
    }
    g.setZ(depth);
    boundary.drawPatches(g);
}

// Names the same group that Init loaded and closes the recorder that Init set up; the tool's state
// stays as it was until the next Init.
void Zelvane::wRotaToolDestroy() {
    mission::destroyMission(*this, kGroup, "Unloading RotaTool resources",
                            [] { rotatool::worldValues().recorder.close(); });
}
