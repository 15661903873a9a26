// The program entry. Until the game shell exists it runs the framework's demo loop: a game
// that clears the screen every frame, so the window, the frame loop and the loader thread
// can be seen working.
#include "framework/Game.h"
#include "framework/windows/WinD3DInterface.h"
#include "framework/windows/WinEnvironment.h"

namespace {

class DemoGame : public Tarn::Game {
public:
    void update(float seconds) override { (void)seconds; }
    void draw(Tarn::Graphics& graphics) override { (void)graphics; }
};

} // namespace

int main(int argc, char** argv) {
    Tarn::WinD3DInterface::setCommandLine(argc, argv);
    auto* game = new DemoGame;
    Tarn::env().init(game, 968, 726, false, "Zelvane 101, Fall 2017, Ver. 1.41 - demo",
                     Tarn::WideString("zelvane.dat"), nullptr);
    Tarn::env().setTargetFps(200);
    Tarn::env().start();
    delete game;
    Tarn::env().destroy();
    return 0;
}
