/*
 * Drives a boundary patch by hand with update(inside, time) and reads back its timing, sounds,
 * image choice, depth and ring vertices. Entering starts the clock and changes a composite patch
 * to its second size, staying advances progress, and leaving restores the first size. Times are
 * passed in rather than read from a clock, so progress can be worked out exactly. A recording
 * sound player and fake image addresses replace audio and graphics.
 */
#include "physics/BdyPatch.h"

#include "support/Approx.h"
#include "support/Capture.h"
#include "toolkit/ViewManager.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Records the sounds a patch asks for, in order.
class RecordingSounds : public BoundarySounds {
public:
    void playRandomRollover(float volume) override { record("rollover", volume); }
    void playRandomMumble(float volume) override { record("mumble", volume); }
    void playRandomGleeShort(float volume) override { record("glee", volume); }

    std::vector<std::string> played;

private:
    void record(const char* name, float volume) {
        // The name is stored before the volume is checked, and EXPECT does not stop the test, so
        // the recorded order stays complete even when a volume is wrong.
        played.push_back(name);
        EXPECT_EQ(volume, 1.0f);
    }
};

// Stand-ins for images: only their addresses matter to a patch.
Tarn::Image* fakeImage(int n) {
    // Static storage keeps the addresses valid for the whole run, and each n from 0 to 15 gets its
    // own. The result points at a single char, so it may be compared but not used as an image.
    static char images[16];
    return reinterpret_cast<Tarn::Image*>(&images[n]);
}

// The sounds and the view are declared before the patch that is given their addresses, so they are
// destroyed after it. The patch is switched on here because updates to an inactive one neither
// time nor sound.
struct PatchTest : testing::Test {
    PatchTest() {
        patch.soundPlayer = &sounds;
        patch.view = &view;
        patch.active = true;
    }
    RecordingSounds sounds;
    ViewManager view;
    BdyPatch patch;
};

TEST_F(PatchTest, SwitchedOffPatchNeverTimesOrSounds) {
    patch.active = false;
    // Ten seconds is well past the 4 s duration the other tests show, so an active patch would
    // have completed here.
    for (double t = 0; t < 10; t += 0.5) {
        patch.update(true, t);
    }
    EXPECT_FALSE(patch.occupied);
    EXPECT_FALSE(patch.complete);
    EXPECT_EQ(patch.progress, 0);
    EXPECT_TRUE(sounds.played.empty());
    EXPECT_EQ(patch.shownImage(), -1);
}

TEST_F(PatchTest, CompletesOnTheFirstUpdateAfterItsDuration) {
    patch.update(true, 10.0);
    EXPECT_TRUE(patch.occupied);
    EXPECT_EQ(patch.enterTime, 10.0);
    // The duration not set here is 4 s, so 2 s after entering gives 2 / 4 = 0.5.
    patch.update(true, 12.0);
    EXPECT_DOUBLE_EQ(patch.progress, 0.5);
    EXPECT_DOUBLE_EQ(patch.ringSweep(), 0.5);
    patch.update(true, 14.0);
    EXPECT_DOUBLE_EQ(patch.progress, 1.0);
    EXPECT_FALSE(patch.complete) << "exactly the duration is not yet complete";
    // Now 4.02 / 4 = 1.005: completion needs more than 1, progress may run past it, and the ring's
    // sweep is held at 1.
    patch.update(true, 14.02);
    EXPECT_TRUE(patch.complete);
    EXPECT_GT(patch.progress, 1.0);
    EXPECT_EQ(patch.ringSweep(), 1.0);
    patch.update(true, 14.04);
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"rollover", "glee", "glee"}))
        << "the cheer repeats while the craft stays";

    patch.update(false, 14.06);
    EXPECT_FALSE(patch.occupied);
    EXPECT_TRUE(patch.complete) << "complete is sticky";
    EXPECT_EQ(sounds.played.back(), "mumble");
}

