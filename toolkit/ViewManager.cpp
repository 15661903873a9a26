/*
 * Keeps a rectangle of the world and the numbers that map it to the screen. The checked operations
 * funnel into adjustFOV or adjustFOVw, which test their arguments before writing and let centreOn
 * derive the edges. placeFOV works the other way round, finding the edges first and the centre
 * from them, and it alone applies the clamps; frameTwoPoints ends there. Every path needs aspect,
 * so the screen size should be set before the view.
 */
#include "toolkit/ViewManager.h"

#include <algorithm>
#include <cmath>
#include <iostream>

ViewManager::ViewManager() {
    // The member initialisers have already run, so the default domain and aspect are there to
    // check against and use; (512, 384) is the middle of that domain.
    setFOV(100.0, 1.0, 512.0, 384.0);
}

bool ViewManager::insideDomain(double x, double y) const {
    return x >= 0.0 && x <= domainWidth && y >= 0.0 && y <= domainHeight;
}

// The edges from the centre, for the current width and height.
void ViewManager::centreOn(double x, double y) {
    centerX = x;
    centerY = y;
    left = x - fovWidth / 2.0;
    top = y + fovHeight / 2.0;
}

void ViewManager::setScreenResolution(int width, int height) {
    if (width <= 0 || height <= 0) {
        std::cout << "ViewManager::setScreenResolution: Invalid resolution: (" << width << ","
                  << height << ")" << std::endl;
        return;
    }
    screenWidth = width;
    screenHeight = height;
    // The members are doubles, so this is not an integer division: 1024 x 768 gives 0.75, not 0.
    aspect = screenHeight / screenWidth;
}

void ViewManager::setDomain(double width, double height) {
    if (!(width > 0.0 && height > 0.0)) {
        std::cout << "ViewManager::setDomain: height & width need to be positive" << std::endl;
        return;
    }
    domainWidth = width;
    domainHeight = height;
    // The new domain must be stored before this call, because adjustFOV tests the centre against
    // it.
    setFOV(width, 1.0, width / 2.0, height / 2.0);
}

void ViewManager::setFOV(double nominal, double newZoom, double x, double y) {
    if (!(nominal > 0.0)) {
        std::cout << "ViewManager::setFOV: nominal width out of bounds: " << nominal << std::endl;
        return;
    }
    nominalWidth = nominal;
    adjustFOV(newZoom, x, y);
}

void ViewManager::adjustFOV(double newZoom, double x, double y) {
    if (!(newZoom > 0.0)) {
        std::cout << "ViewManager::adjustFov: scale out of bounds: " << newZoom << std::endl;
        return;
    }
    if (!insideDomain(x, y)) {
        std::cout << "ViewManager::adjustFOV: center out of bounds: " << x << ", " << y
                  << std::endl;
        return;
    }
    zoom = newZoom;
    fovWidth = nominalWidth / newZoom;
    fovHeight = fovWidth * aspect;
    centreOn(x, y);
}

void ViewManager::adjustFOVw(double width, double x, double y) {
    if (!(width > 0.0)) {
        std::cout << "ViewManager::adjustFOVw: width out of bounds: " << width << std::endl;
        return;
    }
    if (!insideDomain(x, y)) {
        std::cout << "ViewManager::adjustFOVw: center out of bounds: " << x << ", " << y
                  << std::endl;
        return;
    }
    fovWidth = width;
    fovHeight = width * aspect;
    // The zoom follows from the width here: nominal width 100 and width 50 give zoom 2.
    zoom = nominalWidth / width;
    centreOn(x, y);
}

