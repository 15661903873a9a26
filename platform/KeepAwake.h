#pragma once

namespace platform {

// Asks the display to stay on for a while longer: the screen saver's idle timer starts again,
// as if the player had touched the keyboard. Does nothing without a window on an X display
// (the null drawing device, SDL's dummy driver). Main thread only.
void keepDisplayAwake();

// What keepDisplayAwake runs. Tests put a counting one in place; null puts the X11 one back.
// Answers the one that was in place.
using KeepAwakeHook = void (*)();
KeepAwakeHook setKeepAwakeHook(KeepAwakeHook hook);

} // namespace platform