TEST_F(PatchTest, LeavingAndReenteringRestartsTheTiming) {
    patch.update(true, 0.0);
    patch.update(true, 3.0);
    EXPECT_DOUBLE_EQ(patch.progress, 0.75);
    patch.update(false, 3.02);
    EXPECT_DOUBLE_EQ(patch.progress, 0.75) << "progress keeps its value outside";
    patch.update(false, 5.0);
    // Entering again takes a new enterTime and sets progress back to 0. The earlier 3 s do not
    // count, so at 7.02 it is 2 / 4 = 0.5 and not complete.
    patch.update(true, 5.02);
    EXPECT_EQ(patch.progress, 0);
    EXPECT_EQ(patch.enterTime, 5.02);
    patch.update(true, 7.02);
    EXPECT_DOUBLE_EQ(patch.progress, 0.5);
    EXPECT_FALSE(patch.complete);
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"rollover", "mumble", "rollover"}));
}

TEST_F(PatchTest, UntimedOrSilentPatches) {
    patch.timed = false;
    patch.update(true, 0.0);
    // An untimed patch still plays its entry sound, but however long the stay it makes no progress
    // and so gives no cheer.
    patch.update(true, 100.0);
    EXPECT_EQ(patch.progress, 0);
    EXPECT_FALSE(patch.complete);

    BdyPatch silent;
    silent.soundPlayer = &sounds;
    silent.active = true;
    // Silence affects only the sounds: 5 s exceeds the 4 s duration, so the patch still completes.
    // It shares the recorder with the fixture's patch, which is why one rollover is on the list.
    silent.sounds = false;
    silent.update(true, 0.0);
    silent.update(true, 5.0);
    silent.update(false, 6.0);
    EXPECT_TRUE(silent.complete);
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"rollover"})) << "from the untimed patch";

    BdyPatch noPlayer; // the boundary of a world without sound tables
    noPlayer.active = true;
    noPlayer.update(true, 0.0);
    noPlayer.update(true, 5.0);
    EXPECT_TRUE(noPlayer.complete);
}

TEST_F(PatchTest, DepthOfCirclesAndRectangles) {
    patch.centerX = 2;
    patch.centerY = 1;
    patch.radius = 3;
    // Depth is the distance inward from the edge and turns negative outside: 3 - 0 = 3 at the
    // centre, and 3 - 5 = -2 at (5, 5), which is offset by 3 and 4.
    EXPECT_DOUBLE_EQ(patch.getDepth(2, 1), 3);
    EXPECT_DOUBLE_EQ(patch.getDepth(5, 5), -2); // 5 from the centre

    patch.shapeType = BdyPatch::rectangle;
    patch.rectWidth = 4;
    patch.rectHeight = 2;
    // The smaller of the two side distances wins. The offset is (0.5, 0.2) from the centre, giving
    // 2 - 0.5 = 1.5 across and 1 - 0.2 = 0.8 up.
    EXPECT_DOUBLE_EQ(patch.getDepth(2.5, 1.2), 0.8);   // nearer the top than the side
    EXPECT_NEAR(patch.getDepth(3.9, 1.0), 0.1, 1e-12); // near the right side
    EXPECT_DOUBLE_EQ(patch.getDepth(6.0, 1.0), -2.0);  // outside to the right

    // A shape type that is neither circle nor rectangle answers 99.0, which reads as deep inside,
    // even for this faraway point.
    patch.shapeType = 7;
    EXPECT_EQ(patch.getDepth(100, 100), 99.0);
}

TEST_F(PatchTest, CompositePatchUsesItsSecondSizeWhileOccupied) {
    patch.centerX = 0;
    patch.centerY = 0;
    patch.radius = 3;
    patch.composite = true;
    patch.compositeRadius = 5;
    EXPECT_DOUBLE_EQ(patch.getDepth(4, 0), -1) << "outside the entry size";
    // Entry clears normalSize, so the same point is now measured against radius 5: 5 - 4 = 1
    // instead of 3 - 4 = -1. The larger stay size keeps a craft near the entry edge from
    // flickering in and out.
    patch.update(true, 0.0);
    EXPECT_FALSE(patch.normalSize);
    EXPECT_DOUBLE_EQ(patch.getDepth(4, 0), 1) << "inside the stay size";
    patch.update(false, 1.0);
    EXPECT_TRUE(patch.normalSize);
    EXPECT_DOUBLE_EQ(patch.getDepth(4, 0), -1);
}

