/*
 * Draws images and shapes through the device and keeps the state they are drawn with: a stack of
 * transforms, a colour and a depth. Image calls end in drawTexture, which brings the device's
 * world matrix up to date before the quad, while shape calls pass through beginShape, which puts
 * the identity there instead. The two paths share worldCurrent_: beginShape, setTop and
 * popTransform clear it, and the next image then uploads the top matrix again. Depth test, alpha
 * test, blend and clip settings are not kept here but go straight to the device.
 */
#include "framework/windows/WinGraphics.h"

#include "framework/windows/WinD3DInterface.h"
#include "framework/windows/WinImage.h"
#include "framework/windows/WinTriStrip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Tarn {

using platform::Matrix;
using platform::RenderState;

namespace {

constexpr float kPi = 3.1415927f;

float radiansOf(float degrees) {
    // A half turn is pi, so 90 degrees gives about 1.5708.
    return degrees * kPi / 180.0f;
}

// Compare functions 0..7 are the device's 1..8. Anything else is refused here with a message:
// passed on, 8 would read as the device's "always".
bool compareFunction(const char* caller, int function, std::uint32_t& deviceValue) {
    if (function < 0 || function > 7) {
        std::printf("WinGraphics::%s: compare function %d out of range (0 to 7); ignored.\n",
                    caller, function);
        std::fflush(stdout);
        return false;
    }
    // Shifts by one: 0 becomes 1 and 7 becomes 8. On refusal the output is left untouched, so
    // callers must check the result before using it.
    deviceValue = static_cast<std::uint32_t>(function + 1);
    return true;
}

} // namespace

// The stack starts with one identity matrix, because uploadWorld and setTop read its back without
// checking for an empty stack.
WinGraphics::WinGraphics(WinD3DInterface* device) : device_(device) {
    stack_.push_back(Matrix::identity());
}

// Images

void WinGraphics::drawImagePart(Image* image, int srcX, int srcY, int srcW, int srcH) {
    const auto* win = dynamic_cast<const WinImage*>(image);
    if (win == nullptr) {
        std::printf("WinGraphics::drawImagePart: no image to draw.\n");
        std::fflush(stdout);
        return;
    }
    if (win->isDecodePending() && win->getTexture() == nullptr) {
        // insert reports true only for a path not yet in the set, so an image drawn every frame is
        // named once instead of flooding the log. The draw still goes on below.
        if (namedBeforeDecode_.insert(win->getPath()).second) {
            std::printf("WinGraphics::drawImagePart: %s is drawn before its decode; the start "
                        "decodes only what the manifest marks when=\"start\".\n",
                        win->getPath().c_str());
            std::fflush(stdout);
        }
    }
    drawTexture(win->getTexture(), win->getPath(), srcX, srcY, srcW, srcH);
}

void WinGraphics::drawImage(Image* image) {
    // Checked here as well as in drawImagePart, because the width and height are read from the
    // image before that call.
    if (image == nullptr) {
        std::printf("WinGraphics::drawImage: no image to draw.\n");
        std::fflush(stdout);
        return;
    }
    drawImagePart(image, 0, 0, image->getWidth(), image->getHeight());
}

void WinGraphics::drawTexture(const WinTexture* texture, const std::string& path, int srcX,
                              int srcY, int srcW, int srcH) {
    uploadWorld();
    // With colourisation off, images are drawn with opaque white, so neither setColor nor setAlpha
    // affects them. Shapes that take a colour use colour_ either way.
    const std::uint32_t colour = colourisation_ ? colour_ : 0xFFFFFFFF;
    device_->drawImageQuad(texture, path, colour, z_, srcX, srcY, srcW, srcH);
}

void WinGraphics::uploadWorld() {
    // Both tests are needed: the flag covers changes made by this class, the count covers a world
    // matrix set on the device by other code.
    if (worldCurrent_ && uploadedAt_ == device_->worldMatrixChanges()) {
        return;
    }
    device_->setTransform(platform::Transform::World, stack_.back());
    worldCurrent_ = true;
    // Read after setTransform, so that a change counted for this very upload is not mistaken for a
    // later one, which would force an upload for every image.
    uploadedAt_ = device_->worldMatrixChanges();
}

// Shapes

