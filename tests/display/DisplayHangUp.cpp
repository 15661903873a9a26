/*
 * Shuts down the sockets beneath SDL's X11 connections, leaving Xlib's Display objects open.
 */
#include "display/DisplayHangUp.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <initializer_list>
#include <sys/socket.h>

namespace zeltest {

bool hangUpTheDisplay() {
    SDL_SysWMinfo info;
    // SDL_GetWMInfo checks this version, so it is set first.
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    bool hungUp = false;
    for (Display* display : {info.info.x11.display, info.info.x11.gfxdisplay}) {
        if (display != nullptr) {
            // With shutdown left of ||, success on one socket cannot skip the next.
            hungUp = ::shutdown(ConnectionNumber(display), SHUT_RDWR) == 0 || hungUp;
        }
    }
    return hungUp;
}

} // namespace zeltest
