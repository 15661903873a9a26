// World 15, Spiro: the picture. The turning wheel with its gears, bridge, flare and orbs, the
// barriers, the red axes and the bursts; the instrument panel with its two needles and the five
// thrust arrows; the data panel; and the overlay's plot and completion texts.
#include "framework/Graphics.h"
#include "game/Zelvane.h"
#include "physics/BoundaryDef.h"
#include "toolkit/DataPlot.h"
#include "toolkit/Explosion.h"
#include "worlds/missionFrame.h"
#include "worlds/wSpiro.h"

#include <cmath>

namespace spiro {

namespace {

// Paints the world from the state that the run leaves in worldValues(), with the wheel's own parts
// placed from rotator 0. The layers follow a z that grows from the background through the wheel
// and the bursts to the instruments and the text, and the caller's z is put back at the end. A
// survey page replaces the whole picture, and the overlay draws nothing while a survey is active.
// The mission's stage and its barrier and orb flags choose what appears, so a change to the stage
// machine shows here as well.
constexpr const char* kPanelFont = "WhiteOnBlack18";
constexpr const char* kBannerFont = "WhiteOnBlack26";
constexpr double kGearRadius = 37.9;
// Odd multiples of pi/8: 22.5, 67.5, 112.5 and 157.5 degrees. Each gear is drawn together with its
// opposite, which makes eight gears 45 degrees apart.
constexpr double kGearAngles[] = {0.3927, 1.178, 1.9635, 2.7489};
constexpr double kFlareRadius = 56.1;
constexpr double kArrowScale = 0.06; // screen width per unit of command
constexpr int kGreen[3] = {126, 194, 66};
constexpr int kYellow[3] = {231, 207, 30};
constexpr float kArrowDepth = 0.33f;

// One of the thrust sensor's five arrows: the radial and tangential parts beside the lower
// instrument, the net x and y thrusts and their resultant on the upper one.
struct Arrow {
    int mode;
    double x;
    double y;
    double length;
    double angle;
    double shaft;
    double head;
    const int* colour;
};

} // namespace

} // namespace spiro

using spiro::worldValues;

