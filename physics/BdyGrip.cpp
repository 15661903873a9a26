/*
 * Tests points against one circle or rectangle and stores, per constraint index, the point that
 * check accepted. Until an init call sets a shape, check takes nothing. A hold lives in both the
 * contact arrays and the held list, so check and release must change the two together.
 */
#include "physics/BdyGrip.h"

#include <algorithm>
#include <cmath>
#include <iostream>

BdyGrip::BdyGrip() {
    contactX.fill(freeMark);
    contactY.fill(freeMark);
    held.reserve(8);
}

void BdyGrip::initCircle(double x, double y, double r) {
    if (r < 0.0) {
        std::cout << "BdyGrip::initCircle: radius must be positive (" << r << ")" << std::endl;
        return;
    }
    // Only the shape changes here: points already held stay held, even if they lie outside the new
    // circle.
    shape = circle;
    centerX = x;
    centerY = y;
    radius = r;
    radiusSq = r * r;
}

void BdyGrip::initRect(double x, double y, double w, double h) {
    if (w < 0.0 || h < 0.0) {
        std::cout << "BdyGrip::initRect: Width and height must both be positive (" << w << ", " << h
                  << ")" << std::endl;
        return;
    }
    shape = rectangle;
    centerX = x;
    centerY = y;
    width = w;
    height = h;
    halfWidth = w / 2.0;
    halfHeight = h / 2.0;
}

bool BdyGrip::check(int i, double px, double py) {
    if (i < 0 || i >= maxConstraints) {
        std::cout << "BdyGrip::check: constraint index (" << i << ") out of bounds." << std::endl;
        return false;
    }
    if (contactX[i] > freeLimit) {
        return false;
    }
    bool inside = false;
    const double dx = px - centerX;
    const double dy = py - centerY;
    if (shape == rectangle) {
        // With centerX 10 and width 4, x = 11.9 can pass but 12 cannot; a zero width or height
        // takes nothing.
        inside = std::fabs(dx) < halfWidth && std::fabs(dy) < halfHeight;
    } else if (shape == circle) {
        inside = dx * dx + dy * dy < radiusSq;
    }
    if (!inside) {
        return false;
    }
    contactX[i] = px;
    contactY[i] = py;
    held.push_back(i);
    return true;
}

void BdyGrip::release(int i) {
    // This search also guards the array writes below, since held contains only indices that passed
    // the bounds test in check.
    if (std::find(held.begin(), held.end(), i) == held.end()) {
        return;
    }
    std::erase(held, i);
    contactX[i] = freeMark;
    contactY[i] = freeMark;
}

void BdyGrip::getContactPt(int i, double& x, double& y) const {
    if (i < 0 || i >= maxConstraints) {
        std::cout << "BdyGrip::getContactPt: index (" << i << ") out of range." << std::endl;
        return;
    }
    x = contactX[i];
    y = contactY[i];
}
