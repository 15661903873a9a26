#pragma once

// Maps the world (metres, x to the right, y up) onto the screen (pixels, x to the right,
// y down). The field of view is a rectangle of the world: its width at zoom 1 (the nominal
// width) divided by the zoom, its height that width times the screen's aspect, so both axes
// have the same scale. Worlds set the domain and move the view every frame; drawing code reads
// the public fields and maps points with screenX and screenY.
//
// Every operation that sets the field of view keeps
//   fovWidth = nominalWidth / zoom,  fovHeight = fovWidth * aspect,
//   left = centerX - fovWidth / 2,   top = centerY + fovHeight / 2.
// A refused call prints one line naming the operation and changes nothing.
class ViewManager {
public:
    ViewManager();

    // Both > 0: the screen size and aspect. The field of view keeps its old height until the
    // next operation that sets it.
    void setScreenResolution(int width, int height);
    // Both > 0: the domain, shown whole across at zoom 1 and centred.
    void setDomain(double width, double height);
    // Nominal width > 0 is stored, then adjustFOV(zoom, x, y), which may still refuse.
    void setFOV(double nominal, double newZoom, double x, double y);
    // Zoom > 0 and the centre inside the domain (edges included).
    void adjustFOV(double newZoom, double x, double y);
    // As adjustFOV, giving the view's width instead of the zoom.
    void adjustFOVw(double width, double x, double y);
    // Shows world point (x, y) at screen fractions (fx from the left, fy from the bottom), then
    // keeps the view inside the clamps that are set: top before bottom, left before right.
    // Neither the arguments nor the domain are checked.
    void placeFOV(double newZoom, double x, double y, double fx, double fy);
    // Puts the top edge at topY, centred on cx, with lowY inside the upper fraction of the
    // view: at the given zoom when it fits, else zoomed out just enough, never below minZoom.
    // False, with nothing changed, when lowY is above topY or cannot fit even at minZoom.
    bool fitVertical(double minZoom, double newZoom, double cx, double lowY, double topY,
                     double fraction);
    // Moves the view by the blend fraction (0 to 1) from (fromX, fromY) at zoom0 toward the
    // view that frames both circles, zooming out to fit them but never in beyond zoom0.
    void frameTwoPoints(double x1, double y1, double r1, double x2, double y2, double r2,
                        double fromX, double fromY, double zoom0, double blend);
    // The image scale at zoom 1 that makes an image this many pixels wide span this many
    // metres; drawing multiplies it by the zoom.
    float getNomObjScale(double metres, double pixels) const;

    double screenX(double x) const { return (x - left) * screenWidth / fovWidth; }
    double screenY(double y) const { return (top - y) * screenHeight / fovHeight; }

    double domainWidth = 1024.0;
    double domainHeight = 768.0;
    double nominalWidth = 100.0;
    double fovWidth = 100.0;
    double fovHeight = 75.0;
    double zoom = 1.0;
    double centerX = 512.0;
    double centerY = 384.0;
    double left = 462.0;
    double top = 421.5;
    double screenWidth = 1024.0;
    double screenHeight = 768.0;
    double aspect = 0.75;

    // Limits that placeFOV keeps the view's edges inside; worlds set them directly.
    bool clampTop = false;
    double topMax = 0.0;
    bool clampBottom = false;
    double bottomMin = 0.0;
    bool clampLeft = false;
    double leftMin = 0.0;
    bool clampRight = false;
    double rightMax = 0.0;

private:
    bool insideDomain(double x, double y) const;
    void centreOn(double x, double y);
};
