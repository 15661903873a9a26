// World 24, the lift mission: the scene behind the craft and the lift machinery, labels, panel,
// messages and fades in front of it.
#include "framework/Graphics.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "toolkit/DataPlot.h"
#include "toolkit/Explosion.h"
#include "worlds/missionFrame.h"
#include "worlds/missionServices.h"
#include "worlds/wLiftRules.h"

#include <array>
#include <cmath>

using namespace lift;

namespace {

// Paints one frame of the mission from the state in liftMission, in two passes that share the
// saved depth and the phase number. Both split the journey at phase 20: lower phases show the
// first shaft's gates, signs and pads, later ones the second shaft's. Each pass steps its depth
// upward from layer to layer and puts the caller's depth back near its end. While the menu or a
// survey is up, the first pass draws that alone and the second draws nothing. Neither pass assigns
// to the mission's state, so positions, angles and texts must be set before drawing.
constexpr const char* kFont18 = "WhiteOnBlack18";
constexpr const char* kFont26 = "WhiteOnBlack26";

} // namespace

void Zelvane::wLiftDraw(Tarn::Graphics& g) {
    WorldValues& w = liftMission;
    if (w.menuShowing) {
        // The menu state is held by pointer and used here without a test, so menuShowing may be
        // true only while w.menu exists.
        w.menu->menu.draw(g, playClock, gamepadType);
        return;
    }
    // Read before the first setZ, because the layers below overwrite the depth and the end of the
    // pass needs the caller's value again.
    const float depth = g.getZ();
    if (surveyActive()) {
        mileStone.drawSurvey(g, &screenWriter);
        return;
    }
    const int phase = playClock.phase;
    const double b = w.blink;
    // "Rookie" has one speed gate per shaft, "Wily" and "Crony" have two, "Smarty" none; this flag
    // also picks the matching wall images and the extra billboards.
    const bool twoGates = w.level == Wily || w.level == Crony;
    g.setZ(0.05f);
    imageManager.draw(g, 43, 0, 45.0, 92.0, 0.0);

    g.setZ(0.1f);
    // Draws a gate as a stationary strip with a second image over it, which the blink value shifts
    // sideways: a blink of 0.5 moves it 3 units to the right of dotX.
    const auto beam = [&](double x, double y, double sx, double dotX, double dotSx) {
        imageManager.drawWithScale2(g, 26, x, y, sx, 0.7, 0.0);
        imageManager.drawWithScale2(g, 27, dotX + 6.0 * b, y, dotSx, 0.7, 0.0);
    };
    if (w.level != Smarty) {
        if (phase < 20) {
            if (w.level == Rookie && w.gateState == 0) {
                beam(21.0, 108.2, 1.9, 21.0, 1.9);
            }
            if (twoGates && w.gateState == 0) {
                beam(21.0, 108.1, 1.9, 21.0, 1.9);
            }
            // The lower beam outlasts the upper one: state 0 shows both, state 1 only this one,
            // state 2 neither.
            if (twoGates && w.gateState < 2) {
                beam(15.0, 97.2, 1.0, 11.0, 0.9);
            }
        } else {
            if (w.level == Rookie && w.gateState == 0) {
                beam(60.0, 103.1, 1.4, 58.0, 1.4);
            }
            if (twoGates && w.gateState == 0) {
                beam(60.0, 103.04, 1.2, 58.0, 1.4);
            }
            if (twoGates && w.gateState <= 1) {
                beam(62.0, 92.11, 1.05, 60.0, 1.2);
            }
        }
    }
    // The strip is tilted by the same slope as lift::kRailAngle, rounded; a change to the rail's
    // angle has to be made here too.
    imageManager.drawWithScale2(g, 30, 40.0, 165.9, 105.0, 0.25, -0.31415);

    g.setZ(0.12f);
    if (phase < 20) {
        if (twoGates) {
            imageManager.draw(g, 10, 0, -0.65, 101.53, 0.0);
        } else {
            imageManager.draw(g, 9, 0, -0.65, 101.73, 0.0);
        }
        imageManager.draw(g, 11, 0, 1.36, 149.53, 0.0);
        imageManager.drawFixedAxisRotation(g, 38, w.laserAngle[0]);
        imageManager.draw(g, 25, 0, -2.8, 136.85, 0.0);
    } else if (twoGates) {
        imageManager.draw(g, 36, 0, 78.2, 96.43, 0.0);
    } else {
        imageManager.draw(g, 35, 0, 78.2, 96.63, 0.0);
    }
    imageManager.draw(g, 40, 0, 33.52, 150.57, 0.0);
    imageManager.drawFixedAxisRotation(g, 39, w.laserAngle[2]);
    imageManager.drawFixedAxisRotation(g, 42, w.laserAngle[1]);

    // The beams of light: from the emitter's tip, 3.5 m along the laser, to the aim.
    const auto light = [&](int laser, double lx, double ly, int aim) {
        // The strip is centred midway between tip and aim and is as long as their distance, but it
        // is turned by the laser's own angle, so it meets the aim only if that angle points there.
        // With laser 0 at angle 0 the tip is at x = 9.96; an aim at (19.96, 149.87) gives length
        // 10 and centre x = 14.96.
        const double angle = w.laserAngle[laser];
        const double tipX = lx + 3.5 * std::cos(angle);
        const double tipY = ly + 3.5 * std::sin(angle);
        const double length = std::hypot(w.aimX[aim] - tipX, w.aimY[aim] - tipY);
        imageManager.drawWithScale2(g, 41, (tipX + w.aimX[aim]) / 2.0, (tipY + w.aimY[aim]) / 2.0,
                                    length, 5.0, angle);
    };
    if (w.beam[0]) {
        light(0, kLaser0X, kLaser0Y, 0);
    }
    if (w.beam[2]) {
        // Aims are not stored in laser order: laser 2 uses aim 1 and laser 1 uses aim 2.
        light(2, kLaser2X, kLaser2Y, 1);
    }
    if (w.beam[1]) {
        light(1, kLaser1X, kLaser1Y, 2);
    }

    imageManager.draw(g, 18, 0, 38.2, w.trackJoin + 2.0, 0.0);
    if (w.carMarker[0]) {
        imageManager.draw(g, 46, 0, 19.23, 172.69, 0.0);
    }
    if (w.carMarker[1]) {
        imageManager.draw(g, 46, 0, 65.84, 157.47, 0.0);
    }

    g.setZ(0.15f);
    imageManager.draw(g, 7, 0, -3.967, 139.372, 0.0);
    imageManager.draw(g, 8, 0, 38.06, 133.46, 0.0);
    imageManager.draw(g, 32, 0, -3.967, 49.301, 0.0);
    imageManager.draw(g, 33, 0, 81.462, 119.449, 0.0);
    imageManager.draw(g, 34, 0, 81.462, 42.521, 0.0);
    imageManager.draw(g, 37, 0, 79.0, 166.0, 0.0);

    const double t = playClock.playTime;
    // Boards 3 and 5 are missing here because the overlay draws them, in front of the craft and in
    // every phase.
    if (phase < 20) {
        billboards[1].drawScaled(g, t, screenWriter);
        billboards[2].drawScaled(g, t, screenWriter);
        if (twoGates) {
            billboards[6].drawScaled(g, t, screenWriter);
        }
    } else {
        billboards[4].drawScaled(g, t, screenWriter);
        if (twoGates) {
            billboards[7].drawScaled(g, t, screenWriter);
        }
    }

    g.setZ(0.18f);
    imageManager.draw(g, 12, 0, 0.806, 123.1, 0.0);
    imageManager.draw(g, 13, 0, 29.19, 123.1, 0.0);
    imageManager.draw(g, 12, 0, 47.336, 118.0, 0.0);
    imageManager.draw(g, 13, 0, 75.72, 118.0, 0.0);
    const double top = w.cableTop;
    // The cable's far side runs from height 0 to the top, hence the centre at half the height:
    // 48.75 for a top of 97.5. It does not depend on the lift's height; only the links drawn over
    // it in the overlay move.
    imageManager.drawWithScale2(g, 21, w.cableX[1], top / 2.0, 0.2, top, 0.0);
    imageManager.drawWithScale2(g, 21, w.cableX[3], top / 2.0, 0.2, top, 0.0);

    g.setZ(0.32f);
    for (const auto& explosion : w.explosions) {
        // Either slot may be empty, so each pointer is tested before use.
        if (explosion) {
            explosion->draw(g);
        }
    }
    g.setZ(0.35f);
    // Restored before the boundary is drawn, so that its patches lie at the caller's depth and not
    // at that of a scene layer.
    g.setZ(depth);
    boundary.drawPatches(g);
}

