#pragma once

// The readable description of the game's images, one short entry per image.
//
//   # A comment runs from a '#' that starts a word to the end of the line.
//   group common                        # default group of the entries that follow
//   image IMAGE_EYE_OPEN size=20x20     # id, pixel size; optional group=, path=, border=painted,
//                                       # when=start
//       ellipse 10 10 8.5 9.5 fill=#ffffff outline=#1e1e28/1.4
//       circle 7.5 6.5 2 fill=#ffffffa0
//
// An entry starts with an "image" line and holds every shape line up to the next "image" line.
// Shapes paint in the order given, each over the ones before. Coordinates are image pixels,
// x to the right and y downwards from the top-left corner of the image; pixel (i, j) has its
// centre at (i + 0.5, j + 0.5). Angles are degrees, 0 pointing right and 90 pointing down.
//
// Shapes (numbers first, then options):
//   circle X Y R
//   ellipse X Y RX RY
//   rect X0 Y0 X1 Y1           round=R gives rounded corners
//   poly X,Y X,Y X,Y ...       any simple or self-crossing outline (even-odd inside)
//   star X Y OUTER INNER N     N points, the first straight up
//   line X,Y X,Y ...           a stroke through the points with round ends; needs width=W
//   arc X Y R FROM TO          a stroke along the circle from angle FROM to TO; needs width=W
//
// Options of every shape:
//   fill=COLOUR | fill=none | fill=linear(C1,C2,X0,Y0,X1,Y1) | fill=radial(C1,C2,X,Y,R)
//       the inside; gradients run from C1 to C2 and are clamped beyond their ends
//   outline=COLOUR/W           a band W pixels wide just inside the edge
//   glow=COLOUR/R              a soft halo fading out over R pixels outside the painted part
//   opacity=A                  0 to 1, multiplies everything the shape paints
//   rot=DEG about=X,Y          turns the shape about the point (the image centre by default)
//   repeat=N                   N copies turned by 360/N degrees each about the same point,
//   repeat=N step=DX,DY        or, with a step, N copies each moved on by the step
// Colours are #rgb, #rrggbb or #rrggbbaa. Every shape must paint something.
//
// An image keeps its outermost ring of pixels fully transparent unless its entry says
// border=painted (for pictures meant to fill their rectangle, such as backgrounds).
// An entry that says when=start is decoded with its group at the game's start: the pictures the
// hub and the shell (veil, survey, parse-error screen) draw. The other pictures of the group
// the start loads are decoded in the background once the hub is up (see
// Tarn::ResourceManager::loadResourceGroupDeferring); the mark means nothing in other groups.
// Its file is res/images/GROUP/PATH.png below the output folder; PATH defaults to the id in
// lower case without a leading "IMAGE_".

#include <string>
#include <vector>

namespace imagegen {

struct Point {
    double x = 0;
    double y = 0;
};

// Straight (not premultiplied) colour, each channel 0 to 1.
struct Colour {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 0;
};

struct Paint {
    enum class Kind { None, Solid, Linear, Radial };
    Kind kind = Kind::None;
    Colour from; // the solid colour, or the gradient's first colour
    Colour to;
    Point start; // linear: first end; radial: centre
    Point end;   // linear: second end
    double radius = 0;
};

struct Shape {
    enum class Kind { Circle, Ellipse, Rect, Polygon, Line, Arc };
    Kind kind = Kind::Circle;
    Point centre;              // circle, ellipse, arc
    double rx = 0;             // circle and arc radius; ellipse x radius
    double ry = 0;             // ellipse y radius
    Point corner0;             // rect
    Point corner1;             // rect
    double round = 0;          // rect corner radius
    std::vector<Point> points; // polygon outline, line path
    double fromDegrees = 0;    // arc
    double toDegrees = 0;      // arc
    double width = 0;          // line and arc stroke width
    Paint fill;
    Colour outline;
    double outlineWidth = 0;
    Colour glow;
    double glowRadius = 0;
    double opacity = 1;
    double rotation = 0; // degrees
    Point pivot;
    int repeat = 1;
    bool stepped = false; // copies are moved by the step instead of turned
    Point step;
    int line = 0; // line of the description file, for messages
};

struct ImageEntry {
    std::string id;
    std::string group;
    std::string path;
    int width = 0;
    int height = 0;
    bool paintedBorder = false;
    bool atStart = false; // when=start: decoded at the game's start with its group
    std::vector<Shape> shapes;
    int line = 0;
};

struct Description {
    std::vector<ImageEntry> images;
    std::string error; // "FILE:LINE: what is wrong"; empty when the text was read whole
};

// Reads a description; the name only labels messages. On any fault the answer holds the first
// fault and no images.
Description parseDescription(const std::string& text, const std::string& name);

} // namespace imagegen