TEST_F(PatchTest, ShowsTheUpperHalfOfItsImagesWhileEntered) {
    // Slot 3 is left empty on purpose. nImages ends at 4, the number of images set, although the
    // highest slot used is 4 and not 3.
    for (int slot : {0, 1, 2, 4}) {
        patch.setImage(fakeImage(slot), 256, 2, slot);
    }
    EXPECT_EQ(patch.nImages, 4);
    EXPECT_TRUE(patch.hasImages);
    EXPECT_FLOAT_EQ(patch.imageScale[0], 0.08f); // 2 m of 256 pixels, 1024 wide, 100 m nominal
    patch.currentImage = 1;
    EXPECT_EQ(patch.shownImage(), 1);

    patch.composite = true;
    patch.compositeRadius = 4;
    patch.update(true, 0.0);
    // While occupied, the patch looks two slots above currentImage, 1 + 2 = 3, and falls back to
    // slot 1 until slot 3 is filled. currentImage itself does not move.
    EXPECT_EQ(patch.shownImage(), 1) << "slot 3 is empty: two slots back";
    patch.setImage(fakeImage(3), 256, 2, 3);
    EXPECT_EQ(patch.shownImage(), 3);
    patch.update(false, 1.0);
    EXPECT_EQ(patch.shownImage(), 1);

    patch.setImageIdx(2);
    EXPECT_EQ(patch.currentImage, 2);
    zeltest::StdoutCapture out;
    patch.setImageIdx(5);
    patch.setImageIdx(-1);
    EXPECT_EQ(out.text(), "BdyPatch::setImageIdx: index out of range\n"
                          "BdyPatch::setImageIdx: index out of range\n");
    EXPECT_EQ(patch.currentImage, 2);
}

TEST_F(PatchTest, SetImageRefusesBadSlotsAndAMissingView) {
    BdyPatch bare;
    zeltest::StdoutCapture out;
    patch.setImage(fakeImage(0), 100, 1, 16);
    patch.setImage(fakeImage(0), 100, 1, -1);
    // The slot is valid here, so the refusal is due to the view, which this patch was never given.
    bare.setImage(fakeImage(0), 100, 1, 0);
    EXPECT_EQ(out.text(), "BdyPatch::setImage: image index (16) out of bounds.\n"
                          "BdyPatch::setImage: image index (-1) out of bounds.\n"
                          "BdyPatch::setImage: View manager must be set first\n");
    EXPECT_EQ(patch.nImages, 0);
    EXPECT_FALSE(bare.hasImages);

    // An id the resources did not know fills the slot with no image and shows nothing.
    patch.setImage(nullptr, 100, 1, 0);
    EXPECT_EQ(patch.nImages, 1);
    EXPECT_EQ(patch.shownImage(), -1);
}

