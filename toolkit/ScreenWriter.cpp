/*
 * Places single lines of text on the screen in one of four fonts. A call to init with a wide
 * enough screen has to come first, because it fills the screen size, the scale and the font slots
 * that the writers read. Each public writer gets the current font through fontFor, turns its
 * position into pixels by the screen size or by the view, and hands the line to drawLine, which
 * shifts the start for the alignment and draws inside a pushed transform. When the font or the
 * needed view is missing, a message is printed and the text is dropped.
 */
#include "toolkit/ScreenWriter.h"

#include "framework/Environment.h"
#include "framework/Font.h"
#include "framework/Graphics.h"
#include "framework/ResourceManager.h"
#include "framework/WideString.h"
#include "toolkit/ViewManager.h"

#include <cmath>
#include <cstdio>

// Matched by index with kFontIds and the fonts_ slots, so a font added, removed or moved must
// change in both tables. Slot 0 is the one init selects.
const std::array<const char*, ScreenWriter::kFonts> ScreenWriter::kFontNames = {
    "WhiteOnBlack18", "WhiteOnBlack26", "BlackOnGray36", "White52"};
const std::array<const char*, ScreenWriter::kFonts> ScreenWriter::kFontIds = {
    "FONT_WONB18", "FONT_WONB26", "FONT_BONG36", "FONT_W52"};

namespace {

// The screens of the game are never this narrow: a smaller width is a mistake, not a size.
constexpr float kMinimumWidth = 150.0f;
// The raised " 2" of a squared unit: its size relative to the line's, and how far above the
// line's centre it sits, as a fraction of the font's height.
constexpr float kSquaredSize = 0.8f;
constexpr float kSquaredRise = 0.15f;

} // namespace

void ScreenWriter::init(ViewManager* view, float width) {
    // Negated so that NaN is refused as well. A refusal leaves the size, view and font of an
    // earlier init in force.
    if (!(width >= kMinimumWidth)) {
        return;
    }
    screenWidth = width;
    screenHeight = 0.75f * width;
    view_ = view;
    // referenceWidth is read here only, so a later change of it has no effect on the scale until
    // the next init. A 1936-pixel screen with the reference of 968 gives 2.
    scale = width / referenceWidth;
    Tarn::ResourceManager* resources = Tarn::env().getResourceManager();
    for (int i = 0; i < kFonts; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        // A missing font leaves null in its slot and the loop goes on, so the others stay
        // selectable and each missing id is named.
        fonts_[slot] = resources == nullptr ? nullptr : resources->getFont(kFontIds[slot]);
        if (fonts_[slot] == nullptr) {
            std::printf("ScreenWriter::init: font not found: %s\n", kFontIds[slot]);
            std::fflush(stdout);
        }
    }
    // Null when the first font is missing, even if others loaded; the writers then draw nothing
    // until another font is selected.
    current_ = fonts_[0];
}

void ScreenWriter::setFont(const std::string& name) {
    for (int i = 0; i < kFonts; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        // A known name whose slot is null falls through to the message, as every name does before
        // init.
        if (name == kFontNames[slot] && fonts_[slot] != nullptr) {
            current_ = fonts_[slot];
            return;
        }
    }
    std::printf("ScreenWriter::setFont: font not found: %s\n", name.c_str());
    std::fflush(stdout);
}

Tarn::Font* ScreenWriter::fontFor(const char* method) const {
    if (current_ == nullptr) {
        std::printf("ScreenWriter::%s: no font to write with.\n", method);
        std::fflush(stdout);
    }
    return current_;
}

void ScreenWriter::drawLine(Tarn::Graphics& graphics, Tarn::Font* font,
                            const Tarn::WideString& text, float x, float y, float size, Align align,
                            bool turned, float angle) {
    // The measured width is at the font's own size, so it takes the same factor as the drawing
    // below. A text measuring 200 at size 0.5 and scale 1 covers 100 pixels: Right moves x back by
    // 100, Centre by 50.
    if (align != Align::Left) {
        const float width =
            static_cast<float>(Tarn::Font::getStringWidth(font, text)) * size * scale;
        x -= align == Align::Right ? width : width * 0.5f;
    }
    // The push and pop keep this line's move and turn from carrying over into whatever is drawn
    // next.
    graphics.pushTransform();
    if (turned) {
        graphics.rotateRad(angle);
    }
    graphics.translate(x, y);
    Tarn::Font::drawString(graphics, font, text, scale * size);
    graphics.popTransform();
}

