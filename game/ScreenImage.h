#pragma once

namespace Tarn {
class Graphics;
class Image;
} // namespace Tarn

// One picture centred on a screen point in pixels (x from the left, y from the top): scaled by
// scale on both axes, turned by angle (radians, as Graphics::rotateRad turns) and drawn at the
// depth in force, the transform built as every picture of the game builds it: push, scale,
// rotate, translate, draw, pop. For backgrounds, propellers and stick pictures; pictures at
// world points use drawWorldImage (toolkit/WorldImage.h). No image draws nothing.
void drawScreenImage(Tarn::Graphics& g, Tarn::Image* image, double x, double y, double scale,
                     double angle);
