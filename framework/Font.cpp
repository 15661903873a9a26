#include "framework/Font.h"

#include "framework/Environment.h"
#include "framework/Graphics.h"
#include "framework/Image.h"
#include "framework/ResourceLoader.h"
#include "framework/ResourceManager.h"
#include "framework/Storage.h"
#include "framework/TextNumbers.h"
#include "platform/ImageFile.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

namespace Tarn {

namespace {

// The widest advance a glyph may have, in sheet pixels: no sheet the game reads is wider.
constexpr int kMaxAdvance = static_cast<int>(platform::kMaxImageSide);

// A width refused (no whole number, or outside 0 to kMaxAdvance), for the log line.
struct RefusedWidth {
    std::size_t entry; // counted from 1, in the order the widths were read
    std::string text;
};

// The description's lists as read, before they are paired up into glyphs by index. A refused
// width keeps its place, empty, so the entries after it still pair up with their characters.
struct DescriptionLists {
    std::vector<char16_t> characters;
    std::vector<std::optional<int>> widths;
    std::vector<RefusedWidth> refusedWidths;
    std::vector<TarnLib::Rect> rects;
    std::vector<TarnLib::Vector2> offsets;
    std::vector<WideString> kerningPairs;
    std::vector<int> kerningValues;
    // What the reader had to leave out, for the one log line.
    std::vector<std::string> problems;
};

// Truncates toward zero, held at the int range's ends (NaN gives 0): a width beyond the range
// can't be measured in pixels anyway.
int truncated(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

bool inSet(const WideString& set, char16_t unit) {
    for (int i = 0; i < set.length(); ++i) {
        if (set.at(i) == unit) {
            return true;
        }
    }
    return false;
}

// Reads the statements of a description into lists. Every read goes through the cursor's own
// bounded operations, so a text cut off anywhere ends the list or statement it is in; an entry
// that the cut leaves incomplete is dropped and noted.
class DescriptionReader {
public:
    DescriptionReader(const char* utf8Text, Font& font, DescriptionLists& lists)
        : reader_(utf8Text), font_(font), lists_(lists) {}

    // Whether the text holds nothing but white space (a byte-order mark is no content).
    bool isBlank() const { return reader_.text().trim().length() == 0; }

    void readAll() {
        while (!reader_.atEnd()) {
            readStatement();
        }
    }

private:
    void readStatement() {
        const WideString word = reader_.nextTokenUntil(u' ', false).trim();
        if (word.equals("Define")) {
            const WideString name = reader_.nextTokenUntilAny(WideString(" \r\n\t"));
            if (name.equals("CharList")) {
                readCharList();
            } else if (name.equals("WidthList")) {
                readIntList("WidthList", [this](const WideString& entry) { addWidth(entry); });
            } else if (name.equals("RectList")) {
                readPairList("RectList", 4);
            } else if (name.equals("OffsetList")) {
                readPairList("OffsetList", 2);
            } else if (name.equals("KerningPairs")) {
                readKerningPairs();
            } else if (name.equals("KerningValues")) {
                readIntList("KerningValues", [this](const WideString& entry) {
                    lists_.kerningValues.push_back(toInt(entry.utf8()));
                });
            }
        } else if (word.equals("LayerSetScale")) {
            readScale();
        } else if (word.equals("LayerSetSpacing")) {
            font_.spacing = static_cast<float>(toInt(layerValue().utf8()));
        } else if (word.equals("LayerSetCharWidths")) {
            readCharWidths();
        } else {
            passAny(WideString("\r\n"));
        }
    }

    // "LayerSetScale 0 1.5;": the layer word is skipped, the value runs up to ";".
    WideString layerValue() {
        reader_.skipSpaces();
        reader_.skipTo(u' ');
        return reader_.nextTokenUntil(u';', false);
    }

    // "LayerSetScale 0 1.5;". A scale no float can hold ("inf", "nan", "1e99") would make
    // every width meaningless: it is refused and the scale stays as it was.
    void readScale() {
        const WideString text = layerValue();
        const double value = std::atof(text.utf8());
        if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) {
            lists_.problems.push_back("LayerSetScale " + std::string(text.trim().utf8()) +
                                      " refused");
            return;
        }
        font_.scale = static_cast<float>(value);
    }

    // "LayerSetCharWidths 0 (xxxxxx7);" gives the blank a width of 7 and no picture.
    void readCharWidths() {
        reader_.skipSpaces();
        reader_.skipTo(u' ');
        if (!reader_.atEnd() && reader_.text().at(reader_.position()) == u'(') {
            reader_.skip(7);
            const bool closed = reader_.findChar(reader_.position(), false, u')') >= 0;
            const WideString width = reader_.nextTokenUntil(u')', false);
            if (closed) {
                lists_.characters.push_back(u' ');
                addWidth(width);
                lists_.rects.emplace_back(0.0f, 0.0f, 0.0f, 0.0f);
                lists_.offsets.emplace_back(0.0f, 0.0f);
            } else {
                lists_.problems.push_back("LayerSetCharWidths is cut off");
            }
        }
        reader_.skipTo(u';');
    }

    // ('A', 'B', '"', ','): whatever follows each opening quote is an entry.
    void readCharList() {
        const WideString quotes(u"'\"");
        const WideString separators(",)");
        bool closed = false;
        bool cut = false;
        while (passAny(quotes) != 0) {
            if (reader_.atEnd()) {
                cut = true;
                break;
            }
            lists_.characters.push_back(reader_.text().at(reader_.position()));
            reader_.skip(1);
            const char16_t after = passAny(separators);
            if (after != u',') {
                closed = after == u')';
                break;
            }
        }
        endList("CharList", closed, cut);
    }

    // An advance is a whole number of sheet pixels from 0 to kMaxAdvance. Anything else ("nan",
    // "-5", a number beyond the int range) would measure every text that holds the character
    // wrongly: it is refused and noted, and its character gets no glyph.
    void addWidth(const WideString& entry) {
        const std::string text = entry.trim().utf8();
        const bool whole = isWholeNumber(text);
        const int width = whole ? toInt(text) : 0;
        if (whole && width >= 0 && width <= kMaxAdvance) {
            lists_.widths.emplace_back(width);
            return;
        }
        lists_.widths.emplace_back(std::nullopt);
        lists_.refusedWidths.push_back({lists_.widths.size(), text});
    }

    // (10, 11, -3): entries up to each "," and the last one up to ")", each handed to add.
    template <typename Add> void readIntList(const char* name, Add add) {
        bool closed = false;
        bool cut = false;
        if (passAny(WideString("(")) != 0) {
            for (;;) {
                char16_t delimiter = 0;
                const WideString entry = reader_.nextTokenUntilAny(WideString(",)"), &delimiter);
                if (delimiter == 0) {
                    cut = entry.trim().length() > 0;
                    break;
                }
                add(entry);
                if (delimiter == u')') {
                    closed = true;
                    break;
                }
            }
        }
        endList(name, closed, cut);
    }

    // ((x,y,w,h),(x,y,w,h)) or ((x,y),(x,y)): each entry's last integer ends at ")".
    void readPairList(const char* name, int count) {
        bool closed = false;
        bool cut = false;
        if (passAny(WideString("(")) != 0) {
            while (passAny(WideString("(")) != 0) {
                int field[4] = {0, 0, 0, 0};
                for (int i = 0; i < count && !cut; ++i) {
                    const char16_t end = i + 1 < count ? u',' : u')';
                    cut = reader_.findChar(reader_.position(), false, end) < 0;
                    field[i] = toInt(reader_.nextTokenUntil(end, false).utf8());
                }
                if (cut) {
                    break;
                }
                if (count == 4) {
                    // Summed wide: a corner and a size near the int range's ends still add up.
                    lists_.rects.emplace_back(
                        static_cast<float>(field[0]), static_cast<float>(field[1]),
                        static_cast<float>(std::int64_t{field[0]} + field[2]),
                        static_cast<float>(std::int64_t{field[1]} + field[3]));
                } else {
                    lists_.offsets.emplace_back(static_cast<float>(field[0]),
                                                static_cast<float>(field[1]));
                }
                const char16_t after = passAny(WideString(",)"));
                if (after != u',') {
                    closed = after == u')';
                    break;
                }
            }
        }
        endList(name, closed, cut);
    }

    // ("AV", "Te", "\"A"): each pair runs to the next unescaped double quote.
    void readKerningPairs() {
        bool closed = false;
        bool cut = false;
        if (passAny(WideString("\"")) != 0) {
            for (;;) {
                if (reader_.findChar(reader_.position(), true, u'"') < 0) {
                    cut = true;
                    break;
                }
                WideString pair = reader_.nextTokenUntil(u'"', true);
                pair.removeEscapes();
                lists_.kerningPairs.push_back(pair);
                const char16_t after = passAny(WideString("\")"));
                if (after != u'"') {
                    closed = after == u')';
                    break;
                }
            }
        }
        endList("KerningPairs", closed, cut);
    }

    // Every list ends by moving past the next line end.
    void endList(const char* name, bool closed, bool cut) {
        if (!closed) {
            lists_.problems.push_back(std::string(name) + " is cut off before its ')'" +
                                      (cut ? ", its last entry dropped" : ""));
        }
        passAny(WideString("\r\n"));
    }

    // Moves past the next unit of the set; answers it, or 0 when the text ended first.
    char16_t passAny(const WideString& set) {
        const char16_t unit = reader_.readCharIn(set);
        return inSet(set, unit) ? unit : 0;
    }

    WideStringReader reader_;
    Font& font_;
    DescriptionLists& lists_;
};

// "1 entry", "2 entries".
std::string counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : "; ") + part;
    }
    return text;
}

} // namespace

