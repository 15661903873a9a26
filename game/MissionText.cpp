/*
 * Draws the notices shared by the mission worlds and lays out a column of panel rows. The two
 * notices take all they need from their arguments; a PanelWriter remembers the height and kind of
 * its last row, so its rows must be written from top to bottom.
 */
#include "game/MissionText.h"

#include "framework/Graphics.h"
#include "toolkit/ScreenWriter.h"

void drawParseErrorText(Tarn::Graphics& graphics, ScreenWriter& writer,
                        const ParseErrorPlace& place) {
    writer.setFont("WhiteOnBlack26");
    writer.writeCentered(graphics, "PARSE ERROR:", 0.5f, place.title, 1.32f);
    writer.setFont("WhiteOnBlack18");
    writer.writeCentered(graphics, "To fix the error, quit Zelvane now,", 0.5f, place.line1, 1.1f);
    writer.writeCentered(graphics, "and examine the parseLog.txt file.", 0.5f, place.line2, 1.1f);
    writer.writeCentered(graphics, "Your error should be at the end of the file.", 0.5f,
                         place.line3, 1.1f);
}

void drawFallbackNotice(Tarn::Graphics& graphics, ScreenWriter& writer, const std::string& notice) {
    constexpr float kNoticeDepth = 0.95f;
    if (notice.empty()) {
        return;
    }
    const float depth = graphics.getZ();
    graphics.setZ(kNoticeDepth);
    writer.setFont("WhiteOnBlack18");
    writer.writeCentered(graphics, notice, 0.5f, 0.05f, 1.0f);
    graphics.setZ(depth);
}

PanelWriter::PanelWriter(Tarn::Graphics& graphics, ScreenWriter& writer, float firstY)
    : graphics_(graphics), writer_(writer), y_(firstY) {}

// From a first row at 0.9 with size 1.1, a row of 0.8 takes 0.861 and the next of 0.8 takes 0.826.
float PanelWriter::nextY(float size) const {
    if (first_) {
        return y_;
    }
    if (size >= kHeading) {
        return y_ - 0.088f;
    }
    if (size <= kLine && !afterHeading_) {
        return y_ - 0.035f;
    }
    return y_ - 0.039f;
}

float PanelWriter::row(const std::string& text, float x, float size, bool squared) {
    // The height is worked out before the flags change, since nextY judges the step by the row
    // before.
    y_ = nextY(size);
    first_ = false;
    afterHeading_ = size >= kHeading;
    writer_.write(graphics_, text, x, y_, size, squared);
    return y_;
}
