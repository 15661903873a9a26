/*
 * Stores the mouse's position and left button, and tells two lists of listeners about each change.
 * State is stored before anyone is told, so a listener that reads the mouse sees the new values.
 */
#include "framework/Mouse.h"

#include "framework/Game.h"
#include "framework/windows/WinD3DInterface.h"
#include "framework/windows/WinEnvironment.h"

namespace Tarn {

namespace {

// The window's client area, which is the size the graphics context draws in; 0 x 0 while
// there is no window.
void windowSize(int& width, int& height) {
    const WinD3DInterface* window = winEnv().d3d();
    width = window != nullptr ? window->width() : 0;
    height = window != nullptr ? window->height() : 0;
}

} // namespace

template <typename Tell> void Mouse::tell(Tell tellOne) {
    // Walk copies: a listener may remove itself while it is told.
    if (!listeners.empty() && isActive()) {
        // These are told first; the copy of the other list is made afterwards, so what they change
        // there already counts for this event.
        const std::vector<MouseListener*> told = listeners;
        for (MouseListener* listener : told) {
            tellOne(*listener);
        }
    }
    const std::vector<MouseListener*> always = alwaysListeners;
    for (MouseListener* listener : always) {
        tellOne(*listener);
    }
}

void Mouse::move(float x, float y) {
    if (!isNearScreen(x, y)) {
        return;
    }
    position = TarnLib::Vector2(x, y);
    tell([this](MouseListener& listener) { listener.moved(*this); });
}

void Mouse::buttonDown() {
    leftButtonDown = true;
    tell([this](MouseListener& listener) { listener.buttonDown(*this, 0, 1); });
}

void Mouse::buttonUp() {
    leftButtonDown = false;
    tell([this](MouseListener& listener) { listener.buttonUp(*this, 0); });
}

void Mouse::wheel(int delta) {
    tell([this, delta](MouseListener& listener) { listener.wheel(*this, delta); });
}

bool Mouse::isNearScreen(float x, float y) const {
    int width = 0;
    int height = 0;
    windowSize(width, height);
    return isNearScreen(x, y, width, height);
}

// Integer division drops the half pixel: a width of 801 gives -400 to 1201. A size of 0 x 0 leaves
// only the point 0, 0 near.
bool Mouse::isNearScreen(float x, float y, int width, int height) {
    const auto left = static_cast<float>(-(width / 2));
    const auto right = static_cast<float>(3 * width / 2);
    const auto top = static_cast<float>(-(height / 2));
    const auto bottom = static_cast<float>(3 * height / 2);
    return x >= left && x <= right && y >= top && y <= bottom;
}

void Mouse::setConnected(bool value) {
    // The index tells the game which mouse changed; the two Game methods are the notices for
    // connecting and disconnecting.
    changeConnected(value, index, &Game::mouseConnected, &Game::mouseDisconnected);
}

} // namespace Tarn