Font::Font(std::string path, ResourceLoader* loader) : Resource(loader, std::move(path)) {
    if (loader != nullptr) {
        sheet_ = loader->createImage(getPath());
    }
}

Font::~Font() = default;

bool Font::load(bool all) {
    if (sheet_ == nullptr) {
        return false;
    }
    // A reset must not move the sheet's count: a font unloaded at one reset and acquired
    // after it would otherwise keep the sheet counted through the next reset, with a texture
    // the reset has made useless.
    const bool sheetLoaded = all ? sheet_->acquire() : sheet_->load(false);
    if (!sheetLoaded) {
        return false;
    }
    readDescriptionFile();
    return true;
}

void Font::unload(bool all) {
    if (sheet_ == nullptr) {
        return;
    }
    if (all) {
        sheet_->release();
    } else {
        sheet_->unload(false);
    }
}

Font::Glyph* Font::addGlyph(char16_t character) {
    Glyph& glyph = glyphs_[character];
    glyph = Glyph();
    if (character < kDirectGlyphs) {
        directGlyphs_[character] = &glyph;
    }
    return &glyph;
}

const Font::Glyph* Font::findGlyph(char16_t character) const {
    if (character < kDirectGlyphs) {
        return directGlyphs_[character];
    }
    auto it = glyphs_.find(character);
    return it == glyphs_.end() ? nullptr : &it->second;
}

