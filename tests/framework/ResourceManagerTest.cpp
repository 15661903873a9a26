/*
 * Exercises how manifests and string tables become groups of images, sounds and fonts, how
 * reference counts decide when a texture lives, and how loading is shared between the loader
 * thread and the main thread. A typical test writes files into its working folder, builds a
 * manager through the fixture, reads a manifest, loads or unloads a group, and then compares
 * counts, the textures recorded by the video device and the printed text. A manager reads its
 * string tables when it is built and a manifest path once, so files must be written before either
 * step. Tests about resets and start-up go through the environment's own manager instead of the
 * fixture's.
 */
#include "framework/ResourceManager.h"

#include "framework/FileCipher.h"
#include "framework/Font.h"
#include "framework/Game.h"
#include "framework/ResourceGroup.h"
#include "framework/SoundPlayer.h"
#include "framework/windows/WinEnvironment.h"
#include "framework/windows/WinGraphics.h"
#include "framework/windows/WinImage.h"
#include "framework/windows/WinResourceLoader.h"
#include "framework/windows/WinSound.h"
#include "physics/BoundaryDef.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/FakeSoundEngine.h"
#include "support/FileOpens.h"
#include "support/HeadlessTest.h"
#include "support/HeldLoads.h"
#include "support/PngWriter.h"
#include "support/RecordingVideo.h"
#include "support/TempDir.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Tarn::ResourceManager;
using Tarn::winEnv;
using Tarn::WinImage;
using zeltest::StdoutCapture;
using zeltest::withoutTimePrefixes;

// The cast is unchecked. It holds because the images in these tests come from WinResourceLoader,
// or from SlowImageLoader, whose images derive from WinImage too. A null pointer stays null, so a
// missing image can be passed through and tested afterwards.
WinImage* winImage(Tarn::Image* image) {
    return static_cast<WinImage*>(image);
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Describes the glyphs A and V, with widths 10 and 11. The second rectangle starts at x 12 and is
// 11 wide, so the two reach x 23 and y 20, which fits the 32 pixel sheets the tests write. The
// rectangles' height of 20 is the line height the font test expects.
const char* const kTwoGlyphs = "Define CharList\r\n('A', 'V')\r\n"
                               "Define WidthList\r\n(10, 11)\r\n"
                               "Define RectList\r\n((0,0,10,20),(12,0,11,20))\r\n"
                               "Define OffsetList\r\n((0,0),(0,0))\r\n";

// An environment over a recording device in a fresh working folder, so the device layer,
// the storage and the main thread are real. Most tests use a loader and manager of their own
// (with the languages they need and a fake sound engine); the device's reset handling works
// on the environment's own manager.
class ResourceTest : public zeltest::HeadlessTest {
protected:
    // An environment is already running when a test body begins. A test that needs its own game
    // object or config.txt in place at the start therefore has to stop this environment first and
    // then start another one.
    ResourceTest() { initEnvironment(); }
    // The manager and loader of the test go before the environment.
    void TearDown() override {
        // The manager was given a plain pointer to the loader, and the loader was given the
        // environment's device layer, so they are taken down in the reverse of the order in which
        // they were built. Releasing the loader first would leave the manager's pointer dangling
        // while its resources go.
        resources.reset();
        loader.reset();
        HeadlessTest::TearDown();
    }

    void initEnvironment() {
        StdoutCapture quiet;
        startEnvironment(968, 726, "caption");
    }

    // A loader and manager with these languages; what the manager printed while reading its
    // string tables is kept.
    ResourceManager& manager(const std::string& language = "en", const std::string& fallback = "") {
        // The old manager must go before the next line replaces the loader, because that
        // assignment destroys the loader it points to. It also ends the life of the reference an
        // earlier call returned, so a test must go on with the new one.
        resources.reset();
        loader = std::make_unique<Tarn::WinResourceLoader>(language, fallback, winEnv().d3d());
        loader->setSoundEngine(&sounds);
        // The constructor below reads the string tables, so files under properties/ have to be
        // written before this helper is called. Their messages end up in printed, not in the
        // captures a test sets up later.
        StdoutCapture capture;
        resources = std::make_unique<ResourceManager>(loader.get(), nullptr, language, fallback);
        printed = capture.text();
        return *resources;
    }

    // Writes the manifest and reads it with the base folder; answers what the read printed.
    std::string parse(const std::string& manifest, const std::string& base = "",
                      const std::string& name = "res/resources.xml") {
        // Needs a manager made by manager() beforehand, since resources is used without a check.
        // Calling it twice with one name on the same manager would rewrite the file but read
        // nothing the second time. Manifests that are expected to fail are given to
        // parseResourceFile directly, because a false result here fails the test.
        folder.write(name, manifest);
        StdoutCapture capture;
        EXPECT_TRUE(resources->parseResourceFile(name, base, nullptr));
        return withoutTimePrefixes(capture.text());
    }

    // A square one-colour PNG below the working folder.
    void png(const std::string& name, std::uint32_t argb = 0xFF00FF00, int size = 8) {
        // The empty write puts the file in place first, together with a folder such as res/ that
        // may not be there yet; the PNG writer then overwrites it. Colours are given as alpha,
        // red, green, blue, so the default 0xFF00FF00 is opaque green.
        folder.write(name, "");
        // A failed assertion here leaves just this helper, not the test that called it; the test
        // goes on and is marked as failed.
        ASSERT_TRUE(zeltest::writeRgbaPng(folder.file(name), size, size,
                                          std::vector<std::uint32_t>(size * size, argb)));
    }

    zeltest::RecordingVideoDevice& device() { return video.device(); }
    // Counts textures made minus textures released over the device's whole life. A texture that
    // appears twice among the released ones lowers the result twice, so with 2 made and 3 released
    // the answer is -1, and a comparison with the expected number fails instead of hiding it.
    int liveTextures() {
        return static_cast<int>(device().textures.size() - device().released.size());
    }
    // Compares by the id's name, so a test must copy the id before the step that is meant to drop
    // the texture. Asking the image afterwards would give the new texture, or a null one.
    bool released(platform::TextureId texture) {
        for (const platform::TextureId& id : device().released) {
            if (id.name == texture.name) {
                return true;
            }
        }
        return false;
    }

    // Declared ahead of the loader, which keeps a pointer to it: members are destroyed in reverse
    // order, so the fake engine outlives both the loader and the manager.
    zeltest::FakeSoundEngine sounds;
    std::unique_ptr<Tarn::WinResourceLoader> loader;
    std::unique_ptr<ResourceManager> resources;
    std::string printed;
};

// A path is the base folder, the current default path and the entry's own path joined with forward
// slashes. DEEP becomes X/ plus ./res/ui plus sub\deep, which gives X/res/ui/sub/deep. A default
// of "." or "" adds nothing, a trailing separator is not doubled, and a SetDefaults element holds
// until the next one. Element names match in either case, and the element named other makes no
// group.
TEST_F(ResourceTest, PathsJoinTheBaseFolderTheDefaultsAndTheEntry) {
    ResourceManager& rm = manager();
    const std::string out = parse(R"(<ResourceManifest>
        <resources id="paths">
            <image id="PLAIN" path="plain"/>
            <SetDefaults idprefix="UI_" path="./res/ui"/>
            <image id="PANEL" path="panel"/>
            <image id="DEEP" path="sub\deep"/>
            <SetDefaults idprefix="" path="."/>
            <sound id="DOT" path="dot"/>
            <SetDefaults idprefix="B_" path=".\res"/>
            <image id="BACK" path="back"/>
            <SetDefaults idprefix="" path="res\fonts\"/>
            <font id="FONT" path="f"/>
            <setdefaults path=""/>
            <IMAGE id="EMPTY" path="empty"/>
        </resources>
        <other id="ignored"><image id="NO" path="no"/></other>
    </ResourceManifest>)",
                                  "X/");
    EXPECT_EQ(out, "");
    struct Case {
        const char* id;
        const char* path;
    };
    for (const Case& c : {Case{"PLAIN", "X/plain"}, Case{"UI_PANEL", "X/res/ui/panel"},
                          Case{"UI_DEEP", "X/res/ui/sub/deep"}, Case{"B_BACK", "X/res/back"},
                          Case{"EMPTY", "X/empty"}}) {
        Tarn::Image* image = rm.getImage(c.id);
        ASSERT_NE(image, nullptr) << c.id;
        EXPECT_EQ(image->getPath(), c.path);
        EXPECT_EQ(image->getReferenceCount(), 0) << "nothing loads while reading";
        EXPECT_EQ(image->getWidth(), -1);
    }
    ASSERT_NE(rm.getSound("DOT"), nullptr);
    EXPECT_EQ(rm.getSound("DOT")->getPath(), "X/dot");
    ASSERT_NE(rm.getFont("FONT"), nullptr);
    EXPECT_EQ(rm.getFont("FONT")->getPath(), "X/res/fonts/f");
    EXPECT_EQ(rm.getGroupIds(), std::vector<std::string>{"paths"});
    // The group lists its paths in manifest order across the kinds, which is why the sound X/dot
    // stands between two images.
    EXPECT_EQ(rm.findGroup("paths")->paths(),
              (std::vector<std::string>{"X/plain", "X/res/ui/panel", "X/res/ui/sub/deep", "X/dot",
                                        "X/res/back", "X/res/fonts/f", "X/empty"}));
}

