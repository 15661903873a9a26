/*
 * Keeps a table of image slots with their scales, and draws them, plus boxes and arrows, in world
 * or screen coordinates. A slot is filled by one of the set methods, which look the image up and
 * work out scales through the view; the draw methods check the slot and pass their pixel figures
 * to drawImageAt. Most methods need view to be set, and a bad call prints a line and returns
 * without drawing. Both arrow methods feed one shape routine, which reuses two triangle strips
 * made in the constructor.
 */
#include "toolkit/ImageManager.h"

#include "framework/Environment.h"
#include "framework/Graphics.h"
#include "framework/ResourceManager.h"
#include "framework/TriStrip.h"
#include "toolkit/ViewManager.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <utility>

namespace {

constexpr int kHeadVertices = 6;
constexpr int kShaftVertices = 4;

// One message line on standard output, flushed at once.
__attribute__((format(printf, 1, 2))) void say(const char* format, ...) {
    va_list values;
    va_start(values, format);
    std::vprintf(format, values);
    va_end(values);
    std::fflush(stdout);
}

bool entryInRange(int entry) {
    return entry >= 0 && entry < ImageManager::kScaleEntries;
}

// Arrows are always opaque; only the low byte of each component counts.
std::uint32_t opaque(int red, int green, int blue) {
    // Masking wraps instead of clamping: 256 becomes 0 and -1 becomes 255.
    const auto byte = [](int value) { return static_cast<std::uint32_t>(value) & 0xFFu; };
    return 0xFF000000u | byte(red) << 16 | byte(green) << 8 | byte(blue);
}

} // namespace

// The strips are made once and refilled for every arrow, so their vertex counts must match the
// arrays in drawArrowShape.
ImageManager::ImageManager()
    : head_(Tarn::env().createTriStrip(kHeadVertices)),
      shaft_(Tarn::env().createTriStrip(kShaftVertices)) {
    reset();
}

ImageManager::~ImageManager() = default;

// Axis and offset values are left behind, but rotationType 0 keeps drawFixedAxisRotation from
// using them. The view is kept.
void ImageManager::reset() {
    for (Slot& slot : slots_) {
        slot.image = nullptr;
        slot.isSet = false;
        slot.rotationType = 0;
        slot.scale.fill(1.0f);
    }
}

bool ImageManager::slotInRange(const char* method, int slot) {
    if (slot < 0 || slot >= kSlotCount) {
        say("ImageManager::%s: index (%d out of range.\n", method, slot);
        return false;
    }
    return true;
}

bool ImageManager::hasView(const char* method) const {
    if (view == nullptr) {
        say("ImageManager::%s: not initialized.\n", method);
        return false;
    }
    return true;
}

// An index out of range prints a message and counts as not set; an empty slot answers false
// silently.
bool ImageManager::checkImageSet(int slot) const {
    if (!slotInRange("checkImageSet", slot)) {
        return false;
    }
    return slots_[static_cast<std::size_t>(slot)].isSet;
}

void ImageManager::setImage(int slot, const std::string& id, double metres, double pixels) {
    if (!slotInRange("setImage", slot) || !hasView("setImage")) {
        return;
    }
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    s.image = Tarn::getImage(id);
    // Fills every entry, so a setWidth for this slot has to come after setImage or it is
    // overwritten.
    s.scale.fill(view->getNomObjScale(metres, pixels));
    // An id that yields no image leaves the slot unset, even if it held an image before, and
    // drawing it is then refused.
    s.isSet = s.image != nullptr;
}

void ImageManager::setScreenImage(int slot, const std::string& id, double fraction, double pixels) {
    if (!slotInRange("setScreenImage", slot)) {
        return;
    }
    if (fraction < 0.0) {
        say("ImageManager::setScreenImage: fraction must be positive.\n");
        return;
    }
    // The pixel width is a divisor below, so zero is refused here, while a fraction of 0 is
    // accepted.
    if (pixels <= 0.0) {
        say("ImageManager::setScreenImage: pixel width must be positive.\n");
        return;
    }
    if (!hasView("setScreenImage")) {
        return;
    }
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    s.image = Tarn::getImage(id);
    // On a screen 800 wide, a fraction of 0.25 and an image of 100 pixels give 200 / 100 = 2. The
    // result is stored, so a later change of the screen width does not alter it.
    const auto scale = static_cast<float>(view->screenWidth * fraction / pixels);
    // Entries 0 and 1 serve as the x and y scale in drawOnScreen; equal values keep the image's
    // proportions. The other entries keep what they had.
    s.scale[0] = scale;
    s.scale[1] = scale;
    s.isSet = s.image != nullptr;
}

