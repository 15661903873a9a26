// World 23, the drop mission: the scene behind the craft and the overlay in front of it.
#include "game/Zelvane.h"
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
    boundary.drawPatches(g);
}

void Zelvane::wDropDrawOverlay(Tarn::Graphics& g) {
    DropMission& w = drop::state();
    if (w.menu.active || surveyActive()) {
        return;
    }
    mission::drawMissionVeil(*this, g, false);
}
