#pragma once

#include "framework/Rect.h"
#include "framework/Resource.h"
#include "framework/Vector2.h"
#include "framework/WideString.h"

#include <array>
#include <map>
#include <memory>
#include <string>

namespace Tarn {

class Graphics;
class Image;

// A bitmap font: one glyph sheet image holding every character, and a plain-text description
// (the font's path followed by ".txt") naming the characters, their advances, their rectangles
// on the sheet, offsets, kerning pairs, and the font's scale and spacing.
//
// The description is a series of statements:
//   Define CharList      ('A', 'B', '"', ',')
//   Define WidthList     (10, 11, 7, 4)
//   Define RectList      ((0,0,10,20),(12,0,11,20),...)      x, y, width, height on the sheet
//   Define OffsetList    ((0,1),(0,0),...)                    read, never used
//   Define KerningPairs  ("AV", "Te", "\"A")                 backslash escapes a quote
//   Define KerningValues (-3, -1, 0)
//   LayerSetScale 0 1.0;      LayerSetSpacing 0 2;      LayerSetCharWidths 0 (xxxxxx7);
// A list defined again appends to what is there; a character listed twice keeps its later
// glyph. Any other word skips the rest of its line. A width is a whole number of sheet pixels
// from 0 to the widest sheet the game reads: any other is refused and its character gets no
// glyph. Other numbers beyond the int range are held at its ends, and a scale no float can
// hold is refused.
//
// As a resource the font loads its sheet (an image of the font's own path, owned by the font
// and known to no manager) and, the first time, its description; unloading gives back only
// the sheet's texture, the glyphs stay.
class Font : public Resource {
public:
    struct Glyph {
        int advance = -1;                // sheet pixels
        TarnLib::Rect source;            // on the sheet
        TarnLib::Vector2 offset;         // kept as read; drawing centres each glyph on its advance
        std::map<char16_t, int> kerning; // next character -> adjustment after this glyph
    };

    // The sheet is made through the loader; without a loader (a font only read and measured)
    // the font has none and never loads.
    explicit Font(std::string path, ResourceLoader* loader = nullptr);
    ~Font() override;

    // Acquires the sheet (false when that fails), then reads the description if the font has
    // no glyphs yet. Around a device reset (all false) the sheet only makes its texture again,
    // its count untouched.
    bool load(bool all) override;
    // Releases the sheet; around a device reset (all false) the sheet only drops its texture.
    void unload(bool all) override;
    Image* getSheet() const { return sheet_.get(); }

    // A fresh glyph (advance -1, empty rectangle, no kerning) under the character, replacing an
    // earlier one.
    Glyph* addGlyph(char16_t character);
    // Null when the character has no glyph.
    const Glyph* findGlyph(char16_t character) const;
    int getGlyphCount() const { return static_cast<int>(glyphs_.size()); }

    // Reads the description file through the framework's storage and builds the glyphs, when
    // the font has none yet. Answers false, leaving the font without glyphs, when the file
    // cannot be read; the next call tries again.
    bool readDescriptionFile();
    // Builds the glyphs from a description's UTF-8 text (a leading byte-order mark is dropped).
    // Entries that a short list, a missing ')' or a cut-off text leaves incomplete, and those
    // whose width is refused, are dropped; one log line names the file and says which, and says
    // so too when the font ends up with no glyph (an empty description, say).
    void readDescription(const char* utf8Text);

    // Width of the text in screen pixels at size 1: the spacing after every glyph, the last
    // included, and the kerning scaled by the font's scale. Characters without a glyph are
    // skipped. 0 for no font.
    static int getStringWidth(const Font* font, const WideString& text);
    // Draws the text from the graphics context's current origin to the right along its x
    // direction, vertically centred on the origin, at the font's scale times the size, and
    // answers the drawn width. Each glyph is drawn centred on its advance; kerning moves the
    // next glyph by its value as it stands, unscaled (unlike in getStringWidth). A font
    // without a sheet places the glyphs but draws nothing; no font draws nothing and
    // answers 0.
    static float drawString(Graphics& graphics, const Font* font, const WideString& text,
                            float size);

    // The text writer reads these directly: scale x line height is the height of a line.
    float lineHeight = -1.0f; // the tallest glyph rectangle; -1 until the glyphs are built
    float spacing = 0.0f;     // extra advance after every glyph, sheet pixels
    float scale = 1.0f;       // the font's own size factor

private:
    std::unique_ptr<Image> sheet_;
    std::map<char16_t, Glyph> glyphs_;
    // The glyphs of the first 128 characters (null where there is none), found without a search
    // for every character drawn. A glyph stays where the map put it, replaced or not.
    static constexpr char16_t kDirectGlyphs = 128;
    std::array<const Glyph*, kDirectGlyphs> directGlyphs_{};
};

} // namespace Tarn