void ImageManager::setScreenImageXY(int slot, const std::string& id, double fractionX,
                                    double pixelsX, double fractionY, double pixelsY) {
    if (!slotInRange("setScreenImage", slot)) {
        return;
    }
    if (fractionX < 0.0 || fractionY < 0.0) {
        say("ImageManager::setScreenImage: fractions must be positive.\n");
        return;
    }
    if (pixelsX <= 0.0 || pixelsY <= 0.0) {
        say("ImageManager::setScreenImage: pixel width and/or height must be positive.\n");
        return;
    }
    if (!hasView("setScreenImageXY")) {
        return;
    }
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    s.image = Tarn::getImage(id);
    // Each axis is measured against its own screen side, so the image may be stretched. On an 800
    // by 600 screen, fractions of 0.5 with 100 by 100 pixels give scales 4 and 3.
    s.scale[0] = static_cast<float>(view->screenWidth * fractionX / pixelsX);
    s.scale[1] = static_cast<float>(view->screenHeight * fractionY / pixelsY);
    s.isSet = s.image != nullptr;
}

void ImageManager::setWidth(int slot, int entry, double metres, double pixels) {
    if (!slotInRange("setWidth", slot)) {
        return;
    }
    if (!entryInRange(entry)) {
        say("ImageManager::setWidth: scale entry %d out of range.\n", entry);
        return;
    }
    if (!hasView("setWidth")) {
        return;
    }
    // Changes this one entry and not isSet, so it cannot make an empty slot drawable.
    slots_[static_cast<std::size_t>(slot)].scale[static_cast<std::size_t>(entry)] =
        view->getNomObjScale(metres, pixels);
}

void ImageManager::setTypeRotateFixedAxis(int slot, double axisX, double axisY, double offsetX,
                                          double offsetY) {
    if (!slotInRange("setTypeRotateFixedAxis", slot)) {
        return;
    }
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    // Type 1 is what drawFixedAxisRotation insists on. The image setters leave it alone, so this
    // call may come before or after them.
    s.rotationType = 1;
    s.axisX = axisX;
    s.axisY = axisY;
    s.offsetX = offsetX;
    s.offsetY = offsetY;
    // A slot without an image (never filled, or its id unknown) stays unset.
    s.isSet = s.image != nullptr;
}

// Drawing images

ImageManager::Slot* ImageManager::drawableSlot(const char* method, int slot) {
    // Common gate of the slot drawing methods: it returns the slot when the index, the image and
    // the view are all in order, otherwise null after one message that names the calling method.
    if (slot < 0 || slot >= kSlotCount) {
        say("ImageManager::%s: index (%d) out of range.\n", method, slot);
        return nullptr;
    }
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    if (!s.isSet) {
        say("ImageManager::%s: image index %d has not been set (initialized).\n", method, slot);
        return nullptr;
    }
    return hasView(method) ? &s : nullptr;
}

void ImageManager::drawImageAt(Tarn::Graphics& g, const Slot& slot, float scaleX, float scaleY,
                               float pixelX, float pixelY, double angle) {
    // The position is in unscaled screen pixels, so it has to be applied after scaling and
    // turning. Scaling comes before the turn so that unequal scales act along the image's own
    // axes. Push and pop keep all this from affecting later drawing.
    g.pushTransform();
    g.scale(scaleX, scaleY);
    g.rotateRad(static_cast<float>(angle));
    g.translate(pixelX, pixelY);
    g.drawImage(slot.image);
    g.popTransform();
}

void ImageManager::draw(Tarn::Graphics& g, int slot, int entry, double x, double y, double angle) {
    const Slot* s = drawableSlot("draw", slot);
    if (s == nullptr) {
        return;
    }
    if (!entryInRange(entry)) {
        say("ImageManager::draw: scale entry %d out of range.\n", entry);
        return;
    }
    // Zoom is applied at draw time, so stored scales need no refresh when the zoom changes.
    const float scale = s->scale[static_cast<std::size_t>(entry)] * static_cast<float>(view->zoom);
    drawImageAt(g, *s, scale, scale, static_cast<float>(view->screenX(x)),
                static_cast<float>(view->screenY(y)), angle);
}

void ImageManager::drawWithScale2(Tarn::Graphics& g, int slot, double x, double y, double scaleX,
                                  double scaleY, double angle) {
    const Slot* s = drawableSlot("drawWithScale2", slot);
    if (s == nullptr) {
        return;
    }
    const float zoom = static_cast<float>(view->zoom);
    // Both axes start from entry 0, and the caller's factors alone make them differ. Entry 1 is
    // not used here, unlike in drawOnScreen.
    drawImageAt(g, *s, s->scale[0] * static_cast<float>(scaleX) * zoom,
                s->scale[0] * static_cast<float>(scaleY) * zoom,
                static_cast<float>(view->screenX(x)), static_cast<float>(view->screenY(y)), angle);
}

