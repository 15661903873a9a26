// Heads-up display texts formatted into fixed buffers: cut at the buffer's end, never overrun.
#include "game/HudText.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(HudText, FormatsWhatFitsAndCutsTheRest) {
    // A guard byte after the buffer shows any write past its end.
    struct Guarded {
        char buffer[8];
        char guard;
    };
    const struct {
        const char* what;
        std::size_t size;
        const char* text;
        const char* kept;
    } cases[] = {
        {"fits", 8, "abc", "abc"},
        {"exactly", 8, "abcdefg", "abcdefg"},
        {"one too many", 8, "abcdefgh", "abcdefg"},
        {"far too many", 8, "abcdefghijklmnopqrstuvwxyz", "abcdefg"},
        {"room for the zero only", 1, "abc", ""},
    };
    for (const auto& c : cases) {
        Guarded g;
        std::memset(&g, 'x', sizeof g);
        const int kept = formatHudText(g.buffer, c.size, "%s", c.text);
        EXPECT_STREQ(g.buffer, c.kept) << c.what;
        EXPECT_EQ(kept, static_cast<int>(std::strlen(c.kept))) << c.what;
        EXPECT_EQ(g.guard, 'x') << c.what;
    }
    char untouched = 'x';
    EXPECT_EQ(formatHudText(&untouched, 0, "%s", "abc"), 0);
    EXPECT_EQ(untouched, 'x');
}

TEST(HudText, LineKeepsThirtyOneCharacters) {
    HudLine line;
    EXPECT_STREQ(line.c_str(), "");
    EXPECT_EQ(line.format("ax: %+.2f m/s", -1.234), 13);
    EXPECT_STREQ(line.c_str(), "ax: -1.23 m/s");
    const std::string longText(40, 'w');
    EXPECT_EQ(line.format("%s%d", longText.c_str(), 7), 31);
    EXPECT_EQ(std::string(line.c_str()), std::string(31, 'w'));
    // A huge number cut like any other text.
    EXPECT_EQ(line.format("%.0f", 1e300), 31);
}

} // namespace
