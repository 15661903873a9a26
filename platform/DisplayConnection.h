#pragma once

namespace platform {

// The X display connections of SDL's window. When the X server goes away (it ended, a remote
// session dropped), Xlib's own handling ends the process at once with status 1, before the game
// can write a record. Watched, the failing call returns instead, every later call on the lost
// connection does nothing, and displayConnectionLost answers true: the game can then end its run
// as a closed window ends it. watchDisplayConnection is called once SDL's window exists (its
// connections are made then), again after every new window; forgetDisplayConnection when SDL's
// video ends or starts anew, with new connections. Main thread only, but for
// displayConnectionLost, which any thread may read.
//
// Once the connection is lost no OpenGL call may be made: Mesa's software driver asks the server
// for the window's size at a frame's first call, gets no answer from a server that is gone, and
// makes its colour buffer of a size that is not the window's; its drawing threads then write past
// that buffer when the frame is shown. Xlib notices the loss only in a call that talks to the
// server, which may be that very call of the driver's: probeDisplayConnection asks the system
// first, before a frame is drawn or shown.
void watchDisplayConnection();
bool displayConnectionLost();
// Whether the connection is lost, or the server has hung up its end of it since the last call
// that talked to it (a hang-up counts as the loss from then on). It makes no call to the server.
bool probeDisplayConnection();
void forgetDisplayConnection();

} // namespace platform