void ImageManager::drawWithScale(Tarn::Graphics& g, int slot, double x, double y, double scale,
                                 double angle) {
    drawWithScale2(g, slot, x, y, scale, scale, angle);
}

void ImageManager::drawOnScreen(Tarn::Graphics& g, int slot, double fx, double fy, double scaleX,
                                double scaleY, double angle) {
    const Slot* s = drawableSlot("drawOnScreen", slot);
    if (s == nullptr) {
        return;
    }
    // No zoom here: sizes and positions are tied to the screen and not to the world.
    drawImageAt(g, *s, s->scale[0] * static_cast<float>(scaleX),
                s->scale[1] * static_cast<float>(scaleY),
                static_cast<float>(fx * view->screenWidth),
                static_cast<float>((1.0 - fy) * view->screenHeight), angle);
}

// The offset turns with the image: the centre lies at
//   (axisX + offsetX cos a - offsetY sin a, axisY + offsetX sin a + offsetY cos a).
void ImageManager::drawFixedAxisRotation(Tarn::Graphics& g, int slot, double angle) {
    if (slot < 0 || slot >= kSlotCount) {
        say("ImageManager::drawFixedAxisRotation: index (%d out of range.\n", slot);
        return;
    }
    const Slot& s = slots_[static_cast<std::size_t>(slot)];
    if (!s.isSet) {
        say("ImageManager::drawFixedAxisRotation: image index %d has not been set "
            "(initialized).\n",
            slot);
        return;
    }
    // A slot that never went through setTypeRotateFixedAxis has no meaningful axis.
    if (s.rotationType != 1) {
        say("ImageManager::drawFixedAxisRotation: invalid type\n");
        return;
    }
    const double c = std::cos(angle);
    const double sn = std::sin(angle);
    // With the axis at (10, 5), offset (2, 0) and a quarter turn, the centre is drawn at (10, 7).
    // draw checks the slot again and is also where a missing view is caught.
    draw(g, slot, 0, s.axisX + s.offsetX * c - s.offsetY * sn,
         s.axisY + s.offsetX * sn + s.offsetY * c, angle);
}

// Boxes and arrows

void ImageManager::drawBoxOnScreen(Tarn::Graphics& g, double x0, double y0, double x1, double y1,
                                   unsigned alpha, unsigned red, unsigned green, unsigned blue) {
    // Written so that a NaN corner is refused too.
    if (!(0.0 <= x0 && x0 <= x1 && x1 <= 1.0 && 0.0 <= y0 && y0 <= y1 && y1 <= 1.0)) {
        say("ImageManager::drawBoxOnScreen: Something wrong with your corner coordinates.\n");
        return;
    }
    // The components are unsigned, so a negative argument arrives as a huge value and is refused
    // too. Without this check an oversized component would spill into its neighbour when packed
    // below.
    if (alpha > 255 || red > 255 || green > 255 || blue > 255) {
        say("ImageManager::drawBoxOnScreen: Color value(s) out of range.\n");
        return;
    }
    if (!hasView("drawBoxOnScreen")) {
        return;
    }
    g.setColor(alpha << 24 | red << 16 | green << 8 | blue);
    const auto px0 = static_cast<int>(x0 * view->screenWidth);
    const auto px1 = static_cast<int>(x1 * view->screenWidth);
    // y1 is the upper edge and so gives the smaller row: on a screen 600 high, y from 0.25 to 0.5
    // covers rows 300 to 450.
    const auto row0 = static_cast<int>((1.0 - y1) * view->screenHeight);
    const auto row1 = static_cast<int>((1.0 - y0) * view->screenHeight);
    // The size is the difference of truncated edges, not a truncated size, so boxes that share a
    // corner coordinate meet without a gap or overlap.
    g.fillRect(px0, row0, px1 - px0, row1 - row0);
    // Puts the colour back to opaque white, since the image drawing here sets no colour of its
    // own.
    g.setColor(0xFFFFFFFF);
}

