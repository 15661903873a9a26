#pragma once

namespace Tarn {

class Mouse;

// Told of a mouse's moves, left-button changes and wheel turns.
class MouseListener {
public:
    virtual ~MouseListener() = default;
    virtual void moved(Mouse& mouse) = 0;
    virtual void buttonDown(Mouse& mouse, int button, int clicks) = 0;
    virtual void buttonUp(Mouse& mouse, int button) = 0;
    virtual void wheel(Mouse& mouse, int delta) = 0;
};

} // namespace Tarn
