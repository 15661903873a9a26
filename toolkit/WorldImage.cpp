/*
 * Wraps a single image draw in its own pushed transform, so the caller's transform is back in
 * force afterwards.
 */
#include "toolkit/WorldImage.h"

#include "framework/Graphics.h"
#include "toolkit/ViewManager.h"

void drawWorldImage(Tarn::Graphics& g, const ViewManager& view, Tarn::Image* image, double scaleX,
                    double scaleY, double angle, double x, double y) {
    if (image == nullptr) {
        return;
    }
    g.pushTransform();
    // The zoom enters the scale only; screenX and screenY already account for it in the position.
    g.scale(static_cast<float>(scaleX * view.zoom), static_cast<float>(scaleY * view.zoom));
    g.rotateRad(static_cast<float>(angle));
    g.translate(static_cast<float>(view.screenX(x)), static_cast<float>(view.screenY(y)));
    g.drawImage(image);
    g.popTransform();
}
