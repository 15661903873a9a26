// Draws the game's images from a readable description (see ImageDescription.h) and writes the
// manifest fragment that names them.
//
//   imagegen DESCRIPTION OUTPUT_FOLDER FRAGMENT
//
// Each image becomes OUTPUT_FOLDER/res/images/GROUP/PATH.png, an 8-bit RGBA PNG; FRAGMENT
// lists them by group for the resource manifest, with paths relative to OUTPUT_FOLDER. On
// success the exit status is 0. Otherwise one line on standard error says why, the status is
// not 0 and the fragment is not written, so the build stops and tries again next time.
#include "tools/imagegen/Canvas.h"
#include "tools/imagegen/ImageDescription.h"
#include "tools/imagegen/PngFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "imagegen: %s\n", message.c_str());
    return 1;
}

std::string fragmentText(const std::vector<imagegen::ImageEntry>& images) {
    std::vector<std::string> groups;
    for (const imagegen::ImageEntry& image : images) {
        if (std::find(groups.begin(), groups.end(), image.group) == groups.end()) {
            groups.push_back(image.group);
        }
    }
    // Ids, groups and paths are plain words (letters, digits, '_', '-'): nothing to escape.
    std::ostringstream out;
    out << "<ResourceManifest>\n";
    for (const std::string& group : groups) {
        out << "  <resources id=\"" << group << "\">\n";
        out << "    <SetDefaults idprefix=\"\" path=\"./res/images/" << group << "\"/>\n";
        for (const imagegen::ImageEntry& image : images) {
            if (image.group == group) {
                out << "    <image id=\"" << image.id << "\" path=\"" << image.path << "\""
                    << (image.atStart ? " when=\"start\"" : "") << "/>\n";
            }
        }
        out << "  </resources>\n";
    }
    out << "</ResourceManifest>\n";
    return out.str();
}

bool writeText(const std::filesystem::path& path, const std::string& text, std::string& error) {
    std::error_code failure;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), failure);
    }
    const std::filesystem::path partial = path.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary);
        out << text;
        if (!out.flush()) {
            error = "cannot write " + path.string();
            return false;
        }
    }
    std::filesystem::rename(partial, path, failure);
    if (failure) {
        error = "cannot write " + path.string() + ": " + failure.message();
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: imagegen DESCRIPTION OUTPUT_FOLDER FRAGMENT\n");
        return 2;
    }
    const std::string source = argv[1];
    const std::filesystem::path output = argv[2];
    std::ifstream in(source, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        return fail("cannot read " + source);
    }
    const imagegen::Description description = imagegen::parseDescription(text.str(), source);
    if (!description.error.empty()) {
        return fail(description.error);
    }

    imagegen::RgbaPainter painter;
    for (const imagegen::ImageEntry& image : description.images) {
        const std::vector<std::uint8_t>& rgba = painter.paint(image);
        if (!image.paintedBorder && !imagegen::borderIsClear(rgba, image.width, image.height)) {
            return fail(source + ":" + std::to_string(image.line) + ": the image " + image.id +
                        " paints its outermost pixels; keep them clear or say border=painted");
        }
        const std::filesystem::path folder = output / "res" / "images" / image.group;
        std::error_code failure;
        std::filesystem::create_directories(folder, failure);
        if (failure) {
            return fail("cannot make " + folder.string() + ": " + failure.message());
        }
        std::string error;
        if (!imagegen::writePng((folder / (image.path + ".png")).string(), image.width,
                                image.height, rgba, error)) {
            return fail(error);
        }
    }

    std::string error;
    if (!writeText(argv[3], fragmentText(description.images), error)) {
        return fail(error);
    }
    return 0;
}
