// "config.txt" on any content: the environment, made once as the game makes it, reads the file
// from its working folder through its storage and the XML file hooks, and the settings are
// taken from it as at start-up.
#include "framework/windows/WinEnvironment.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zelfuzz::check(::chdir(zelfuzz::scratchFolder().c_str()) == 0,
                   "the working folder is the scratch folder");
    zelfuzz::startEnvironment();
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
