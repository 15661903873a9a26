#pragma once

#include "framework/TriStrip.h"

#include <array>
#include <memory>

namespace Tarn {
class Graphics;
} // namespace Tarn

class ViewManager;

// A string (a rope, a vine) stretched between two world points, drawn as a white band of
// given width and displaced across its length by up to three standing-wave modes.
//
// With L the string's length and s the distance along it, mode i (1 to 3) has the shape
// sin(i pi s / L) (both ends fixed; the sine type) or cos(i pi s / L) (both ends free; the
// cosine type) and the amplitude
//   d_i(t) = A_i cos(w_i t) + B_i sin(w_i t),  B_i = v_i / w_i,
// so that it starts at A_i with rate v_i. The displacement across the string is
//   u(s, t) = sum_i d_i(t) shape_i(s),
// sampled at 15 equally spaced nodes and optionally weighted by the envelope
// e(s) = exp(-3 (L - s) / L) (1 at the far end, e^-3 at the near one) or its mirror image.
class Wave {
public:
    static constexpr int kNodes = 15;
    static constexpr int kModes = 3;
    static constexpr int kVertices = 2 * kNodes;
    static constexpr float kDepth = 0.45f;

    Wave() = default;
    ~Wave();
    Wave(const Wave&) = delete;
    Wave& operator=(const Wave&) = delete;

    // The view that maps the band to the screen; marks the tools set.
    void initTools(ViewManager* view);
    // The string from (x0, y0) to (x1, y1), |width| wide, at rest, with sine shapes; shown.
    void setDomain(double x0, double y0, double x1, double y1, double width);
    // Mode n (1 to 3) with angular frequency w (|w| >= 0.01), initial displacement and
    // initial velocity.
    void setFourierMode(int n, double omega, double displacement, double velocity);
    // The mode shapes for the current mode type; call again after changing the type.
    void initModeShapes();
    // Advances the time and rebuilds the band.
    void update(double dt);
    void draw(Tarn::Graphics& g);

    struct Mode {
        double omega = 1.0;
        double displacement = 0.0; // A
        double velocity = 0.0;     // B: the initial velocity over omega
        std::array<double, kNodes> shape{};
    };

    bool toolsSet = false;
    bool initialized = false;
    bool shown = false;
    int modeType = 0;     // 0 sine shapes, 1 cosine shapes
    int envelopeMode = 0; // 0 none; -1 weighted by e(s); 1 by its mirror image
    ViewManager* view = nullptr;
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    double halfWidth = 0.0;
    double cosDir = 1.0;
    double sinDir = 0.0;
    double length = 0.0;
    std::array<double, kNodes> s{};        // distance along the string
    std::array<double, kNodes> u{};        // displacement across it
    std::array<double, kNodes> envelope{}; // e(s)
    std::array<Mode, kModes> modes{};
    double time = 0.0;
    std::unique_ptr<Tarn::TriStrip> strip;
};