bool Font::readDescriptionFile() {
    if (!glyphs_.empty()) {
        return true;
    }
    const std::string file = getPath() + ".txt";
    std::string text;
    std::string reason;
    const HookedRead read =
        readHookedFile(storageXmlFileHooks(), file.c_str(), kResourceFileLimit, text, reason);
    if (read == HookedRead::TooLarge) {
        env().log("Font::readDescriptionFile: %s not read: %s.\n", file.c_str(), reason.c_str());
    }
    if (read != HookedRead::Read) {
        return false;
    }
    readDescription(text.c_str());
    return true;
}

void Font::readDescription(const char* utf8Text) {
    DescriptionLists lists;
    DescriptionReader reader(utf8Text, *this, lists);
    if (reader.isBlank()) {
        lists.problems.push_back("the description is empty");
    }
    reader.readAll();

    // A glyph needs an entry in each of the four lists; a character beyond the shortest of
    // them, or a kerning pair beyond its values, is dropped rather than read out of bounds. A
    // character whose width was refused gets no glyph.
    const std::size_t glyphCount = std::min(
        {lists.characters.size(), lists.widths.size(), lists.rects.size(), lists.offsets.size()});
    for (std::size_t i = 0; i < glyphCount; ++i) {
        if (!lists.widths[i]) {
            continue;
        }
        Glyph* glyph = addGlyph(lists.characters[i]);
        glyph->advance = *lists.widths[i];
        glyph->source = lists.rects[i];
        glyph->offset = lists.offsets[i];
        lineHeight = std::max(lineHeight, glyph->source.bottom - glyph->source.top);
    }
    const std::size_t listed = std::max(
        {lists.characters.size(), lists.widths.size(), lists.rects.size(), lists.offsets.size()});
    if (!lists.refusedWidths.empty()) {
        const RefusedWidth& first = lists.refusedWidths.front();
        const std::size_t count = lists.refusedWidths.size();
        const std::string which =
            "entry " + std::to_string(first.entry) + " (\"" + first.text + "\")";
        lists.problems.push_back(
            (count == 1 ? "width " + which + " refused"
                        : counted(count, "width", "widths") + " refused, the first " + which) +
            ", as a width is a whole number from 0 to " + std::to_string(kMaxAdvance) + ": " +
            (count == 1 ? "its character is" : "their characters are") + " not drawn");
    }
    if (listed > glyphCount) {
        lists.problems.push_back("dropped " + counted(listed - glyphCount, "entry", "entries") +
                                 " beyond the shortest list (" +
                                 std::to_string(lists.characters.size()) + " characters, " +
                                 std::to_string(lists.widths.size()) + " widths, " +
                                 std::to_string(lists.rects.size()) + " rectangles, " +
                                 std::to_string(lists.offsets.size()) + " offsets)");
    }

    const std::size_t pairCount = std::min(lists.kerningPairs.size(), lists.kerningValues.size());
    int shortPairs = 0;
    for (std::size_t j = 0; j < pairCount; ++j) {
        const WideString& pair = lists.kerningPairs[j];
        if (pair.length() < 2) {
            ++shortPairs;
            continue;
        }
        auto first = glyphs_.find(pair.at(0));
        if (first != glyphs_.end()) {
            first->second.kerning[pair.at(1)] = lists.kerningValues[j];
        }
    }
    if (lists.kerningPairs.size() != lists.kerningValues.size()) {
        const std::size_t more = std::max(lists.kerningPairs.size(), lists.kerningValues.size());
        lists.problems.push_back(
            "dropped " + counted(more - pairCount, "kerning entry", "kerning entries") +
            " beyond the shorter list (" + std::to_string(lists.kerningPairs.size()) + " pairs, " +
            std::to_string(lists.kerningValues.size()) + " values)");
    }
    if (shortPairs > 0) {
        lists.problems.push_back(
            "dropped " +
            counted(static_cast<std::size_t>(shortPairs), "kerning pair", "kerning pairs") +
            " of fewer than two characters");
    }

    if (glyphs_.empty()) {
        lists.problems.push_back("the font has no glyphs: its text is not drawn");
    }
    if (!lists.problems.empty()) {
        env().log("Font::readDescription: %s.txt: %s\n", getPath().c_str(),
                  joined(lists.problems).c_str());
    }
}

