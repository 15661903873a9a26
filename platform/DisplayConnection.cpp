#include "platform/DisplayConnection.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <atomic>

namespace platform {

namespace {

std::atomic<bool> lost{false};

// Xlib calls both when a connection fails: first the I/O error handler (in place of SDL's, which
// would forget its display and so crash SDL's next call on it), then the connection's exit
// handler, whose default ends the process. Returning from both returns from the failed call.
int onConnectionError(Display* display) {
    (void)display;
    lost = true;
    return 0;
}

void onConnectionExit(Display* display, void* data) {
    (void)display;
    (void)data;
    lost = true;
}

} // namespace

void watchDisplayConnection() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    XSetIOErrorHandler(onConnectionError);
    // SDL keeps two connections: its window's and the one it draws through.
    for (Display* display : {info.info.x11.display, info.info.x11.gfxdisplay}) {
        if (display != nullptr) {
            XSetIOErrorExitHandler(display, onConnectionExit, nullptr);
        }
    }
}

bool displayConnectionLost() {
    return lost;
}

void forgetDisplayLoss() {
    lost = false;
}

} // namespace platform
