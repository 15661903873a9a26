#include "support/TestFonts.h"

#include "framework/Environment.h"
#include "framework/ResourceManager.h"
#include "support/PngWriter.h"
#include "support/RecordingVideo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace zeltest {

namespace {

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

} // namespace

bool loadTestFonts(const std::vector<TestFont>& fonts) {
    std::string manifest = "<ResourceManifest><resources id=\"fonts\">";
    for (const TestFont& font : fonts) {
        const std::filesystem::path folder = std::filesystem::path(font.path).parent_path();
        if (!folder.empty()) {
            std::filesystem::create_directories(folder);
        }
        const auto pixels = static_cast<std::size_t>(font.sheetWidth * font.sheetHeight);
        if (!writeRgbaPng(font.path + ".png", font.sheetWidth, font.sheetHeight,
                          std::vector<std::uint32_t>(pixels, 0xFFFFFFFF)) ||
            !writeText(font.path + ".txt", font.description)) {
            return false;
        }
        manifest += "<font id=\"" + font.id + "\" path=\"" + font.path + "\"/>";
    }
    manifest += "</resources></ResourceManifest>";
    if (!writeText("testfonts.xml", manifest)) {
        return false;
    }
    Tarn::ResourceManager* resources = Tarn::env().getResourceManager();
    return resources != nullptr && resources->parseResourceFile("testfonts.xml", "", nullptr) &&
           resources->loadResourceGroup("fonts");
}

std::vector<platform::TextureId> texturesMade(const RecordingVideoDevice& device) {
    std::vector<platform::TextureId> made;
    for (const RecordingVideoDevice::Texture& t : device.textures) {
        made.push_back(t.id);
    }
    return made;
}

std::vector<DrawnQuad> drawnQuads(const RecordingVideoDevice& device, float sheetWidth,
                                  const std::vector<platform::TextureId>& only) {
    const auto fromSheet = [&only](const RecordingVideoDevice::Draw& draw) {
        return only.empty() ||
               std::any_of(only.begin(), only.end(), [&draw](const platform::TextureId& id) {
                   return id.name == draw.texture.name && id.generation == draw.texture.generation;
               });
    };
    std::vector<DrawnQuad> quads;
    for (const RecordingVideoDevice::Draw& draw : device.draws) {
        if (draw.vertices.size() != 4 || !fromSheet(draw)) {
            continue;
        }
        float first[4];
        float last[4];
        draw.world.transform(draw.vertices[0].x, draw.vertices[0].y, 0.0f, first);
        draw.world.transform(draw.vertices[3].x, draw.vertices[3].y, 0.0f, last);
        quads.push_back({std::min(first[0], last[0]), std::min(first[1], last[1]),
                         std::max(first[0], last[0]), std::max(first[1], last[1]),
                         draw.vertices[0].u * sheetWidth});
    }
    return quads;
}

testing::AssertionResult quadAt(const DrawnQuad& quad, float left, float top, float right,
                                float bottom, float sourceX) {
    auto same = [](float a, float b) { return std::fabs(a - b) <= 1e-3f; };
    if (same(quad.left, left) && same(quad.top, top) && same(quad.right, right) &&
        same(quad.bottom, bottom) && same(quad.sourceX, sourceX)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "the quad of sheet x " << quad.sourceX << " lies at (" << quad.left << ", "
           << quad.top << ") - (" << quad.right << ", " << quad.bottom << "), not sheet x "
           << sourceX << " at (" << left << ", " << top << ") - (" << right << ", " << bottom
           << ")";
}

std::vector<TestFont> parseErrorFonts(const std::vector<float>& moreScales) {
    const std::string glyphs = "Define CharList\r\n('P', 'Z', 'L', 'Y')\r\n"
                               "Define WidthList\r\n(10, 11, 12, 13)\r\n"
                               "Define RectList\r\n((0,0,10,20),(10,0,11,20),(21,0,12,20),"
                               "(33,0,13,20))\r\n"
                               "Define OffsetList\r\n((0,0),(0,0),(0,0),(0,0))\r\n";
    const auto scaled = [&glyphs](float scale) {
        std::ostringstream text;
        text << glyphs << "LayerSetScale 0 " << scale << ";\r\n";
        return text.str();
    };
    std::vector<TestFont> fonts = {{"FONT_WONB18", "fonts/A", 64, 32, glyphs},
                                   {"FONT_WONB26", "fonts/B", 64, 32, scaled(1.5f)}};
    const char* more[][2] = {{"FONT_BONG36", "fonts/C"}, {"FONT_W52", "fonts/D"}};
    for (std::size_t i = 0; i < moreScales.size() && i < std::size(more); ++i) {
        fonts.push_back({more[i][0], more[i][1], 64, 32, scaled(moreScales[i])});
    }
    return fonts;
}

testing::AssertionResult parseErrorLinesAt(const std::vector<DrawnQuad>& quads, float scale,
                                           float width, float height, const double (&ys)[4]) {
    const struct {
        float sourceX, glyphWidth, size; // size: the font's layer scale times the text's
    } lines[] = {{0, 10, 1.5f * 1.32f}, {10, 11, 1.1f}, {21, 12, 1.1f}, {33, 13, 1.1f}};
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        const auto& line = lines[i];
        const float y = (1.0f - static_cast<float>(ys[i])) * height;
        int found = 0;
        for (const DrawnQuad& q : quads) {
            const bool placed = q.sourceX == line.sourceX &&
                                std::fabs((q.left + q.right) / 2 - 0.5f * width) <= 0.5f &&
                                std::fabs((q.top + q.bottom) / 2 - y) < 1e-3f;
            if (!placed) {
                continue;
            }
            ++found;
            if (std::fabs(q.right - q.left - line.glyphWidth * line.size * scale) >= 1e-3f ||
                std::fabs(q.bottom - q.top - 20 * line.size * scale) >= 1e-3f) {
                return testing::AssertionFailure()
                       << "line " << i << " is " << q.right - q.left << " by " << q.bottom - q.top
                       << " pixels, not at size " << line.size;
            }
        }
        if (found != 1) {
            return testing::AssertionFailure()
                   << "line " << i << " drawn " << found << " times centred at (" << 0.5f * width
                   << ", " << y << ")";
        }
    }
    return testing::AssertionSuccess();
}

} // namespace zeltest