void Zelvane::wSpiroDraw(Tarn::Graphics& g) {
    using namespace spiro;
    if (mission::drawSurveyPage(*this, g, nullptr)) {
        return;
    }
    const WorldValues& w = worldValues();
    const Mission& m = w.mission;
    // Kept so that the boundary patches at the end are drawn at the caller's z and not at the
    // panel's.
    const float depth = g.getZ();
    const double wheel = playClock.rotators[kWheelRotator].angle;
    const double blink = playClock.rotators[kBlinkRotator].angle;
    const double theta = w.theta;

    g.setZ(0.02f);
    imageManager.draw(g, 10, 0, kCentreX, kCentreY, 0.0);
    g.setZ(0.18f);
    if (m.barrier2) {
        imageManager.draw(g, 11, 0, 137.3, 12.9, 0.0);
    }
    if (m.barrier1) {
        imageManager.draw(g, 12, 0, 146.0, 12.9, 0.0);
    }
    g.setZ(0.2f);
    imageManager.draw(g, 2, 0, kCentreX, kCentreY, 0.0);
    // The gears ride round with the wheel while spinning against it at three times its angle: once
    // the wheel has turned 0.1 rad, a gear has turned -0.3 rad.
    for (const double a : kGearAngles) {
        const double cx = kGearRadius * std::cos(wheel + a);
        const double cy = kGearRadius * std::sin(wheel + a);
        imageManager.draw(g, 9, 0, kCentreX + cx, kCentreY + cy, -3.0 * wheel);
        imageManager.draw(g, 9, 0, kCentreX - cx, kCentreY - cy, -3.0 * wheel);
    }
    g.setZ(0.22f);
    imageManager.drawFixedAxisRotation(g, 4, wheel);
    g.setZ(0.24f);
    imageManager.draw(g, 22, 0, 151.5, 25.3, 0.0);
    imageManager.drawFixedAxisRotation(g, 5, wheel);
    // The flares sit a quarter turn from the orbs' spoke, where the distance along the spoke
    // changes sign. A craft that passes one in the ring therefore changes side, which is one of
    // the ways stage 1 ends.
    if (m.stage == 1 && blink < 3.14) {
        const double fx = kFlareRadius * std::cos(wheel + 1.5708);
        const double fy = kFlareRadius * std::sin(wheel + 1.5708);
        imageManager.draw(g, 3, 0, kCentreX + fx, kCentreY + fy, 0.0);
        imageManager.draw(g, 3, 0, kCentreX - fx, kCentreY - fy, 0.0);
    }
    g.setZ(0.26f);
    // Only the two popping stages show orbs, with one image for each round. Orb A rides at the
    // wheel's angle and orb B opposite, the same places at which runStages tests for a hit.
    if (m.stage == 0 || m.stage == 2) {
        const int slot = m.stage == 0 ? 14 : 13;
        const double ox = kOrbRadius * std::cos(wheel);
        const double oy = kOrbRadius * std::sin(wheel);
        if (m.orbA) {
            imageManager.draw(g, slot, 0, kCentreX + ox, kCentreY + oy, 0.0);
        }
        if (m.orbB) {
            imageManager.draw(g, slot, 0, kCentreX - ox, kCentreY - oy, 0.0);
        }
    }
    g.setZ(0.28f);
    imageManager.drawFixedAxisRotation(g, 15, theta);
    for (const auto& explosion : w.explosions) {
        if (explosion && explosion->running) {
            explosion->draw(g);
        }
    }

    g.setZ(0.32f);
    imageManager.drawOnScreen(g, 6, 0.07, 0.1, 1.0, 1.0, 0.0);
    imageManager.drawOnScreen(g, w.saturated ? 20 : 18, 0.07, 0.9, 1.0, 1.0, 0.0);
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    // In axes turned by theta, image 16 lies 7 m outward and 3 m clockwise, image 17 lies 7 m
    // counterclockwise and 3 m inward. At theta 0 they are at (7, -3) and (-3, 7) from the centre.
    imageManager.draw(g, 16, 0, kCentreX + 7.0 * c + 3.0 * s, kCentreY + 7.0 * s - 3.0 * c, 0.0);
    imageManager.draw(g, 17, 0, kCentreX - 7.0 * s - 3.0 * c, kCentreY + 7.0 * c - 3.0 * s, 0.0);

    g.setZ(0.33f);
    ScreenWriter& writer = screenWriter;
    if (w.saturated) {
        writer.setFont(kPanelFont);
        writer.writeCentered(g, "Saturated", 0.07f, 0.96f, 0.8f);
    }
    imageManager.drawOnScreen(g, 7, 0.07, w.needles.vertical, 1.0, 1.0, 0.0);
    imageManager.drawOnScreen(g, 8, w.needles.lateral, 0.1, 1.0, 1.0, 0.0);
    const ThrustSensor& t = w.sensor;
    // The sensor's parts are signed but a length is not, so the sign picks one of two opposite
    // angles; a part of 0 has length 0 and its angle does not matter. Net x and y lie within -1 to
    // 1 and give at most 0.06, while the resultant can reach 0.06 times the root of 2, about
    // 0.085.
    const Arrow arrows[] = {
        {0, 0.14, 0.1, kArrowScale * std::fabs(t.radial), t.radial > 0.0 ? 1.57 : -1.57, 0.003,
         0.015, kGreen},
        {0, 0.07, 0.195, kArrowScale * std::fabs(t.tangential), t.tangential > 0.0 ? 0.0 : 3.1415,
         0.003, 0.015, kGreen},
        {0, 0.07, 0.9, kArrowScale * std::fabs(t.netX), t.netX > 0.0 ? 0.0 : 3.1415, 0.0018, 0.009,
         kYellow},
        {0, 0.07, 0.9, kArrowScale * std::fabs(t.netY), t.netY > 0.0 ? 1.57 : -1.57, 0.0018, 0.009,
         kYellow},
        {1, 0.07, 0.9, kArrowScale * std::hypot(t.netX, t.netY), std::atan2(t.netY, t.netX), 0.003,
         0.015, kGreen},
    };
    for (const Arrow& a : arrows) {
        imageManager.drawArrow(g, a.mode, a.x, a.y, a.length, a.angle, a.shaft, a.head, kArrowDepth,
                               a.colour[0], a.colour[1], a.colour[2]);
    }

    g.setZ(0.35f);
    if (!parseOk) {
        const mission::ScreenText texts[] = {
            {"PARSE ERROR:", kBannerFont, 0.5, 0.4, 1.32},
            {"To fix the error, quit Zelvane now", kPanelFont, 0.5, 0.35, 1.1},
            {"and examine the parseLog.txt file.", kPanelFont, 0.5, 0.31, 1.1},
            {"Your error should be at the end of the file.", kPanelFont, 0.5, 0.27, 1.1},
        };
        mission::drawTexts(*this, g, {std::begin(texts), std::end(texts)});
    }
    // The only earlier setFont here is inside the saturated branch, so the panel's font has to be
    // set again for the texts below.
    writer.setFont(kPanelFont);
    const PanelTexts& p = w.texts;
    if (keyManager.getFeedbackCode() == kFeedbackShowsTime) {
        writer.write(g, p.time, 0.15f, 0.97f, 0.819f);
    }
    writer.write(g, "ZelCraft Data:", 0.83f, 0.97f, 0.819f);
    writer.write(g, p.rDot, 0.84f, 0.93f, 0.78f);
    writer.write(g, p.thDot, 0.84f, 0.892f, 0.78f);
    if (sloshLineShown(w.slosh.percent(), blink)) {
        writer.write(g, p.slosh, 0.84f, 0.854f, 0.78f);
    }
    writer.write(g, "Micro Control", 0.84f, 0.816f, 0.78f);
    writer.writeRight(g, "Ring:", 0.92f, 0.786f, 0.78f);
    writer.write(g, p.ring, 0.93f, 0.786f, 0.78f);
    writer.writeRight(g, "Ray:", 0.92f, 0.756f, 0.78f);
    writer.write(g, p.ray, 0.93f, 0.756f, 0.78f);
    // The displays are laid out from the right edge in steps of 0.13: two of them start at 0.74
    // and 0.87, and the last one keeps its place whatever the count.
    const int n = static_cast<int>(p.displays.size());
    for (int k = 0; k < n; ++k) {
        writer.write(g, p.displays[static_cast<std::size_t>(k)],
                     static_cast<float>(1.0 - (n - k) * 0.13), 0.015f, 0.78f);
    }
    writer.write(g, m.note, 0.14f, 0.015f, 0.78f);

    g.setZ(depth);
    boundary.drawPatches(g);
}

