#pragma once

#include "framework/Game.h"

namespace zeltest {

// A game that does nothing of its own: the test drives the environment and draws the frames.
class IdleGame : public Tarn::Game {
public:
    void update(float) override {}
    void draw(Tarn::Graphics&) override {}
};

} // namespace zeltest
