// Espoo's display: the control tick's texts and measures (PreItf), the scene and the overlay.
#include "game/Zelvane.h"
#include "worlds/wTarzan.h"

using tarzan::worldValues;

bool Zelvane::wTarzanPreItf(double step) {
    (void)step;
    return false;
}

void Zelvane::wTarzanDraw(Tarn::Graphics& graphics) {
    tarzan::WorldValues& w = worldValues();
    if (w.tarzanMenuActive && w.levelMenu) {
        w.levelMenu->menu.draw(graphics, playClock, gamepadType);
    }
}

void Zelvane::wTarzanDrawOverlay(Tarn::Graphics& graphics) {
    (void)graphics;
}
