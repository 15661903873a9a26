/*
 * Runs the one global environment for the fuzz targets, giving init the same arguments at every
 * start.
 */
#include "framework/Game.h"
#include "framework/WideString.h"
#include "framework/windows/WinEnvironment.h"
#include "fuzz/FuzzSupport.h"

#include <cstdlib>

namespace zelfuzz {

namespace {

class IdleGame : public Tarn::Game {
public:
    void update(float) override {}
    void draw(Tarn::Graphics&) override {}
};

IdleGame game;

void initEnvironment() {
    Tarn::winEnv().init(&game, 968, 726, false, "fuzz", Tarn::WideString("zelvane.dat"), nullptr);
}

} // namespace

void startEnvironment() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("XDG_DATA_HOME", scratchFolder().c_str(), 1);
    initEnvironment();
    // Registered after scratchFolder() has built its static, so at exit this runs first and the
    // folder still exists while the environment is destroyed.
    std::atexit([] { Tarn::winEnv().destroy(); });
}

void restartEnvironment() {
    Tarn::winEnv().destroy();
    initEnvironment();
}

} // namespace zelfuzz
