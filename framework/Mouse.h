#pragma once

#include "framework/Controller.h"
#include "framework/MouseListener.h"
#include "framework/Vector2.h"

#include <vector>

namespace Tarn {

// A mouse: its position in window pixels, its left button and the listeners it tells.
// Only mouse 0 is ever connected, and only mouse 0 is driven by the window; the mouse keys
// drive mouse 1.
class Mouse : public Controller {
public:
    explicit Mouse(int mouseIndex) : index(mouseIndex) {}

    // Stores a position near the window (see isNearScreen) and tells the listeners; a
    // position farther out is ignored.
    void move(float x, float y);
    // The left button: stores its state and tells the listeners (button 0, one click).
    void buttonDown();
    void buttonUp();
    void wheel(int delta);
    // True within half the window's size around it: -W/2 <= x <= 3W/2 and -H/2 <= y <= 3H/2,
    // with the halves taken in whole pixels.
    bool isNearScreen(float x, float y) const;
    // The same test against a given window size.
    static bool isNearScreen(float x, float y, int width, int height);
    // Tells the game of a change of connection.
    void setConnected(bool value) override;

    // Told only while the mouse is active.
    std::vector<MouseListener*> listeners;
    // Always told.
    std::vector<MouseListener*> alwaysListeners;
    TarnLib::Vector2 position;
    int index;
    bool leftButtonDown = false;
    // Two further button flags that nothing sets; the point recorder reads the second as its
    // second button.
    bool rightButtonDown = false;
    bool middleButtonDown = false;

private:
    template <typename Tell> void tell(Tell tellOne);
};

} // namespace Tarn
