#pragma once

namespace Tarn {
class Graphics;
class Image;
} // namespace Tarn

class Random;
class ViewManager;

// A point sprite in world coordinates (metres, y up) that moves by itself. Explosions,
// sparklers and powder paths hold arrays of them; every member is public and the owners write
// the ones they need after construction.
//
// Motion by type, with step dt:
//   1 ballistic:     x += vx dt, y += vy dt (the old velocity), then vy += gravity dt;
//   2 straight line: x += vx dt, y += vy dt;
//   3 homing:        r = gain (target - position), cut to the maximum speed along its own
//                    direction, then position += r dt plus, with jitter > 0 and a random
//                    source, a Gaussian step of standard deviation jitter sqrt(dt) per axis.
//                    The stored velocity is not used: the particle closes on its target
//                    exponentially at the gain's rate.
// Any other type stays where it is.
class Particle {
public:
    static constexpr int kBallistic = 1;
    static constexpr int kStraight = 2;
    static constexpr int kHoming = 3;

    // Moves an alive particle by its type.
    void update(double dt);
    // An alive particle's image, unturned, centred on its screen point, at its scale times the
    // view's zoom. Nothing without a view or an image.
    void draw(Tarn::Graphics& g) const;

    bool alive = false;
    int type = kBallistic;
    double gravity = 0.0;    // m/s^2 added to vy of a ballistic particle; falling needs < 0
    double homingGain = 1.0; // 1/s
    double maxSpeed = 9999999.9;
    double maxSpeedSq = 9999999.9 * 9999999.9; // set together with maxSpeed
    double jitter = -1.0;                      // the homing random walk is on only when > 0
    double x = 0.0;
    double y = 0.0;
    double vx = 0.0;
    double vy = 0.0;
    double targetX = 0.0;
    double targetY = 0.0;
    ViewManager* view = nullptr;
    Random* random = nullptr;
    Tarn::Image* image = nullptr;
    float scale = 1.0f; // the image's scale at zoom 1
};
