#pragma once

#include <vector>

namespace Tarn {
class Graphics;
class Image;
} // namespace Tarn

class ViewManager;

// The trail of a moving object: the last N positions in a ring, each drawn as a marker image
// in world coordinates. Until the ring has wrapped once only the positions written so far are
// drawn; afterwards always the newest N.
class Tracer {
public:
    // The marker spans size metres for an image that many pixels wide. A negative count
    // prints "Tracer::init: Number of markers cannot be negative." and changes nothing; a
    // count of 0 stores and draws nothing. The spacing is kept for the owner only.
    void init(ViewManager* view, Tarn::Image* image, float spacing, double size, double imagePixels,
              int markerCount);
    void addPoint(double x, double y);
    void draw(Tarn::Graphics& g) const;

    bool initialized = false;
    bool shown = true;
    ViewManager* view = nullptr;
    Tarn::Image* image = nullptr;
    float scale = 1.0f; // the marker's scale at zoom 1
    float spacing = 0.0f;
    int count = 0;
    std::vector<double> xs;
    std::vector<double> ys;
    int next = 0; // the ring index of the next position
    bool filling = true;
};
