// The practice circle, world 6: a weightless craft is to be flown along a circle of radius 5 m
// about (10, 7.5) over a spider's web whose bright ring is that circle. The screen reports the
// craft's speed, its radius error and the thrust force, a strip chart plots speed and error,
// and the pilot may steer in polar mode, where the sticks thrust along the radial and
// tangential directions of the craft's place on the circle (red axes and unit-vector labels
// turn with it). Button 11 switches to steering with one stick, buttons 6 and 8 then keep one
// of its axes; Back and Q leave for the hub, and so does a crash.
//
// A first-family world: its fade timing lives in the game object, timed on the play clock's
// worldClock. It loads no resource group of its own, keeps no milestones and plays no music.
// Its destroy is shared by the two square practice worlds.
#include "framework/Graphics.h"
#include "framework/ResourceManager.h"
#include "game/HudText.h"
#include "game/ScreenImage.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "toolkit/DataPlot.h"
#include "toolkit/WorldImage.h"
#include "worlds/wPractice.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace practice {

Thrust polarThrust(double theta, double inputH, double inputV) {
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    return {inputV * c + inputH * s, inputV * s - inputH * c};
}

double radiusError(double x, double y) {
    return std::hypot(x - kCentreX, y - kCentreY) - kRadius;
}

double thrustForce(double inputH, double inputV) {
    return kFullThrust * std::sqrt(inputH * inputH + inputV * inputV);
}

std::string speedText(double speed) {
    return formatHudLine("Speed: %.2f m/s", speed);
}

std::string errorText(double error) {
    return formatHudLine("Error: %+.2f m", error);
}

std::string forceText(double force) {
    return formatHudLine("Force: %.2f N", force);
}

SingleStick singleStick(double auxX, double auxY, bool button6, bool button8) {
    if (button6) {
        return {auxX, 0.0, stickHoriz};
    }
    if (button8) {
        return {0.0, auxY, stickVert};
    }
    return {auxX, auxY, stickBoth};
}

} // namespace practice

namespace {

constexpr double kDomainWidth = 20.0; // metres
constexpr double kDomainHeight = 15.0;
constexpr double kStartX = 4.0;
constexpr double kStartY = 2.5;

constexpr float kIntroLength = 0.8f; // seconds
constexpr float kOutroLength = 1.8f;

constexpr int kModeButton = 11;  // single-stick mode, on release
constexpr int kPolarButton = 12; // polar mode, on release
constexpr int kHorizontalOnly = 6;
constexpr int kVerticalOnly = 8;

constexpr int kFirstMassSensors = 122; // x, y, vx, vy, ax, ay
constexpr int kReportedMassSensors = 128;

constexpr int kSpeedTrace = 3;
constexpr int kErrorTrace = 5;

const char* const kStickImages[4] = {"IMAGE_STICKARROW_NONE", "IMAGE_STICKARROW_HORIZ",
                                     "IMAGE_STICKARROW_VERT", "IMAGE_STICKARROW_BOTH"};

// The axes picture's origin is this far from its centre, along its x and y axes (metres).
constexpr double kAxesOffsetX = 0.574;
constexpr double kAxesOffsetY = 0.531;
// The unit vectors' labels stand this far from the centre along their directions.
constexpr double kUnitLabelRadius = 1.7;

constexpr float kBackgroundDepth = 0.05f;
constexpr float kPatchDepth = 0.06f;
constexpr float kStickDepth = 0.3f;
constexpr float kTextDepth = 0.35f;
constexpr float kChartDepth = 0.9f;

} // namespace

