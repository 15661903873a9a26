// Swingline's levels Stride and Glide: the level logic the frame runs every running frame of
// levels 3 and 4.
#include "game/Zelvane.h"
#include "worlds/wSwing2.h"

void Zelvane::wSwing2UpdateStrideGlide(double step) {
    (void)step;
}