TEST_F(PatchTest, CircleRingRunsClockwiseFromTheTop) {
    patch.centerX = 10;
    patch.centerY = 20;
    patch.radius = 2;
    patch.setHaloTimer(0xFF00FF00u, 6.0, 0.5, 0.45);
    EXPECT_TRUE(patch.hasRing);
    EXPECT_EQ(patch.duration, 6.0);
    EXPECT_EQ(patch.ringZ, 0.45f);
    EXPECT_EQ(patch.ringColor, 0xFF00FF00u);
    // Steps 0 to 60 make 61 pairs of an inner and an outer vertex, 122 in all. The last pair
    // returns to the top to close the ring.
    ASSERT_EQ(patch.ringCount, 122);
    ASSERT_NE(patch.ring, nullptr);
    // Vertex 0 inner at the top, vertex 1 outer at 1.5 times the radius.
    EXPECT_DOUBLE_EQ(patch.ringX[0], 10);
    EXPECT_DOUBLE_EQ(patch.ringY[0], 22);
    EXPECT_DOUBLE_EQ(patch.ringY[1], 23);
    // A quarter of the way round (i = 15) lies to the right: clockwise.
    const double h = 15 * 6.283 / 60;
    EXPECT_DOUBLE_EQ(patch.ringX[30], 10 + 2 * std::sin(h));
    EXPECT_DOUBLE_EQ(patch.ringY[30], 20 + 2 * std::cos(h));
    EXPECT_TRUE(zeltest::near(patch.ringX[31], 13, 1e-5));

    // The ring follows the composite size when the patch has one.
    patch.composite = true;
    patch.compositeRadius = 4;
    // The ring is built from the sizes in force at this call, so the composite size must be set
    // first: inner 20 + 4 = 24, outer 20 + 4 * 1.5 = 26.
    patch.setHaloTimer(0xFF00FF00u, 6.0, 0.5, 0.45);
    EXPECT_DOUBLE_EQ(patch.ringY[0], 24);
    EXPECT_DOUBLE_EQ(patch.ringY[1], 26);
}

TEST_F(PatchTest, RectangleRingHasItsCountedSteps) {
    patch.shapeType = BdyPatch::rectangle;
    patch.centerX = 0;
    patch.centerY = 0;
    patch.rectWidth = 10;
    patch.rectHeight = 5;
    patch.setHaloTimer(0x80FFFFFFu, 4.0, 0.2, 0.5);
    // f = 2 (10 + 5) / 60 = 0.5: 20 steps across, 10 up, 4 (20 + 10) + 10 vertices.
    ASSERT_EQ(patch.ringCount, 130);
    // The thickness is a fraction of half the width, here 0.2 * 5 = 1, and the same value is used
    // above, below and at the sides.
    const double u = 0.2 * 10 / 2; // ring thickness
    struct Pair {
        int index;
        double ix, iy, ox, oy;
    };
    // Corners are visited twice, once for each side that meets there, so the sides take 21, 11, 21
    // and 11 pairs. The closing pair makes 65, or 130 vertices. Inner points sit at even positions
    // in the arrays and outer points at odd ones.
    const std::vector<Pair> pairs = {
        {0, -5, 2.5, -5, 2.5 + u},          // top-left, along the top
        {1, -4.5, 2.5, -4.5, 2.5 + u},      // one step of 0.5 along
        {20, 5, 2.5, 5 + u, 2.5 + u},       // top-right corner
        {21, 5, 2.5, 5 + u, 2.5},           // down the right side
        {31, 5, -2.5, 5 + u, -2.5 - u},     // bottom-right corner
        {52, -5, -2.5, -5 - u, -2.5 - u},   // bottom-left corner
        {63, -5, 2.5, -5 - u, 2.5},         // up the left side to the top
        {64, -5, 2.5 + u, -5 - u, 2.5 + u}, // closing pair
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.index);
        EXPECT_DOUBLE_EQ(patch.ringX[2 * p.index], p.ix);
        EXPECT_DOUBLE_EQ(patch.ringY[2 * p.index], p.iy);
        EXPECT_DOUBLE_EQ(patch.ringX[2 * p.index + 1], p.ox);
        EXPECT_DOUBLE_EQ(patch.ringY[2 * p.index + 1], p.oy);
    }

    // A rectangle too slender for a step on its short side still gets one there.
    patch.rectWidth = 40;
    patch.rectHeight = 1;
    patch.setHaloTimer(0x80FFFFFFu, 4.0, 0.2, 0.5);
    // f = 82 / 60: 29 steps across, 1 up.
    EXPECT_EQ(patch.ringCount, 4 * (29 + 1) + 10);
}

} // namespace
