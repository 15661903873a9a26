// Renders a TrueType font into one of the game's bitmap fonts: a glyph sheet (RGBA PNG) and the
// description file the framework's font reader takes.
//
//   fontgen FONT.ttf OUTPUT LINE-HEIGHT FILL [EDGE EDGE-WIDTH]
//
// OUTPUT is the font's path without extension: OUTPUT.png and OUTPUT.txt are written. Every
// line of text is LINE-HEIGHT pixels tall: the largest size whose printable ASCII ink (with
// its edge) fits in that height is chosen. FILL and EDGE are colours as RRGGBB; with an EDGE,
// every glyph gets an outline of that colour EDGE-WIDTH pixels wide, so the text reads on any
// background.
//
// The game draws each glyph centred on its advance and on the line's vertical centre, and never
// uses the offsets, so every glyph rectangle spans the full line height and its advance (with
// the edge on both sides), with the ink at its bearing inside; the offsets are written as zero.
// Kerning pairs of the font that round to a whole pixel or more are written as well.
//
// On success the exit status is 0; otherwise one line on standard error says why.
#include "tools/imagegen/PngFile.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr char32_t kFirstChar = 32;
constexpr char32_t kLastChar = 126;
// Transparent pixels between neighbouring rectangles on the sheet, so that filtering a scaled
// glyph never picks up its neighbour.
constexpr int kGap = 2;

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0;
};

struct Style {
    int lineHeight = 0;
    Colour fill;
    bool hasEdge = false;
    Colour edge;
    float edgeWidth = 0.0f;
    // Room kept around the ink for the edge, in whole pixels on every side.
    int pad() const { return hasEdge ? static_cast<int>(std::ceil(edgeWidth)) : 0; }
};

// One glyph's coverage as FreeType rendered it, and where it goes on the sheet.
struct Glyph {
    char32_t ch = 0;
    int advance = 0; // the pen's step: the font's advance, widened only for overhanging ink
    int cell = 0;    // the rectangle's width: the advance plus the edge on both sides
    int left = 0;    // bearing of the rendered bitmap from the pen, pixels
    int top = 0;     // rise of the bitmap's top row above the baseline, pixels
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> coverage;
    int inkX = 0; // where the bitmap's left column lands inside the rectangle
    int sheetX = 0, sheetY = 0;
};

int fail(const std::string& message) {
    std::fprintf(stderr, "fontgen: %s\n", message.c_str());
    return 1;
}

bool parseColour(const std::string& text, Colour& colour) {
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        return false;
    }
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 16);
    colour.r = static_cast<std::uint8_t>(value >> 16);
    colour.g = static_cast<std::uint8_t>(value >> 8);
    colour.b = static_cast<std::uint8_t>(value);
    return true;
}

bool renderChar(FT_Face face, char32_t ch, Glyph& glyph) {
    if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
        return false;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows > 0) {
        return false;
    }
    glyph.ch = ch;
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.coverage.assign(static_cast<std::size_t>(glyph.width * glyph.rows), 0);
    for (int y = 0; y < glyph.rows; ++y) {
        const unsigned char* row = bitmap.buffer + y * bitmap.pitch;
        std::copy(row, row + glyph.width,
                  glyph.coverage.begin() + static_cast<std::ptrdiff_t>(y * glyph.width));
    }
    return true;
}

// Renders printable ASCII at the largest size (in quarter pixels) whose ink, from the highest
// top to the lowest bottom plus the edge above and below, fits in the line height.
bool renderFitting(FT_Face face, const Style& style, std::vector<Glyph>& glyphs, int& ascent) {
    const int room = style.lineHeight - 2 * style.pad();
    for (int quarterPixels = 8 * style.lineHeight; quarterPixels >= 16; --quarterPixels) {
        if (FT_Set_Char_Size(face, 0, quarterPixels * 16, 72, 72) != 0) {
            return false;
        }
        glyphs.clear();
        int highest = 0;
        int lowest = 0;
        for (char32_t ch = kFirstChar; ch <= kLastChar; ++ch) {
            Glyph glyph;
            if (!renderChar(face, ch, glyph)) {
                return false;
            }
            if (glyph.rows > 0) {
                highest = std::max(highest, glyph.top);
                lowest = std::min(lowest, glyph.top - glyph.rows);
            }
            glyphs.push_back(std::move(glyph));
        }
        if (highest - lowest <= room) {
            // Spare rows are shared above and below, so the ink sits on the line's centre.
            ascent = style.pad() + (room - (highest - lowest)) / 2 + highest;
            return true;
        }
    }
    return false;
}