// Both arrows share one shape, in a local frame whose u axis points along the arrow and
// whose v axis is a quarter turn counter-clockwise from it. The shaft of width t runs along
// u from S to the tip T; the head is a chevron of two bars of the same thickness leaving the
// tip at 45 degrees backwards, their centre lines from (T, 0) to (T - w, +-w). With
// c = t / (2 sqrt 2) and k = t / sqrt 2 the bars' corners are (T - w -+ c, w -+ c) and
// (T - w -+ c, -w +- c) at their ends, and their edges meet k behind and k beyond the tip.
template <typename ToPixel>
void ImageManager::drawArrowShape(Tarn::Graphics& g, double tip, double shaftStart, double halfHead,
                                  double shaftWidth, float depth, int red, int green, int blue,
                                  const ToPixel& toPixel) {
    const double t = shaftWidth;
    const double w = halfHead;
    // Half the bar thickness, t / 2, measured across a 45 degree bar has equal u and v parts of t
    // / (2 sqrt 2). For t = 10 that makes c about 3.54 and k, which is twice c, about 7.07.
    const double c = t / (2.0 * std::sqrt(2.0));
    const double k = t / std::sqrt(2.0);
    // The vertices alternate between the inner and outer edge, from the upper bar's end through
    // the tip to the lower bar's end. The strip then forms four triangles, two for each bar;
    // another order would fold it over itself.
    const double headShape[kHeadVertices][2] = {
        {tip - w - c, w - c}, {tip - w + c, w + c}, {tip - k, 0.0},
        {tip + k, 0.0},       {tip - w - c, c - w}, {tip - w + c, -w - c},
    };
    const double shaftShape[kShaftVertices][2] = {
        {shaftStart, -t / 2}, {shaftStart, t / 2}, {tip, -t / 2}, {tip, t / 2}};

    arrowColor = opaque(red, green, blue);
    head_->setColor(arrowColor);
    shaft_->setColor(arrowColor);
    const auto place = [&](Tarn::TriStrip& strip, int i, const double(&local)[2]) {
        // The caller's function turns and shifts the local point into pixels, which is all that
        // differs between world and screen arrows at this stage.
        const auto [x, y] = toPixel(local[0], local[1]);
        strip.setPosition(i, static_cast<float>(x), static_cast<float>(y), depth);
    };
    for (int i = 0; i < kHeadVertices; ++i) {
        place(*head_, i, headShape[i]);
    }
    for (int i = 0; i < kShaftVertices; ++i) {
        place(*shaft_, i, shaftShape[i]);
    }
    // Both strips are overwritten by the next arrow, so they are handed over for drawing before
    // this returns.
    g.drawTriStrip(head_.get(), 1.0);
    g.drawTriStrip(shaft_.get(), 1.0);
}

void ImageManager::drawArrowScaled(Tarn::Graphics& g, double baseX, double baseY, double length,
                                   double angle, double shaftWidth, double headWidth, float depth,
                                   int red, int green, int blue) {
    // An arrow shorter than 0.002 of its head width is skipped silently, and since this test comes
    // first, without a message about a missing view either.
    if (0.002 * headWidth > std::fabs(length) || !hasView("drawArrowScaled")) {
        return;
    }
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const ViewManager& v = *view;
    drawArrowShape(
        g, length, 0.0, headWidth / 2.0, shaftWidth, depth, red, green, blue,
        [&](double u, double w) {
            // Turns the local point by the angle in world coordinates, then converts it, so widths
            // and length all follow the view. The tip sits at the full length, and the head's
            // outer point lies k beyond it.
            return std::pair{v.screenX(baseX + u * c - w * s), v.screenY(baseY + u * s + w * c)};
        });
}

// Screen pixels run y down, so the angle turns counter-clockwise as seen when v is
// subtracted from the row.
void ImageManager::drawArrow(Tarn::Graphics& g, int mode, double baseFx, double baseFy,
                             double length, double angle, double shaftWidth, double headWidth,
                             float depth, int red, int green, int blue) {
    if (!hasView("drawArrow")) {
        return;
    }
    // All lengths are fractions of the screen width, even for a vertical arrow, so its size does
    // not change with its angle.
    const double width = view->screenWidth;
    const double lengthPx = length * width;
    const double shaftPx = shaftWidth * width;
    // Caps the half head at the arrow's length, so the bars' centre lines do not reach back past
    // the tail by more than the small shortening of the tip.
    const double halfHead = std::min(headWidth * width / 2.0, lengthPx);
    // The shaft and the bars' centre lines stop c short of the length, so the head's outer
    // point lands near it.
    const double tip = lengthPx - shaftPx / (2.0 * std::sqrt(2.0));
    // Mode 1 slides the arrow back by its length, so it ends at the base point instead of starting
    // there. A 100 pixel arrow then has its shaft begin at u = -100.
    const double shift = mode == 1 ? lengthPx : 0.0;
    const double baseX = baseFx * width;
    const double baseY = (1.0 - baseFy) * view->screenHeight;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    drawArrowShape(g, tip - shift, -shift, halfHead, shaftPx, depth, red, green, blue,
                   [&](double u, double v) {
                       // At a quarter turn, a point with u = 1 and v = 0 lands one row above the
                       // base, so the arrow points up on the screen.
                       return std::pair{baseX + u * c - v * s, baseY - u * s - v * c};
                   });
}
