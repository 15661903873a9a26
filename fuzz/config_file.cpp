// "config.txt" on any content: the environment, made as the game makes it, reads the file from
// its working folder through its storage and the XML file hooks, and the settings are taken from
// it as at start-up. Each input starts the environment anew, so its window opens at the size
// the file gives (or the refused size's stand-in) and its languages come from the file; the
// languages must be plain words, as they become parts of file names.
#include "framework/windows/WinD3DInterface.h"
#include "framework/windows/WinEnvironment.h"
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <cctype>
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

    zelfuzz::restartEnvironment();
    Tarn::WinD3DInterface* window = environment.d3d();
    zelfuzz::check(window != nullptr && window->mode().width > 0 && window->mode().height > 0,
                   "the window opens at a size of its own");
    for (const std::string* language : {&environment.language(), &environment.fallbackLanguage()}) {
        zelfuzz::check(std::all_of(language->begin(), language->end(),
                                   [](char c) {
                                       return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
                                              c == '-' || c == '_';
                                   }),
                       "a language is a plain word");
    }
    zelfuzz::check(!environment.language().empty(), "there is always a language");
    return 0;
}
