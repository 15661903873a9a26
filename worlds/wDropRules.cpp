// World 23, the drop mission: the control tick and the frame update.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "worlds/missionFrame.h"
#include "worlds/wDrop.h"

bool Zelvane::wDropPreItf(double step) {
    (void)step;
    return false;
}

void Zelvane::wDropUpdate(double step) {
    DropMission& w = drop::state();
    if (w.menu.active) {
        wDropLevelSelect(step);
        return;
    }
    mission::FrameRules rules;
    rules.submenu = true;
    mission::runUpdate(*this, rules, {}, [] { return true; });
}
