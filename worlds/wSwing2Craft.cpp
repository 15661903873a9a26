// Swingline's craft and level widgets (worlds/wSwing2.h).
#include "game/Zelvane.h"
#include "worlds/wSwing2.h"

// The craft builder and the belts and billboards come with the craft; until then the level has
// no craft list, which the game draws as no craft.
void Zelvane::wSwing2CraftHardCode() {}

void Zelvane::wSwing2InitBillboards() {}
