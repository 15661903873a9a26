#pragma once

// The band that tells a student their records could not be saved, as a display test sees it at
// the top of the window: the band's colour, how much of it the notice's white text covers, and
// the notice the game holds.
#include "game/Zelvane.h"
#include "support/ScriptedRun.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace zeltest {

// What a shot shows at the top of the window: the colour at the band's left end, how many pixels
// of its rows are light (the notice's white text), and the notice the game holds, as one line
// ("e00000 412 Your records could not be saved: ..."), so a scripted run can keep it.
inline std::string unsavedBandSeen(Zelvane& game, const ScriptedRun::Shot& shot) {
    const int bandRows = shot.height / 20;
    int light = 0;
    for (int y = 0; y < bandRows; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const std::uint32_t rgb = shot.rgb(x, y);
            light +=
                ((rgb >> 16) & 0xFF) > 0xB0 && ((rgb >> 8) & 0xFF) > 0xB0 && (rgb & 0xFF) > 0xB0
                    ? 1
                    : 0;
        }
    }
    std::ostringstream seen;
    seen << std::hex << shot.rgb(3, 3) << " " << std::dec << light << " "
         << game.keyManager.unsavedNotice();
    return seen.str();
}

// Expects what unsavedBandSeen saw to be the red band with its white notice, for a record whose
// folder is gone.
inline void expectTheUnsavedBand(const std::string& seen) {
    std::istringstream band(seen);
    std::uint32_t colour = 0;
    int light = 0;
    band >> std::hex >> colour >> std::dec >> light;
    std::string notice;
    std::getline(band >> std::ws, notice);
    EXPECT_EQ(notice, "Your records could not be saved: No such file or directory. Tell your "
                      "course staff.");
    const int red = static_cast<int>((colour >> 16) & 0xFF);
    const int green = static_cast<int>((colour >> 8) & 0xFF);
    const int blue = static_cast<int>(colour & 0xFF);
    EXPECT_GT(red, green + 0x40) << std::hex << colour;
    EXPECT_GT(red, blue + 0x40) << std::hex << colour;
    EXPECT_GT(light, 200) << "the notice's text";
}

} // namespace zeltest
