#pragma once

namespace platform {

// The X display connections of SDL's window. When the X server goes away (it ended, a remote
// session dropped), Xlib's own handling ends the process at once with status 1, before the game
// can write a record. Watched, the failing call returns instead, every later call on the lost
// connection does nothing, and displayConnectionLost answers true: the game can then end its run
// as a closed window ends it. watchDisplayConnection is called once SDL's window exists (its
// connections are made then), again after every new window; forgetDisplayLoss when SDL's video
// starts anew, with new connections. Main thread only, but for the answer, which any thread may
// read.
void watchDisplayConnection();
bool displayConnectionLost();
void forgetDisplayLoss();

} // namespace platform
