// World 10, the sandbox: the parts built so far. Its post-tick step is shared with the free
// flights, worlds 5 and 7.
#include "game/Zelvane.h"
#include "worlds/missionServices.h"

void Zelvane::wScratchPostItf(double step) {
    (void)step;
    pilotDisplayCount = mission::pilotDisplayCount(*this);
}