void WinGraphics::beginShape() {
    device_->setTransform(platform::Transform::World, Matrix::identity());
    // The device now holds the identity, not the top matrix; without this the next image could be
    // drawn untransformed.
    worldCurrent_ = false;
}

const WinTriStrip* WinGraphics::winStrip(TriStrip* strip, const char* method) const {
    const auto* result = dynamic_cast<const WinTriStrip*>(strip);
    if (result == nullptr) {
        std::printf("WinGraphics::%s: no strip to draw.\n", method);
        std::fflush(stdout);
    }
    return result;
}

void WinGraphics::drawLine(int x1, int y1, int x2, int y2) {
    beginShape();
    device_->drawLine(x1, y1, x2, y2, colour_);
}

void WinGraphics::fillRect(int x, int y, int width, int height) {
    beginShape();
    device_->fillRect(x, y, width, height, z_, colour_);
}

void WinGraphics::fillQuad(const float corners[8]) {
    if (corners == nullptr) {
        return;
    }
    beginShape();
    device_->fillQuad(z_, corners, colour_);
}

void WinGraphics::drawTriStrip(TriStrip* strip, double fraction) {
    const WinTriStrip* win = winStrip(strip, "drawTriStrip");
    // Tested before beginShape, so a refused strip leaves the device's world matrix as it was and
    // costs the next image no upload.
    if (win == nullptr) {
        return;
    }
    // NaN sweeps nothing.
    fraction = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    beginShape();
    device_->drawTriStrip(fraction, win->getVertices(), win->getVertexCount());
}

void WinGraphics::drawLineStrip(TriStrip* strip, int n) {
    const WinTriStrip* win = winStrip(strip, "drawLineStrip");
    if (win == nullptr) {
        return;
    }
    // A count out of range means the whole strip: with 10 vertices, both -1 and 12 draw 10, and
    // the device is not asked to read past the end. Zero is passed on as it is.
    if (n < 0 || n > win->getVertexCount()) {
        n = win->getVertexCount();
    }
    beginShape();
    device_->drawLineStrip(win->getVertices(), n);
}

void WinGraphics::drawLineList(TriStrip* strip, int n) {
    const WinTriStrip* win = winStrip(strip, "drawLineList");
    if (win == nullptr) {
        return;
    }
    if (n < 0 || n > win->getVertexCount()) {
        n = win->getVertexCount();
    }
    beginShape();
    device_->drawLineList(win->getVertices(), n);
}

// The transform stack

void WinGraphics::setTop(const Matrix& matrix) {
    stack_.back() = matrix;
    worldCurrent_ = false;
}

void WinGraphics::scale(float sx, float sy) {
    setTop(stack_.back().thenScaled(sx, sy));
}

void WinGraphics::rotateDeg(float degrees) {
    // The angle changes sign here and in rotateRad, but not in preRotateDeg and preRotateRad: 90
    // reaches the matrix as about -1.5708 here and as 1.5708 there.
    setTop(stack_.back().thenRotatedZ(-radiansOf(degrees)));
}

void WinGraphics::rotateRad(float radians) {
    setTop(stack_.back().thenRotatedZ(-radians));
}

void WinGraphics::translate(float x, float y) {
    setTop(stack_.back().thenTranslated(x, y));
}

void WinGraphics::preScale(float sx, float sy) {
    setTop(stack_.back().firstScaled(sx, sy));
}

void WinGraphics::preRotateDeg(float degrees) {
    setTop(stack_.back().firstRotatedZ(radiansOf(degrees)));
}

void WinGraphics::preRotateRad(float radians) {
    setTop(stack_.back().firstRotatedZ(radians));
}

void WinGraphics::preTranslate(float x, float y) {
    setTop(stack_.back().firstTranslated(x, y));
}

void WinGraphics::pushTransform() {
    // A copy of the top: the device's world matrix stays current.
    stack_.push_back(stack_.back());
}

void WinGraphics::popTransform() {
    // The base matrix stays: every later image is drawn through the top of a non-empty stack.
    if (stack_.size() > 1) {
        // The matrix below may differ from the one the device holds, so it has to be uploaded
        // again. A pop at depth 1 does nothing.
        stack_.pop_back();
        worldCurrent_ = false;
    }
}

