#pragma once

namespace Tarn {
class Graphics;
} // namespace Tarn

class ImageManager;
class Random;

// One sparkle image, lit at a point with a random angle and spin, that turns and shrinks
// linearly to nothing over its duration:
//   size(t) = initial size x (1 - t / duration),  angle(t) = angle0 + spin x t,
// with spin = (2u - 1) x 6.28 / duration, so it turns at most one full turn either way.
// It goes out in the first update after its duration has passed. Halos, badges and worlds
// own twinkles; they set the tools, then init, then light, and draw only lit twinkles.
class Twinkle {
public:
    // The image slots and the random source it draws its angle and spin from.
    void initTools(ImageManager* images, Random* random);
    // The image slot to show; needs the tools and a slot that has been set.
    void init(int imageSlot);
    // Lights it at (x, y), size metres across, for the duration (both > 0); lighting a lit
    // twinkle starts it again.
    void light(double x, double y, double size, double duration);
    // Turns, ages and shrinks a ready, lit twinkle.
    void update(double dt);
    // Moves a ready, lit twinkle to (x, y), then update.
    void updateAt(double x, double y, double dt);
    // The image at its position, size and angle, whether lit or not (owners test the lit
    // flag); nothing before init.
    void draw(Tarn::Graphics& g) const;

    bool lit = false;
    bool toolsSet = false;
    bool ready = false;
    int imageSlot = 0;
    double x = 0.0;
    double y = 0.0;
    double size = 0.0;
    double initialSize = 0.0;
    double duration = 0.0;
    double elapsed = 0.0;
    double angle = 0.0;    // radians
    double spinRate = 0.0; // radians per second
    ImageManager* images = nullptr;
    Random* random = nullptr;
};
