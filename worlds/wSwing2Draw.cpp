// Swingline's control-tick texts, scene and overlay (worlds/wSwing2.h).
#include "framework/Graphics.h"
#include "game/Zelvane.h"
#include "worlds/wSwing2.h"

bool Zelvane::wSwing2PreItf(double step) {
    (void)step;
    return false;
}

void Zelvane::wSwing2Draw(Tarn::Graphics& graphics) {
    swing2::World& w = swing2::state();
    if (w.menuActive && w.menu) {
        w.menu->menu.draw(graphics, playClock, gamepadType);
    }
}

void Zelvane::wSwing2DrawOverlay(Tarn::Graphics& graphics) {
    const swing2::World& w = swing2::state();
    if (w.menuActive || surveyActive()) {
        return;
    }
    if (parseOk) {
        mission::drawMissionVeil(*this, graphics, true);
    }
}
