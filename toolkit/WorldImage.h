#pragma once

namespace Tarn {
class Graphics;
class Image;
} // namespace Tarn

class ViewManager;

// One picture in the world (a part of a craft or of the boundary, a particle), centred on the
// world point (x, y): scaled by (scaleX, scaleY) at zoom 1 times the view's zoom, turned
// anticlockwise by angle (radians) and placed at the point's screen position, at the depth in
// force. The transform is built as every
// picture of the game builds it: push, scale, rotate, translate, draw, pop. No image (an id the
// resources did not know) draws nothing.
void drawWorldImage(Tarn::Graphics& g, const ViewManager& view, Tarn::Image* image, double scaleX,
                    double scaleY, double angle, double x, double y);