void Zelvane::wPrCircleInit() {
    practice::World& w = practiceWorld;
    w = practice::World{};

    setUpPilotBlock(false);
    setWorldNames({"Practice Circle", "practice circle", "practiceCircle", "PracticeCircle",
                   "Pract Circle", "pract circle", "PCircle", "pCircle"});
    delete[] pilotItf.plots;
    pilotItf.plots = new DataPlot[1];
    pilotItf.plotCount = 1;
    DataPlot& chart = pilotItf.plots[0];
    chart.init(screenWidthF, screenHeightF, kChartDepth, true, 0.8f, 0.01f, 0.99f, 0.15f);
    chart.setFixedLimits(kSpeedTrace, -0.1f, 5.0f, true);
    chart.setFixedLimits(kErrorTrace, -0.6f, 0.6f, true);

    view.setDomain(kDomainWidth, kDomainHeight);
    if (!boundary.init(programFolder + "res/practSquare/boundaryPSquare.bnd")) {
        fatalError("wMenuInit: Unable to load boundary init file.");
    }
    crafts = new TinkerToy* [1] {
        new TinkerToy(&view, &pilotItf.blocks[0], &boundary, &craftSounds, &random)
    };
    if (!crafts[0]->readModelFile(programFolder + "res/menu/craftAcc.ttm", kStartX, kStartY, 0.0)) {
        fatalError("wMenuInit: Unable to load TinkerToy init file.");
    }
    keyManager.createLogEntry("NewWorld,PracticeCircle");
    crafts[0]->setGravity(0.0);

    introStart = -1.0f;
    introLength = kIntroLength;
    nextWorld = 0;
    worldState = 1;
    outroLength = kOutroLength;

    for (int i = 0; i < 4; ++i) {
        w.stickImages[i] = Tarn::getImage(kStickImages[i]);
    }
    w.background = Tarn::getImage("IMAGE_BG_SPIDERWEB");
    w.axes = Tarn::getImage("IMAGE_AXESRED");
    w.eHatR = Tarn::getImage("IMAGE_EHATR");
    w.eHatTheta = Tarn::getImage("IMAGE_EHATTHETA");
    w.leftStick = practice::stickHoriz;
    w.rightStick = practice::stickVert;

    w.stickScale = screenWidthF * 0.05f / 64.0f;
    w.stickX[0] = 0.08f * screenWidthF;
    w.stickX[1] = 0.14f * screenWidthF;
    w.stickY = 0.95f * screenHeightF;
    w.backgroundScale = screenWidthF / 800.0f;
    w.axesScale = view.getNomObjScale(1.5, 94.0);
    w.unitScale = screenWidthF / 800.0f;

    // Q and Back leave; the pause is the world's own switch, so the clock's pausing stays off.
    playClock.enableQuit();
    resetPauseSwitch();
    worldLive = true;
}

bool Zelvane::wPrCirclePreItf(double step) {
    (void)step;
    practice::World& w = practiceWorld;
    PilotItfBlock& block = pilotItf.blocks[0];
    const PilotItfCallbacks& pad = pilotItf.callbacks;

    if (w.singleStickMode == 0) {
        w.inputH = pad.pilotJoystickAuxX(0);
        w.inputV = pad.pilotJoystickRightY(0);
    } else {
        const practice::SingleStick one =
            practice::singleStick(pad.pilotJoystickAuxX(0), pad.pilotJoystickAuxY(0),
                                  pad.pilotJoystickButton(0, kHorizontalOnly) != 0,
                                  pad.pilotJoystickButton(0, kVerticalOnly) != 0);
        w.inputH = one.inputH;
        w.inputV = one.inputV;
        w.leftStick = one.picture;
    }
    if (w.polarMode == 0) {
        block.commands[0] = w.inputH;
        block.commands[1] = w.inputV;
    }

    if (pad.pilotJoystickBack(0) != 0 && pilotItf.names.quitRequest == 0) {
        pad.pilotRequestQuit();
        return false;
    }

    const MassMotion m = crafts[0]->getMassMotion(0, 0);
    const double motion[] = {m.x, m.y, m.vx, m.vy, m.ax, m.ay};
    for (int i = 0; i < 6; ++i) {
        block.sensors[kFirstMassSensors + i] = motion[i];
        block.sensors[kReportedMassSensors + i] = motion[i];
    }
    const double speed = std::hypot(m.vx, m.vy);
    const double error = practice::radiusError(m.x, m.y);
    const double force = practice::thrustForce(w.inputH, w.inputV);
    if (worldState != 1 && hubPauseToggle == 0) {
        const auto t = static_cast<float>(playClock.gameTime);
        pilotItf.plots[0].input(kSpeedTrace, t, static_cast<float>(speed));
        pilotItf.plots[0].input(kErrorTrace, t, static_cast<float>(error));
    }
    w.speed = practice::speedText(speed);
    w.error = practice::errorText(error);
    w.force = practice::forceText(force);
    return false;
}