// For an entry, the attribute of the language wins, then that of the fallback, then path. With de
// and en, the entry EN has no de attribute and so takes only_en. With fr and no fallback, NONE has
// nothing left to use and is skipped with a message, so its id stays unknown.
TEST_F(ResourceTest, LanguageAttributesChooseTheEntrysPath) {
    const std::string manifest = R"(<m><resources id="lang">
        <image id="BOTH" path="both" de="both_de" en="both_en"/>
        <image id="EN" path="plain_en" en="only_en"/>
        <image id="PLAIN" path="plain"/>
        <image id="NONE" de="none_de"/>
    </resources></m>)";
    struct Case {
        const char* language;
        const char* fallback;
        std::vector<std::pair<const char*, const char*>> paths; // id, path; null path: none
        const char* printed;
    };
    const Case cases[] = {
        {"de",
         "en",
         {{"BOTH", "both_de"}, {"EN", "only_en"}, {"PLAIN", "plain"}, {"NONE", "none_de"}},
         ""},
        {"fr",
         "",
         {{"BOTH", "both"}, {"EN", "plain_en"}, {"PLAIN", "plain"}, {"NONE", nullptr}},
         "ResourceManager::parseResourceFile: image entry NONE in group lang has no path; "
         "skipped.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // A fresh manager for each case is needed for more than the languages: the manifest has
        // the same name in both, and a manager that had read it would not read it again.
        ResourceManager& rm = manager(c.language, c.fallback);
        EXPECT_EQ(parse(manifest), c.printed);
        for (const auto& [id, path] : c.paths) {
            // Looking up an id that was skipped prints a warning, which is expected here and kept
            // out of the test's output.
            StdoutCapture quiet;
            Tarn::Image* image = rm.getImage(id);
            if (path == nullptr) {
                EXPECT_EQ(image, nullptr) << id;
            } else {
                ASSERT_NE(image, nullptr) << id;
                EXPECT_EQ(image->getPath(), path);
            }
        }
    }
}