void Zelvane::wLiftDrawOverlay(Tarn::Graphics& g) {
    WorldValues& w = liftMission;
    // These are the states in which wLiftDraw replaces the scene, so the machinery and panel must
    // stay away as well.
    if (w.menuShowing || surveyActive()) {
        return;
    }
    const float depth = g.getZ();
    // Drawn before the first setZ, so the plot keeps the caller's depth.
    pilotItf.plots[0].draw(g);
    const int phase = playClock.phase;
    const double h1 = w.lift1;
    const double h2 = w.lift2;

    g.setZ(0.62f);
    // Each pair turns by the same easing value with opposite signs, so its two halves move as
    // mirror images.
    imageManager.drawFixedAxisRotation(g, 5, -w.easing[0]);
    imageManager.drawFixedAxisRotation(g, 6, w.easing[0]);
    imageManager.drawFixedAxisRotation(g, 28, -w.easing[1]);
    imageManager.drawFixedAxisRotation(g, 29, w.easing[1]);
    imageManager.draw(g, 14, 0, 18.451, h1 + 3.123, 0.0);
    imageManager.draw(g, 31, 0, 58.079, h2 + 3.123, 0.0);

    g.setZ(0.65f);
    TinkerToy* craft = crafts != nullptr ? crafts[0] : nullptr;
    // Mass positions are read only when a craft exists and the world is in state 2; the rest of
    // the overlay does not need the craft.
    if (craft != nullptr && worldState == 2) {
        // Fetches one mass's position from block 0; getMassDat also fills velocity and
        // acceleration, which are dropped here.
        const auto at = [craft](int m, double& x, double& y) {
            double vx = 0.0, vy = 0.0, ax = 0.0, ay = 0.0;
            craft->getMassDat(0, m, x, y, vx, vy, ax, ay);
        };
        double x = 0.0, y = 0.0;
        // The payload's pad markers go one phase before the lift pad's: phases 0 and 1 show both
        // kinds, phase 2 only the lift's. The second shaft repeats this with phases 20 and 21.
        if (phase < 2 || phase == 20) {
            for (int m : phase < 2 ? std::array<int, 2>{kPad1L, kPad1R}
                                   : std::array<int, 2>{kPad2L, kPad2R}) {
                at(m, x, y);
                imageManager.drawWithScale2(g, 1, x, y, 5.5, 5.5, 0.0);
            }
        }
        if (phase < 3 || phase == 20 || phase == 21) {
            at(phase < 3 ? kLiftPad1 : kLiftPad2, x, y);
            imageManager.drawWithScale2(g, 2, x, y, 5.0, 5.0, 0.0);
        }
        if (w.nearPad) {
            at(kPokey, x, y);
            imageManager.draw(g, 3, 0, x, y, 0.0);
        }
    }
    const double t = playClock.playTime;
    billboards[3].drawScaled(g, t, screenWriter);
    billboards[5].drawScaled(g, t, screenWriter);

    for (double y : w.trackHeights) {
        imageManager.draw(g, 17, 0, 26.14, y, 0.0);
        imageManager.draw(g, 17, 0, 50.39, y, 0.0);
    }
    imageManager.draw(g, 45, 0, 34.25, 98.985, 0.0);
    imageManager.draw(g, 45, 0, 42.26, 98.985, 0.0);
    imageManager.draw(g, 19, 0, 28.52, w.trackTurn, 0.0);
    imageManager.draw(g, 19, 0, 48.01, w.trackTurn, -1.5708);
    imageManager.draw(g, 18, 0, 36.21, w.trackJoin, 1.5708);
    imageManager.draw(g, 18, 0, 40.4, w.trackJoin, 1.5708);
    imageManager.draw(g, 44, 0, 38.2, w.trackJoin, 0.0);

    g.setZ(0.67f);
    const double top = w.cableTop;
    const double pitch = w.linkSpacing;
    const auto cable = [&](double h, double liftX, double weightX) {
        // The cable is fastened 7.3 above the lift's height, the same offset at which images 24
        // are drawn below.
        const double low = h + 7.3;
        imageManager.drawWithScale2(g, 21, liftX, (top + low) / 2.0, 0.2, top - low, 0.0);
        double y = low;
        // Links are laid upward from the lift, so they travel with it. The spacing must be above
        // zero or the loop would not end.
        for (; y < top; y += pitch) {
            imageManager.draw(g, 23, 0, liftX, y, 0.0);
        }
        // The first link past the top is folded down onto the other side, which keeps the spacing
        // unbroken over the wheel. With the lift at 55, links run from 62.3 to 97.3; the next
        // would be at 98.0 and lands at 97.0, so 0.2 up and 0.5 down make the usual 0.7. As the
        // lift rises, these links sink.
        for (double down = 2.0 * top - y; down > 10.0; down -= pitch) {
            imageManager.draw(g, 23, 0, weightX, down, 0.0);
        }
    };
    cable(h1, w.cableX[0], w.cableX[1]);
    cable(h2, w.cableX[2], w.cableX[3]);
    imageManager.draw(g, 24, 0, 32.2, h1 + 7.3, 0.0);
    // The second lift's wheels take the opposite signs to the first's, since the machinery is
    // mirrored. The wheel at the cable top shares its angle with the one at the lift's foot.
    imageManager.draw(g, 15, 0, 22.67, h1 - 0.98, -w.wheel1a);
    imageManager.draw(g, 16, 0, 29.6, h1 + 7.22, w.wheel1b);
    imageManager.draw(g, 20, 0, 34.26, top, -w.wheel1a);
    imageManager.draw(g, 24, 0, 44.33, h2 + 7.3, 0.0);
    imageManager.draw(g, 15, 0, 53.86, h2 - 0.98, w.wheel2a);
    imageManager.draw(g, 16, 0, 46.93, h2 + 7.22, -w.wheel2b);
    imageManager.draw(g, 20, 0, 42.27, top, w.wheel2a);

    g.setZ(0.85f);
    if (!parseOk) {
        mission::drawTexts(*this, g, mission::parseErrorTexts(0.4, 0.35, 0.04));
    }
    if (pilotItf.names.paused != 0) {
        screenWriter.setFont(kFont26);
        screenWriter.write(g, "PAUSE", 0.8f, 0.95f, 1.32f);
        screenWriter.setFont(kFont18);
    }
    if (w.panelShown) {
        screenWriter.setFont(kFont18);
        screenWriter.write(g, "Pokey Data", 0.8f, 0.9f, 1.1f);
        screenWriter.write(g, "Position", 0.8f, 0.861f, 0.85f);
        screenWriter.write(g, w.hud[0].c_str(), 0.82f, 0.826f, 0.8f);
        screenWriter.write(g, w.hud[1].c_str(), 0.82f, 0.791f, 0.8f);
        screenWriter.write(g, "Velocity", 0.8f, 0.752f, 0.85f);
        screenWriter.write(g, w.hud[2].c_str(), 0.82f, 0.717f, 0.8f);
        screenWriter.write(g, w.hud[3].c_str(), 0.82f, 0.682f, 0.8f);
        screenWriter.write(g, "Acceleration", 0.8f, 0.643f, 0.85f);
        screenWriter.write(g, w.hud[4].c_str(), 0.82f, 0.608f, 0.8f, true);
        screenWriter.write(g, w.hud[5].c_str(), 0.82f, 0.573f, 0.8f, true);
        screenWriter.write(g, "Data from Pilot", 0.8f, 0.485f, 1.1f);
        // The rows below share one running height, so they close up whatever their number: two
        // display lines sit at 0.446 and 0.411, the script line at 0.376 and the triggers start at
        // 0.341. Without a valid parse the script row is left out and the triggers move up.
        float y = 0.446f;
        for (int i = 0; i < w.displayLines; ++i, y -= 0.035f) {
            screenWriter.write(g, w.displays[i].c_str(), 0.8f, y, 0.8f);
        }
        if (parseOk) {
            screenWriter.write(g, w.script.c_str(), 0.8f, y, 0.8f);
            y -= 0.035f;
        }
        for (int i = 0; i < w.triggerLines; ++i, y -= 0.035f) {
            screenWriter.write(g, w.triggers[i].c_str(), 0.8f, y, 0.8f);
        }
        // The note shows only while sinceDump is below 4; its starting value of 500 keeps it
        // hidden at entry.
        if (w.sinceDump < 4.0 && !w.dumpNote.empty()) {
            screenWriter.write(g, w.dumpNote, 0.8f, 0.219f, 0.68f);
        }
    }
    // Outside the panel's condition, so the completion title appears even when the panel is
    // hidden.
    if (phase == 27) {
        screenWriter.setFont(kFont26);
        const std::string title = std::string(levelName(w.level)) + " Mission Complete";
        screenWriter.writeCentered(g, title, 0.5f, 0.45f, 1.0f);
        screenWriter.setFont(kFont18);
        imageManager.drawOnScreen(g, kBadgeSlot, 0.5, 0.3, 2.0, 2.0, 0.0);
    }
    // The depth is restored first because the veil is drawn last, over everything else in this
    // pass.
    g.setZ(depth);
    mission::drawMissionVeil(*this, g, false);
}
