#pragma once

#include <array>
#include <memory>

namespace Tarn {
class Graphics;
class TriStrip;
} // namespace Tarn

class ImageManager;

// A bar gauge in a screen rectangle: a bar (a coloured box or an image) that shows a value
// between two limits, a white frame, up to eight tick marks across the bar, and flags for
// values over and under range. Positions are screen fractions from the left and bottom edges;
// the frame and ticks are strips in pixels with y down.
//
// The bar grows from its base. Limits that straddle zero put the base at zero, so the bar
// grows from there in either direction. Otherwise the base is the edge nearer zero: the
// bottom (or left) edge when the lower limit is 0 or more, the top (or right) edge when the
// upper limit is 0 or less; a value beyond the base shows an empty bar and one beyond the far
// limit a full bar.
//
// The gauge can be drawn once the screen size, a location and limits have all been given; a
// refused location or limits make it undrawable until valid ones arrive. A refused call prints
// one line naming the operation. Main thread only.
class BarGraph {
public:
    static constexpr int kTicks = 8;
    // The z of the frame and tick vertices.
    static constexpr float kDepth = 0.75f;

    BarGraph();
    ~BarGraph();
    BarGraph(const BarGraph&) = delete;
    BarGraph& operator=(const BarGraph&) = delete;

    // The screen size in pixels (0 is accepted, negative refused) and the image manager the
    // bar is drawn with.
    void screenDim(float width, float height, ImageManager* images);
    // Left, right, bottom and top edges as screen fractions: 0 <= x0 < x1 <= 1 and
    // 0 <= y0 < y1 <= 1.
    void setLocFrac(double x0, double x1, double y0, double y1);
    // lower < upper. Tick marks are not moved.
    void setLims(double lower, double upper);
    // Shows tick i (0..7) across the bar at the value; a value outside the limits is ignored.
    void setTickVal(int index, double value);
    // Places every shown tick again, after the gauge moved, its limits or its orientation
    // changed.
    void updateTicks();
    // Draws the bar with the image of that slot from now on.
    void setBarImageIdx(int slot);
    // Clamps the value to just beyond the limits, setting over or under, and works out the
    // bar's rectangle.
    void update();
    // The bar (its image stretched over the rectangle, or a box in the bar colour), the frame
    // when shown, then every shown tick.
    void draw(Tarn::Graphics& g);

    bool isInitialised() const { return initialised_; }
    bool usesImage() const { return useImage_; }
    int barImageSlot() const { return barSlot_; }

    // Written by the owner.
    bool vertical = true;
    bool frameShown = true;
    std::array<int, 4> barColor = {255, 0, 0, 255}; // red, green, blue, alpha
    double value = 0.0;
    // Read by the owner after update.
    bool over = false;
    bool under = false;

    // Location, screen fractions; -1 until set.
    double x0 = -1.0;
    double x1 = -1.0;
    double y0 = -1.0;
    double y1 = -1.0;
    // Limits; -99999.9 until set.
    double lower = -99999.9;
    double upper = -99999.9;
    double range = 0.0;
    // How far beyond a limit an out-of-range value is drawn: 0.0001 of the range.
    double margin = 0.0;
    bool straddlesZero = false;

    std::array<double, kTicks> tickValue{};
    std::array<bool, kTicks> tickShown{};

    // The bar's rectangle in screen fractions, as update left it.
    float barLeft = 0.0f;
    float barRight = 0.0f;
    float barBottom = 0.0f;
    float barTop = 0.0f;
    double barCenterX = 0.0;
    double barCenterY = 0.0;
    double barWidth = 0.0;
    double barHeight = 0.0;

    Tarn::TriStrip* frameStrip() const { return frame_.get(); }
    Tarn::TriStrip* tickStrip(int i) const { return ticks_[static_cast<std::size_t>(i)].get(); }

private:
    // The position along the gauge's axis of a value, as a screen fraction.
    double level(double v) const;
    void placeTick(int i);
    // Sets a strip vertex from screen fractions.
    void setVertex(Tarn::TriStrip& strip, int i, double fx, double fy) const;

    ImageManager* images_ = nullptr;
    float screenWidth_ = 0.0f;
    float screenHeight_ = 0.0f;
    bool screenSet_ = false;
    bool initialised_ = false;
    bool useImage_ = false;
    int barSlot_ = -1;

    std::unique_ptr<Tarn::TriStrip> frame_;
    std::array<std::unique_ptr<Tarn::TriStrip>, kTicks> ticks_;
};
