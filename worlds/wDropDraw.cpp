// World 23, the drop mission: the scene behind the craft and the overlay in front of it.
#include "framework/Graphics.h"
#include "game/Zelvane.h"
#include "toolkit/DataPlot.h"
#include "worlds/missionFrame.h"
#include "worlds/missionServices.h"
#include "worlds/wDrop.h"

void Zelvane::wDropDraw(Tarn::Graphics& g) {
    DropMission& w = drop::state();
    if (w.menu.active) {
        w.menu.menu.draw(g, playClock, gamepadType);
        return;
    }
    if (mission::drawSurveyPage(*this, g, nullptr)) {
        return;
    }
    const float depth = g.getZ();
    const Rotator* r = playClock.rotators;
    g.setZ(0.05f);
    imageManager.draw(g, 1, 0, 0.0, 200.0, 0.0);
    imageManager.draw(g, 1, 0, 0.0, -100.0, 0.0);
    g.setZ(0.15f);
    imageManager.drawFixedAxisRotation(g, 4, -3.0 * r[2].angle);
    g.setZ(0.18f);
    for (const PowderPath& path : w.powder) {
        path.draw(g);
    }
    g.setZ(0.2f);
    imageManager.draw(g, 0, 0, 0.3, 289.728, 0.0);
    imageManager.draw(g, 13, 0, 0.3, 117.3, 0.0);
    imageManager.draw(g, 14, 0, 0.3, -11.44, 0.0);
    imageManager.draw(g, 15, 0, 0.3, -145.175, 0.0);
    g.setZ(0.3f);
    imageManager.drawFixedAxisRotation(g, 2, r[2].angle);
    imageManager.drawFixedAxisRotation(g, 3, -3.0 * r[0].angle);
    if (w.stage < 11 && w.start == drop::Top) {
        imageManager.draw(g, 8, 0, 0.0, 242.84, 0.0);
    }
    for (int b = 0; b < 10; ++b) {
        billboards[b].draw(g, playClock.playTime, screenWriter);
    }
    g.setZ(0.32f);
    for (const drop::Flower& f : w.flowers) {
        if (f.state != 0) {
            imageManager.draw(g, f.state == 1 ? f.flyingSlot : f.fallingSlot, 0, f.x, f.y, f.angle);
        }
    }
    for (std::size_t e = 1; e < w.explosions.size(); ++e) {
        if (w.explosions[e].running) {
            w.explosions[e].draw(g);
        }
    }
    g.setZ(depth);
    boundary.drawPatches(g);
}

void Zelvane::wDropDrawOverlay(Tarn::Graphics& g) {
    DropMission& w = drop::state();
    if (w.menu.active || surveyActive()) {
        return;
    }
    if (pilotItf.plots != nullptr) {
        pilotItf.plots[0].draw(g);
    }
    g.setZ(0.6f);
    if (w.haloBuilt) {
        w.halo.draw(g);
    }
    if (w.stage >= 4 && w.stage <= 9) {
        w.sparkler.draw(g);
    }
    g.setZ(0.65f);
    w.twinkle.draw(g);
    const double leaves = playClock.rotators[7].angle;
    imageManager.drawFixedAxisRotation(g, 6, -leaves);
    imageManager.drawFixedAxisRotation(g, 7, leaves);
    if (w.explosions[0].running) {
        w.explosions[0].draw(g);
    }
    if (w.level == drop::Prodigy && w.stage >= 11) {
        w.clock.draw(g);
    }
    mission::drawMissionVeil(*this, g, false);
}
