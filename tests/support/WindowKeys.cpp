#include "support/WindowKeys.h"

#include <X11/Xlib.h>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace zeltest {

namespace {

// A window the program closes between the listing of the windows and a call on it (a key sent,
// its attributes asked) answers BadWindow; Xlib's own handler would then end the test's process.
// While one of the calls below talks to the display, such an error only means that window is gone.
int windowGone(Display*, XErrorEvent*) {
    return 0;
}

// The display's connection for one call below, with the handler above in place until it closes.
class Connection {
public:
    explicit Connection(const std::string& display)
        : display_(XOpenDisplay(display.c_str())), previous_(XSetErrorHandler(windowGone)) {}
    ~Connection() {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
        XSetErrorHandler(previous_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Display* get() const { return display_; }

private:
    Display* display_;
    XErrorHandler previous_;
};

// Calls visit with each window shown below the window (itself not included), its attributes and
// all, parents before their children.
void eachShownWindowBelow(Display* connection, Window window,
                          const std::function<void(Window, const XWindowAttributes&)>& visit) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(connection, window, &root, &parent, &children, &count) == 0) {
        return;
    }
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(connection, children[i], &attributes) == 0 ||
            attributes.map_state != IsViewable) {
            continue;
        }
        visit(children[i], attributes);
        eachShownWindowBelow(connection, children[i], visit);
    }
    if (children != nullptr) {
        XFree(children);
    }
}

// The windows shown whose keys a program asks for (its top window or one inside it), so that each
// key is read once.
std::vector<Window> windowsAskingForKeys(Display* connection) {
    std::vector<Window> found;
    eachShownWindowBelow(connection, DefaultRootWindow(connection),
                         [&found](Window window, const XWindowAttributes& attributes) {
                             if ((attributes.all_event_masks & KeyPressMask) != 0) {
                                 found.push_back(window);
                             }
                         });
    return found;
}

void sendKey(Display* connection, Window window, KeyCode code, int type) {
    XEvent event{};
    event.xkey.type = type;
    event.xkey.display = connection;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(connection);
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = code;
    XSendEvent(connection, window, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
}

// The names of the windows shown, with the windows.
std::vector<std::pair<Window, std::string>> shownCaptions(Display* connection) {
    std::vector<std::pair<Window, std::string>> found;
    eachShownWindowBelow(connection, DefaultRootWindow(connection),
                         [connection, &found](Window window, const XWindowAttributes&) {
                             char* name = nullptr;
                             if (XFetchName(connection, window, &name) != 0 && name != nullptr) {
                                 found.emplace_back(window, name);
                                 XFree(name);
                             }
                         });
    return found;
}

} // namespace

std::vector<std::string> windowCaptions(const std::string& display) {
    std::vector<std::string> captions;
    const Connection opened(display);
    Display* connection = opened.get();
    if (connection == nullptr) {
        return captions;
    }
    const std::vector<std::pair<Window, std::string>> found = shownCaptions(connection);
    for (const auto& [window, caption] : found) {
        captions.push_back(caption);
    }
    return captions;
}

bool closeWindowsAt(const std::string& display, const std::string& caption) {
    const Connection opened(display);
    Display* connection = opened.get();
    if (connection == nullptr) {
        return false;
    }
    const std::vector<std::pair<Window, std::string>> found = shownCaptions(connection);
    const Atom protocols = XInternAtom(connection, "WM_PROTOCOLS", False);
    const Atom close = XInternAtom(connection, "WM_DELETE_WINDOW", False);
    bool asked = false;
    for (const auto& [window, name] : found) {
        if (name.find(caption) == std::string::npos) {
            continue;
        }
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(close);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(connection, window, False, NoEventMask, &event);
        asked = true;
    }
    XSync(connection, False);
    return asked;
}

bool tapKeyAtWindows(const std::string& display, const std::string& key) {
    const Connection opened(display);
    Display* connection = opened.get();
    if (connection == nullptr) {
        return false;
    }
    const KeySym symbol = XStringToKeysym(key.c_str());
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(connection, symbol);
    const std::vector<Window> windows =
        code != 0 ? windowsAskingForKeys(connection) : std::vector<Window>{};
    // Held a fifth of a second, as a finger holds it: a game that reads which keys are down at
    // its frames sees it down at one.
    for (const int type : {KeyPress, KeyRelease}) {
        for (const Window window : windows) {
            sendKey(connection, window, code, type);
        }
        XSync(connection, False);
        if (type == KeyPress) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    XSync(connection, False);
    return !windows.empty();
}

} // namespace zeltest