// The variant of the language is tried first, then that of the fallback, then the plain name.
// Empty files are enough for the first part, as just the chosen name is compared. In the last case
// x.de.png exists but is passed over, because de is neither the language nor the fallback of that
// loader.
TEST_F(ResourceTest, ImageFilesAreTriedByLanguageThenPlain) {
    struct Case {
        const char* language;
        const char* fallback;
        std::vector<std::string> files;
        const char* found;
    };
    const Case cases[] = {
        {"de", "en", {"x.png"}, "x.png"},
        {"de", "en", {"x.en.png", "x.png"}, "x.en.png"},
        {"de", "en", {"x.de.png", "x.en.png", "x.png"}, "x.de.png"},
        {"de", "en", {}, "x.png"}, // the plain file unchecked when no variant opens
        {"en", "", {"x.de.png", "x.png"}, "x.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + "/" + c.fallback);
        zeltest::TempDir files(true);
        for (const std::string& file : c.files) {
            files.write(file, "");
        }
        Tarn::WinResourceLoader variants(c.language, c.fallback, winEnv().d3d());
        EXPECT_EQ(variants.findImageFile("x"), c.found);
    }

    // The image loads from the variant found: red in x.en.png, blue in x.png.
    device().keepTexturePixels = true;
    png("x.en.png", 0xFFFF0000);
    png("x.png", 0xFF0000FF);
    // There is no x.de.png in this folder, so the search falls through to the English variant even
    // though the plain file is there as well.
    manager("de", "en");
    parse(R"(<m><resources id="g"><image id="X" path="x"/></resources></m>)");
    EXPECT_TRUE(resources->loadResourceGroup("g"));
    Tarn::Image* image = resources->getImage("X");
    ASSERT_NE(image, nullptr);
    ASSERT_FALSE(device().textures.empty());
    const std::vector<std::uint8_t>& rgba = device().textures.back().rgba;
    // The first four bytes are the top left pixel as red, green, blue, alpha. The file's
    // 0xFFFF0000 arrives as FF 00 00 FF; the blue of the plain file would have arrived as 00 00 FF
    // FF.
    EXPECT_EQ((std::vector<std::uint8_t>(rgba.begin(), rgba.begin() + 4)),
              (std::vector<std::uint8_t>{0xFF, 0, 0, 0xFF}));
}

// Resources are kept by path, so the ids SHARED and B_SHARED lead to one image whose count is the
// number of loaded groups that hold it. It goes from 1 to 2 when b loads, back to 1 when a is
// unloaded, and the texture is dropped at 0. ONLY belongs to a alone and loses its texture at
// once.
TEST_F(ResourceTest, GroupsSharingAnImageHoldItWhileEitherIsLoaded) {
    png("res/shared.png");
    png("res/only.png", 0xFF0000FF, 16);
    ResourceManager& rm = manager();
    parse(R"(<m>
        <resources id="a"><SetDefaults idprefix="" path="res"/>
            <image id="SHARED" path="shared"/><image id="ONLY" path="only"/></resources>
        <resources id="b"><SetDefaults idprefix="B_" path="res"/>
            <image id="SHARED" path="shared"/></resources>
    </m>)");
    Tarn::Image* shared = rm.getImage("SHARED");
    ASSERT_EQ(shared, rm.getImage("B_SHARED")) << "one resource per path";
    Tarn::Image* only = rm.getImage("ONLY");

    EXPECT_TRUE(rm.loadResourceGroup("a"));
    EXPECT_TRUE(rm.loadResourceGroup("b"));
    EXPECT_EQ(shared->getReferenceCount(), 2);
    EXPECT_EQ(liveTextures(), 2) << "loaded once";
    EXPECT_EQ(only->getWidth(), 16);
    EXPECT_FALSE(winImage(only)->isScaled());

    const Tarn::WinTexture* texture = winImage(shared)->getTexture();
    ASSERT_NE(texture, nullptr);
    rm.unloadResourceGroup("a");
    EXPECT_EQ(shared->getReferenceCount(), 1);
    // The same pointer as before shows that the texture was kept, not dropped and made again, when
    // one of its two groups went.
    EXPECT_EQ(winImage(shared)->getTexture(), texture);
    EXPECT_EQ(winImage(only)->getTexture(), nullptr);
    EXPECT_EQ(only->getWidth(), 16) << "the size outlives the texture";

    rm.unloadResourceGroup("b");
    EXPECT_EQ(shared->getReferenceCount(), 0);
    EXPECT_EQ(winImage(shared)->getTexture(), nullptr);
    EXPECT_EQ(liveTextures(), 0);
    rm.unloadResourceGroup("b"); // a release at count 0 does nothing
    EXPECT_EQ(shared->getReferenceCount(), 0);
}

// An image that takes its time loading: the clock moves on meanwhile, as a decode would let it,
// and its load ends only once the environment is stopping, so that a close is answered while
// the group still loads however fast or slow the machine runs the threads.
class SlowImage : public WinImage {
public:
    SlowImage(Tarn::ResourceLoader* loader, const std::string& path, platform::ManualClock& clock)
        : WinImage(loader, path), clock_(clock) {}
    bool load(bool) override {
        clock_.advance(25);
        // Something other than the thread running this load must notice the close, or the wait
        // would never end. The test thus passes only if images load on another thread while the
        // one that called loadResourceGroup keeps handling events.
        while (!winEnv().isStopping()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

private:
    platform::ManualClock& clock_;
};

class SlowImageLoader : public Tarn::WinResourceLoader {
public:
    SlowImageLoader(platform::ManualClock& clock)
        : WinResourceLoader("en", "", winEnv().d3d()), clock_(clock) {}
    // The manager asks its loader for the image objects, so overriding this one method puts slow
    // images behind an ordinary manifest. The clock is held by reference and belongs to the
    // fixture, which outlives the loader and the images.
    std::unique_ptr<Tarn::Image> createImage(const std::string& path) override {
        return std::make_unique<SlowImage>(this, path, clock_);
    }

private:
    platform::ManualClock& clock_;
};

// While the main thread loads a group (a world's, at its entry) the window stays alive: frames
// are shown once a frame period has passed, and a close is answered, stopping the load at the
// next image; the images that have not started loading stay unloaded.
TEST_F(ResourceTest, WhileAGroupLoadsTheWindowShowsFramesAndAnswersAClose) {
    winEnv().setTargetFps(100);
    SlowImageLoader slow(clock);
    // Declared after the loader it points to, so it is destroyed before it. The fixture's own
    // manager is not used in this test.
    ResourceManager rm(&slow, nullptr, "en", "");
    std::string manifest = "<m><resources id=\"g\">";
    // There must be more images than can be loading at one moment. Those under way when the close
    // arrives still finish and are counted, so with too few of them the whole group could end up
    // loaded and the last expectation would fail although the close had worked.
    constexpr int kImages = 24;
    for (int i = 0; i < kImages; ++i) {
        manifest +=
            "<image id=\"I" + std::to_string(i) + "\" path=\"i" + std::to_string(i) + "\"/>";
    }
    folder.write("slow.xml", manifest + "</resources></m>");
    ASSERT_TRUE(rm.parseResourceFile("slow.xml", "", nullptr));
    const int presentsBefore = device().presents;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // The close is already waiting before the load begins, so it has to be picked up from inside
    // loadResourceGroup; nothing else in the test handles events.
    device().post(quit);

    EXPECT_FALSE(rm.loadResourceGroup("g"));
    EXPECT_GT(device().presents, presentsBefore);
    EXPECT_TRUE(winEnv().isStopping());
    // The group is loaded once, so an image's count is 0 or 1 and the sum is the number of images
    // whose load was started. At least one must have started, and at least one must have been left
    // alone.
    int loaded = 0;
    for (int i = 0; i < kImages; ++i) {
        loaded += rm.getImage("I" + std::to_string(i))->getReferenceCount();
    }
    EXPECT_GE(loaded, 1);
    EXPECT_LT(loaded, kImages) << "the close did not stop the load";
}

// A load that fails still takes its count, so that unloading the group later gives back exactly
// what loading took. The group as a whole answers false, but its remaining entries are loaded all
// the same.
TEST_F(ResourceTest, MissingFilesAreReportedAndStillCounted) {
    png("res/good.png");
    ResourceManager& rm = manager();
    parse(R"(<m><resources id="g"><SetDefaults idprefix="" path="res"/>
        <image id="MISSING" path="missing"/>
        <sound id="QUIET" path="quiet"/>
        <image id="GOOD" path="good"/>
    </resources></m>)");
    StdoutCapture capture;
    EXPECT_FALSE(rm.loadResourceGroup("g"));
    const std::string out = withoutTimePrefixes(capture.text());
    EXPECT_TRUE(contains(
        out, "WARNING: the image 'res/missing.png' cannot be read: there is no such file\n"))
        << out;
    EXPECT_TRUE(contains(out, "could not load texture: res/missing.png\n")) << out;
    EXPECT_TRUE(contains(out, "error loading sound 'res/quiet.ogg': No such file or directory\n"))
        << out;
    // The manager was made with en and no fallback, so the sound is looked for under the
    // language's name and then under the plain one, and the error names the plain file.
    EXPECT_EQ(sounds.tried, (std::vector<std::string>{"res/quiet.en.ogg", "res/quiet.ogg"}));

    Tarn::Image* missing = rm.getImage("MISSING");
    EXPECT_EQ(missing->getReferenceCount(), 1);
    EXPECT_EQ(winImage(missing)->getTexture(), nullptr);
    EXPECT_EQ(rm.getSound("QUIET")->getReferenceCount(), 1);
    EXPECT_NE(winImage(rm.getImage("GOOD"))->getTexture(), nullptr) << "the rest still loads";
    rm.unloadResourceGroup("g");
    EXPECT_EQ(missing->getReferenceCount(), 0);
    EXPECT_EQ(liveTextures(), 0);
}

// Only getImage warns about an unknown id. Asking for a sound or a font by an unknown id, asking
// for a resource by an id of another kind, and naming an unknown group are all answered with null,
// false or nothing, without a message.
TEST_F(ResourceTest, UnknownIdsAndGroups) {
    ResourceManager& rm = manager();
    parse(R"(<m><resources id="g">
        <image id="PICTURE" path="res/picture"/><sound id="NOISE" path="res/noise"/>
    </resources></m>)");
    StdoutCapture capture;
    EXPECT_EQ(rm.getImage("NOPE"), nullptr);
    EXPECT_EQ(withoutTimePrefixes(capture.text()),
              "[WARNING: ResourceManager::getImage] image with id NOPE not found\n");

    StdoutCapture silent;
    EXPECT_EQ(rm.getSound("NOPE"), nullptr);
    // This call has to come before the getImage call with the same id. It enters the id without a
    // resource, and that entry is what keeps getImage from warning as it did for NOPE.
    EXPECT_EQ(rm.getFont("FONTLESS"), nullptr);
    EXPECT_EQ(rm.getImage("FONTLESS"), nullptr) << "entered by getFont: no warning";
    EXPECT_EQ(rm.getImage("NOISE"), nullptr) << "a sound is no image";
    EXPECT_EQ(rm.getSound("PICTURE"), nullptr);
    EXPECT_EQ(rm.getFont("PICTURE"), nullptr);
    EXPECT_FALSE(rm.loadResourceGroup("nope"));
    rm.unloadResourceGroup("nope");
    EXPECT_EQ(silent.text(), "");
    EXPECT_EQ(rm.getImage("PICTURE")->getReferenceCount(), 0);
}

TEST_F(ResourceTest, AManifestIsReadOnceAndABadOneChangesNothing) {
    ResourceManager& rm = manager();
    const std::string out = parse(R"(<m>
        <resources><image id="LOST" path="lost"/></resources>
        <RESOURCES id="g">
            <image path="anonymous"/>
            <image id="PATHLESS"/>
            <music id="TUNE" path="tune"/>
            <image id="CLASH" path="res/both"/>
            <sound id="CLASH_SOUND" path="res/both"/>
        </RESOURCES>
    </m>)");
    EXPECT_EQ(out, "ResourceManager::parseResourceFile: a resources element without an id in "
                   "res/resources.xml (line 2); skipped.\n"
                   "ResourceManager::parseResourceFile: image entry (no id) in group g has no id; "
                   "skipped.\n"
                   "ResourceManager::parseResourceFile: image entry PATHLESS in group g has no "
                   "path; skipped.\n"
                   "ResourceManager::parseResourceFile: music entry TUNE in group g is no image, "
                   "sound or font; skipped.\n"
                   "ResourceManager::parseResourceFile: sound entry CLASH_SOUND in group g names "
                   "res/both, which another kind of resource holds; the id names that "
                   "resource.\n");
    // The path appears once although two entries name it, and the refused entries leave no trace
    // in the group.
    EXPECT_EQ(rm.findGroup("g")->paths(), std::vector<std::string>{"res/both"});
    EXPECT_EQ(rm.getSound("CLASH_SOUND"), nullptr);
    {
        StdoutCapture quiet;
        EXPECT_EQ(rm.getImage("TUNE"), nullptr);
    }

    // The same manifest path again: true, and nothing is read.
    folder.write("res/resources.xml", R"(<m><resources id="h"><image id="NEW" path="new"/>
                                         </resources></m>)");
    EXPECT_TRUE(rm.parseResourceFile("res/resources.xml", "", nullptr));
    EXPECT_EQ(rm.findGroup("h"), nullptr);

    // A file that can't be read answers false silently; one that isn't XML says so.
    StdoutCapture capture;
    EXPECT_FALSE(rm.parseResourceFile("res/absent.xml", "", nullptr));
    EXPECT_EQ(capture.text(), "");
    // The resources element is not closed, so the text fails as a whole. The check of the group
    // ids below shows that the group x, which had already been opened, was not added.
    folder.write("res/broken.xml", "<m><resources id=\"x\"></m>");
    StdoutCapture broken;
    EXPECT_FALSE(rm.parseResourceFile("res/broken.xml", "", nullptr));
    EXPECT_TRUE(contains(broken.text(), "ResourceManager::parseResourceFile: res/broken.xml is "
                                        "not well-formed XML"));
    EXPECT_EQ(rm.getGroupIds(), std::vector<std::string>{"g"});

    // A group of the same id from another manifest replaces the group; resources stay.
    folder.write("res/more.xml", R"(<m><resources id="g"><image id="OTHER" path="other"/>
                                    </resources></m>)");
    EXPECT_TRUE(rm.parseResourceFile("res/more.xml", "", nullptr));
    EXPECT_EQ(rm.findGroup("g")->paths(), std::vector<std::string>{"other"});
    // The image from the first manifest is no longer in the group g, but the manager still finds
    // it by its path: replacing a group changes the list and does not destroy the resources.
    EXPECT_NE(rm.findResource("res/both"), nullptr);
}

// 40,000 nested elements overflowed the XML parser's stack; the manifest and the string tables
// are refused unparsed instead, each named, and the game goes on without them.
TEST_F(ResourceTest, AManifestOrStringTableNestedTooDeepIsRefusedByName) {
    std::string deep;
    for (int i = 0; i < 40000; ++i) {
        deep += "<resources>";
    }
    // Written before the manager is made, because the string tables are read in its constructor. A
    // table that is refused does not stop the manager from being built.
    folder.write("properties/text.xml", deep);
    ResourceManager& rm = manager();
    EXPECT_EQ(printed, "ResourceManager::ResourceManager: properties/text.xml nests its elements "
                       "deeper than 64 levels; not read.\n");
    // The elements are never closed, so a parser would have called the text badly formed. Getting
    // the message about depth instead shows that the nesting is measured before the text is
    // parsed.
    folder.write("res/resources.xml", "<m>" + deep);
    StdoutCapture capture;
    EXPECT_FALSE(rm.parseResourceFile("res/resources.xml", "", nullptr));
    EXPECT_EQ(capture.text(), "ResourceManager::parseResourceFile: res/resources.xml nests its "
                              "elements deeper than 64 levels; not read.\n");
    EXPECT_TRUE(rm.getGroupIds().empty());
}

// Within one entry the language's attribute comes first, then the fallback's, then text: HELLO
// gives Hallo, BYE has no de and gives Goodbye, and PLAIN gives its text. Across the files,
// REPLACED is old, sworn and neu, and the one from the language's own table, text.de.xml, wins.
TEST_F(ResourceTest, StringTablesTakeTheLanguageThenTheFallbackThenTheText) {
    folder.write("properties/text.xml", R"(<strings>
        <string id="HELLO" text="Hello" de="Hallo"/>
        <string id="BYE" text="Bye" en="Goodbye"/>
        <string id="PLAIN" text="Plain"/>
        <string id="REPLACED" text="old"/>
        <string text="no id"/>
        <string id="NOTEXT"/>
    </strings>)");
    folder.write("properties/profanity.xml",
                 R"(<list><word id="BAD" text="darn"/><word id="REPLACED" text="sworn"/></list>)");
    // The file starts with a UTF-8 byte order mark, which must not disturb the parse. It stands in
    // an ordinary literal because a raw one would keep the backslashes as text; the compiler joins
    // the two.
    folder.write("properties/text.de.xml", "\xEF\xBB\xBF"
                                           R"(<t><s id="REPLACED" text="neu"/>
                                              <s id="GREETING" text="Grüße"/></t>)");
    ResourceManager& rm = manager("de", "en");
    EXPECT_EQ(withoutTimePrefixes(printed),
              "ResourceManager::ResourceManager: a text in properties/text.xml (line 6) has no "
              "id; skipped.\n"
              "ResourceManager::ResourceManager: a text in properties/text.xml (line 7) has no "
              "text; skipped.\n");
    struct Case {
        const char* id;
        const char* text;
    };
    for (const Case& c : {Case{"HELLO", "Hallo"}, Case{"BYE", "Goodbye"}, Case{"PLAIN", "Plain"},
                          Case{"REPLACED", "neu"}, Case{"BAD", "darn"}}) {
        EXPECT_TRUE(rm.hasString(c.id));
        EXPECT_STREQ(rm.getString(c.id).utf8(), c.text) << c.id;
    }
    const Tarn::WideString greeting = rm.getString("GREETING");
    // The length counts characters, not bytes: the word takes 7 bytes in UTF-8, as its third and
    // fourth letters need two each, but 5 units once converted. The next two lines check those
    // letters at indexes 2 and 3.
    ASSERT_EQ(greeting.length(), 5);
    EXPECT_EQ(greeting.at(2), u'\u00FC');
    EXPECT_EQ(greeting.at(3), u'\u00DF');
    EXPECT_FALSE(rm.hasString("NOTEXT"));

    // The order of these three lines matters. Reading an unknown string enters its id with an
    // empty text, so hasString answers false before the read and true after it.
    EXPECT_FALSE(rm.hasString("MISSING"));
    EXPECT_EQ(rm.getString("MISSING").length(), 0);
    EXPECT_TRUE(rm.hasString("MISSING")) << "entered with the empty text";

    // "id" and "text" are never language attributes, in any case.
    folder.write("properties/text.xml", R"(<s><e id="X" text="text" Text="Text"/></s>)");
    // The language is itself named Text here, so an attribute of that name would be taken as a
    // translation if the reserved names were not excluded. This call also replaces the manager, so
    // rm must not be used beyond this point.
    EXPECT_STREQ(manager("Text", "").getString("X").utf8(), "text");
}

// An image's first acquire loads it and the second just raises the count, so two calls leave a
// count of 2 and a single texture. An acquire that cannot load its file answers false.
TEST_F(ResourceTest, ImagesAreCountedAtEveryAcquireAndLoadedOnce) {
    png("res/loose.png");
    ResourceManager& rm = manager();
    parse(R"(<m><resources id="g"><sound id="NOISE" path="res/noise"/>
        <image id="LOOSE" path="res/loose"/><image id="ABSENT" path="res/absent"/></resources></m>)");

    Tarn::Image* image = rm.getImage("LOOSE");
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->acquire());
    EXPECT_EQ(image->getReferenceCount(), 1);
    EXPECT_NE(winImage(image)->getTexture(), nullptr);
    EXPECT_TRUE(image->acquire());
    EXPECT_EQ(image->getReferenceCount(), 2);
    EXPECT_EQ(liveTextures(), 1);

    StdoutCapture capture;
    EXPECT_EQ(rm.getImage("NOISE"), nullptr) << "a sound's id";
    EXPECT_FALSE(rm.getImage("ABSENT")->acquire());
    EXPECT_TRUE(contains(capture.text(), "could not load texture: res/absent.png\n"));
}

// A font owns its sheet image, and the two share a path: looking up res/fonts/Two gives the font,
// and the sheet is reached through it. The font's load and unload move the sheet's count, while
// the glyphs, once read, outlive the texture.
TEST_F(ResourceTest, AFontLoadsItsSheetAndReadsItsDescriptionOnce) {
    png("res/fonts/Two.png", 0xFFFFFFFF, 32);
    folder.write("res/fonts/Two.txt", kTwoGlyphs);
    folder.write("res/fonts/Sheetless.txt", kTwoGlyphs);
    ResourceManager& rm = manager();
    parse(R"(<m><resources id="fonts"><SetDefaults idprefix="" path="res/fonts"/>
        <font id="TWO" path="Two"/></resources>
        <resources id="broken"><font id="SHEETLESS" path="res/fonts/Sheetless"/></resources>
    </m>)");
    Tarn::Font* font = rm.getFont("TWO");
    ASSERT_NE(font, nullptr);
    Tarn::Image* sheet = font->getSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->getPath(), "res/fonts/Two");
    EXPECT_EQ(rm.findResource("res/fonts/Two"), font) << "the sheet is the font's own";

    EXPECT_TRUE(rm.loadResourceGroup("fonts"));
    EXPECT_EQ(font->getGlyphCount(), 2);
    EXPECT_FLOAT_EQ(font->lineHeight, 20.0f);
    EXPECT_EQ(sheet->getReferenceCount(), 1);
    EXPECT_NE(winImage(sheet)->getTexture(), nullptr);

    // The description is changed while the font is unloaded. If the second load read it again, the
    // font would have one glyph, Z, instead of the two it had before.
    folder.write("res/fonts/Two.txt", "Define CharList\r\n('Z')\r\n");
    rm.unloadResourceGroup("fonts");
    EXPECT_EQ(winImage(sheet)->getTexture(), nullptr);
    EXPECT_EQ(font->getGlyphCount(), 2) << "the glyphs stay";
    EXPECT_TRUE(rm.loadResourceGroup("fonts"));
    EXPECT_EQ(font->getGlyphCount(), 2);
    EXPECT_EQ(font->findGlyph(u'Z'), nullptr) << "the description is read once";
    EXPECT_EQ(sheet->getReferenceCount(), 1);

    StdoutCapture capture;
    // This font has a description but no picture beside it. The load fails on the sheet, and the
    // font is left without glyphs although its text file could be read.
    EXPECT_FALSE(rm.loadResourceGroup("broken"));
    EXPECT_TRUE(contains(capture.text(), "could not load texture: res/fonts/Sheetless.png\n"));
    EXPECT_EQ(rm.getFont("SHEETLESS")->getGlyphCount(), 0);
}

// The device's reset handling drops and restores the textures of the environment's manager.
TEST_F(ResourceTest, AResetRenewsEveryTextureAndLeaksNone) {
    png("res/loaded.png");
    png("res/idle.png");
    png("res/fonts/Two.png", 0xFFFFFFFF, 32);
    folder.write("res/fonts/Two.txt", kTwoGlyphs);
    png("res/fonts/Later.png", 0xFFFFFFFF, 32);
    folder.write("res/fonts/Later.txt", kTwoGlyphs);
    // The raw literal is closed and opened again around ZEL_PROGRAM_DIR, so that the macro's text
    // is joined into the default path. The pictures come from the test's folder, the sound from
    // the program's.
    folder.write("res/resources.xml", R"(<m>
        <resources id="loaded"><SetDefaults idprefix="" path="res"/>
            <image id="LOADED" path="loaded"/><font id="TWO" path="fonts/Two"/>
            <SetDefaults idprefix="" path=")" ZEL_PROGRAM_DIR R"(/res/sounds"/>
            <sound id="POP" path="pop"/></resources>
        <resources id="idle"><image id="IDLE" path="res/idle"/></resources>
        <resources id="later"><font id="LATER" path="res/fonts/Later"/></resources>
    </m>)");
    ResourceManager& rm = *winEnv().getResourceManager();
    ASSERT_TRUE(rm.parseResourceFile("res/resources.xml", "", nullptr));
    ASSERT_TRUE(rm.loadResourceGroup("loaded"));
    auto* loaded = winImage(rm.getImage("LOADED"));
    auto* idle = winImage(rm.getImage("IDLE"));
    Tarn::Font* font = rm.getFont("TWO");
    Tarn::Font* later = rm.getFont("LATER");
    auto* sound = static_cast<Tarn::WinSound*>(rm.getSound("POP"));
    const platform::SoundSource* source = sound->getSource();
    ASSERT_NE(source, nullptr);

    // Switching to or from full screen resets the device. The texture's id is copied first, since
    // the texture object behind it is replaced. Counts must come out unchanged: the reset drops
    // and restores textures but takes and gives no references. The assertion inside leaves the
    // lambda alone, not the test.
    auto reset = [&] {
        const platform::TextureId before = loaded->getTexture()->id();
        StdoutCapture quiet;
        winEnv().toggleFullscreen();
        EXPECT_TRUE(released(before));
        ASSERT_NE(loaded->getTexture(), nullptr);
        EXPECT_TRUE(loaded->getTexture()->isValid());
        EXPECT_EQ(loaded->getReferenceCount(), 1);
        EXPECT_TRUE(winImage(font->getSheet())->getTexture()->isValid());
        EXPECT_EQ(font->getSheet()->getReferenceCount(), 1);
        EXPECT_EQ(sound->getSource(), source) << "sounds survive a reset";
    };
    reset();
    // Every image and font is loaded, counted or not.
    ASSERT_NE(idle->getTexture(), nullptr);
    // The reset has given this image a texture though no group holds it, so a count of 0 does not
    // mean that there is no texture. The same goes for the font LATER, whose glyphs are now read
    // while its sheet's count is still 0.
    EXPECT_EQ(idle->getReferenceCount(), 0);
    EXPECT_EQ(later->getGlyphCount(), 2);
    EXPECT_EQ(later->getSheet()->getReferenceCount(), 0);

    // Loading a group loads its images again; the texture the reset made goes.
    const platform::TextureId idleTexture = idle->getTexture()->id();
    // The image already has a texture from the reset, but its count rises from 0, so it is loaded
    // afresh. The older texture must be released in that step, or it would be lost and show up in
    // the final count.
    ASSERT_TRUE(rm.loadResourceGroup("idle"));
    EXPECT_TRUE(released(idleTexture));
    EXPECT_EQ(idle->getReferenceCount(), 1);

    // A font first loaded after a reset keeps a working sheet through the next one.
    ASSERT_TRUE(rm.loadResourceGroup("later"));
    EXPECT_EQ(later->getSheet()->getReferenceCount(), 1);
    reset();
    EXPECT_TRUE(winImage(later->getSheet())->getTexture()->isValid());
    EXPECT_EQ(later->getSheet()->getReferenceCount(), 1);
    rm.unloadResourceGroup("later");
    EXPECT_EQ(later->getSheet()->getReferenceCount(), 0);
    EXPECT_EQ(winImage(later->getSheet())->getTexture(), nullptr);

    // Reloading renews what is counted.
    const platform::TextureId loadedTexture = loaded->getTexture()->id();
    rm.reloadResources();
    EXPECT_TRUE(released(loadedTexture));
    EXPECT_NE(loaded->getTexture(), nullptr);
    EXPECT_EQ(sound->getSource(), source);

    // The environment is stopped inside the test so that the device can still be asked afterwards.
    // The group idle and the group loaded were not unloaded, so a result of 0 shows that taking
    // down the manager releases textures that are still counted.
    stopEnvironment();
    EXPECT_EQ(liveTextures(), 0);
}

// The initial load: the loader thread decodes, the main thread makes the textures before the
// game's loadComplete.
class LoadingGame : public Tarn::Game {
public:
    // Runs on the loader thread, where pictures can be decoded but textures cannot be made. The
    // size is therefore known here while the texture is not there yet. The group brief is unloaded
    // again before the main thread has had a chance to make its texture.
    void load() override {
        ResourceManager* rm = Tarn::env().getResourceManager();
        loaded = rm->parseResourceFile("res/resources.xml", "", nullptr) &&
                 rm->loadResourceGroup("common") && rm->loadResourceGroup("brief");
        rm->unloadResourceGroup("brief");
        auto* image = winImage(rm->getImage("PICTURE"));
        widthDuringLoad = image->getWidth();
        textureDuringLoad = image->getTexture() != nullptr;
    }
    // Runs on the main thread after the waiting textures have been made. Stopping the environment
    // lets start() return in the test, which then reads the values noted here.
    void loadComplete() override {
        ResourceManager* rm = Tarn::env().getResourceManager();
        textureAtLoadComplete = winImage(rm->getImage("PICTURE"))->getTexture() != nullptr;
        briefHasTexture = winImage(rm->getImage("BRIEF"))->getTexture() != nullptr;
        Tarn::env().stop();
    }
    void update(float) override {}
    void draw(Tarn::Graphics&) override {}

    // The starting values are the opposite of what the test expects, apart from nothing: loaded
    // begins false and textureDuringLoad true, for example. If load or loadComplete were not
    // called, the expectations would fail instead of passing by chance.
    bool loaded = false;
    int widthDuringLoad = 0;
    bool textureDuringLoad = true;
    bool textureAtLoadComplete = false;
    bool briefHasTexture = true;
};

TEST_F(ResourceTest, TheLoaderThreadDecodesAndTheMainThreadUploads) {
    png("res/picture.png", 0xFF00FF00, 12);
    png("res/brief.png");
    folder.write("res/resources.xml", R"(<m>
        <resources id="common"><image id="PICTURE" path="res/picture"/></resources>
        <resources id="brief"><image id="BRIEF" path="res/brief"/></resources>
    </m>)");
    // The fixture has already started an environment without a game, so it is stopped and a new
    // one is started with the game that does the loading.
    stopEnvironment();
    LoadingGame loading;
    StdoutCapture capture;
    startEnvironment(968, 726, "caption", &loading);
    winEnv().start();
    const std::string out = capture.text();
    EXPECT_TRUE(loading.loaded) << out;
    EXPECT_EQ(loading.widthDuringLoad, 12) << "the size comes back with the load";
    EXPECT_FALSE(loading.textureDuringLoad);
    EXPECT_TRUE(loading.textureAtLoadComplete);
    EXPECT_FALSE(loading.briefHasTexture) << "unloaded before its upload";
    EXPECT_FALSE(contains(out, "off the main thread")) << out;
    // Two pictures were decoded, but the one that was unloaded early must not have got a texture,
    // so just the texture of PICTURE is alive.
    EXPECT_EQ(liveTextures(), 1);
}

// The start's load of a group that decodes only what the first screens draw: the game below
// loads "common" deferring on the loader thread, and at load complete looks at what is ready,
// draws, and then enters "a world" (finishes the deferred decode) as the case says.
class DeferringGame : public Tarn::Game {
public:
    void load() override {
        ResourceManager* rm = Tarn::env().getResourceManager();
        loaded = rm->parseResourceFile("res/resources.xml", "", nullptr) &&
                 rm->loadResourceGroupDeferring("common");
        // This callback may be left empty, and calling an empty std::function throws, hence the
        // check. The one for load complete is called without a check, so a test has to set it
        // before it starts the environment.
        if (afterLoad) {
            afterLoad();
        }
    }
    void loadComplete() override {
        atLoadComplete();
        Tarn::env().stop();
    }
    void update(float) override {}
    void draw(Tarn::Graphics&) override {}

    std::function<void()> afterLoad; // on the loader thread, after the start's group
    std::function<void()> atLoadComplete;
    bool loaded = false;
};

// The hub's pictures (marked when="start") are ready at load complete; the others have their
// sizes but no texture until a world is entered, at once (no decode started), while the
// background decodes, or after it has finished. Either way each file is opened once and each
// picture gets one texture, and a picture drawn before its decode is named in the log. (The
// tests' loader counts the background's decodes, so that a world entered after them is.)
TEST_F(ResourceTest, TheStartDecodesWhatTheHubDrawsAndTheRestBeforeAWorld) {
    png("res/hub.png", 0xFF00FF00, 12);
    constexpr int kLater = 6;
    std::string manifest = R"(<m><resources id="common"><SetDefaults idprefix="" path="res"/>
        <image id="HUB" path="hub" when="start"/><image id="GONE" path="gone"/>)";
    for (int i = 0; i < kLater; ++i) {
        // The pictures are 20 to 25 pixels wide, so a size or texture that ended up with the wrong
        // picture would be noticed. The picture GONE is deliberately given no file.
        png("res/w" + std::to_string(i) + ".png", 0xFF0000FF, 20 + i);
        manifest +=
            "<image id=\"W" + std::to_string(i) + "\" path=\"w" + std::to_string(i) + "\"/>";
    }
    folder.write("res/resources.xml", manifest + "</resources></m>");

    enum class Entry { AtOnce, WhileDecoding, AfterDecoding };
    for (Entry entry : {Entry::AtOnce, Entry::WhileDecoding, Entry::AfterDecoding}) {
        SCOPED_TRACE(static_cast<int>(entry));
        stopEnvironment();
        zeltest::UseHeldLoads loads;
        // Made anew on each pass, so the counts checked below belong to a single start and an
        // expected 1 does not grow from one entry case to the next.
        zeltest::FileOpens opens(folder.path() / "res");
        DeferringGame game;
        game.atLoadComplete = [&] {
            ResourceManager& rm = *Tarn::env().getResourceManager();
            auto* hub = winImage(rm.getImage("HUB"));
            EXPECT_NE(hub->getTexture(), nullptr);
            EXPECT_FALSE(hub->isDecodePending());
            // The six W pictures are pending. HUB has been decoded already, and GONE has failed
            // for want of a file and is not waited for.
            EXPECT_EQ(zeltest::pendingImages(rm), static_cast<std::size_t>(kLater));
            for (int i = 0; i < kLater; ++i) {
                auto* later = winImage(rm.getImage("W" + std::to_string(i)));
                EXPECT_EQ(later->getReferenceCount(), 1);
                EXPECT_TRUE(later->isDecodePending());
                EXPECT_EQ(later->getTexture(), nullptr);
                EXPECT_EQ(later->getWidth(), 20 + i) << "the size is known from the header";
            }
            // The hub draws its picture; a picture still to be decoded is drawn (as nothing) and
            // named once.
            auto* graphics = static_cast<Tarn::WinGraphics*>(Tarn::env().getGraphics());
            graphics->drawImage(hub);
            graphics->drawImage(rm.getImage("W0"));
            graphics->drawImage(rm.getImage("W0"));

            const std::size_t texturesBefore = device().textures.size();
            // In the first case no background decode is started, so finishDeferredDecode has to do
            // the work itself. In the second it meets one that may still be running, and in the
            // third it comes when the six decodes are over and just has to turn them into
            // textures.
            if (entry != Entry::AtOnce) {
                rm.startDeferredDecode();
            }
            if (entry == Entry::AfterDecoding) {
                loads.waitForDecodes(kLater);
            }
            // Answers true although res/gone.png is missing: that failure was already reported by
            // the start's load and is not among the decodes finished here.
            EXPECT_TRUE(rm.finishDeferredDecode());
            EXPECT_EQ(zeltest::pendingImages(rm), 0u);
            EXPECT_EQ(device().textures.size() - texturesBefore, static_cast<std::size_t>(kLater))
                << "one texture each";
            for (int i = 0; i < kLater; ++i) {
                auto* later = winImage(rm.getImage("W" + std::to_string(i)));
                EXPECT_FALSE(later->isDecodePending());
                ASSERT_NE(later->getTexture(), nullptr);
                EXPECT_EQ(later->getTexture()->imageWidth(), 20 + i);
            }
            EXPECT_EQ(opens.opens("hub.png"), 1) << "each file opened once";
            for (int i = 0; i < kLater; ++i) {
                EXPECT_EQ(opens.opens("w" + std::to_string(i) + ".png"), 1) << i;
            }
            // Nothing is left for the background the environment starts after the next frame.
            rm.startDeferredDecode();
            EXPECT_TRUE(rm.finishDeferredDecode());
        };
        StdoutCapture capture;
        startEnvironment(968, 726, "caption", &game);
        winEnv().start();
        const std::string out = capture.text();
        EXPECT_TRUE(game.loaded == false) << "a missing file fails the load";
        EXPECT_TRUE(contains(out, "could not load texture: res/gone.png")) << out;
        EXPECT_TRUE(contains(out, "res/w0 is drawn before its decode")) << out;
        EXPECT_FALSE(contains(out, "res/hub is drawn")) << out;
        // The first and the last place found are the same when the text occurs once. They would
        // also agree if it did not occur at all, which the check two lines above rules out.
        EXPECT_EQ(out.find("res/w0 is drawn"), out.rfind("res/w0 is drawn")) << "named once";
        // The notice about drawing too early is given once per picture, but the one about the
        // missing texture comes with both draws of W0.
        EXPECT_EQ(zeltest::countOf(out, "NULL texture (res/w0)"), 2) << out;
        EXPECT_EQ(zeltest::countOf(out, "NULL texture (res/hub)"), 0) << out;
        stopEnvironment(); // before its loader's gate goes
    }
}

