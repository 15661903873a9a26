#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Tarn {
class Graphics;
class Image;
class TriStrip;
} // namespace Tarn

class ViewManager;

// 128 numbered image slots. A world fills the slots it needs in its init (an image of the
// resource manifest by id, with the size at which it is to appear) and draws them by number:
// in world coordinates through the view, turned about a fixed world axis, or at screen
// fractions. The same class draws filled boxes in screen fractions and filled arrows (a shaft
// and a chevron head) in world or screen coordinates.
//
// Slot numbers are a per-world vocabulary: the game empties every slot at each world entry.
// The slots only refer to images; the resource manager owns them.
//
// Screen fractions run from 0 at the left and bottom edges to 1 at the right and top edges;
// lengths given in screen fractions are fractions of the screen width on both axes. World
// positions are metres with y up. Angles are radians, counter-clockwise as seen.
//
// A refused call prints one line naming the operation and changes and draws nothing. A slot
// whose image id the resource manager doesn't know is left unset (the manager warns), so it
// is never drawn with a missing image. Main thread only.
class ImageManager {
public:
    static constexpr int kSlotCount = 128;
    // Scale entries of a slot: world drawing picks one, so one image can appear at up to
    // eight sizes; screen drawing uses entry 0 across and entry 1 up.
    static constexpr int kScaleEntries = 8;

    // Every slot empty; the two arrow strips are made here, once.
    ImageManager();
    ~ImageManager();
    ImageManager(const ImageManager&) = delete;
    ImageManager& operator=(const ImageManager&) = delete;

    // Every slot: no image, not set, plain, every scale entry 1. The fixed axes stay.
    void reset();
    bool checkImageSet(int slot) const;

    // The image of the id, spanning that many metres at zoom 1 for an image that many pixels
    // wide, in all eight entries.
    void setImage(int slot, const std::string& id, double metres, double pixels);
    // The image of the id, spanning that fraction of the screen width, with the same scale
    // on both axes. A fraction of 0 is accepted.
    void setScreenImage(int slot, const std::string& id, double fraction, double pixels);
    // The image of the id, spanning fractionX of the screen width and fractionY of its
    // height.
    void setScreenImageXY(int slot, const std::string& id, double fractionX, double pixelsX,
                          double fractionY, double pixelsY);
    // One scale entry; the image and the set mark stay.
    void setWidth(int slot, int entry, double metres, double pixels);
    // Draws the slot turned about the world point (axisX, axisY), its centre at the offset
    // from it when the angle is 0. Called after the slot's image has been set.
    void setTypeRotateFixedAxis(int slot, double axisX, double axisY, double offsetX,
                                double offsetY);

    // The slot's image centred on world (x, y), scaled by the entry times the zoom, turned.
    void draw(Tarn::Graphics& g, int slot, int entry, double x, double y, double angle);
    // As draw with entry 0, stretched by scaleX across and scaleY up.
    void drawWithScale2(Tarn::Graphics& g, int slot, double x, double y, double scaleX,
                        double scaleY, double angle);
    void drawWithScale(Tarn::Graphics& g, int slot, double x, double y, double scale, double angle);
    // The slot's image centred at screen fractions (fx, fy), entry 0 times scaleX across and
    // entry 1 times scaleY up; the zoom plays no part.
    void drawOnScreen(Tarn::Graphics& g, int slot, double fx, double fy, double scaleX,
                      double scaleY, double angle);
    // A fixed-axis slot turned by the angle about its axis, with entry 0.
    void drawFixedAxisRotation(Tarn::Graphics& g, int slot, double angle);

    // A filled box between the lower left corner (x0, y0) and the upper right one (x1, y1),
    // in screen fractions; each colour component 0 to 255. The colour is opaque white
    // afterwards.
    void drawBoxOnScreen(Tarn::Graphics& g, double x0, double y0, double x1, double y1,
                         unsigned alpha, unsigned red, unsigned green, unsigned blue);
    // An opaque arrow from the world point along the angle, lengths in metres. A negative
    // length puts the tip behind the base, the head still pointing along the angle. Nothing
    // is drawn when the length is below 0.002 of the head width.
    void drawArrowScaled(Tarn::Graphics& g, double baseX, double baseY, double length, double angle,
                         double shaftWidth, double headWidth, float depth, int red, int green,
                         int blue);
    // An opaque arrow at screen fractions, lengths in fractions of the screen width. Mode 1
    // ends the arrow at the point, any other mode starts it there. The head is narrowed to
    // the length when it is wider.
    void drawArrow(Tarn::Graphics& g, int mode, double baseFx, double baseFy, double length,
                   double angle, double shaftWidth, double headWidth, float depth, int red,
                   int green, int blue);

    // The view that world drawing and the screen size come from; the owner sets it before
    // the first slot is filled. Until then filling and drawing say "not initialized.".
    ViewManager* view = nullptr;
    // The colour of the last arrow drawn (32-bit ARGB).
    std::uint32_t arrowColor = 0;

    // What a slot holds, for the owner to look at.
    struct Slot {
        Tarn::Image* image = nullptr;
        std::array<float, kScaleEntries> scale{};
        bool isSet = false;
        int rotationType = 0; // 0 plain, 1 turned about a fixed axis
        double axisX = 0.0;
        double axisY = 0.0;
        double offsetX = 0.0;
        double offsetY = 0.0;
    };
    // The slot of that number, which must lie in 0..127.
    const Slot& slot(int index) const { return slots_[static_cast<std::size_t>(index)]; }

private:
    // Whether a setter may use the slot number; says why not.
    static bool slotInRange(const char* method, int slot);
    // Whether the view is there; says so when it isn't.
    bool hasView(const char* method) const;
    // The slot an image draw may use (checked: its number, its set mark, the view), or null.
    Slot* drawableSlot(const char* method, int slot);
    // The image scaled about its centre, turned, and placed at the pixel.
    void drawImageAt(Tarn::Graphics& g, const Slot& slot, float scaleX, float scaleY, float pixelX,
                     float pixelY, double angle);
    // The head and shaft strips of an arrow from its local shape; toPixel maps a local point
    // (u along the arrow, v to its left) to screen pixels.
    template <typename ToPixel>
    void drawArrowShape(Tarn::Graphics& g, double tip, double shaftStart, double halfHead,
                        double shaftWidth, float depth, int red, int green, int blue,
                        const ToPixel& toPixel);

    std::array<Slot, kSlotCount> slots_;
    std::unique_ptr<Tarn::TriStrip> head_;
    std::unique_ptr<Tarn::TriStrip> shaft_;
};
