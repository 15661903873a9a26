/*
 * Runs the built imagegen program through the shell and checks its exit code, its error text, the
 * manifest fragment and the PNG files it writes. The expected pixels come from the same parser and
 * renderer called in the process, so the comparison covers encoding, storing and decoding rather
 * than the drawing itself. A last test leaves the tool aside: it reads the game's manifest and the
 * fixture folder's, decodes the images they name and holds them against the description sources.
 */
#include "support/Fixtures.h"
#include "support/ShellRun.h"
#include "support/TempDir.h"
#include "tools/imagegen/Canvas.h"
#include "tools/imagegen/ImageDescription.h"

#include <SDL_image.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/wait.h>
#include <tinyxml.h>
#include <vector>

namespace {

struct ToolRun {
    int status;
    std::string errors;
};

// The arguments reach the shell unquoted, so the caller separates them by spaces and each path in
// them must be one plain shell word. The error file is read only after std::system returns, when
// the tool has finished writing it.
ToolRun imagegenRun(const zeltest::TempDir& dir, const std::string& arguments) {
    const std::string errors = dir.file("stderr.txt");
    const std::string command =
        zeltest::shellWord(std::string(ZEL_BINARY_DIR) + "/tools/imagegen/imagegen") + " " +
        arguments + " 2>" + zeltest::shellWord(errors);
    const int result = std::system(command.c_str());
    // std::system gives a wait status, not the exit code itself, so it has to be unpacked before
    // it can be compared with 1. -1 marks a shell that did not exit normally.
    return {WIFEXITED(result) ? WEXITSTATUS(result) : -1, zeltest::readFile(errors)};
}

// The defaults describe a file that could not be loaded. An image in another pixel format keeps
// its size but has rgba false and no pixels, so check rgba before using them.
struct Decoded {
    int width = 0;
    int height = 0;
    bool rgba = false; // 32 bits per pixel with an alpha channel
    std::vector<std::uint8_t> pixels;
};

// Decodes a PNG with SDL_image, as the game loads its images.
Decoded decode(const std::string& path) {
    Decoded result;
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(IMG_Load(path.c_str()),
                                                                     SDL_FreeSurface);
    if (!surface) {
        return result;
    }
    result.width = surface->w;
    result.height = surface->h;
    // Four bytes per pixel is not enough: such a format may carry an unused byte instead of alpha,
    // which shows as a zero Amask.
    result.rgba = surface->format->BytesPerPixel == 4 && surface->format->Amask != 0;
    if (!result.rgba) {
        return result;
    }
    result.pixels.resize(static_cast<std::size_t>(surface->w) *
                         static_cast<std::size_t>(surface->h) * 4);
    std::uint8_t* out = result.pixels.data();
    for (int y = 0; y < surface->h; ++y) {
        // Rows are pitch bytes apart, which can be more than 4 * w when the surface pads them.
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < surface->w; ++x, out += 4) {
            Uint32 value;
            // SDL_GetRGBA takes the pixel as one integer and splits it by the format's masks, so
            // the output is in R, G, B, A order whatever the surface's own byte order.
            std::memcpy(&value, row + 4 * x, 4);
            SDL_GetRGBA(value, surface->format, out, out + 1, out + 2, out + 3);
        }
    }
    return result;
}

