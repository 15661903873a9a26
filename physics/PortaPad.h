#pragma once

namespace Tarn {
class Graphics;
class Image;
} // namespace Tarn

class TTMass;
class ViewManager;

// A carried pad: a flat plate that a craft carries between two of its masses (a tray, a bat, a
// platform), covering part of the line from mass A to mass B. It pushes the craft's other
// spring-pad masses that touch its faces with their own pad stiffness, damping and friction,
// passes the reaction on to its two carrying masses, and other masses that run into it crash.
//
// The frame, refreshed at a state slot before use: the unit direction t from A to B, the normal
// n = (t.y, -t.x), offsets so that n . p + normalOffset is a point's signed distance from the
// line and t . p + tangentOffset its distance along from A, and the line's turn rate spin.
class PortaPad {
public:
    // Sets the pad up between two active masses, carried by constraint c, |padLength| long
    // (>= 0.1 m) and |thickness| thick (>= 0.05 m). When the masses are farther apart than the
    // pad is long the pad is centred between them, otherwise it spans the gap. Refusals print
    // "PortaPad::init: Error. ..."; masses closer than 0.1 m keep the pad inactive.
    void init(int c, double padLength, double thickness, TTMass* a, TTMass* b);
    // Only once initialised: the picture, spanning the pad's length and thickness.
    void setImage(Tarn::Image* image, int pixelLength, int pixelWidth);
    // The frame from the carrying masses at state slot 0 or the stage slot (1).
    void updateFrame(int slot);
    // The contact force between the pad and mass m at the slot of the last frame, with its
    // reaction on the carrying masses: the three forces add up to zero and have no moment.
    void applyContact(TTMass& m, int slot);
    // Contact pass, with the frame of slot 0: true when m crashes into the pad; resting is set
    // when a spring-pad mass lies on a face instead.
    bool checkContact(const TTMass& m, bool& resting) const;
    // The picture, its length and thickness, turned along the line from mass A to mass B and
    // centred between them, at the depth in force. A pad whose carrying mass is gone switches
    // itself off for good and draws nothing.
    void draw(Tarn::Graphics& g);

    ViewManager* view = nullptr;
    bool active = false;
    double length = -1.0; // m; below 0 until initialised
    double halfThickness = 0.0;
    double spanStart = 0.0; // the pad's part of the line, as distances from mass A
    double spanEnd = 0.0;
    int constraint = -1;
    double distance = 0.0; // current distance of the carrying masses
    double ax = 0.0;       // mass A at the frame's slot
    double ay = 0.0;
    double avx = 0.0;
    double avy = 0.0;
    double normalX = 0.0;
    double normalY = 0.0;
    double tangentX = 1.0;
    double tangentY = 0.0;
    double normalOffset = 0.0;
    double tangentOffset = 0.0;
    double spin = 0.0; // rad/s
    TTMass* massA = nullptr;
    TTMass* massB = nullptr;
    Tarn::Image* image = nullptr;
    int pixelLength = 0;
    int pixelWidth = 0;
    float widthScale = 1.0f;
    float lengthScale = 1.0f;
};
