#pragma once

#include <fstream>
#include <string>

namespace Tarn {
class Mouse;
}

class ViewManager;
struct KeyState;

// A developer's tool for laying out worlds. Each click of the left mouse button prints the
// clicked point in world metres, screen pixels and screen fractions on the console. With the
// recorder file open and recording switched on (the R key), each click instead appends the
// point to the file as a boundary vertex line, so a new boundary can be traced by clicking.
// In distance mode, d or l and then a click prints the distance from the selected point, D or
// L and then a click the distance from the last clicked point.
//
// The owning world sets it up at every entry (setUp). Without a key-state record the keys do
// nothing. Main thread only.
class LocRecorder {
public:
    // Bits of update's answer.
    enum Event : int {
        RecordingOn = 1,
        RecordingOff = 2,
        PointRecorded = 4,
        PointSelected = 8,
        DistanceStarted = 16,
        DistanceCanceled = 32,
        DistanceMeasured = 64,
    };
    // Distance states: idle (0 or 1), or waiting for the second point measured from the
    // selected point or from the last point.
    static constexpr int kFromSelected = 2;
    static constexpr int kFromLast = 3;

    // A world's entry: the view, the mouse and the key-state record (none turns the keys off),
    // marked initialised, with recording off, so that a recording left on by the R key in an
    // earlier entry never turns the first click of this one into a vertex line.
    void setUp(ViewManager* view, Tarn::Mouse* mouse, KeyState* keys);
    // Opens the file for writing, replacing an existing one.
    void open(const std::string& fileName);
    void close();
    bool isFileOpen() const { return fileOpen_; }
    // Keys, then a new click; answers the bits of what happened.
    int update();
    // The pointer as screen fractions (x from the left, y from the bottom), and the buttons:
    // 1 while the left button is down, plus 2 for the mouse's second further button.
    void getMouse(int& buttons, double& fx, double& fy) const;

    bool initialised = false;
    ViewManager* view = nullptr;
    KeyState* keyState = nullptr;
    Tarn::Mouse* mouse = nullptr;
    bool recording = false;
    bool distanceMode = false;
    int distanceState = 0;
    int savedState = 0;
    double selectedX = 0.0;
    double selectedY = 0.0;
    double lastX = 0.0;
    double lastY = 0.0;
    double distance = 0.0;
    // So that one press of the button is one click.
    bool buttonWasDown = false;

private:
    int handleKeys();
    int handleClick();

    std::ofstream file_;
    bool fileOpen_ = false;
};
