/*
 * Draws one picture under a temporary transform, popped afterwards so later drawing keeps its own.
 */
#include "game/ScreenImage.h"

#include "framework/Graphics.h"

void drawScreenImage(Tarn::Graphics& g, Tarn::Image* image, double x, double y, double scale,
                     double angle) {
    // Leaving before the push keeps push and pop paired.
    if (image == nullptr) {
        return;
    }
    g.pushTransform();
    g.scale(static_cast<float>(scale), static_cast<float>(scale));
    g.rotateRad(static_cast<float>(angle));
    g.translate(static_cast<float>(x), static_cast<float>(y));
    g.drawImage(image);
    g.popTransform();
}