void Zelvane::wPrCircleUpdate(double step) {
    practice::World& w = practiceWorld;
    const PilotItfCallbacks& pad = pilotItf.callbacks;
    runPauseSwitch();

    if (pad.pilotJoystickButton(0, kModeButton) != 0) {
        w.modeButtonDown = 1;
    } else if (w.modeButtonDown != 0) {
        w.modeButtonDown = 0;
        w.singleStickMode = 1 - w.singleStickMode;
        w.leftStick = w.singleStickMode != 0 ? practice::stickBoth : practice::stickHoriz;
        w.rightStick = w.singleStickMode != 0 ? practice::stickNone : practice::stickVert;
    }
    if (pad.pilotJoystickButton(0, kPolarButton) != 0) {
        w.polarButtonDown = 1;
    } else if (w.polarButtonDown != 0) {
        w.polarButtonDown = 0;
        w.polarMode = 1 - w.polarMode;
    }

    const TTMass& first = crafts[0]->masses[0];
    w.circleAngle = std::atan2(first.y - practice::kCentreY, first.x - practice::kCentreX);
    if (w.polarMode != 0) {
        const practice::Thrust thrust = practice::polarThrust(w.circleAngle, w.inputH, w.inputV);
        pilotItf.blocks[0].commands[0] = thrust.x;
        pilotItf.blocks[0].commands[1] = thrust.y;
    }

    const Fade fade = firstFamilyFade();
    if (worldState == 1) {
        fade.run(playClock.worldClock);
    }
    if (worldState == 2) {
        const bool intact = crafts[0]->step(step, playClock.gameTime);
        if (!intact || pilotItf.names.quitRequest != 0) {
            fade.beginFadeOut();
        }
    }
    if (worldState == 3) {
        fade.run(playClock.worldClock);
    }
}

void Zelvane::wPrCircleDraw(Tarn::Graphics& graphics) {
    const practice::World& w = practiceWorld;
    const float depth = graphics.getZ();
    graphics.setZ(kBackgroundDepth);
    drawScreenImage(graphics, w.background, halfScreenWidth, halfScreenHeight, w.backgroundScale,
                    0.0);
    graphics.setZ(kPatchDepth);
    boundary.drawPatches(graphics);

    // The polar frame at the patches' depth, over the web.
    const double theta = w.circleAngle;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    drawWorldImage(graphics, view, w.axes, w.axesScale, w.axesScale, theta,
                   practice::kCentreX + kAxesOffsetX * c - kAxesOffsetY * s,
                   practice::kCentreY + kAxesOffsetX * s + kAxesOffsetY * c);
    const double unit = 0.9 * w.unitScale;
    drawWorldImage(graphics, view, w.eHatR, unit, unit, 0.0,
                   practice::kCentreX + kUnitLabelRadius * c,
                   practice::kCentreY + kUnitLabelRadius * s);
    drawWorldImage(graphics, view, w.eHatTheta, unit, unit, 0.0,
                   practice::kCentreX - kUnitLabelRadius * s,
                   practice::kCentreY + kUnitLabelRadius * c);

    graphics.setZ(kStickDepth);
    drawScreenImage(graphics, w.stickImages[w.leftStick], w.stickX[0], w.stickY, w.stickScale, 0.0);
    drawScreenImage(graphics, w.stickImages[w.rightStick], w.stickX[1], w.stickY, w.stickScale,
                    0.0);
    if (w.polarMode != 0) {
        // The stick axes that now mean tangential and radial thrust.
        const double label = 0.8 * w.unitScale;
        drawScreenImage(graphics, w.eHatTheta, 0.04 * screenWidthF, 0.95 * screenHeightF, label,
                        0.0);
        const double radialX = (w.singleStickMode != 0 ? 0.08 : 0.14) * screenWidthF;
        drawScreenImage(graphics, w.eHatR, radialX, 0.89 * screenHeightF, label, 0.0);
    }

    graphics.setZ(kTextDepth);
    screenWriter.write(graphics, "Pokey Data", 0.82f, 0.38f, 1.1f);
    screenWriter.write(graphics, w.force, 0.82f, 0.34f, 0.85f);
    screenWriter.write(graphics, w.speed, 0.82f, 0.30f, 0.85f);
    screenWriter.write(graphics, w.error, 0.82f, 0.26f, 0.85f);
    graphics.setZ(depth);
}

void Zelvane::wPrCircleDrawOverlay(Tarn::Graphics& graphics) {
    if (pilotItf.plots != nullptr) {
        pilotItf.plots[0].draw(graphics);
    }
    drawFadeVeil(graphics, firstFamilyFade());
}

void Zelvane::wPrCircleDestroy() {
    // No resource group to unload.
    destroyWorldCommon("", "");
}
