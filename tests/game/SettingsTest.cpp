// The settings file: the window width of line 1 and the music switch of line 2.
#include "game/Settings.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Two fallbacks must be kept apart. A line without the exact key, case included, gives the default
// 968, while the right key with an empty or non-numeric value gives the minimum 400. Numbers are
// held between 400 and 2048, and 1001 comes down to 1000. Blanks before the number and text after
// it are ignored.
TEST(SettingsWidth, FollowsTheWidthRule) {
    const struct {
        const char* line;
        int width;
    } cases[] = {
        {"ResolutionWidth:968", 968},
        {"ResolutionWidth:1001", 1000},
        {"ResolutionWidth:399", 400},
        {"ResolutionWidth:2050", 2048},
        {"ResolutionWidth:5000", 2048},
        {"ResolutionWidth:-7", 400},
        {"ResolutionWidth:", 400},
        {"ResolutionWidth:abc", 400},
        {"ResolutionWidth: 1024", 1024},
        {"ResolutionWidth:1024px", 1024},
        {"ResolutionWidth:99999999999", 2048}, // held at the largest int, never overflowing
        {"ResolutionWidth:-99999999999", 400},
        {"resolutionwidth:1024", 968},
        {"Width:1024", 968},
        {"ResolutionWidth 1024", 968}, // no colon: an empty key
        {":1024", 968},
        {"", 968},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(widthFromSettingsLine(c.line), c.width) << c.line;
    }
}

TEST(SettingsWidth, ComesFromLineOneOfTheDataFolder) {
    zeltest::TempDir dir;
    const std::string folder = dir.path().string() + "/";
    EXPECT_EQ(readResolutionWidth(folder), 968); // no file
    dir.write("persistence/settings.txt", "ResolutionWidth:1280\r\nBkgdMusic:N\r\n");
    EXPECT_EQ(readResolutionWidth(folder), 1280);
    dir.write("persistence/settings.txt", "BkgdMusic:N\nResolutionWidth:1280\n");
    EXPECT_EQ(readResolutionWidth(folder), 968);
    dir.write("persistence/settings.txt", "");
    EXPECT_EQ(readResolutionWidth(folder), 968);
    // The height is three quarters of the width: 968 * 3 / 4 = 726.
    EXPECT_EQ(heightForWidth(968), 726);
    EXPECT_EQ(heightForWidth(1000), 750);
    EXPECT_EQ(heightForWidth(2048), 1536);
}

// The value must be the single letter N in either case, with the line end, a carriage return
// included, not counted. Unlike the width, a blank before the value matters: " N" leaves the music
// on, as do "No" and a key in another case.
TEST(SettingsMusic, OnlyAnExactNOnLineTwoTurnsItOff) {
    const struct {
        const char* content;
        bool on;
    } cases[] = {
        {"ResolutionWidth:968\n", true}, // one line only
        {"ResolutionWidth:968\nBkgdMusic:N\n", false},
        {"ResolutionWidth:968\nBkgdMusic:n\n", false},
        {"ResolutionWidth:968\nBkgdMusic:N\r\n", false},
        {"ResolutionWidth:968\nBkgdMusic:N", false},
        {"ResolutionWidth:968\nBkgdMusic:No\n", true},
        {"ResolutionWidth:968\nBkgdMusic: N\n", true},
        {"ResolutionWidth:968\nBkgdMusic:Y\n", true},
        {"ResolutionWidth:968\nbkgdmusic:N\n", true},
        {"BkgdMusic:N\nResolutionWidth:968\n", true}, // the music line on line 1
        {"", true},
    };
    zeltest::TempDir dir;
    const std::string folder = dir.path().string() + "/";
    // A missing file means music on, just as an empty one does.
    EXPECT_TRUE(readMusicOn(folder)); // no file
    for (const auto& c : cases) {
        // Each write replaces the previous content, so the rows do not affect one another.
        dir.write("persistence/settings.txt", c.content);
        EXPECT_EQ(readMusicOn(folder), c.on) << c.content;
    }
}

} // namespace
