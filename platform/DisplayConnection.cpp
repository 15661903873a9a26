#include "platform/DisplayConnection.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <array>
#include <atomic>
#include <poll.h>

namespace platform {

namespace {

std::atomic<bool> lost{false};

// The sockets of the watched connections (-1 for none), main thread only. They stay SDL's:
// they are only asked about, never read or closed here.
std::array<int, 2> sockets{-1, -1};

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
    const std::array<Display*, 2> displays{info.info.x11.display, info.info.x11.gfxdisplay};
    for (std::size_t i = 0; i < displays.size(); ++i) {
        sockets[i] = displays[i] != nullptr ? ConnectionNumber(displays[i]) : -1;
        if (displays[i] != nullptr) {
            XSetIOErrorExitHandler(displays[i], onConnectionExit, nullptr);
        }
    }
}

bool displayConnectionLost() {
    return lost;
}

bool probeDisplayConnection() {
    if (lost) {
        return true;
    }
    std::array<pollfd, 2> asked{};
    nfds_t count = 0;
    for (const int socket : sockets) {
        if (socket >= 0) {
            // A hang-up and an error are always reported; a closed end for reading is asked for.
            asked[count++] = pollfd{socket, POLLRDHUP, 0};
        }
    }
    if (count == 0 || ::poll(asked.data(), count, 0) <= 0) {
        return false;
    }
    for (nfds_t i = 0; i < count; ++i) {
        if ((asked[i].revents & (POLLHUP | POLLERR | POLLRDHUP | POLLNVAL)) != 0) {
            lost = true;
        }
    }
    return lost;
}

void forgetDisplayConnection() {
    sockets = {-1, -1};
    lost = false;
}

} // namespace platform
