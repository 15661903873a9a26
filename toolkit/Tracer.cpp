/*
 * Keeps the recent positions of an object in two parallel arrays used as a ring and draws a marker
 * at each. init sizes and empties the ring, addPoint overwrites the oldest slot once it is full,
 * and draw only reads it.
 */
#include "toolkit/Tracer.h"

#include "toolkit/ViewManager.h"
#include "toolkit/WorldImage.h"

#include <iostream>

void Tracer::init(ViewManager* newView, Tarn::Image* newImage, float newSpacing, double size,
                  double imagePixels, int markerCount) {
    if (markerCount < 0) {
        std::cout << "Tracer::init: Number of markers cannot be negative." << std::endl;
        return;
    }
    view = newView;
    image = newImage;
    spacing = newSpacing;
    scale = view != nullptr ? view->getNomObjScale(size, imagePixels) : 1.0f;
    count = markerCount;
    xs.assign(static_cast<std::size_t>(count), 0.0);
    ys.assign(static_cast<std::size_t>(count), 0.0);
    next = 0;
    filling = true;
    initialized = true;
    shown = true;
}

void Tracer::addPoint(double x, double y) {
    if (!initialized || count < 1) {
        return;
    }
    xs[static_cast<std::size_t>(next)] = x;
    ys[static_cast<std::size_t>(next)] = y;
    if (++next >= count) {
        next = 0;
        filling = false;
    }
}

void Tracer::draw(Tarn::Graphics& g) const {
    if (!initialized || !shown || view == nullptr || image == nullptr) {
        return;
    }
    // Before the first wrap only slots 0 to next - 1 hold positions. With count 3, two points give
    // stored = 2; the third sets next to 0 and clears filling, so all 3 are drawn.
    const int stored = filling ? next : count;
    for (int i = 0; i < stored; ++i) {
        const auto at = static_cast<std::size_t>(i);
        drawWorldImage(g, *view, image, scale, scale, 0.0, xs[at], ys[at]);
    }
}
