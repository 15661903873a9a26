#pragma once

#include <cstdint>
#include <memory>

namespace Tarn {
class Graphics;
class TriStrip;
} // namespace Tarn

class ViewManager;

// The guide curve y = a + b x + c x² (world metres) drawn ahead of the craft: a dashed green
// line that starts at a given x, runs in the direction of travel and stops where it leaves
// the view. The student's equations supply the coefficients each control tick; a world asks
// for the curve's height at its craft and draws the curve in its overlay.
//
// Coefficients that are not numbers or above 5000 in magnitude hide the curve until usable
// ones arrive; the last usable ones are kept. Main thread only.
class Parabola {
public:
    static constexpr int kMaxPoints = 201;
    // Arc length between consecutive points, metres: dashes and gaps of this length.
    static constexpr double kSpacing = 0.5;
    static constexpr std::uint32_t kColor = 0xFF00FF00;
    static constexpr float kDepth = 0.6f;

    Parabola();
    ~Parabola();
    Parabola(const Parabola&) = delete;
    Parabola& operator=(const Parabola&) = delete;

    // Keeps the view and makes a new strip; needed before setCoeffs.
    void initTools(ViewManager* view);
    void setCoeffs(double a, double b, double c);
    // The curve's height at x, with ok set, while usable coefficients are set; otherwise -100
    // with ok cleared.
    double evaluate(double x, bool& ok) const;
    // The curve from x0 in the direction's sign (0 counts as positive, not-a-number as
    // negative) up to the first point past where it leaves the view. The start point is not
    // clipped.
    void draw(Tarn::Graphics& g, double x0, double direction);

    bool isReady() const { return ready_; }
    bool isSet() const { return set_; }
    bool isHidden() const { return hidden_; }
    double a() const { return a_; }
    double b() const { return b_; }
    double c() const { return c_; }
    // What the last draw placed: the points and whether any part was in view.
    int pointCount() const { return points_; }
    bool wasVisible() const { return visible_; }
    Tarn::TriStrip* strip() const { return strip_.get(); }

private:
    // Where the curve followed from x0 in direction s leaves the view; false when no part
    // of it is in view.
    bool endOfView(double x0, double s, double& end) const;

    bool ready_ = false;
    bool set_ = false;
    bool hidden_ = true;
    double a_ = 0.0;
    double b_ = 0.0;
    double c_ = 0.0;
    ViewManager* view_ = nullptr;
    std::unique_ptr<Tarn::TriStrip> strip_;
    int points_ = 0;
    bool visible_ = false;
};
