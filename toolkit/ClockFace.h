#pragma once

#include <cstdint>
#include <memory>

namespace Tarn {
class Graphics;
class TriStrip;
} // namespace Tarn

class ImageManager;
class ViewManager;

// A countdown dial: a background image, a fixed needle image, a second needle that turns once
// as time runs from the start time to the end time, and a red marker arc that fills behind it
// from twelve o'clock counter-clockwise. The images come from slots 42 (fixed needle), 43
// (turning needle) and 44 (background) of the image manager, which the owning world fills.
//
// Positions are screen fractions from the left and bottom edges; radii are fractions of the
// screen width, the arc made round on the 4:3 screen. A refused call prints one line and
// changes nothing. Main thread only.
class ClockFace {
public:
    static constexpr int kFixedNeedleSlot = 42;
    static constexpr int kNeedleSlot = 43;
    static constexpr int kBackgroundSlot = 44;
    static constexpr int kMarkerSegments = 16;
    static constexpr double kFullAngle = 6.28318530717958;
    static constexpr std::uint32_t kMarkerColor = 0xFFD2233B;

    ClockFace();
    ~ClockFace();
    ClockFace(const ClockFace&) = delete;
    ClockFace& operator=(const ClockFace&) = delete;

    void initTools(ImageManager* images, ViewManager* view);
    // Takes the needles from slots 42 and 43, which must be set. The turning needle image is
    // drawn a screen-width fraction a wide, b pixels across, its centre c pixels from the
    // pivot: it turns about the dial centre at a x c / b of the screen width from it.
    void setImgIndices(double a, double b, double c);
    // Shows slot 44, which must be set, behind the dial.
    void setBackImg();
    // The marker arc between the radii (0 <= inner < outer), at the depth (clamped to 0..1).
    void setMarker(double inner, double outer, double depth);
    // The dial's centre, both fractions in 0..1.
    void setCenterF(double x, double y);
    // Seconds for one turn; 0 is accepted.
    void setDuration(double seconds);
    // The needle's angle at time t: 0 before the start, a full turn after the end.
    void setTime(double t);
    // The background, the marker arc once it is past 0.01 rad, the fixed needle and the
    // turning needle.
    void draw(Tarn::Graphics& g);

    bool isInitialised() const { return initialised_; }
    bool hasTools() const { return toolsSet_; }
    bool isMarkerOn() const { return markerOn_; }
    double innerRadius() const { return inner_; }
    double outerRadius() const { return outer_; }
    float markerDepth() const { return markerDepth_; }
    double centerX() const { return centerX_; }
    double centerY() const { return centerY_; }
    double duration() const { return duration_; }
    double needleOffset() const { return needleOffset_; }
    bool isBackgroundShown() const { return backgroundShown_; }
    Tarn::TriStrip* markerStrip() const { return marker_.get(); }

    // The owner starts a timing by setting the start time to the current time and the end
    // time to the start time plus the duration.
    double startTime = 0.0;
    double endTime = 10.0;
    // Radians, counter-clockwise from twelve o'clock.
    double markerAngle = 0.0;

private:
    bool initialised_ = false;
    bool toolsSet_ = false;
    ImageManager* images_ = nullptr;
    ViewManager* view_ = nullptr;
    int fixedNeedleSlot_ = -1;
    int needleSlot_ = -1;
    // From the dial's centre to the turning needle image's centre, a fraction of the width.
    double needleOffset_ = 0.0;
    bool backgroundShown_ = false;
    int backgroundSlot_ = -1;
    double centerX_ = 0.5;
    double centerY_ = 0.5;
    double duration_ = 10.0;
    bool markerOn_ = false;
    double inner_ = 0.0;
    double outer_ = 0.0;
    float markerDepth_ = 0.0f;
    std::unique_ptr<Tarn::TriStrip> marker_;
};