void Zelvane::wSpiroDrawOverlay(Tarn::Graphics& g) {
    using namespace spiro;
    if (surveyActive()) {
        return;
    }
    const WorldValues& w = worldValues();
    if (pilotItf.plots != nullptr && pilotItf.plotCount > 0) {
        pilotItf.plots[0].draw(g);
    }
    const Mission& m = w.mission;
    if (m.finished) {
        const float depth = g.getZ();
        g.setZ(0.9f);
        ScreenWriter& writer = screenWriter;
        if (w.level == Challenge) {
            writer.setFont(kBannerFont);
            writer.writeCentered(g, "Mission Complete.", 0.5f, 0.18f, 1.0f);
            // Stage 7 begins in the same step that tries to write the pass code, more than 3
            // seconds after the finish. Shown any earlier, the line would read "not written"
            // before the attempt was made.
            if (m.stage == 7) {
                writer.setFont(kPanelFont);
                writer.writeRight(g, "Pass Code File:", 0.49f, 0.13f, 1.0f);
                writer.write(g, w.passCodeWritten ? "passSpiro.txt" : "not written", 0.51f, 0.13f,
                             1.0f);
            }
        } else {
            writer.setFont(kBannerFont);
            writer.writeCentered(g, "You've Made Progress.", 0.5f, 0.18f, 1.0f);
            writer.setFont(kPanelFont);
            writer.writeCentered(g, practiceVerdict(w.slosh.percent()), 0.5f, 0.13f, 1.0f);
        }
        g.setZ(depth);
    }
    // With a failed parse the fade-in is never stamped and the texts must stay in view.
    if (parseOk) {
        mission::drawMissionVeil(*this, g, true);
    }
}