// A group loaded on the loader thread after the start's first finishes the deferred decode
// there; the textures are made on the main thread before load complete.
TEST_F(ResourceTest, AGroupLoadedOnTheLoaderThreadAfterTheStartsFinishesItsDecode) {
    png("res/hub.png");
    png("res/later.png", 0xFF0000FF, 16);
    png("res/brief.png");
    folder.write("res/resources.xml", R"(<m>
        <resources id="common"><image id="HUB" path="res/hub" when="start"/>
            <image id="LATER" path="res/later"/></resources>
        <resources id="brief"><image id="BRIEF" path="res/brief"/></resources>
    </m>)");
    stopEnvironment();
    DeferringGame game;
    bool brief = false;
    // Begins at 1 so that the expected 0 can only come from the callback having run.
    std::size_t pendingAfterBrief = 1;
    game.afterLoad = [&] {
        ResourceManager& rm = *Tarn::env().getResourceManager();
        // At this point LATER still waits for its decode. Loading another group on the loader
        // thread finishes that decode first, so nothing is pending once the call returns.
        brief = rm.loadResourceGroup("brief");
        pendingAfterBrief = zeltest::pendingImages(rm);
    };
    game.atLoadComplete = [&] {
        auto* later = winImage(Tarn::env().getResourceManager()->getImage("LATER"));
        EXPECT_NE(later->getTexture(), nullptr);
        EXPECT_FALSE(later->isDecodePending());
        EXPECT_EQ(later->getWidth(), 16);
    };
    StdoutCapture capture;
    startEnvironment(968, 726, "caption", &game);
    winEnv().start();
    const std::string out = capture.text();
    EXPECT_TRUE(game.loaded) << out;
    EXPECT_TRUE(brief) << out;
    EXPECT_EQ(pendingAfterBrief, 0u);
    EXPECT_FALSE(contains(out, "off the main thread")) << out;
    EXPECT_EQ(liveTextures(), 3);
}