int WinGraphics::getTransformDepth() {
    return static_cast<int>(stack_.size());
}

// Colour and depth

void WinGraphics::setColor(std::uint32_t argb) {
    colour_ = argb;
}

void WinGraphics::setAlpha(float a) {
    // Outside [0, 1] the alpha would spill into the colour bytes.
    a = std::isnan(a) ? 0.0f : std::clamp(a, 0.0f, 1.0f);
    // The conversion cuts the fraction off: 0.5 gives 127.5, stored as 127 (0x7F). Only the top
    // byte of the colour is replaced; red, green and blue stay.
    const auto alpha = static_cast<std::uint32_t>(255.0f * a);
    colour_ = (colour_ & 0x00FFFFFF) | (alpha << 24);
}

void WinGraphics::setColorizationEnabled(bool enabled) {
    colourisation_ = enabled;
}

void WinGraphics::setZEnabled(bool enabled) {
    device_->setRenderState(RenderState::ZEnable, enabled ? 1 : 0);
}

bool WinGraphics::isZEnabled() {
    // Asks the device rather than a copy kept here, so the answer also reflects changes made to
    // the state elsewhere.
    return device_->getRenderState(RenderState::ZEnable) != 0;
}

void WinGraphics::setZWriteEnabled(bool enabled) {
    device_->setRenderState(RenderState::ZWriteEnable, enabled ? 1 : 0);
}

bool WinGraphics::isZWriteEnabled() {
    return device_->getRenderState(RenderState::ZWriteEnable) != 0;
}

void WinGraphics::setZFunction(int function) {
    std::uint32_t value = 0;
    if (compareFunction("setZFunction", function, value)) {
        device_->setRenderState(RenderState::ZFunc, value);
    }
}

void WinGraphics::setZ(float z) {
    // Takes effect from the next image, rectangle or quad; lines and strips are drawn without it.
    z_ = z;
}

float WinGraphics::getZ() {
    return z_;
}

void WinGraphics::setClearZ(float z) {
    device_->setClearDepth(z);
}

void WinGraphics::setClearColor(std::uint32_t argb) {
    device_->setClearColor(argb);
}

// Render states

void WinGraphics::setAlphaTestEnabled(bool enabled) {
    device_->setRenderState(RenderState::AlphaTestEnable, enabled ? 1 : 0);
}

bool WinGraphics::isAlphaTestEnabled() {
    return device_->getRenderState(RenderState::AlphaTestEnable) != 0;
}

void WinGraphics::setAlphaRef(int reference) {
    device_->setRenderState(RenderState::AlphaRef, static_cast<std::uint32_t>(reference));
}

void WinGraphics::setAlphaFunction(int function) {
    std::uint32_t value = 0;
    if (compareFunction("setAlphaFunction", function, value)) {
        device_->setRenderState(RenderState::AlphaFunc, value);
    }
}

void WinGraphics::setBlendMode(int mode) {
    // Mode 0 mixes by the source alpha, mode 1 adds to what is there. At alpha 0.25, a source of
    // 200 over 100 gives 50 + 75 = 125 in mode 0 and 50 + 100 = 150 in mode 1. Other values keep
    // the blending set before.
    switch (mode) {
    case 0:
        device_->setRenderState(RenderState::SrcBlend, platform::BlendSrcAlpha);
        device_->setRenderState(RenderState::DestBlend, platform::BlendInvSrcAlpha);
        break;
    case 1:
        device_->setRenderState(RenderState::SrcBlend, platform::BlendSrcAlpha);
        device_->setRenderState(RenderState::DestBlend, platform::BlendOne);
        break;
    default:
        break;
    }
}

void WinGraphics::setClipRect(int x, int y, int width, int height) {
    // Corners beyond the int range are held at its ends rather than wrapping around.
    auto corner = [](long long value) {
        return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
    };
    // The device takes corners, not a size: x 10 with width 100 gives a right edge of 110. The sum
    // is made in long long, since adding two ints could overflow before the clamp sees it.
    device_->setScissorRect(x, y, corner(static_cast<long long>(x) + width),
                            corner(static_cast<long long>(y) + height));
}

int WinGraphics::getWidth() {
    return device_->width();
}

int WinGraphics::getHeight() {
    return device_->height();
}

} // namespace Tarn