void ViewManager::placeFOV(double newZoom, double x, double y, double fx, double fy) {
    zoom = newZoom;
    fovWidth = nominalWidth / newZoom;
    fovHeight = fovWidth * aspect;

    // fy counts from the bottom, so the top edge lies 1 - fy view heights above y. With height 75,
    // fy = 0.2 and y = 10, top is 70 and the bottom edge -5, which puts y 15 m, a fifth of the
    // height, above it.
    top = y + fovHeight * (1.0 - fy);
    if (clampTop && top > topMax) {
        top = topMax;
    } else if (clampBottom && top - fovHeight < bottomMin) {
        top = bottomMin + fovHeight;
    }

    left = x - fovWidth * fx;
    if (clampLeft && left < leftMin) {
        left = leftMin;
    } else if (clampRight && left + fovWidth > rightMax) {
        left = rightMax - fovWidth;
    }

    // A clamp may have moved the edges, so the centre comes from them and not from x and y.
    centerX = left + fovWidth / 2.0;
    centerY = top - fovHeight / 2.0;
}

bool ViewManager::fitVertical(double minZoom, double newZoom, double cx, double lowY, double topY,
                              double fraction) {
    // A zoom or fraction that is not positive has no view height to fit into.
    if (!(minZoom > 0.0 && newZoom > 0.0 && fraction > 0.0)) {
        return false;
    }
    const auto heightAt = [this](double z) { return nominalWidth / z * aspect; };
    if (lowY > topY) {
        return false;
    }
    // Tested before any member is written, so a refusal leaves the view as it was. With nominal
    // width 100, aspect 0.75, minZoom 0.5 and fraction 0.8 the view is 150 m high and lowY may lie
    // up to 120 m below topY.
    if (lowY < topY - heightAt(minZoom) * fraction) {
        return false;
    }
    top = topY;
    if (lowY > topY - heightAt(newZoom) * fraction) {
        zoom = newZoom;
        fovWidth = nominalWidth / newZoom;
        fovHeight = fovWidth * aspect;
    } else {
        // Solves for the height that puts lowY exactly at the fraction: 90 m at fraction 0.8 needs
        // a height of 112.5, which at aspect 0.75 is a width of 150 and, for nominal width 100, a
        // zoom of 0.667.
        fovHeight = (topY - lowY) / fraction;
        fovWidth = fovHeight / aspect;
        zoom = nominalWidth / fovWidth;
    }
    left = cx - fovWidth / 2.0;
    centerX = cx;
    centerY = topY - fovHeight / 2.0;
    return true;
}

void ViewManager::frameTwoPoints(double x1, double y1, double r1, double x2, double y2, double r2,
                                 double fromX, double fromY, double zoom0, double blend) {
    const double spanY = std::abs(y2 - y1) + r1 + r2;
    double spanX = std::abs(x2 - x1) + r1 + r2;
    // The taller need decides.
    if (spanY > spanX * aspect) {
        spanX = spanY / aspect;
    }
    const double v = std::clamp(blend, 0.0, 1.0);
    // Two coincident points with zero radii span nothing; zoom0 then stands in and the division is
    // avoided. Otherwise a span of 200 m with nominal width 100 asks for zoom 0.5, and the minimum
    // stops any zooming in.
    const double target = spanX > 0.0 ? std::min(zoom0, nominalWidth / spanX) : zoom0;
    const double newZoom = zoom0 * (1.0 - v) + target * v;
    const double x = fromX * (1.0 - v) + (x1 + x2) / 2.0 * v;
    const double y = fromY * (1.0 - v) + (y1 + y2) / 2.0 * v;
    // The fractions 0.5, 0.5 put the blended point in the middle of the view, unless a clamp
    // shifts it.
    placeFOV(newZoom, x, y, 0.5, 0.5);
}

float ViewManager::getNomObjScale(double metres, double pixels) const {
    // Zero pixels has no scale either.
    if (metres < 0.0 || !(pixels > 0.0)) {
        std::cout << "ViewManager::getNomObjScale: arguments must be positive. Ignoring"
                  << std::endl;
        return 1.0f;
    }
    // Uses the nominal width, not the current one, so the result stays valid as the zoom changes.
    // For 2 m and 64 pixels on a 1024 pixel screen with nominal width 100 it is 0.32: 20.48
    // pixels, at 10.24 pixels per metre.
    return static_cast<float>(metres * screenWidth / pixels / nominalWidth);
}
