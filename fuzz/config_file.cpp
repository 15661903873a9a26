// "config.txt" on any content: the environment, made once as the game makes it, reads the file
// from its working folder through its storage and the XML file hooks, and the settings are
// taken from it as at start-up.
#include "framework/Game.h"
#include "framework/WideString.h"
#include "framework/windows/WinEnvironment.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

class IdleGame : public Tarn::Game {
public:
    void update(float) override {}
    void draw(Tarn::Graphics&) override {}
};

IdleGame game;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string& folder = zelfuzz::scratchFolder();
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    zelfuzz::check(::chdir(folder.c_str()) == 0, "the working folder is the scratch folder");
    Tarn::winEnv().init(&game, 968, 726, false, "fuzz", Tarn::WideString("zelvane.dat"), nullptr);
    std::atexit([] { Tarn::winEnv().destroy(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zelfuzz::writeFile("config.txt", data, size);
    Tarn::WinEnvironment& environment = Tarn::winEnv();
    environment.readConfig();
    int width = 968;
    int height = 726;
    environment.getConfiguredScreenSize(width, height);
    environment.getUiInset();
    return 0;
}
