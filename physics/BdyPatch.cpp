/*
 * Runs the enter, stay, leave and complete states of a trigger area and draws its ring and
 * picture. The occupancy answer comes from outside through update, which sets the flags the rest
 * reads: normalSize picks the size that getDepth measures and the picture that shownImage chooses,
 * while progress sets how much of the ring draw sweeps. Ring vertices are built once, in world
 * coordinates, by setHaloTimer, so shape, centre and any composite size must be in place before
 * that call. The view must likewise be set before setImage.
 */
#include "physics/BdyPatch.h"

#include "framework/Environment.h"
#include "framework/Graphics.h"
#include "framework/TriStrip.h"
#include "physics/PhysicsConstants.h"
#include "toolkit/ViewManager.h"
#include "toolkit/WorldImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The ring's angle step divides this, not 2 pi, into the segments: a full turn falls a hair
// short, which the last segment's overlap with the first hides.
constexpr double ringTurn = 6.283;

// Segments along a side of a rectangular ring: at least one, so a slender rectangle still gets
// a closed ring.
int sideSteps(double side, double step) {
    // Written as a negated test so that a NaN step, as well as zero or a negative one, ends here
    // instead of reaching the division.
    if (!(step > 0.0)) {
        return 1;
    }
    const double count = std::trunc(side / step);
    if (!(count >= 1.0)) {
        return 1;
    }
    // The cap keeps the cast to int within range and bounds the number of vertices built.
    return count > 100000.0 ? 100000 : static_cast<int>(count);
}

} // namespace

BdyPatch::BdyPatch() {
    imageScale.fill(1.0f);
}

BdyPatch::~BdyPatch() = default;

double BdyPatch::getDepth(double px, double py) const {
    if (shapeType == circle) {
        const double r = normalSize ? radius : compositeRadius;
        return r - std::hypot(px - centerX, py - centerY);
    }
    if (shapeType == rectangle) {
        const double w = normalSize ? rectWidth : compositeWidth;
        const double h = normalSize ? rectHeight : compositeHeight;
        // The nearer pair of sides decides: with width 4, height 2 and a point 1 right of the
        // centre, min(2 - 1, 1 - 0) gives 1. Outside, the result turns negative.
        return std::min(w / 2.0 - std::fabs(px - centerX), h / 2.0 - std::fabs(py - centerY));
    }
    return 99.0;
}

void BdyPatch::playSound(void (BoundarySounds::*sound)(float)) {
    if (sounds && soundPlayer != nullptr) {
        (soundPlayer->*sound)(1.0f);
    }
}

void BdyPatch::update(bool nowOccupied, double time) {
    // enterTime and occupied survive while switched off, so a craft still inside when the patch is
    // switched on again has the time in between counted towards its stay.
    if (!active) {
        return;
    }
    if (!occupied && !nowOccupied) {
        return;
    }
    if (!occupied) {
        if (timed) {
            enterTime = time;
        }
        occupied = true;
        playSound(&BoundarySounds::playRandomRollover);
        // The composite size and the stay rule apply from the next pass on.
        if (composite) {
            normalSize = false;
        }
        progress = 0.0;
        return;
    }
    if (!nowOccupied) {
        occupied = false;
        // Back to the normal size, so the next entry is measured against it. Neither progress nor
        // complete is reset here; progress restarts on the next entry.
        normalSize = true;
        playSound(&BoundarySounds::playRandomMumble);
        return;
    }
    if (!timed) {
        progress = 0.0;
        return;
    }
    progress = (time - enterTime) / duration;
    if (progress > 1.0) {
        // The cheer goes on at every update while the craft stays in a complete patch.
        complete = true;
        playSound(&BoundarySounds::playRandomGleeShort);
    }
}

void BdyPatch::setHaloTimer(std::uint32_t colour, double seconds, double ringWidth,
                            double ringDepth) {
    duration = seconds;
    ringZ = static_cast<float>(ringDepth);
    ringColor = colour;
    hasRing = true;
    if (shapeType == rectangle) {
        buildRectRing(ringWidth);
    } else {
        buildCircleRing(ringWidth);
    }
    ringCount = static_cast<int>(ringX.size());
    // The strip is made for exactly the vertices just built; draw relies on ringCount matching
    // both the strip and the coordinate lists. Replacing the pointer frees an earlier strip.
    ring.reset(Tarn::env().createTriStrip(ringCount));
    ring->setColor(ringColor);
}

// Inner and outer vertices alternate, starting at the top and running clockwise.
void BdyPatch::buildCircleRing(double ringWidth) {
    const int segments = std::max(1, circleSegments);
    const double inner = composite ? compositeRadius : radius;
    const double outer = (ringWidth + 1.0) * inner;
    const double step = ringTurn / segments;
    ringX.clear();
    ringY.clear();
    // One pair more than there are segments, so the last pair closes the ring: 60 segments give 61
    // pairs, 122 vertices.
    for (int i = 0; i <= segments; ++i) {
        const double h = i * step;
        ringX.push_back(centerX + inner * std::sin(h));
        ringY.push_back(centerY + inner * std::cos(h));
        ringX.push_back(centerX + outer * std::sin(h));
        ringY.push_back(centerY + outer * std::cos(h));
    }
}

