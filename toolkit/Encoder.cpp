#include "toolkit/Encoder.h"

#include "toolkit/ImageManager.h"

#include <cmath>
#include <iostream>

void Encoder::setImages(ImageManager* images) {
    images_ = images;
    rotorSlot_ = kRotorSlot;
    baseSlot_ = kBaseSlot;
    selectedBaseSlot_ = kSelectedBaseSlot;
    indicatorSlot_ = kIndicatorSlot;
    initialised_ = true;
}

void Encoder::setReference(double x, double y, double vx, double vy, double ax, double ay) {
    refX = x;
    refY = y;
    refVx = vx;
    refVy = vy;
    refAx = ax;
    refAy = ay;
}

void Encoder::update(double x, double y, double vx, double vy, double ax, double ay) {
    // Relative to the reference: d the position, dv the velocity, da the acceleration.
    //   r = |d|,  w = d . dv,  u = dy dvx - dx dvy
    //   r' = w / r,  r'' = (d . da + |dv|²) / r - w² / r³
    //   theta = atan2(dy, dx), counter-clockwise;  -theta' = u / r²
    //   -theta'' = (dy dax - dx day) / r² - 2 u w / r⁴
    const double dx = x - refX, dy = y - refY;
    const double dvx = vx - refVx, dvy = vy - refVy;
    const double dax = ax - refAx, day = ay - refAy;
    const double r2 = dx * dx + dy * dy;
    const double r = std::sqrt(r2);
    const double w = dx * dvx + dy * dvy;
    const double u = dy * dvx - dx * dvy;
    distance = r;
    angle = std::atan2(dy, dx);
    if (r == 0.0) {
        radialRate = radialAcceleration = angularRate = angularAcceleration = 0.0;
        return;
    }
    radialRate = w / r;
    radialAcceleration = (dx * dax + dy * day + dvx * dvx + dvy * dvy) / r - w * w / (r2 * r);
    angularRate = u / r2;
    angularAcceleration = (dy * dax - dx * day) / r2 - 2.0 * u * w / (r2 * r2);
}

void Encoder::setArm(double frequency, double offset, double scale) {
    frequency_ = std::fabs(frequency);
    offset_ = std::fabs(offset);
    scale_ = std::fabs(scale);
    indicatorOn_ = true;
}

void Encoder::draw(Tarn::Graphics& g) {
    if (!initialised_ || images_ == nullptr) {
        std::cout << "Encoder::draw:  Encoder not initialized." << std::endl;
        return;
    }
    const double rotorAngle = angle + kRotorOffset;
    images_->draw(g, selected ? selectedBaseSlot_ : baseSlot_, 0, refX, refY, kBaseAngle);
    images_->draw(g, rotorSlot_, 0, refX, refY, rotorAngle);
    if (selected && indicatorOn_) {
        // Lit in `frequency` windows per turn of the rotor.
        const double s = std::sin((angle - kRotorOffset) * frequency_);
        if (s > 0.0) {
            images_->drawWithScale(g, indicatorSlot_, refX + offset_, refY, s * scale_, 0.0);
        }
    }
}