int Font::getStringWidth(const Font* font, const WideString& text) {
    if (font == nullptr) {
        return 0;
    }
    // Sums run wide and every truncation holds at the int range's ends, so glyphs and
    // kerning near those ends, or a huge scale, give a width at the end of the range rather
    // than an overflow; ordinary fonts measure exactly as in int arithmetic.
    int width = 0;
    const Glyph* previous = nullptr;
    for (int i = 0; i < text.length(); ++i) {
        const char16_t unit = text.at(i);
        const Glyph* glyph = font->findGlyph(unit);
        if (glyph == nullptr) {
            continue;
        }
        if (previous != nullptr) {
            auto kerning = previous->kerning.find(unit);
            if (kerning != previous->kerning.end()) {
                width = truncated(static_cast<double>(width) + kerning->second);
            }
        }
        width = truncated(static_cast<double>(font->spacing) + glyph->advance + width);
        previous = glyph;
    }
    return truncated(font->scale * static_cast<float>(width));
}

float Font::drawString(Graphics& graphics, const Font* font, const WideString& text, float size) {
    if (font == nullptr) {
        return 0.0f;
    }
    // Each glyph is centred on its advance: the origin moves by half this glyph's advance,
    // plus what the previous glyph left over (its other half and the spacing), plus the
    // kerning between the two.
    const float a = font->scale * size;
    Image* sheet = font->getSheet();
    float carry = 0.0f;
    float total = 0.0f;
    const Glyph* previous = nullptr;
    graphics.pushTransform();
    for (int i = 0; i < text.length(); ++i) {
        const char16_t unit = text.at(i);
        const Glyph* glyph = font->findGlyph(unit);
        if (glyph == nullptr) {
            continue;
        }
        float kerning = 0.0f;
        if (previous != nullptr) {
            auto entry = previous->kerning.find(unit);
            if (entry != previous->kerning.end()) {
                kerning = static_cast<float>(entry->second);
            }
        }
        const auto advance = static_cast<float>(glyph->advance);
        const float step = advance * 0.5f * a + kerning + carry;
        graphics.preTranslate(step, 0.0f);
        total += step;
        if (sheet != nullptr) {
            graphics.pushTransform();
            graphics.preScale(a, a);
            graphics.drawImageRect(sheet, glyph->source);
            graphics.popTransform();
        }
        carry = a * (advance - advance * 0.5f + font->spacing);
        previous = glyph;
    }
    graphics.popTransform();
    return total + carry;
}

} // namespace Tarn
