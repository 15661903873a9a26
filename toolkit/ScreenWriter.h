#pragma once

#include <array>
#include <string>

namespace Tarn {
class Font;
class Graphics;
class WideString;
} // namespace Tarn

class ViewManager;

// Draws one line of text at a time in one of the game's four bitmap fonts, selected by name:
//
//   "WhiteOnBlack18"  the manifest's "FONT_WONB18"
//   "WhiteOnBlack26"  "FONT_WONB26"
//   "BlackOnGray36"   "FONT_BONG36"
//   "White52"         "FONT_W52"
//
// Positions are screen fractions, x from the left and y from the bottom (0 to 1), or world
// points through the view. A text's start point is where the font begins it: the line runs to
// the right of that point and is centred on it vertically. Sizes multiply the font's own size
// and the writer's scale (screen width / reference width), so a layout made for a 968-pixel
// window looks the same at any width; world texts keep their size whatever the zoom.
//
// The game sets referenceWidth when it is made and calls init once loading is done. Until
// then, or while the selected font is missing, the writers say so and draw nothing. Texts are
// UTF-8. Main thread only.
class ScreenWriter {
public:
    // Screens narrower than 150 pixels are ignored: nothing changes. Otherwise the screen is
    // width x 0.75 width, the view is kept for the world writers, the four fonts are fetched
    // from the environment's resource manager and "WhiteOnBlack18" is selected.
    void init(ViewManager* view, float width);
    // Selects a font by its name (exactly, case included) for every later line; another name,
    // or one whose font the manifest didn't bring, prints "ScreenWriter::setFont: font not
    // found: <name>" and keeps the current font.
    void setFont(const std::string& name);

    // Starts at (fx x width, (1 - fy) x height). With squared set, a raised " 2" follows the
    // text at 0.8 of its size, 0.15 of the font's height higher: the mark of a squared unit.
    void write(Tarn::Graphics& graphics, const std::string& text, float fx, float fy, float size,
               bool squared = false);
    // As write, the text turned by the angle (radians, counter-clockwise as seen) about its
    // start point.
    void writeRotated(Tarn::Graphics& graphics, const std::string& text, float fx, float fy,
                      float size, float angle);
    // The text ends at fx x width.
    void writeRight(Tarn::Graphics& graphics, const std::string& text, float fx, float fy,
                    float size);
    // The text is centred on fx x width.
    void writeCentered(Tarn::Graphics& graphics, const std::string& text, float fx, float fy,
                       float size);
    // The text starts at, ends at, or is centred on the view's mapping of the world point
    // (x, y) in metres.
    void writeAtWorld(Tarn::Graphics& graphics, const std::string& text, float size, double x,
                      double y);
    void writeAtWorldRight(Tarn::Graphics& graphics, const std::string& text, float size, double x,
                           double y);
    void writeAtWorldCentered(Tarn::Graphics& graphics, const std::string& text, float size,
                              double x, double y);

    // The selected font, or null before init.
    Tarn::Font* getFont() const { return current_; }
    // Selects a font getFont answered before, so that a text drawn in another font leaves the
    // selection as it found it.
    void selectFont(Tarn::Font* font) { current_ = font; }

    static constexpr int kFonts = 4;
    // The font names in the order of the fonts, and the manifest ids they are fetched by.
    static const std::array<const char*, kFonts> kFontNames;
    static const std::array<const char*, kFonts> kFontIds;

    // The screen width at which text is drawn at the fonts' own size.
    float referenceWidth = 968.0f;
    float screenWidth = 0.0f;  // pixels, as given to init
    float screenHeight = 0.0f; // 0.75 x the width: the game's screen is 4:3
    float scale = 1.0f;        // screenWidth / referenceWidth

private:
    // Whether the text starts at, ends at or is centred on the given point.
    enum class Align { Left, Right, Centre };

    // The current font, or null with a message naming the method when there is none.
    Tarn::Font* fontFor(const char* method) const;
    // Draws the text in the font from the point (pixels), moved for the alignment; a turned
    // line turns by the angle about that point.
    void drawLine(Tarn::Graphics& graphics, Tarn::Font* font, const Tarn::WideString& text, float x,
                  float y, float size, Align align, bool turned = false, float angle = 0.0f);
    void writeAtWorld(Tarn::Graphics& graphics, const std::string& text, const char* method,
                      float size, double x, double y, Align align);

    ViewManager* view_ = nullptr;
    std::array<Tarn::Font*, kFonts> fonts_{};
    Tarn::Font* current_ = nullptr;
};