// Pairs of (inner, outer) vertices clockwise from the top-left corner: along the top, round
// the top-right corner, down the right, round the bottom-right, along the bottom, round the
// bottom-left, up the left and closing over the top-left corner.
void BdyPatch::buildRectRing(double ringWidth) {
    const double h = composite ? compositeHeight : rectHeight;
    const double w = composite ? compositeWidth : rectWidth;
    // The band is equally thick on all four sides, taken from the longer one: a 10 by 5 rectangle
    // with ringWidth 0.1 gets 0.5. There f is 30 / 60 = 0.5, giving 20 steps along the width and
    // 10 along the height.
    const double u = ringWidth * std::max(h, w) / 2.0;
    const double f = 2.0 * (w + h) / rectSegments;
    const int nW = sideSteps(w, f);
    const int nH = sideSteps(h, f);
    const double sW = w / nW;
    const double sH = h / nH;
    const double o = w / 2.0;
    const double e = h / 2.0;
    const double cx = centerX;
    const double cy = centerY;
    ringX.clear();
    ringY.clear();
    auto pair = [this](double ix, double iy, double ox, double oy) {
        ringX.push_back(ix);
        ringY.push_back(iy);
        ringX.push_back(ox);
        ringY.push_back(oy);
    };
    for (int j = 0; j < nW; ++j) {
        const double x = cx - o + sW * j;
        pair(x, cy + e, x, cy + e + u);
    }
    // The inner point stays on the corner while the outer one moves to the diagonal; the next
    // loop's first pair keeps that inner point and so fills the corner square.
    pair(cx + o, cy + e, cx + o + u, cy + e + u);
    for (int j = 0; j < nH; ++j) {
        const double y = cy + e - sH * j;
        pair(cx + o, y, cx + o + u, y);
    }
    pair(cx + o, cy - e, cx + o + u, cy - e - u);
    for (int j = 0; j < nW; ++j) {
        const double x = cx + o - sW * j;
        pair(x, cy - e, x, cy - e - u);
    }
    pair(cx - o, cy - e, cx - o - u, cy - e - u);
    // Runs through nH, unlike the earlier loops, because no later side supplies the top-left
    // corner as its starting pair.
    for (int j = 0; j <= nH; ++j) {
        const double y = cy - e + sH * j;
        pair(cx - o, y, cx - o - u, y);
    }
    // Both points lie on the outer top edge, the first of them equal to the outer point of the
    // opening pair, which fills the last corner square.
    pair(cx - o, cy + e + u, cx - o - u, cy + e + u);
}

void BdyPatch::setImage(Tarn::Image* image, double pixels, double metres, int slot) {
    if (slot < 0 || slot >= maxImages) {
        std::printf("BdyPatch::setImage: image index (%d) out of bounds.\n", slot);
        std::fflush(stdout);
        return;
    }
    if (view == nullptr) {
        std::printf("BdyPatch::setImage: View manager must be set first\n");
        std::fflush(stdout);
        return;
    }
    // Replacing a picture must not raise the count, since setImageIdx uses it as its limit and
    // shownImage halves it.
    if (imageId[slot] == nullptr) {
        ++nImages;
    }
    imageId[slot] = image;
    imageScale[slot] = view->getNomObjScale(metres, pixels);
    hasImages = true;
}

void BdyPatch::setImageIdx(int i) {
    if (i < 0 || i >= nImages) {
        std::printf("BdyPatch::setImageIdx: index out of range\n");
        std::fflush(stdout);
        return;
    }
    currentImage = i;
}

int BdyPatch::shownImage() const {
    if (!hasImages) {
        return -1;
    }
    int k = currentImage;
    const int half = nImages / 2;
    // With 4 pictures and currentImage 1, an occupied composite patch shows slot 3. If that slot
    // were empty, the next step would fall back to slot 1.
    if (!normalSize && k < half) {
        k += half;
    }
    if (k > 1 && k < maxImages && imageId[k] == nullptr) {
        k -= 2;
    }
    if (k < 0 || k >= maxImages || imageId[k] == nullptr) {
        return -1;
    }
    return k;
}

double BdyPatch::ringSweep() const {
    // The negated test also turns a NaN progress, such as 0 / 0 from a zero duration, into an
    // empty sweep.
    if (!(progress > 0.0)) {
        return 0.0;
    }
    return std::min(progress, 1.0);
}

void BdyPatch::draw(Tarn::Graphics& g) {
    if (!active || view == nullptr) {
        return;
    }
    if (hasRing && occupied && ring) {
        // Positions are converted anew at each draw because the view may have moved or zoomed
        // since the last one.
        for (int i = 0; i < ringCount; ++i) {
            const auto v = static_cast<std::size_t>(i);
            ring->setPosition(i, static_cast<float>(view->screenX(ringX[v])),
                              static_cast<float>(view->screenY(ringY[v])), ringZ);
        }
        g.drawTriStrip(ring.get(), ringSweep());
    }
    const int k = shownImage();
    if (k >= 0) {
        const float before = g.getZ();
        g.setZ(physics::drawing::patchImageDepth);
        const auto slot = static_cast<std::size_t>(k);
        drawWorldImage(g, *view, imageId[slot], imageScale[slot], imageScale[slot], 0.0, centerX,
                       centerY);
        g.setZ(before);
    }
}