TEST(ImageGen, DrawsEachImageAndListsItByGroupForTheManifest) {
    zeltest::TempDir dir;
    // The three images cover the ways a group and a path are settled. RING overrides the group for
    // itself alone, so IMAGE_BAR falls back to common and is listed next to IMAGE_DOT. Without
    // path= the file name comes from the id: IMAGE_DOT gives dot, RING gives ring.
    const std::string text =
        "group common\n"
        "image IMAGE_DOT size=12x10 when=start\n"
        "    circle 6 5 3 fill=radial(#ffffff,#2060c0,5,4,3) glow=#ffd04080/1.5\n"
        "image RING size=16x16 group=world\n"
        "    circle 8 8 5 fill=none outline=#ff0000/2\n"
        "image IMAGE_BAR size=4x4 path=bar border=painted\n"
        "    rect 0 0 4 4 fill=#00ff00\n";
    const std::string description = dir.write("images.txt", text);
    const std::string fragment = dir.file("out/images.xml");
    const ToolRun run = imagegenRun(dir, description + " " + dir.file("program") + " " + fragment);
    ASSERT_EQ(run.status, 0) << run.errors;

    EXPECT_EQ(zeltest::readFile(fragment),
              "<ResourceManifest>\n"
              "  <resources id=\"common\">\n"
              "    <SetDefaults idprefix=\"\" path=\"./res/images/common\"/>\n"
              "    <image id=\"IMAGE_DOT\" path=\"dot\" when=\"start\"/>\n"
              "    <image id=\"IMAGE_BAR\" path=\"bar\"/>\n"
              "  </resources>\n"
              "  <resources id=\"world\">\n"
              "    <SetDefaults idprefix=\"\" path=\"./res/images/world\"/>\n"
              "    <image id=\"RING\" path=\"ring\"/>\n"
              "  </resources>\n"
              "</ResourceManifest>\n");

    // The files hold exactly what was painted, as 8-bit RGBA.
    const imagegen::Description parsed = imagegen::parseDescription(text, "images.txt");
    // In the order of the description, not of the fragment, because the loop pairs them with
    // parsed.images by index. An image added to the text needs its file added here.
    const char* files[] = {"program/res/images/common/dot.png", "program/res/images/world/ring.png",
                           "program/res/images/common/bar.png"};
    for (std::size_t i = 0; i < parsed.images.size(); ++i) {
        const imagegen::ImageEntry& image = parsed.images[i];
        const Decoded decoded = decode(dir.file(files[i]));
        EXPECT_EQ(decoded.width, image.width) << files[i];
        EXPECT_EQ(decoded.height, image.height) << files[i];
        // Stops here for a failed decode, whose pixel list is empty and would only add a long,
        // useless mismatch.
        ASSERT_TRUE(decoded.rgba) << files[i];
        EXPECT_EQ(decoded.pixels, imagegen::render(image).toRgba8()) << files[i];
    }
}

TEST(ImageGen, RefusesABadDescriptionWithoutWritingTheFragment) {
    zeltest::TempDir dir;
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"image A size=8x8\n    circle 4 4 fill=#fff\n", ":2: circle takes 3 numbers"},
        {"image A size=8x8\n    circle 4 4 2 fill=#fff\nimage B size=8x8\n    circle 4 7 2 "
         "fill=#fff\n",
         ":3: the image B paints its outermost pixels; keep them clear or say border=painted"},
    };
    for (const auto& c : cases) {
        const std::string description = dir.write("bad.txt", c.text);
        const ToolRun run =
            imagegenRun(dir, description + " " + dir.file("program") + " " + dir.file("f.xml"));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors, "imagegen: " + description + c.error + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir.file("f.xml")));
    }
    const ToolRun missing = imagegenRun(dir, dir.file("none.txt") + " " + dir.file("program") +
                                                 " " + dir.file("f.xml"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.errors, "imagegen: cannot read " + dir.file("none.txt") + "\n");
}

struct ManifestImage {
    std::string group;
    std::string file;
};

// The image entries of a manifest with the files they name, by the manifest's path rules.
std::map<std::string, ManifestImage> manifestImages(const std::string& manifest,
                                                    const std::string& base) {
    std::map<std::string, ManifestImage> images;
    TiXmlDocument document;
    EXPECT_TRUE(document.LoadFile(manifest.c_str())) << manifest;
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr) {
        return images;
    }
    for (const TiXmlElement* group = root->FirstChildElement("resources"); group != nullptr;
         group = group->NextSiblingElement("resources")) {
        // Declared inside the group loop, so defaults never carry over from one group to the next.
        std::string idPrefix;
        std::string pathPrefix;
        for (const TiXmlElement* entry = group->FirstChildElement(); entry != nullptr;
             entry = entry->NextSiblingElement()) {
            // Defaults apply to the entries after them, and a later SetDefaults replaces both
            // values: an attribute it leaves out becomes empty instead of keeping the earlier one.
            if (entry->ValueStr() == "SetDefaults") {
                idPrefix = entry->Attribute("idprefix") ? entry->Attribute("idprefix") : "";
                pathPrefix = entry->Attribute("path") ? entry->Attribute("path") : "";
                if (pathPrefix.empty() || pathPrefix.back() != '/') {
                    pathPrefix += "/";
                }
                // With the slash added and the leading "./" dropped, "./res/images/common" becomes
                // "res/images/common/", ready to follow a base that ends in a slash.
                if (pathPrefix.rfind("./", 0) == 0) {
                    pathPrefix.erase(0, 2);
                }
            } else if (entry->ValueStr() == "image") {
                images[idPrefix + entry->Attribute("id")] = {
                    group->Attribute("id"), base + pathPrefix + entry->Attribute("path") + ".png"};
            }
        }
    }
    return images;
}

