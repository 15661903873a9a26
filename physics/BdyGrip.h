#pragma once

#include <array>
#include <vector>

// An area of the world (a circle or an axis-aligned rectangle) where a craft can take hold: a
// hook, a bar, a handle. A switched slot of a craft asks the grips in turn whether its mass lies
// inside; the first that takes it records the mass's position as the slot's contact point, kept
// under the slot's constraint index (0..127) until the slot lets go. One grip holds any number
// of constraints at once, each index at most once.
class BdyGrip {
public:
    static constexpr int maxConstraints = 128;
    // A slot whose contactX is at or below freeLimit holds nothing; free slots read freeMark.
    static constexpr double freeMark = -999.9;
    static constexpr double freeLimit = -999.0;

    enum Shape { none = -1, circle = 1, rectangle = 2 };

    BdyGrip();

    // Gives the grip its shape; a later call replaces it. A negative size prints a message and
    // leaves the grip as it was.
    void initCircle(double x, double y, double radius);
    void initRect(double x, double y, double width, double height);

    // Takes the point for constraint index i when the point lies strictly inside and the index
    // is not already held; answers whether it took it.
    bool check(int i, double px, double py);
    // Lets go of constraint index i if it is held; otherwise nothing.
    void release(int i);
    // The contact point held for index i, (-999.9, -999.9) when free; a bad index prints a
    // message and leaves the outputs as they were.
    void getContactPt(int i, double& x, double& y) const;

    int shape = none;
    double centerX = 0.0;
    double centerY = 0.0;
    double width = 0.0;
    double height = 0.0;
    double halfWidth = 0.0;
    double halfHeight = 0.0;
    double radius = 0.0;
    double radiusSq = 0.0;
    std::array<double, maxConstraints> contactX;
    std::array<double, maxConstraints> contactY;
    std::vector<int> held; // indices held, in the order taken
};
