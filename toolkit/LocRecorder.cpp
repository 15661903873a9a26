/*
 * Turns key flags and mouse presses, polled by update, into console lines, vertex lines in a file
 * and measured distances. Keys are handled before the click, so a mode switched by a key already
 * governs a click seen in the same call. Both handlers share the recording flag, the distance
 * state and the remembered points, and their answers are or-ed into one set of bits. setUp must
 * come before update, and the R key has no effect until open has succeeded.
 */
#include "toolkit/LocRecorder.h"

#include "framework/Mouse.h"
#include "toolkit/KeyState.h"
#include "toolkit/ViewManager.h"

#include <cmath>
#include <iostream>

void LocRecorder::setUp(ViewManager* viewIn, Tarn::Mouse* mouseIn, KeyState* keys) {
    view = viewIn;
    mouse = mouseIn;
    keyState = keys;
    initialised = true;
    recording = false;
}

// Clears the stream's error bits, so an earlier failure doesn't linger. After a failed open
// fileOpen_ is false, which keeps both the R key and vertex lines off.
void LocRecorder::open(const std::string& fileName) {
    if (file_.is_open()) {
        file_.close();
    }
    file_.clear();
    file_.open(fileName, std::ios::out | std::ios::trunc);
    fileOpen_ = file_.is_open();
    if (!fileOpen_) {
        std::cout << "Unable to open locRecorder file: " << fileName << std::endl;
    }
}

void LocRecorder::close() {
    if (fileOpen_) {
        fileOpen_ = false;
        file_.close();
    }
}

void LocRecorder::getMouse(int& buttons, double& fx, double& fy) const {
    buttons = 0;
    fx = 0.0;
    fy = 0.0;
    if (mouse == nullptr || view == nullptr) {
        return;
    }
    fx = mouse->position.x / view->screenWidth;
    // Pixel rows count down from the top, fractions up from the bottom: row 150 of 600 gives 0.75.
    fy = 1.0 - mouse->position.y / view->screenHeight;
    buttons = (mouse->leftButtonDown ? 1 : 0) + (mouse->middleButtonDown ? 2 : 0);
}

int LocRecorder::update() {
    if (!initialised || view == nullptr) {
        std::cout << "LocRecorder::update: ERROR, not initialized." << std::endl;
        return 0;
    }
    const int keys = handleKeys();
    return keys | handleClick();
}

int LocRecorder::handleKeys() {
    if (keyState == nullptr) {
        return 0;
    }
    int result = 0;
    KeyState& keys = *keyState;
    if (fileOpen_ && keys.held(KeyState::R)) {
        keys.clearHeld(KeyState::R);
        recording = !recording;
        std::cout << (recording ? "Recording ON" : "Recording OFF") << std::endl;
        result |= recording ? RecordingOn : RecordingOff;
    }
    const bool fromSelected = keys.held(KeyState::LowerD) || keys.held(KeyState::LowerL);
    const bool fromLast = keys.held(KeyState::UpperD) || keys.held(KeyState::UpperL);
    if (distanceMode && (fromSelected || fromLast)) {
        // While a second point is awaited, any of the four keys cancels and restores the state
        // saved at the start.
        if (distanceState == kFromSelected || distanceState == kFromLast) {
            std::cout << "Distance Canceled" << std::endl;
            distanceState = savedState;
            result |= DistanceCanceled;
        } else {
            savedState = distanceState;
            distanceState = fromSelected ? kFromSelected : kFromLast;
            std::cout << "Click for second point in distance measurement "
                      << (fromSelected ? " (from selected point)." : " (from last point).")
                      << std::endl;
            result |= DistanceStarted;
        }
        // All four flags are consumed together; one left set would cancel the measurement at the
        // next update.
        for (KeyState::Key key :
             {KeyState::LowerD, KeyState::LowerL, KeyState::UpperD, KeyState::UpperL}) {
            keys.clearHeld(key);
        }
    }
    return result;
}

int LocRecorder::handleClick() {
    if (mouse == nullptr) {
        return 0;
    }
    if (!mouse->leftButtonDown) {
        buttonWasDown = false;
        return 0;
    }
    if (buttonWasDown) {
        return 0;
    }
    int result = 0;
    const float mx = mouse->position.x;
    const float my = mouse->position.y;
    // Pixels to metres: with a view 40 m wide starting at -20 on an 800 pixel screen, pixel 600
    // gives 600 * 40 / 800 - 20 = 10. The y axis is flipped, so it is measured down from the
    // view's top.
    const double x = mx * view->fovWidth / view->screenWidth + view->left;
    const double y = view->top - my * view->fovHeight / view->screenHeight;
    const double fx = mx / view->screenWidth;
    const double fy = 1.0 - my / view->screenHeight;

    // Recording takes precedence: a pending distance measurement stays pending meanwhile.
    if (recording && fileOpen_ && file_.good()) {
        // A boundary vertex line: a "Kill" corner with a straight "Kill" segment onwards.
        // Flushed at once, so a point clicked is never lost.
        file_ << "vertex:" << x << "," << y << ",Kill,Kill,Line" << std::endl;
        std::cout << "Recorded: " << x << " " << y << std::endl;
        result |= PointRecorded;
    } else if (distanceState == kFromSelected || distanceState == kFromLast) {
        const double fromX = distanceState == kFromSelected ? selectedX : lastX;
        const double fromY = distanceState == kFromSelected ? selectedY : lastY;
        distance = std::hypot(x - fromX, y - fromY);
        std::cout << "  Distance = " << distance << std::endl;
        distanceState = 1;
        result |= DistanceMeasured;
    } else {
        // Only a plain click moves the selected point, so several distances can be measured from
        // it.
        selectedX = x;
        selectedY = y;
        std::cout << "Point selected: " << x << ", " << y << "    Screen: " << mx << ", " << my
                  << ";  (" << fx << ", " << fy << ")" << std::endl;
        result |= PointSelected;
    }
    // Updated by every kind of click, and only after the distance above has used the previous
    // point.
    lastX = x;
    lastY = y;
    buttonWasDown = true;
    return result;
}