// Every image the game's manifest and the fixture folder's manifest name is a PNG that decodes
// to 8-bit RGBA; the ones described here have their described size, group and transparent
// margin. The test groups ("fixtures" and the test worlds' own) are named by the fixture
// folder's manifest alone.
TEST(GameImages, EveryNamedImageIsAnRgbaPngOfItsDescribedSize) {
    std::map<std::string, ManifestImage> images =
        manifestImages(ZEL_PROGRAM_DIR "/res/resources.xml", ZEL_PROGRAM_DIR "/");
    const std::map<std::string, ManifestImage> fixtures =
        manifestImages(zeltest::fixtureManifest(), ZEL_FIXTURE_DIR "/");
    std::set<std::string> testGroups;
    for (const auto& [id, image] : fixtures) {
        testGroups.insert(image.group);
    }
    // Also proves that the fixture manifest was read; with no groups the loop below would pass
    // without checking anything.
    EXPECT_TRUE(testGroups.count("fixtures") == 1);
    // Has to come before the merge below, after which the fixtures' own images would be in this
    // map and fail the check.
    for (const auto& [id, image] : images) {
        EXPECT_EQ(testGroups.count(image.group), 0u) << id << " is in the game's manifest";
    }
    for (const auto& [id, image] : fixtures) {
        // emplace leaves an existing entry alone and reports false, which reveals an id that both
        // manifests use.
        EXPECT_TRUE(images.emplace(id, image).second) << id << " is named twice";
    }

    std::map<std::string, Decoded> decoded;
    for (const auto& [id, image] : images) {
        decoded[id] = decode(image.file);
        EXPECT_TRUE(decoded[id].rgba) << id << ": " << image.file;
    }

    for (const char* source :
         {ZEL_SOURCE_DIR "/data/images/common.txt", ZEL_SOURCE_DIR "/data/fixtures/images.txt",
          ZEL_SOURCE_DIR "/data/menu/images.txt"}) {
        const imagegen::Description description =
            imagegen::parseDescription(zeltest::readFile(source), source);
        ASSERT_EQ(description.error, "");
        for (const imagegen::ImageEntry& entry : description.images) {
            // Must precede the lookups by id, since operator[] would quietly add an empty entry
            // for a missing one.
            ASSERT_EQ(images.count(entry.id), 1u) << entry.id;
            EXPECT_EQ(images[entry.id].group, entry.group) << entry.id;
            const Decoded& image = decoded[entry.id];
            EXPECT_EQ(image.width, entry.width) << entry.id;
            EXPECT_EQ(image.height, entry.height) << entry.id;
            // The margin can only be tested on decoded pixels; an image without them has already
            // failed above.
            if (!entry.paintedBorder && image.rgba) {
                EXPECT_TRUE(imagegen::borderIsClear(image.pixels, image.width, image.height))
                    << entry.id;
            }
        }
    }
    for (const char* eye : {"IMAGE_EYE_OPEN", "IMAGE_EYE_CLOSED", "IMAGE_EYE_PUPIL"}) {
        // A missing eye also fails here: operator[] then yields an entry whose group is empty.
        EXPECT_EQ(images[eye].group, "common") << eye;
    }
}

} // namespace
