/*
 * Turns each draw request into a Call appended to calls, filled from the state in force at that
 * moment. Transform calls change only the top entry of the stack, which drawImage copies, so they
 * must come before the image they are meant for. The three strip draws share one builder that also
 * copies the vertices. Lines and quads take the colour but leave z at its default.
 */
#include "support/RecordingGraphics.h"

#include "framework/windows/WinTriStrip.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace zeltest {

std::vector<RecordingGraphics::Call> RecordingGraphics::of(Kind kind) const {
    std::vector<Call> found;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(found),
                 [kind](const Call& call) { return call.kind == kind; });
    return found;
}

RecordingGraphics::Transform& RecordingGraphics::top() {
    return stack_.back();
}

RecordingGraphics::Call RecordingGraphics::strip(Kind kind, Tarn::TriStrip* strip, int n) {
    Call call;
    call.kind = kind;
    call.strip = strip;
    call.count = n;
    call.colour = colour;
    call.z = z;
    // For a null strip, or one of another type, the cast gives null and vertices stays empty.
    if (auto* win = dynamic_cast<Tarn::WinTriStrip*>(strip)) {
        const int total = win->getVertexCount();
        // A negative count, or one past the end, means the whole strip: of 10 vertices, -1 and 12
        // both take 10, while 4 takes the first 4.
        const int used = n < 0 || n > total ? total : n;
        call.vertices.assign(win->getVertices(), win->getVertices() + used);
    }
    return call;
}

void RecordingGraphics::drawImagePart(Tarn::Image* image, int, int, int, int) {
    // The source rectangle is dropped, so the record looks just like that of a whole image.
    drawImage(image);
}

void RecordingGraphics::drawImage(Tarn::Image* image) {
    Call call;
    call.kind = Kind::Image;
    call.image = image;
    call.scaleX = top().scaleX;
    call.scaleY = top().scaleY;
    call.angle = top().angle;
    call.x = top().x;
    call.y = top().y;
    call.colour = colour;
    call.z = z;
    calls.push_back(std::move(call));
}

void RecordingGraphics::drawLine(int x1, int y1, int x2, int y2) {
    Call call;
    call.kind = Kind::Line;
    call.rect[0] = x1;
    call.rect[1] = y1;
    call.rect[2] = x2;
    call.rect[3] = y2;
    call.colour = colour;
    calls.push_back(std::move(call));
}

void RecordingGraphics::fillRect(int x, int y, int w, int h) {
    Call call;
    call.kind = Kind::FillRect;
    call.rect[0] = x;
    call.rect[1] = y;
    call.rect[2] = w;
    call.rect[3] = h;
    call.colour = colour;
    call.z = z;
    calls.push_back(std::move(call));
}

void RecordingGraphics::fillQuad(const float*) {
    Call call;
    call.kind = Kind::Quad;
    call.colour = colour;
    calls.push_back(std::move(call));
}

void RecordingGraphics::drawTriStrip(Tarn::TriStrip* s, double fraction) {
    // The -1 copies all the vertices whatever the fraction is; count then reads -1.
    Call call = strip(Kind::TriStrip, s, -1);
    call.fraction = fraction;
    calls.push_back(std::move(call));
}

void RecordingGraphics::drawLineStrip(Tarn::TriStrip* s, int n) {
    calls.push_back(strip(Kind::LineStrip, s, n));
}

void RecordingGraphics::drawLineList(Tarn::TriStrip* s, int n) {
    calls.push_back(strip(Kind::LineList, s, n));
}

// The image code scales, then turns, then moves: the recorded turn and position are those
// given after the scale.
void RecordingGraphics::scale(float sx, float sy) {
    top().scaleX *= sx;
    top().scaleY *= sy;
}

void RecordingGraphics::rotateDeg(float degrees) {
    rotateRad(degrees * 3.14159265f / 180.0f);
}

void RecordingGraphics::rotateRad(float radians) {
    top().angle += radians;
}

void RecordingGraphics::translate(float x, float y) {
    // The move is added as given: after a scale of 2, a move of 10 adds 10 to x, not 20.
    top().x += x;
    top().y += y;
}

void RecordingGraphics::preScale(float sx, float sy) {
    scale(sx, sy);
}

void RecordingGraphics::preRotateDeg(float degrees) {
    rotateDeg(degrees);
}

void RecordingGraphics::preRotateRad(float radians) {
    rotateRad(radians);
}

void RecordingGraphics::preTranslate(float x, float y) {
    translate(x, y);
}

void RecordingGraphics::pushTransform() {
    // The new entry starts as a copy, so pushed transforms build on the outer ones until the pop.
    stack_.push_back(top());
}

void RecordingGraphics::popTransform() {
    // The last entry stays, because top() needs a stack that isn't empty.
    if (stack_.size() > 1) {
        stack_.pop_back();
    }
}

void RecordingGraphics::setAlpha(float a) {
    // Replaces the top byte and keeps the RGB bits; the product is truncated, so 0.5 gives 127 and
    // white becomes 0x7FFFFFFF.
    colour = (colour & 0x00FFFFFFu) | (static_cast<std::uint32_t>(255.0f * a) << 24);
}

} // namespace zeltest
