#pragma once

#include <string>

namespace Tarn {
class Graphics;
} // namespace Tarn

class ScreenWriter;

// Texts the mission worlds share on their heads-up displays.

// The parse-error notice: "PARSE ERROR:" in "WhiteOnBlack26" at size 1.32, then three lines in
// "WhiteOnBlack18" at size 1.1 telling the pilot to quit and read "parseLog.txt", all centred on
// x 0.5 at the four heights given (screen fractions from the bottom). Leaves "WhiteOnBlack18"
// selected.
struct ParseErrorPlace {
    float title;
    float line1;
    float line2;
    float line3;
};
void drawParseErrorText(Tarn::Graphics& graphics, ScreenWriter& writer,
                        const ParseErrorPlace& place);

// The line that tells the pilot the default parse file flies in place of their own (the
// interface's fallback notice): centred near the bottom of the window, a line above the worlds'
// hints, in "WhiteOnBlack18", in front of the panels and the strip charts but behind the fade
// veils. Nothing for the empty text. Leaves "WhiteOnBlack18" selected and the depth as it was.
void drawFallbackNotice(Tarn::Graphics& graphics, ScreenWriter& writer, const std::string& notice);

// A column of left-aligned panel rows that steps down by the panels' rule: a row of size 0.85,
// and the first row under a heading, stands 0.039 below the row before; a further row of size
// 0.8 stands 0.035 below; a heading of size 1.1 after other rows stands 0.088 below the last.
// The first row stands at the height given.
class PanelWriter {
public:
    static constexpr float kHeading = 1.1f;
    static constexpr float kLabel = 0.85f;
    static constexpr float kLine = 0.8f;

    PanelWriter(Tarn::Graphics& graphics, ScreenWriter& writer, float firstY);
    // Writes the row at x and answers its height.
    float row(const std::string& text, float x, float size, bool squared = false);
    // The height the next row of the size would take, without writing it.
    float nextY(float size) const;

private:
    Tarn::Graphics& graphics_;
    ScreenWriter& writer_;
    float y_;
    bool first_ = true;
    bool afterHeading_ = false;
};
