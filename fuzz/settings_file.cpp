// The settings' readers on any file: the input is the data folder's "persistence/settings.txt",
// read for the window width as the program entry does and for the music as load complete does.
#include "fuzz/FuzzSupport.h"
#include "game/Settings.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::filesystem::create_directories(zelfuzz::scratchFolder() + "/persistence");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = zelfuzz::scratchFolder() + "/";
    const std::string input(reinterpret_cast<const char*>(data), size);
    zelfuzz::writeFile(folder + "persistence/settings.txt", input);

    const int width = readResolutionWidth(folder);
    zelfuzz::check(width >= kMinWidth && width <= kMaxWidth, "the width is within its limits");
    zelfuzz::check(width % 4 == 0, "the width is a multiple of 4");
    const int height = heightForWidth(width);
    zelfuzz::check(height * 4 <= width * 3 && height * 4 > width * 3 - 4,
                   "the height is three quarters of the width");

    // The width comes from line 1; only a line 2 of exactly "BkgdMusic:N" or "BkgdMusic:n"
    // turns the music off.
    std::istringstream in(input);
    std::string first;
    std::string second;
    const bool twoLines = readTextLine(in, first) && readTextLine(in, second);
    zelfuzz::check(width == widthFromSettingsLine(first), "the width comes from line 1");
    const bool off = twoLines && (second == "BkgdMusic:N" || second == "BkgdMusic:n");
    zelfuzz::check(readMusicOn(folder) == !off, "the music is off only when line 2 says so");
    return 0;
}