TEST_F(ResourceTest, ImageLookupsGoToTheEnvironmentsResources) {
    png("res/picture.png");
    folder.write(
        "res/resources.xml",
        R"(<m><resources id="g"><image id="PICTURE" path="res/picture"/></resources></m>)");
    ResourceManager& rm = *winEnv().getResourceManager();
    ASSERT_TRUE(rm.parseResourceFile("res/resources.xml", "", nullptr));
    Tarn::Image* picture = rm.getImage("PICTURE");
    EXPECT_EQ(Tarn::getImage("PICTURE"), picture);
    EXPECT_EQ(BoundaryDef().imageLookup("PICTURE"), picture);
    // The part is built from null pointers because nothing but its image lookup is used here.
    EXPECT_EQ(TinkerToy(nullptr, nullptr, nullptr, nullptr, nullptr).imageLookup("PICTURE"),
              picture);

    // The image belonged to the manager that goes with the environment, so picture must not be
    // followed after this line. The lookup that comes next has no manager to ask and answers null
    // quietly.
    stopEnvironment();
    StdoutCapture capture;
    EXPECT_EQ(Tarn::getImage("PICTURE"), nullptr);
    EXPECT_EQ(capture.text(), "") << "no manager, no warning";
}

// The setting holds the language and, after a comma, the fallback, with spaces around them
// ignored. The words become part of file names such as text.de.xml, so one containing dots and
// slashes would lead to another folder; it is refused and named in the log.
TEST_F(ResourceTest, LanguagesMustBePlainWords) {
    struct Case {
        const char* value;
        const char* language;
        const char* fallback;
        const char* logged;
    };
    const Case cases[] = {
        {"fr, en", "fr", "en", ""},
        {"pt-BR_x", "pt-BR_x", "", ""},
        {"../x,en", "en", "en",
         "config.txt: language \"../x\" refused (only letters, digits, '-' and '_'); using "
         "\"en\"\n"},
        {"de, ../../y", "de", "",
         "config.txt: fallback language \"../../y\" refused (only letters, digits, '-' and "
         "'_'); using none\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The language is read when the environment starts, so the old one is stopped and
        // config.txt written before the new one begins.
        stopEnvironment();
        folder.write("config.txt", std::string(R"(<config><s name="language" value=")") + c.value +
                                       R"("/></config>)");
        StdoutCapture capture;
        startEnvironment(968, 726, "caption");
        const std::string out = withoutTimePrefixes(capture.text());
        EXPECT_EQ(winEnv().language(), c.language);
        EXPECT_EQ(winEnv().fallbackLanguage(), c.fallback);
        EXPECT_TRUE(contains(out, c.logged)) << out;
        // An empty expected message is found in any text, so the line above proves nothing for the
        // accepted values. This one does: a refusal must be printed exactly when the case names
        // one.
        EXPECT_EQ(contains(out, "refused"), *c.logged != '\0') << out;
    }
}

// The game's own manifest, as the build makes it, in the program folder.
class GameManifestTest : public ResourceTest {
protected:
    // The program folder, with a slash at its end, is the base folder, so the entries lead to the
    // built game's files and not into the test's empty working folder. The manager is the
    // environment's own.
    ResourceManager& readManifest() {
        ResourceManager& rm = *winEnv().getResourceManager();
        EXPECT_TRUE(rm.parseResourceFile(std::string(ZEL_PROGRAM_DIR) + "/res/resources.xml",
                                         std::string(ZEL_PROGRAM_DIR) + "/", nullptr));
        return rm;
    }
};

TEST_F(GameManifestTest, EveryGroupLoadsWithoutAMissingFile) {
    ResourceManager& rm = readManifest();
    ASSERT_FALSE(rm.getGroupIds().empty());
    for (const std::string& id : rm.getGroupIds()) {
        SCOPED_TRACE(id);
        StdoutCapture capture;
        EXPECT_TRUE(rm.loadResourceGroup(id));
        const std::string out = capture.text();
        EXPECT_FALSE(contains(out, "could not load texture")) << out;
        EXPECT_FALSE(contains(out, "error loading sound")) << out;
        EXPECT_FALSE(contains(out, "WARNING")) << out;
        // Resources are told apart by their type. Sounds fit neither branch, so for them the check
        // of the printed text above is what shows that their files were loaded.
        for (const std::string& path : rm.findGroup(id)->paths()) {
            Tarn::Resource* resource = rm.findResource(path);
            if (auto* image = dynamic_cast<WinImage*>(resource)) {
                EXPECT_NE(image->getTexture(), nullptr) << path;
            } else if (auto* font = dynamic_cast<Tarn::Font*>(resource)) {
                EXPECT_GT(font->getGlyphCount(), 90) << path;
                EXPECT_NE(winImage(font->getSheet())->getTexture(), nullptr) << path;
            }
        }
    }
}

TEST_F(GameManifestTest, ThePopOfTheCommonGroupPlaysToItsEnd) {
    ResourceManager& rm = readManifest();
    StdoutCapture capture;
    EXPECT_TRUE(rm.loadResourceGroup("common"));
    const std::string out = capture.text();
    EXPECT_FALSE(contains(out, "error loading sound")) << out;

    auto* pop = static_cast<Tarn::WinSound*>(rm.getSound("SOUND_POP"));
    ASSERT_NE(pop, nullptr);
    ASSERT_NE(pop->getSource(), nullptr);
    const double length = pop->getSource()->seconds();
    // The end of the test compares the playing time with this length less 0.1 seconds, so a sound
    // reported as having no length has to be caught here.
    EXPECT_GT(length, 0.05);

    // The mixer on SDL's dummy driver plays in real time on its own thread.
    Tarn::SoundPlayer* player = winEnv().getSoundPlayer();
    player->play(pop, 1.0f, false);
    EXPECT_TRUE(player->isPlaying(pop));
    const auto start = std::chrono::steady_clock::now();
    // The player is updated on each round while the mixer plays on its own thread. The loop has no
    // time limit of its own: it ends when the sound is no longer reported as playing.
    while (player->isPlaying(pop)) {
        player->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(player->isPlaying(pop));
    // The driver takes its first few mixing buffers at once.
    EXPECT_GE(took, length - 0.1);
}

} // namespace

namespace {

// With a cipher key the manifest is read from its enciphered variant, deciphered and parsed
// through the same routine as a plain file: a text that fills its last block to the end
// (no padding zeros after it) parses, and damaged text is reported, not read.
TEST_F(ResourceTest, AnEncipheredManifestParsesThroughTheOneRoutine) {
    const char* key = "twenty-four byte key....";
    // This text is 54 bytes long. The first case adds 10 spaces to reach 64, which leaves no room
    // for padding. The second is enciphered as it is and gets padding. The third drops the closing
    // bracket and ends in 0xF4, which in UTF-8 announces three more bytes that do not follow, so
    // the reader must not run past the end looking for them.
    const std::string good = R"(<m><resources id="common"/><resources id="brief"/></m>)";
    struct Case {
        const char* name;
        std::string text;
        bool parses;
    };
    const Case cases[] = {
        {"fills its last block", good + std::string(64 - good.size(), ' '), true},
        {"padded", good, true},
        {"ends in a lead byte", good.substr(0, good.size() - 1) + std::string(9, ' ') + "\xF4",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> enciphered;
        ASSERT_TRUE(Tarn::encryptBuffer(c.text.data(), c.text.size(), key, enciphered));
        // The manager is asked for res/keyed.xml but no such file is written, so with a key given
        // the text can only have come from the variant with .bin added. Error messages name that
        // variant too.
        folder.write("res/keyed.xml.bin", std::string(enciphered.begin(), enciphered.end()));
        ResourceManager& rm = manager();
        StdoutCapture capture;
        EXPECT_EQ(rm.parseResourceFile("res/keyed.xml", "", key), c.parses);
        // The intact text holds the groups common and brief. For the damaged one the count must be
        // 0: no group may be kept from the part before the damage.
        EXPECT_EQ(rm.getGroupIds().size(), c.parses ? 2u : 0u);
        EXPECT_EQ(contains(capture.text(), "res/keyed.xml.bin is not well-formed XML"), !c.parses)
            << capture.text();
    }
}

} // namespace
