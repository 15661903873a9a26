/*
 * Runs a sparkle through a chain of flags: initTools sets toolsSet, init needs it and sets ready,
 * light needs ready and sets lit. update ages the sparkle only while ready and lit hold, and
 * clears lit itself when the time is up. draw looks at ready alone.
 */
#include "toolkit/Twinkle.h"

#include "toolkit/ImageManager.h"
#include "toolkit/Random.h"

#include <iostream>

void Twinkle::initTools(ImageManager* newImages, Random* newRandom) {
    images = newImages;
    random = newRandom;
    toolsSet = images != nullptr && random != nullptr;
}

void Twinkle::init(int slot) {
    if (!toolsSet) {
        std::cout << "Twinkle::init: Must call initTools first." << std::endl;
        return;
    }
    if (!images->checkImageSet(slot)) {
        std::cout << "Twinkle::init: Twinkle image has not been set yet." << std::endl;
        return;
    }
    imageSlot = slot;
    ready = true;
}

void Twinkle::light(double newX, double newY, double newSize, double newDuration) {
    if (!ready) {
        std::cout << "Twinkle::light: must be initialized first." << std::endl;
        return;
    }
    if (!(newSize > 0.0) || !(newDuration > 0.0)) {
        std::cout << "Twinkle::light: parameter(s) must be positive." << std::endl;
        return;
    }
    x = newX;
    y = newY;
    size = newSize;
    initialSize = newSize;
    duration = newDuration;
    angle = random->uniform() * 6.28318f - 3.14159f;
    lit = true;
    const float turn = 2.0f * random->uniform() - 1.0f;
    // Dividing by the duration fixes the turn over the whole life: turn = 0.5 gives 3.14 radians
    // whether it lasts 1 s or 4 s.
    spinRate = turn * 6.28 / duration;
    elapsed = 0.0;
}

void Twinkle::update(double dt) {
    if (!ready || !lit) {
        return;
    }
    angle += spinRate * dt;
    elapsed += dt;
    // Taken from the initial size, not the current one, so the shrinking stays linear for any
    // step: 2 m with a quarter of the duration gone gives 1.5 m.
    size = (1.0 - elapsed / duration) * initialSize;
    if (elapsed > duration) {
        lit = false;
    }
}

void Twinkle::updateAt(double newX, double newY, double dt) {
    if (!ready || !lit) {
        return;
    }
    x = newX;
    y = newY;
    update(dt);
}

void Twinkle::draw(Tarn::Graphics& g) const {
    if (!ready) {
        return;
    }
    images->drawWithScale2(g, imageSlot, x, y, size, size, angle);
}
