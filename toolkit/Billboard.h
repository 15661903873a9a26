#pragma once

#include <array>
#include <string>

namespace Tarn {
class Graphics;
} // namespace Tarn

class ScreenWriter;
class ViewManager;

// A small text board: up to eight strings, each with its font, alignment, position and size,
// shown all together or cycled through up to eight timed stages. A stage shows a consecutive
// run of the strings; after the last stage the board stays blank for the gap and the cycle
// starts again. Positions are world metres, or screen fractions when screenCoordinates is set.
class Billboard {
public:
    static constexpr int kMaxStrings = 8;
    static constexpr int kMaxStages = 8;

    // Fonts: 0 "WhiteOnBlack18", 1 "WhiteOnBlack26"; any other value keeps the current one.
    // Alignments: 0 centred, 1 starting at the point, 2 ending at the point; any other value
    // is not drawn.
    void addToMessage(const std::string& text, int font, int alignment, double x, double y,
                      double size);
    // A stage showing strings first to last (counted from 1) for the duration (a negative one
    // counts as 0); the cycle starts again.
    void addToCycle(int first, int last, double duration);
    // No strings, no stages, gap 0.5 s, text scale 1. The view link is the owner's to keep.
    void reset();
    // The strings due at time t (seconds of the world's clock), each in its own font at its
    // size times the text scale; the writer is left with "WhiteOnBlack18".
    void draw(Tarn::Graphics& g, double t, ScreenWriter& writer);
    // As draw, with the text scale following the view's zoom over the base zoom when
    // scaleWithZoom is set (1 otherwise).
    void drawScaled(Tarn::Graphics& g, double t, ScreenWriter& writer);
    // Steps the stage cycle to time t and gives the strings to draw now, zero-based and
    // inclusive; false when nothing is to be drawn.
    bool visibleStrings(double t, int& first, int& last);

    struct Entry {
        std::string text;
        int font = 0;
        int alignment = 0;
        float x = 0.0f;
        float y = 0.0f;
        float size = 1.0f;
    };
    struct Stage {
        int first = 0; // zero-based, inclusive
        int last = 0;
        double duration = 0.0;
    };

    ViewManager* view = nullptr; // for scaling with the zoom
    bool scaleWithZoom = false;
    int screenCoordinates = 0; // 0: world metres through the view; otherwise screen fractions
    bool hasStrings = false;
    bool hasStages = false;
    int stringCount = 0;
    std::array<Entry, kMaxStrings> strings{};
    double baseZoom = 1.0;
    float textScale = 1.0f; // applied to every size
    int stageCount = 0;
    int currentStage = -1; // -1: the cycle has not started
    std::array<Stage, kMaxStages> stages{};
    double gap = 0.5; // blank seconds at the end of each cycle
    double nextChange = 0.0;
};