// The pen steps by the font's own advance, so an outlined font is spaced as the plain one; ink
// that would stick out of it (a negative bearing, an overhang) moves right or widens the
// advance rather than being cut. The rectangle adds the edge on both sides: drawn centred on
// the advance, the outline reaches into the neighbours' margins.
void placeInk(Glyph& glyph, int pad) {
    glyph.inkX = std::max(0, glyph.left);
    glyph.advance = std::max(glyph.advance, glyph.inkX + glyph.width);
    glyph.cell = glyph.advance + 2 * pad;
}

// Lays the rectangles out in rows on the narrowest power-of-two square-ish sheet that holds
// them; answers the sheet's size.
void layOut(std::vector<Glyph>& glyphs, int lineHeight, int& sheetWidth, int& sheetHeight) {
    for (sheetWidth = 64;; sheetWidth *= 2) {
        int x = kGap;
        int y = kGap;
        for (Glyph& glyph : glyphs) {
            if (x + glyph.cell + kGap > sheetWidth) {
                x = kGap;
                y += lineHeight + kGap;
            }
            glyph.sheetX = x;
            glyph.sheetY = y;
            x += glyph.cell + kGap;
        }
        const int used = y + lineHeight + kGap;
        if (used <= sheetWidth) {
            sheetHeight = 1;
            while (sheetHeight < used) {
                sheetHeight *= 2;
            }
            return;
        }
    }
}

// Paints the glyphs onto the sheet: the fill where FreeType's coverage is, and under it the
// edge, the coverage spread by the edge width with a soft rim. Transparent pixels take the
// colour of what is next to them, so filtering leaves no dark fringe.
std::vector<std::uint8_t> paint(const std::vector<Glyph>& glyphs, const Style& style, int ascent,
                                int sheetWidth, int sheetHeight) {
    const Colour base = style.hasEdge ? style.edge : style.fill;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(sheetWidth * sheetHeight) * 4, 0);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = base.r;
        rgba[i + 1] = base.g;
        rgba[i + 2] = base.b;
    }
    const int pad = style.pad();
    const float reach = style.edgeWidth + 0.5f;
    for (const Glyph& glyph : glyphs) {
        const int originX = glyph.sheetX + pad + glyph.inkX;
        const int originY = glyph.sheetY + ascent - glyph.top;
        auto coverageAt = [&](int x, int y) -> float {
            if (x < 0 || y < 0 || x >= glyph.width || y >= glyph.rows) {
                return 0.0f;
            }
            return glyph.coverage[static_cast<std::size_t>(y * glyph.width + x)] / 255.0f;
        };
        for (int y = -pad; y < glyph.rows + pad; ++y) {
            for (int x = -pad; x < glyph.width + pad; ++x) {
                const float fill = coverageAt(x, y);
                float edge = 0.0f;
                if (style.hasEdge) {
                    for (int dy = -pad; dy <= pad; ++dy) {
                        for (int dx = -pad; dx <= pad; ++dx) {
                            const float distance = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                            const float rim = std::clamp(reach - distance, 0.0f, 1.0f);
                            edge = std::max(edge, coverageAt(x + dx, y + dy) * rim);
                        }
                    }
                }
                const float alpha = fill + edge * (1.0f - fill);
                if (alpha <= 0.0f) {
                    continue;
                }
                const int sx = originX + x;
                const int sy = originY + y;
                if (sx < glyph.sheetX || sx >= glyph.sheetX + glyph.cell || sy < glyph.sheetY ||
                    sy >= glyph.sheetY + style.lineHeight) {
                    continue; // cannot happen with the layout above; never paint a neighbour
                }
                const float edgeShare = edge * (1.0f - fill) / alpha;
                const float fillShare = fill / alpha;
                auto mix = [&](std::uint8_t f, std::uint8_t e) {
                    return static_cast<std::uint8_t>(std::lround(f * fillShare + e * edgeShare));
                };
                std::uint8_t* pixel = &rgba[static_cast<std::size_t>(sy * sheetWidth + sx) * 4];
                pixel[0] = mix(style.fill.r, style.edge.r);
                pixel[1] = mix(style.fill.g, style.edge.g);
                pixel[2] = mix(style.fill.b, style.edge.b);
                pixel[3] = static_cast<std::uint8_t>(std::lround(alpha * 255.0f));
            }
        }
    }
    return rgba;
}

// Written as the image generator writes the game's pictures, so the sheet decodes as fast.
bool writePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width,
              int height) {
    std::string error;
    return imagegen::writePng(path, width, height, rgba, error);
}

// A character as the reader's character list takes it: whatever follows the opening quote.
std::string charEntry(char32_t ch) {
    return std::string("'") + static_cast<char>(ch) + "'";
}

// A kerning pair inside double quotes, with quotes and backslashes escaped.
std::string pairEntry(char32_t first, char32_t second) {
    std::string entry = "\"";
    for (char32_t ch : {first, second}) {
        if (ch == U'"' || ch == U'\\') {
            entry += '\\';
        }
        entry += static_cast<char>(ch);
    }
    return entry + "\"";
}

