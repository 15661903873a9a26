#pragma once

#include <cstdint>

namespace TarnLib {
class Rect;
}

namespace Tarn {

class Image;
class TriStrip;

// The drawing context handed to the game every frame.
//
// Two kinds of drawing, and the difference matters to every caller:
// - Images are drawn through the top matrix of the transform stack, centred on the
//   transformed origin, at the current depth z.
// - Shapes (lines, rectangles, quadrilaterals, strips) ignore the transform stack: they are
//   given in screen pixels, x to the right, y downwards from the top-left corner of the
//   window's client area.
//
// Matrices are row-vector matrices: a point is the row vector (x, y, z, 1) times the matrix,
// so in a product A * B the transform A acts first. The plain transform operations multiply
// on the right (the new transform acts after everything already on the stack, in the screen
// frame); the pre- operations multiply on the left (the new transform acts first, in the
// local frame of what is drawn next). An image scaled and turned about its own centre and
// placed at a screen position: pushTransform, scale, rotateRad, translate, drawImage,
// popTransform.
//
// Depth z lies in [0, 1], larger in front; items at equal z paint in call order. Colours are
// 32-bit ARGB, alpha in the top byte. The state (colour, z, stack, switches) lasts across
// frames: a caller that changes it restores it.
class Graphics {
public:
    virtual ~Graphics() = default;

    // The source rectangle (image pixels) as a srcW x srcH quad centred on the transformed
    // origin. An image without a texture logs a warning and draws nothing.
    virtual void drawImagePart(Image* image, int srcX, int srcY, int srcW, int srcH) = 0;
    // drawImagePart of the rectangle's corners, each truncated toward zero.
    virtual void drawImageRect(Image* image, const TarnLib::Rect& source);
    // The whole image.
    virtual void drawImage(Image* image) = 0;

    // One line at depth 0, whatever the current z.
    virtual void drawLine(int x1, int y1, int x2, int y2) = 0;
    virtual void fillRect(int x, int y, int width, int height) = 0;
    // Corners (x0, y0, ..., x3, y3) taken as a triangle strip: top-left, top-right,
    // bottom-left, bottom-right.
    virtual void fillQuad(const float corners[8]) = 0;
    // The first trunc((count - 2) x fraction) triangles of the strip, with the vertices' own
    // positions, depths and colours; the fraction is clamped to [0, 1].
    virtual void drawTriStrip(TriStrip* strip, double fraction) = 0;
    // The first n vertices as n - 1 connected lines; a negative n or one above the count
    // means all.
    virtual void drawLineStrip(TriStrip* strip, int n) = 0;
    // The first n vertices as n / 2 separate lines; a negative n or one above the count
    // means all.
    virtual void drawLineList(TriStrip* strip, int n) = 0;

    // top = top * S(sx, sy)
    virtual void scale(float sx, float sy) = 0;
    // top = top * R(-angle): with y down on the screen a positive angle turns the image
    // counter-clockwise as seen.
    virtual void rotateDeg(float degrees) = 0;
    virtual void rotateRad(float radians) = 0;
    // top = top * T(x, y)
    virtual void translate(float x, float y) = 0;
    // top = S(sx, sy) * top
    virtual void preScale(float sx, float sy) = 0;
    // top = R(+angle) * top: the opposite sense to rotateDeg and rotateRad.
    virtual void preRotateDeg(float degrees) = 0;
    virtual void preRotateRad(float radians) = 0;
    // top = T(x, y) * top
    virtual void preTranslate(float x, float y) = 0;
    // Pushes a copy of the top matrix.
    virtual void pushTransform() = 0;
    // Removes the top matrix; the base matrix always stays.
    virtual void popTransform() = 0;
    // Matrices on the stack: 1 when pushes and pops are balanced.
    virtual int getTransformDepth() = 0;

    virtual void setColor(std::uint32_t argb) = 0;
    // Replaces the colour's alpha byte by trunc(255 x a), a in [0, 1].
    virtual void setAlpha(float a) = 0;
    // Off: images are drawn untinted and opaque (white). On: tinted by the colour, its alpha
    // included. Shapes always use the colour.
    virtual void setColorizationEnabled(bool enabled) = 0;

    virtual void setZEnabled(bool enabled) = 0;
    virtual bool isZEnabled() = 0;
    virtual void setZWriteEnabled(bool enabled) = 0;
    virtual bool isZWriteEnabled() = 0;
    // Compare functions: 0 never, 1 less, 2 equal, 3 less-or-equal, 4 greater, 5 not-equal,
    // 6 greater-or-equal, 7 always.
    virtual void setZFunction(int function) = 0;
    // The depth of later images, rectangles and quadrilaterals; outside [0, 1] they are
    // clipped away.
    virtual void setZ(float z) = 0;
    virtual float getZ() = 0;
    // The depth and colour the next frames are cleared to.
    virtual void setClearZ(float z) = 0;
    virtual void setClearColor(std::uint32_t argb) = 0;

    // The alpha test, its reference and the blend mode last until the next frame starts.
    virtual void setAlphaTestEnabled(bool enabled) = 0;
    virtual bool isAlphaTestEnabled() = 0;
    virtual void setAlphaRef(int reference) = 0;
    // The compare functions of setZFunction.
    virtual void setAlphaFunction(int function) = 0;
    // 0: normal blending by the source alpha; 1: additive; anything else: no change.
    virtual void setBlendMode(int mode) = 0;
    // Sets the device's scissor rectangle; it does not switch clipping on.
    virtual void setClipRect(int x, int y, int width, int height) = 0;

    // The window's client area in pixels.
    virtual int getWidth() = 0;
    virtual int getHeight() = 0;
};

} // namespace Tarn