void ScreenWriter::write(Tarn::Graphics& graphics, const std::string& text, float fx, float fy,
                         float size, bool squared) {
    Tarn::Font* font = fontFor("write");
    if (font == nullptr) {
        return;
    }
    const Tarn::WideString line(text.c_str());
    const float x = fx * screenWidth;
    // Turns a fraction from the bottom into pixels from the top: fy = 0.25 on a screen 726 pixels
    // high gives 544.5.
    const float y = (1.0f - fy) * screenHeight;
    drawLine(graphics, font, line, x, y, size, Align::Left);
    if (!squared) {
        return;
    }
    // Directly after the text as measured, raised by a part of the font's height. The height
    // is truncated to whole pixels without leaving floating point, so a huge font can't
    // overflow it.
    const auto width = static_cast<float>(Tarn::Font::getStringWidth(font, line));
    const float height = std::trunc(font->scale * font->lineHeight);
    const float raisedX = x + size * width * scale;
    // Pixel y grows downwards, so subtracting raises the mark. A font height of 40 at size 1 and
    // scale 1 lifts it by 6 pixels.
    const float raisedY = y - height * kSquaredRise * size * scale;
    graphics.pushTransform();
    graphics.translate(raisedX, raisedY);
    Tarn::Font::drawString(graphics, font, Tarn::WideString(" 2"), scale * size * kSquaredSize);
    graphics.popTransform();
}

void ScreenWriter::writeRotated(Tarn::Graphics& graphics, const std::string& text, float fx,
                                float fy, float size, float angle) {
    if (Tarn::Font* font = fontFor("writeRotated")) {
        drawLine(graphics, font, Tarn::WideString(text.c_str()), fx * screenWidth,
                 (1.0f - fy) * screenHeight, size, Align::Left, true, angle);
    }
}

void ScreenWriter::writeRight(Tarn::Graphics& graphics, const std::string& text, float fx, float fy,
                              float size) {
    if (Tarn::Font* font = fontFor("writeRight")) {
        drawLine(graphics, font, Tarn::WideString(text.c_str()), fx * screenWidth,
                 (1.0f - fy) * screenHeight, size, Align::Right);
    }
}

void ScreenWriter::writeCentered(Tarn::Graphics& graphics, const std::string& text, float fx,
                                 float fy, float size) {
    if (Tarn::Font* font = fontFor("writeCentered")) {
        drawLine(graphics, font, Tarn::WideString(text.c_str()), fx * screenWidth,
                 (1.0f - fy) * screenHeight, size, Align::Centre);
    }
}

// The three public world writers end here. The method name they pass serves only the messages, so
// that these point at the function the caller used. The font is checked before the view, so one
// message appears when both are missing.
void ScreenWriter::writeAtWorld(Tarn::Graphics& graphics, const std::string& text,
                                const char* method, float size, double x, double y, Align align) {
    Tarn::Font* font = fontFor(method);
    if (font == nullptr) {
        return;
    }
    if (view_ == nullptr) {
        std::printf("ScreenWriter::%s: no view to place the text with.\n", method);
        std::fflush(stdout);
        return;
    }
    // The view maps with its own screen size; the text's size is the writer's, whatever the
    // zoom.
    drawLine(graphics, font, Tarn::WideString(text.c_str()), static_cast<float>(view_->screenX(x)),
             static_cast<float>(view_->screenY(y)), size, align);
}

void ScreenWriter::writeAtWorld(Tarn::Graphics& graphics, const std::string& text, float size,
                                double x, double y) {
    writeAtWorld(graphics, text, "writeAtWorld", size, x, y, Align::Left);
}

void ScreenWriter::writeAtWorldRight(Tarn::Graphics& graphics, const std::string& text, float size,
                                     double x, double y) {
    writeAtWorld(graphics, text, "writeAtWorldRight", size, x, y, Align::Right);
}

void ScreenWriter::writeAtWorldCentered(Tarn::Graphics& graphics, const std::string& text,
                                        float size, double x, double y) {
    writeAtWorld(graphics, text, "writeAtWorldCentered", size, x, y, Align::Centre);
}