std::string describe(FT_Face face, const std::vector<Glyph>& glyphs, const Style& style,
                     const std::string& sourceName) {
    std::ostringstream text;
    text << "# " << sourceName << ", " << style.lineHeight << " pixel lines, made by fontgen\r\n";
    std::string chars, widths, rects, offsets;
    for (const Glyph& glyph : glyphs) {
        const char* separator = chars.empty() ? "" : ", ";
        chars.append(separator).append(charEntry(glyph.ch));
        widths.append(separator).append(std::to_string(glyph.advance));
        rects += std::string(rects.empty() ? "" : ",") + "(" + std::to_string(glyph.sheetX) + "," +
                 std::to_string(glyph.sheetY) + "," + std::to_string(glyph.cell) + "," +
                 std::to_string(style.lineHeight) + ")";
        offsets += std::string(offsets.empty() ? "" : ",") + "(0,0)";
    }
    text << "Define CharList\r\n(" << chars << ")\r\n";
    text << "Define WidthList\r\n(" << widths << ")\r\n";
    text << "Define RectList\r\n(" << rects << ")\r\n";
    text << "Define OffsetList\r\n(" << offsets << ")\r\n";

    std::string pairs, values;
    if (FT_HAS_KERNING(face)) {
        for (const Glyph& first : glyphs) {
            for (const Glyph& second : glyphs) {
                FT_Vector kerning{};
                if (FT_Get_Kerning(face, FT_Get_Char_Index(face, first.ch),
                                   FT_Get_Char_Index(face, second.ch), FT_KERNING_UNFITTED,
                                   &kerning) != 0) {
                    continue;
                }
                const long pixels = std::lround(static_cast<double>(kerning.x) / 64.0);
                if (pixels == 0) {
                    continue;
                }
                const char* separator = pairs.empty() ? "" : ", ";
                pairs.append(separator).append(pairEntry(first.ch, second.ch));
                values.append(separator).append(std::to_string(pixels));
            }
        }
    }
    if (!pairs.empty()) {
        text << "Define KerningPairs\r\n(" << pairs << ")\r\n";
        text << "Define KerningValues\r\n(" << values << ")\r\n";
    }
    text << "LayerSetScale 0 1.0;\r\n";
    text << "LayerSetSpacing 0 0;\r\n";
    return text.str();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 7) {
        std::fprintf(stderr, "usage: fontgen FONT.ttf OUTPUT LINE-HEIGHT FILL [EDGE EDGE-WIDTH]\n");
        return 2;
    }
    const std::string fontPath = argv[1];
    const std::string output = argv[2];
    Style style;
    style.lineHeight = std::atoi(argv[3]);
    if (style.lineHeight < 6 || style.lineHeight > 256) {
        return fail(std::string("line height must be 6 to 256 pixels: ") + argv[3]);
    }
    if (!parseColour(argv[4], style.fill)) {
        return fail(std::string("colour must be RRGGBB: ") + argv[4]);
    }
    if (argc == 7) {
        style.hasEdge = true;
        if (!parseColour(argv[5], style.edge)) {
            return fail(std::string("colour must be RRGGBB: ") + argv[5]);
        }
        style.edgeWidth = static_cast<float>(std::atof(argv[6]));
        if (!(style.edgeWidth > 0.0f &&
              style.edgeWidth * 4 < static_cast<float>(style.lineHeight))) {
            return fail(std::string("edge width must be above 0 and below a quarter of the line "
                                    "height: ") +
                        argv[6]);
        }
    }

    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        return fail("cannot start FreeType");
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0) {
        FT_Done_FreeType(library);
        return fail("cannot read the font " + fontPath);
    }
    std::vector<Glyph> glyphs;
    int ascent = 0;
    const bool rendered = renderFitting(face, style, glyphs, ascent);
    std::string description;
    int sheetWidth = 0;
    int sheetHeight = 0;
    if (rendered) {
        for (Glyph& glyph : glyphs) {
            placeInk(glyph, style.pad());
        }
        layOut(glyphs, style.lineHeight, sheetWidth, sheetHeight);
        const std::string name = fontPath.substr(fontPath.find_last_of('/') + 1);
        description = describe(face, glyphs, style, name);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!rendered) {
        return fail("cannot render " + fontPath + " into lines of " + argv[3] + " pixels");
    }

    const std::vector<std::uint8_t> sheet = paint(glyphs, style, ascent, sheetWidth, sheetHeight);
    if (!writePng(output + ".png", sheet, sheetWidth, sheetHeight)) {
        return fail("cannot write " + output + ".png");
    }
    std::ofstream out(output + ".txt", std::ios::binary | std::ios::trunc);
    out << description;
    out.close();
    if (!out) {
        return fail("cannot write " + output + ".txt");
    }
    return 0;
}
