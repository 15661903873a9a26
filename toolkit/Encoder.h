#pragma once

namespace Tarn {
class Graphics;
}

class ImageManager;

// The display of a rotary encoder: a rotor image that turns with the angle of a point about a
// reference point, on a base image, with the distance, the angle and their rates worked out
// for the world. Selected (in use by the world), the base shows its lit image and an
// indicator lights in windows of the rotor's turn. Positions are world metres.
class Encoder {
public:
    static constexpr int kRotorSlot = 47;
    static constexpr int kBaseSlot = 48;
    static constexpr int kSelectedBaseSlot = 49;
    static constexpr int kIndicatorSlot = 46;
    // The rotor image's own turn, and the base image's, radians.
    static constexpr double kRotorOffset = 0.13089969375;
    static constexpr double kBaseAngle = -0.7853981625;

    // Draws from the slots 46 to 49 of the image manager.
    void setImages(ImageManager* images);
    // The reference point's position, velocity and acceleration.
    void setReference(double x, double y, double vx, double vy, double ax, double ay);
    // The point's position, velocity and acceleration: works out the outputs. A point on the
    // reference point has no direction: its rates read 0.
    void update(double x, double y, double vx, double vy, double ax, double ay);
    // The indicator: it lights while sin((angle - rotor offset) x frequency) > 0, drawn that
    // far along x from the reference point at that scale. Magnitudes are kept.
    void setArm(double frequency, double offset, double scale);
    // At the reference point: the base (its lit image when selected) and the rotor turned
    // with the angle; when selected, the indicator while it is lit.
    void draw(Tarn::Graphics& g);

    bool isInitialised() const { return initialised_; }
    bool isIndicatorOn() const { return indicatorOn_; }
    double indicatorFrequency() const { return frequency_; }
    double indicatorOffset() const { return offset_; }
    double indicatorScale() const { return scale_; }

    bool selected = false;
    // Outputs. The angle counts counter-clockwise from the x axis; the angular rate and
    // acceleration count clockwise.
    double distance = 0.0;
    double radialRate = 0.0;
    double radialAcceleration = 0.0;
    double angle = 0.0;
    double angularRate = 0.0;
    double angularAcceleration = 0.0;

    // The reference point.
    double refX = 0.0;
    double refY = 0.0;
    double refVx = 0.0;
    double refVy = 0.0;
    double refAx = 0.0;
    double refAy = 0.0;

private:
    bool initialised_ = false;
    ImageManager* images_ = nullptr;
    int rotorSlot_ = -1;
    int baseSlot_ = -1;
    int selectedBaseSlot_ = -1;
    int indicatorSlot_ = -1;
    bool indicatorOn_ = false;
    double frequency_ = 0.0;
    double offset_ = 0.0;
    double scale_ = 0.0;
};
