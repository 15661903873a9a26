// Swingline's levels Slide, Hide and Bona Fide: the level logic the frame runs every running
// frame of levels 1, 2 and 5.
#include "game/Zelvane.h"
#include "worlds/wSwing2.h"

void Zelvane::wSwing2UpdateSlideHideBonaFide() {}
