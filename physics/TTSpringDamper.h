#pragma once

namespace Tarn {
class Graphics;
class Image;
} // namespace Tarn

class TTMass;
class ViewManager;
struct TrackedPosition;

// A linear spring with viscous damping and an optional stiff compression bumper, stretched
// between two masses of a craft, between a mass and a fixed point of the world, or between a
// mass and a tracked position; a fourth kind only draws (a decorative spring between two fixed
// points). Worlds build springs in code; in every derivative pass of the step each attached
// spring adds its force to its masses' spring forces.
//
// With d = p_A - p_B, L = |d| and the rate of extension L' = (v_A - v_B) . d / L, the force on A
// along d / L is
//   f = -stiffness (L - restLength) - damping L'   (+ (bumperLength - L) bumperStiffness
//                                                   while the bumper is on, L < bumperLength
//                                                   and the ends close, L' < 0);
// positive f pushes the ends apart. Mass B of a two-mass spring takes the reaction; a fixed
// point or a tracked position takes none.
class TTSpringDamper {
public:
    enum Type { unset = -1, massToMass = 0, massToPoint = 1, massToTracker = 2, drawnOnly = 3 };

    // The attaching operations store |k| and |c|, take the present distance of the ends as the
    // rest length and as the length, and attach the spring. No checks.
    void attach(TTMass* a, TTMass* b, double k, double c);
    void attachToPoint(TTMass* a, double x, double y, double k, double c);
    void attachToPositionTracker(TTMass* a, TrackedPosition* t, double k, double c);
    // A drawn-only spring between two points: not attached, exerts no force, and is drawn
    // whenever it has an image.
    void attachFaux(double x1, double y1, double x2, double y2);
    // Both >= 0: the bumper is on; otherwise a message and nothing changes.
    void setCompressionBumper(double length, double stiffness);
    // All three sizes > 0: the picture, stretched from end to end and widthMetres wide, drawn
    // after the masses when inFront; otherwise nothing, silently. Needs the view.
    void setImage(Tarn::Image* image, int pixelLength, int pixelWidth, bool inFront,
                  double widthMetres);
    // Adds the force at state slot 0 or the stage slot (1) to the masses' spring forces; a
    // spring whose end has gone away detaches itself.
    void evalForce(int slot);
    // The picture stretched from end A to end B over the spring's last evaluated length and
    // turned along it, centred between the ends, at the depth in force; only an attached spring
    // or a drawn-only one, and only with a picture.
    void draw(Tarn::Graphics& g);

    ViewManager* view = nullptr;
    int type = unset;
    bool attached = false;
    double stiffness = 0.0;  // N/m
    double damping = 0.0;    // N s/m
    double restLength = 0.0; // m
    double energy = 0.0;     // J, from the last evaluation at slot 0
    bool stretched = false;  // longer than at rest, at the last evaluation at slot 0
    bool hasImage = false;
    bool inFront = true;
    Tarn::Image* image = nullptr;
    int pixelLength = 0;
    int pixelWidth = 0;
    float widthScale = 1.0f;
    float lengthScale = 1.0f; // recomputed at every draw
    double length = 0.0;      // m, from the last evaluation
    TTMass* massA = nullptr;
    TTMass* massB = nullptr;
    double pointX = 0.0; // fixed end; the second end of a drawn-only spring
    double pointY = 0.0;
    double fauxX = 0.0; // the first end of a drawn-only spring
    double fauxY = 0.0;
    bool bumper = false;
    double bumperLength = 0.0;    // m: the bumper acts below this length
    double bumperStiffness = 0.0; // N/m
    TrackedPosition* tracker = nullptr;
};
