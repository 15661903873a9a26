/*
 * Builds throwaway bitmap fonts on disk, loads them through the framework's resource manager, and
 * later reads back from a recording video device where their glyphs were drawn. A test loads the
 * fonts first, may take the ids of the sheets just made, draws its scene, then turns the recorded
 * draws into screen quads and compares each with the place it expects. The recording device
 * carries the textures and draws between these steps; nothing is kept here.
 */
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
        // A bare file name has an empty parent path, so there is no folder to create.
        const std::filesystem::path folder = std::filesystem::path(font.path).parent_path();
        if (!folder.empty()) {
            std::filesystem::create_directories(folder);
        }
        const auto pixels = static_cast<std::size_t>(font.sheetWidth * font.sheetHeight);
        // White at full opacity has the same value in all four bytes, so the channel order can't
        // matter.
        if (!writeRgbaPng(font.path + ".png", font.sheetWidth, font.sheetHeight,
                          std::vector<std::uint32_t>(pixels, 0xFFFFFFFF)) ||
            !writeText(font.path + ".txt", font.description)) {
            return false;
        }
        // Id and path go into the XML unescaped, so they must hold no quotes, ampersands or angle
        // brackets.
        manifest += "<font id=\"" + font.id + "\" path=\"" + font.path + "\"/>";
    }
    manifest += "</resources></ResourceManifest>";
    if (!writeText("testfonts.xml", manifest)) {
        return false;
    }
    // The manifest must be parsed before its group can be loaded by name; the && keeps that order
    // and stops at the first failure.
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
    // An empty list lets every draw through; otherwise name and generation must both match, so an
    // equal name alone is not enough.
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
        // Vertices 0 and 3 are taken as opposite corners, and min and max sort them even when the
        // world matrix mirrors the quad. A u of 0.25 on a sheet 64 wide gives source x 16.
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

} // namespace zeltest
