#include "platform/KeepAwake.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace platform {

namespace {

// Through the X display of SDL's window, when there is one.
void resetX11ScreenSaver() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11 ||
        info.info.x11.display == nullptr) {
        return;
    }
    // SDL's event thread may talk to the same display: hold its lock meanwhile.
    if (info.info.x11.lock_func != nullptr) {
        info.info.x11.lock_func();
    }
    XResetScreenSaver(info.info.x11.display);
    if (info.info.x11.unlock_func != nullptr) {
        info.info.x11.unlock_func();
    }
}

KeepAwakeHook current = resetX11ScreenSaver;

} // namespace

void keepDisplayAwake() {
    current();
}

KeepAwakeHook setKeepAwakeHook(KeepAwakeHook hook) {
    const KeepAwakeHook before = current;
    current = hook != nullptr ? hook : resetX11ScreenSaver;
    return before;
}

} // namespace platform
