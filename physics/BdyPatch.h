#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tarn {
class Graphics;
class Image;
class TriStrip;
} // namespace Tarn

class ViewManager;

// The sounds a trigger patch makes, from the game's random sound groups. The game's sound tables
// stand behind it in the game; tests put a recorder there.
class BoundarySounds {
public:
    virtual ~BoundarySounds() = default;
    virtual void playRandomRollover(float volume) = 0;  // the craft enters a patch
    virtual void playRandomMumble(float volume) = 0;    // the craft leaves it
    virtual void playRandomGleeShort(float volume) = 0; // the craft stayed long enough
};

// A trigger patch: a circle or axis-aligned rectangle of the world that notices when the craft
// is inside and times how long it stays (landing pads, goal zones, the hub's doors). After every
// craft step the craft's contact pass decides whether the craft occupies the patch and calls
// update with that answer and the craft's time; the patch runs its enter / stay / leave /
// complete timing, plays its sounds and sweeps its timer ring. Worlds switch patches on and off,
// choose the image shown, and read the public fields.
//
// A composite patch has a second size, used while it is occupied, so that it can be harder to
// enter than to stay in (or the reverse).
class BdyPatch {
public:
    static constexpr int maxImages = 16;
    enum ShapeType { circle = 0, rectangle = 1 };
    enum CheckRule { checkCenter = 0, checkRadius = 1 };

    BdyPatch();
    ~BdyPatch();
    BdyPatch(const BdyPatch&) = delete;
    BdyPatch& operator=(const BdyPatch&) = delete;

    // How deep the point lies inside the patch (metres, positive inside), measured against the
    // composite size while the normal size is not in use.
    double getDepth(double px, double py) const;

    // One timing step with whether the craft occupies the patch now and the craft's time
    // (seconds). Nothing while the patch is switched off.
    void update(bool nowOccupied, double time);
    void update(double, bool) = delete; // the arguments swapped would convert silently

    // The completion time and a timer ring of the given ARGB colour around the patch, from its
    // edge out to (1 + ringWidth) times its size, at depth ringDepth. The ring follows the
    // composite size when the patch already has one. Replaces any earlier ring.
    void setHaloTimer(std::uint32_t colour, double duration, double ringWidth, double ringDepth);

    // Puts an image into slot 0..15, scaled so that its pixel width spans that many metres at
    // zoom 1 (the view must be set first).
    void setImage(Tarn::Image* image, double pixels, double metres, int slot);
    // Shows filled slot i; an i at or beyond the number of images set prints a message and
    // keeps the image shown.
    void setImageIdx(int i);

    // The slot that draw shows, or -1 for none. While a composite patch is occupied the upper
    // half of the filled slots holds the pictures shown while entered.
    int shownImage() const;
    // The share of the timer ring swept: the progress held to [0, 1].
    double ringSweep() const;

    // The patch's place in the frame: while occupied, the timer ring swept clockwise from the
    // top by ringSweep at its own depth; then the image of shownImage at depth 0.4, centred on
    // the patch, with the depth in force restored. Nothing while switched off.
    void draw(Tarn::Graphics& g);

    std::string label = "NULL"; // "NULL" means none
    bool active = false;        // off: no timing, no sounds, nothing drawn; state is kept
    bool composite = false;
    bool normalSize = true; // false while a composite patch is occupied
    bool hasRing = false;
    bool complete = false; // sticky: a world clears it to trigger again
    bool timed = true;
    bool sounds = true;
    ViewManager* view = nullptr;
    BoundarySounds* soundPlayer = nullptr;
    bool occupied = false;
    double enterTime = 0.0;
    int currentImage = 0;
    int nImages = 0; // setImage calls that filled an empty slot
    double centerX = 5.0;
    double centerY = 5.0;
    int shapeType = circle;
    double rectHeight = 0.0;
    double rectWidth = 0.0;
    double radius = 3.0;
    double compositeRadius = 0.0;
    double compositeHeight = 0.0;
    double compositeWidth = 0.0;
    int checkEnter = checkCenter; // rule while the normal size is in use
    int checkStay = checkCenter;  // rule while the composite size is in use
    int eventFlag = 0;            // a number the worlds interpret (the hub: a world index)
    double duration = 4.0;        // seconds inside until complete
    double progress = 0.0;        // share of the duration spent inside since the last entry

    std::unique_ptr<Tarn::TriStrip> ring;
    int ringCount = 0;
    std::vector<double> ringX, ringY; // ring vertices in world coordinates, inner and outer
    float ringZ = 0.0f;
    std::uint32_t ringColor = 0;

    std::array<Tarn::Image*, maxImages> imageId{};
    std::array<float, maxImages> imageScale{};
    bool hasImages = false;
    int circleSegments = 60;
    double rectSegments = 60.0;

private:
    void buildCircleRing(double ringWidth);
    void buildRectRing(double ringWidth);
    void playSound(void (BoundarySounds::*sound)(float));
};
