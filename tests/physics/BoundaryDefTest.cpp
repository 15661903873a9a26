/*
 * Loads small boundary files through BoundaryDef::init and checks the chains, patches and grips
 * that result, or the reason and line number kept when a load fails. Most tests list the file's
 * lines in plain text; helpers encipher them, write them to a temporary directory and capture what
 * the load prints. The format is strictly ordered: type, background, counted chains, counted
 * patches, optionally counted grips, then END. One test reads a complete arena that the build
 * enciphers.
 */
#include "physics/BoundaryDef.h"

#include "support/Approx.h"
#include "support/Capture.h"
#include "support/StoredFile.h"
#include "support/TempDir.h"
#include "toolkit/ViewManager.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

using physics::terrain::fire;
using physics::terrain::kill;
using physics::terrain::landRough;
using physics::terrain::landSmooth;

// Writes a boundary file: a first line in the clear, then every line through the line cipher.
std::string writeBoundary(const zeltest::TempDir& dir, const std::vector<std::string>& lines,
                          const std::string& name = "boundary.bnd") {
    return dir.write(name, zeltest::storedFile("boundary test file", lines, 7u));
}

// The lines of a small boundary around the given chain, patch and grip blocks.
std::vector<std::string> boundary(const std::vector<std::string>& chainBlocks, int nChains,
                                  const std::vector<std::string>& patchBlocks, int nPatches,
                                  const std::vector<std::string>& tail = {"END:"}) {
    std::vector<std::string> lines = {"Type:BoundaryDef", "Background:sky",
                                      "nSegmentChains:" + std::to_string(nChains)};
    lines.insert(lines.end(), chainBlocks.begin(), chainBlocks.end());
    lines.push_back("nPatches:" + std::to_string(nPatches));
    lines.insert(lines.end(), patchBlocks.begin(), patchBlocks.end());
    lines.insert(lines.end(), tail.begin(), tail.end());
    return lines;
}

// Each vertex line gives x, y, the terrain of the corner, the terrain of the segment that starts
// there, and whether a line is drawn. The corners run up the left side first, which makes the
// square clockwise. The first vertex leaves its last field empty to show that this is accepted.
const std::vector<std::string> squareChain = {"NewSegmentChain:0",
                                              "nSegments:4",
                                              "vertex:0,0,Kill,LandSmooth,",
                                              "vertex:0,10,LandRough,Fire,Line",
                                              "vertex:10,10,Rock,Rock,No",
                                              "vertex:10,0,InstaKill,Liquid,Line",
                                              "EndSegmentChain:0"};

// Stand-ins for images: only their addresses matter to a patch.
std::map<std::string, char> knownImages = {{"IMAGE_PAD", 0}, {"IMAGE_PAD_LIT", 0}};

struct BoundaryDefTest : testing::Test {
    // Both are set before any load, because init passes them on while it reads setImage lines, and
    // a patch refuses images when it has no view.
    BoundaryDefTest() {
        bnd.view = &view;
        bnd.imageLookup = [](const std::string& id) -> Tarn::Image* {
            // An unknown id yields a null image rather than an error. Map entries do not move, so
            // the address of a stored char can serve as the image's identity throughout the run.
            auto found = knownImages.find(id);
            return found == knownImages.end() ? nullptr
                                              : reinterpret_cast<Tarn::Image*>(&found->second);
        };
    }
    // Loads quietly (chains print a trace as they go); answers the load's result and keeps
    // what it printed.
    bool load(const std::vector<std::string>& lines) {
        const std::string path = writeBoundary(dir, lines);
        // The capture ends with this method, so a test may start its own afterwards without
        // picking up the traces of the load.
        zeltest::StdoutCapture capture;
        const bool loaded = bnd.init(path);
        printed = capture.text();
        return loaded;
    }
    zeltest::TempDir dir;
    ViewManager view;
    BoundaryDef bnd;
    std::string printed;
};

TEST_F(BoundaryDefTest, EmptyBoundaryLoads) {
    EXPECT_TRUE(
        load({"Type:BoundaryDef", "Background:any", "nSegmentChains:0", "nPatches:0", "END:"}));
    EXPECT_EQ(bnd.nChains, 0);
    EXPECT_EQ(bnd.nPatches, 0);
    EXPECT_EQ(bnd.nGrips, 0);
    EXPECT_TRUE(bnd.chains.empty());
    // Without chains there are no traces either, so a clean load of an empty boundary prints
    // nothing at all.
    EXPECT_EQ(printed, "");
}

TEST_F(BoundaryDefTest, ReadsChainsWithTheirTerrain) {
    // The reference is x, y and an angle, here a quarter turn. Local vertex (1, 0) turns to (0, 1)
    // and then moves by (5, 7) to (5, 8), while localX keeps the 1 from the file.
    const std::vector<std::string> moving = {
        "NewSegmentChain:1",       "dynamicRef:5,7,1.5707963267948966", "nSegments:3",
        "vertex:1,0,Fire,Fire,No", "vertex:0,1,Fire,Fire,No",           "vertex:-1,-1,Fire,Fire,No",
        "EndSegmentChain:1"};
    std::vector<std::string> chains = squareChain;
    chains.insert(chains.end(), moving.begin(), moving.end());
    ASSERT_TRUE(load(boundary(chains, 2, {}, 0))) << printed;
    EXPECT_NE(printed.find("############ nSegments = 4\n"), std::string::npos);
    EXPECT_NE(printed.find("############ nSegments = 3\n"), std::string::npos);
    ASSERT_EQ(bnd.nChains, 2);

    const BdyChainClosed& square = bnd.chains[0];
    EXPECT_TRUE(square.active);
    EXPECT_FALSE(square.dynamic);
    // Rock stores 0. InstaKill stores 48, which includes the 16 that Kill stores, so a test for
    // the kill bit also catches it.
    EXPECT_EQ(square.vertexTerrain, (std::vector<int>{kill, landRough, 0, 48}));
    EXPECT_EQ(square.segmentTerrain, (std::vector<int>{landSmooth, fire, 0, 4}));
    // Only the exact word Line sets the flag; both the empty field and No leave it false.
    EXPECT_EQ(square.lineFlag, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(square.cornerSign[0], -1.0) << "a wall listed clockwise";

    const BdyChainClosed& triangle = bnd.chains[1];
    EXPECT_TRUE(triangle.dynamic);
    EXPECT_TRUE(zeltest::near(triangle.x[0], 5, 1e-12)) << "placed at its reference";
    EXPECT_TRUE(zeltest::near(triangle.y[0], 8, 1e-12));
    EXPECT_EQ(triangle.localX[0], 1);
}

TEST_F(BoundaryDefTest, VertexWordsAreExact) {
    // The second vertex has a blank before LandRough and the third a blank after Line. Neither is
    // trimmed: an unmatched terrain word counts as 0 and an unmatched flag as false, and the load
    // still succeeds. The number before them is read as usual.
    const std::vector<std::string> chain = {"NewSegmentChain:0",
                                            "nSegments:3",
                                            "vertex:1,2,LandRough,Kill,Line",
                                            "vertex:5,2, LandRough,Kill,Line",
                                            "vertex:3,6,Fire,Fire,Line ",
                                            "EndSegmentChain:0"};
    ASSERT_TRUE(load(boundary(chain, 1, {}, 0))) << printed;
    const BdyChainClosed& c = bnd.chains[0];
    EXPECT_EQ(c.vertexTerrain, (std::vector<int>{3, 0, 8}));
    EXPECT_EQ(c.segmentTerrain, (std::vector<int>{16, 16, 8}));
    EXPECT_EQ(c.lineFlag, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(c.x[1], 5);
}

TEST_F(BoundaryDefTest, ReadsPatchesWithEveryAttribute) {
    // The shape line comes directly after NewPatch, and the attributes follow it. The first patch
    // covers a circle with images, flags and a label; the second covers a rectangle with a
    // composite size and leaves the label out.
    const std::vector<std::string> patches = {
        "NewPatch:0",
        "typeCircle:20,30,-2",
        "haloTimer:4.0,0.2,0.5,255,0,255,0",
        "setImage:0,IMAGE_PAD,256,2",
        "setImage:1,IMAGE_PAD_LIT,128,4",
        "setImage:2,IMAGE_MISSING,128,4",
        "setCheckFlags:checkRadius,checkCenter",
        "setEventFlag:17",
        "lineDraw:0.1,1,2,3,4",
        "setLabel:Level 2: hard",
        "EndPatch:0",
        "NewPatch:1",
        "typeRect:0,0,-4,2",
        "composite:6",
        "haloTimer:3,0.5,0.4,128,255,16,1",
        "setCheckFlags:checkCenter,checkRadius",
        "EndPatch:1",
    };
    ASSERT_TRUE(load(boundary({}, 0, patches, 2, {"nGrips:0", "END:"}))) << printed;
    ASSERT_EQ(bnd.nPatches, 2);

    const BdyPatch& pad = bnd.patches[0];
    EXPECT_EQ(pad.view, &view);
    EXPECT_FALSE(pad.active) << "worlds switch patches on";
    EXPECT_EQ(pad.shapeType, BdyPatch::circle);
    EXPECT_EQ(pad.centerX, 20);
    EXPECT_EQ(pad.centerY, 30);
    // A patch takes the magnitude of a negative size, -2 becoming 2 here and -4 becoming 4 in the
    // second patch. Grips refuse such sizes instead.
    EXPECT_EQ(pad.radius, 2);
    EXPECT_EQ(pad.duration, 4.0);
    // The last four haloTimer numbers are alpha, red, green and blue, packed from the top byte
    // down: 255, 0, 255, 0 becomes FF 00 FF 00.
    EXPECT_EQ(pad.ringColor, 0xFF00FF00u) << "opaque green";
    EXPECT_EQ(pad.ringZ, 0.5f);
    EXPECT_DOUBLE_EQ(pad.ringY[0], 32);   // from the radius
    EXPECT_DOUBLE_EQ(pad.ringY[1], 32.4); // out to 1.2 times the radius
    // The id that was not found still takes its slot and is counted, so the numbering of the slots
    // stays as the file gives it.
    EXPECT_EQ(pad.nImages, 3);
    EXPECT_EQ(pad.imageId[0], reinterpret_cast<Tarn::Image*>(&knownImages["IMAGE_PAD"]));
    EXPECT_EQ(pad.imageId[2], nullptr);
    EXPECT_FLOAT_EQ(pad.imageScale[0], 0.08f);
    // The first word of setCheckFlags rules entering and the second rules staying. The other patch
    // lists them the other way round, which shows that position decides and not the word.
    EXPECT_EQ(pad.checkEnter, BdyPatch::checkRadius);
    EXPECT_EQ(pad.checkStay, BdyPatch::checkCenter);
    EXPECT_EQ(pad.eventFlag, 17);
    // The label is everything after the first colon, so it may contain colons and blanks itself.
    EXPECT_EQ(pad.label, "Level 2: hard");

    const BdyPatch& zone = bnd.patches[1];
    EXPECT_EQ(zone.shapeType, BdyPatch::rectangle);
    EXPECT_EQ(zone.rectWidth, 4);
    EXPECT_EQ(zone.rectHeight, 2);
    EXPECT_TRUE(zone.composite);
    EXPECT_EQ(zone.compositeWidth, 6);
    // The file gives only the composite width; the height keeps the proportions of the rectangle,
    // 6 * 2 / 4 = 3.
    EXPECT_EQ(zone.compositeHeight, 3);
    EXPECT_EQ(zone.ringColor, 0x80FF1001u) << "alpha 128 stays an unsigned top byte";
    // In the file composite stands before haloTimer, so the ring is built from the width of 6 and
    // starts at -6 / 2 = -3.
    EXPECT_DOUBLE_EQ(zone.ringX[0], -3) << "the ring follows the composite size";
    EXPECT_EQ(zone.checkStay, BdyPatch::checkRadius);
    // A patch without a setLabel line carries the text NULL, not an empty string.
    EXPECT_EQ(zone.label, "NULL");
}

TEST_F(BoundaryDefTest, ReadsGripsAndKeepsGoingPastARefusedShape) {
    const std::vector<std::string> tail = {"nGrips:3",  "NewGrip:0", "typeCircle:1,2,0.5",
                                           "EndGrip:0", "NewGrip:1", "typeRect:0,0,-4,2",
                                           "EndGrip:1", "NewGrip:2", "typeRect:5,5,2,1",
                                           "EndGrip:2", "END:"};
    ASSERT_TRUE(load(boundary({}, 0, {}, 0, tail)));
    // A refused grip shape prints its message but does not fail the load. The grip keeps its place
    // in the list with no shape, so it takes nothing and later grips keep their numbers.
    EXPECT_EQ(printed, "BdyGrip::initRect: Width and height must both be positive (-4, 2)\n");
    ASSERT_EQ(bnd.nGrips, 3);
    EXPECT_EQ(bnd.grips[0].shape, BdyGrip::circle);
    EXPECT_EQ(bnd.grips[0].radius, 0.5);
    EXPECT_EQ(bnd.grips[1].shape, BdyGrip::none);
    // The third rectangle is centred on (5, 5) with half sizes 1 and 0.5, and the point is off by
    // 0.5 and 0.2, so it is inside. This shows that reading went on properly after the refusal.
    EXPECT_TRUE(bnd.grips[2].check(0, 5.5, 5.2));
}

TEST_F(BoundaryDefTest, BrokenFilesFail) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::string message; // printed besides the chains' traces
        std::string reason;  // kept for tools, with the line it failed on
        int line;
    };
    const std::vector<std::string> degenerate = {"NewSegmentChain:0", "nSegments:2",
                                                 "vertex:0,0,Rock,Rock,No",
                                                 "vertex:1,1,Rock,Rock,No", "EndSegmentChain:0"};
    // Segments are numbered from 0 by their starting vertex, so the repeated point (4, 4) makes
    // segment 1, from vertex 1 to vertex 2, the one without length.
    const std::vector<std::string> repeated = {"NewSegmentChain:0",       "nSegments:3",
                                               "vertex:0,0,Rock,Rock,No", "vertex:4,4,Rock,Rock,No",
                                               "vertex:4,4,Rock,Rock,No", "EndSegmentChain:0"};
    // No vertex lines are read for a count of -3. The chain itself refuses the count, and the
    // failure stays on the nSegments line, 6.
    const std::vector<std::string> negative = {"NewSegmentChain:0", "nSegments:-3",
                                               "EndSegmentChain:0"};
    const std::vector<Case> cases = {
        {"wrong type",
         {"Type:Boundary", "Background:x", "nSegmentChains:0", "nPatches:0", "END:"},
         "",
         "the type must be BoundaryDef",
         2},
        {"background without a colon",
         {"Type:BoundaryDef", "Background", "nSegmentChains:0", "nPatches:0", "END:"},
         "",
         "expected Background",
         3},
        {"no END", boundary({}, 0, {}, 0, {}), "", "the file ends before its END line", 6},
        {"something else after the patches", boundary({}, 0, {}, 0, {"nPatches:0", "END:"}), "",
         "expected END", 6},
        {"first chain numbered 1",
         boundary({"NewSegmentChain:1", "nSegments:3", "vertex:0,0,Rock,Rock,No",
                   "vertex:1,0,Rock,Rock,No", "vertex:0,1,Rock,Rock,No", "EndSegmentChain:1"},
                  1, {}, 0),
         "", "expected NewSegmentChain:0", 5},
        {"chain closed with the wrong number",
         boundary({"NewSegmentChain:0", "nSegments:3", "vertex:0,0,Rock,Rock,No",
                   "vertex:0,1,Rock,Rock,No", "vertex:1,0,Rock,Rock,No", "EndSegmentChain:3"},
                  1, {}, 0),
         "############ nSegments = 3\n", "expected EndSegmentChain:0", 10},
        {"missing vertex line",
         boundary({"NewSegmentChain:0", "nSegments:3", "vertex:0,0,Rock,Rock,No",
                   "vertex:0,1,Rock,Rock,No", "EndSegmentChain:0"},
                  1, {}, 0),
         "############ nSegments = 3\n", "expected vertex", 9},
        {"two vertices", boundary(degenerate, 1, {}, 0),
         "############ nSegments = 2\n"
         "BdyChainClosed::setVertices: Need at least three vertices (2).\n",
         "the chain's vertices are refused", 8},
        {"zero-length segment", boundary(repeated, 1, {}, 0),
         "############ nSegments = 3\n"
         "BdyChainClosed::setVertices: Segment 1 has zero length.\n",
         "the chain's vertices are refused", 9},
        {"negative vertex count", boundary(negative, 1, {}, 0),
         "############ nSegments = -3\n"
         "BdyChainClosed::setVertices: Need positive number of vertices.\n",
         "the chain's vertices are refused", 6},
        {"more chains than the file holds", boundary({}, 1000000000, {}, 0), "",
         "more chains than the file has lines", 4},
        {"patch without a shape",
         boundary({}, 0, {"NewPatch:0", "setEventFlag:1", "EndPatch:0"}, 1), "",
         "expected typeCircle or typeRect", 7},
        {"patch with an unknown attribute",
         boundary({}, 0, {"NewPatch:0", "typeCircle:0,0,1", "colour:red", "EndPatch:0"}, 1), "",
         "expected EndPatch:0", 8},
        {"patch closed with the wrong number",
         boundary({}, 0, {"NewPatch:0", "typeCircle:0,0,1", "EndPatch:1"}, 1), "",
         "expected EndPatch:0", 8},
        {"grip without a shape",
         boundary({}, 0, {}, 0, {"nGrips:1", "NewGrip:0", "EndGrip:0", "END:"}), "",
         "expected typeCircle or typeRect", 8},
        {"grip numbered wrongly",
         boundary({}, 0, {}, 0, {"nGrips:1", "NewGrip:1", "typeCircle:0,0,1", "EndGrip:1", "END:"}),
         "", "expected NewGrip:0", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(load(c.lines));
        std::string messages;
        for (size_t at = 0; at < printed.size();) {
            // One past the newline, so each piece keeps its line end and the joined text can be
            // compared with the expected messages as they were printed.
            const size_t end = printed.find('\n', at) + 1;
            const std::string line = printed.substr(at, end - at);
            // Traces of chains being made, changed and destroyed are dropped, as their number
            // depends on how the chains are stored. The nSegments lines do not match these
            // prefixes and stay part of the comparison.
            const bool trace = line.starts_with("Entering BdyChainClosed") ||
                               line.starts_with("Leaving BdyChainClosed");
            if (!trace) {
                messages += line;
            }
            at = end;
        }
        EXPECT_EQ(messages, c.message);
        EXPECT_EQ(bnd.failure, c.reason);
        EXPECT_EQ(bnd.failureLine, c.line);
        // All cases use the same boundary, so it is emptied here and nothing from one broken file
        // remains for the next.
        bnd.clear();
    }
}

TEST_F(BoundaryDefTest, DamagedLineFailsTheLoad) {
    const std::string path = writeBoundary(dir, boundary(squareChain, 1, {}, 0));
    std::string text = zeltest::readFile(path);
    // Damage the stored form of the third line ("nSegmentChains:1"): cut one character.
    size_t at = 0;
    for (int line = 0; line < 3; ++line) {
        at = text.find('\n', at) + 1;
    }
    // With one character gone the stored line has a length the cipher cannot accept, so the damage
    // is noticed by its size before any content is compared.
    text.erase(at, 1);
    const std::string damaged = dir.write("damaged.bnd", text);
    zeltest::StdoutCapture out;
    EXPECT_FALSE(bnd.init(damaged));
    EXPECT_EQ(out.text(), "MxCrypt::decode: Input is not a valid size.\n");
    EXPECT_EQ(bnd.failure, "the line cannot be deciphered");
    EXPECT_EQ(bnd.failureLine, 4);
    // The damaged line is the one holding the chain count, so no chain can have been read.
    EXPECT_EQ(bnd.nChains, 0);
}

TEST_F(BoundaryDefTest, AStoredLineTooLongEndsTheReadingAsTheEndOfTheFileDoes) {
    const std::string path = writeBoundary(dir, boundary({}, 0, {}, 0));
    // The file is loaded once unchanged, so that the later failure can only come from the inserted
    // line.
    ASSERT_TRUE(bnd.init(path));
    // 1024 characters before the stored "END:" line: neither is read, nor deciphered.
    std::string text = zeltest::readFile(path);
    // The search starts before the file's final newline and so finds the one that ends the line
    // before END. One past it is the start of the stored END line, where the long line goes in.
    text.insert(text.rfind('\n', text.size() - 2) + 1, std::string(1024, 'A') + "\n");
    const std::string longLine = dir.write("long.bnd", text);
    zeltest::StdoutCapture out;
    EXPECT_FALSE(bnd.init(longLine));
    // Silence is the point: had the long line reached the cipher, a message like the one in the
    // test above could have been printed.
    EXPECT_EQ(out.text(), "");
}

TEST_F(BoundaryDefTest, SkipsShortLinesAndReadsWindowsLineEnds) {
    // The empty line and the single x are stored like the others but skipped by the reader, so
    // they may stand between the required lines without upsetting their order. With these line
    // ends each stored line is followed by a carriage return, which must not be taken as part of
    // the enciphered text.
    std::string text = zeltest::storedFile(
        "first line",
        {"Type:BoundaryDef", "", "x", "Background:any", "nSegmentChains:0", "nPatches:0", "END:"},
        3u, "\r\n");
    text += "\r\n"; // a stored line that is empty
    const std::string path = dir.write("crlf.bnd", text);
    EXPECT_TRUE(bnd.init(path));
}

TEST_F(BoundaryDefTest, FixtureArenaLoadsWithItsChainsPatchesAndGrips) {
    const std::string path = std::string(ZEL_FIXTURE_DIR) + "/arena.bnd";
    // Finding the name in the raw text shows that the first line is readable, as a load expects.
    // It also catches a fixture that is missing or was not prepared by the build.
    ASSERT_NE(zeltest::readFile(path).find("arena"), std::string::npos)
        << "the build enciphers the fixture with its first line in the clear";
    zeltest::StdoutCapture out;
    ASSERT_TRUE(bnd.init(path)) << out.text();
    out.text();
    ASSERT_EQ(bnd.nChains, 3);
    ASSERT_EQ(bnd.nPatches, 2);
    ASSERT_EQ(bnd.nGrips, 2);

    // A disc of radius 0.5 resting 0.4 m above the pad, then above the rough floor beside it.
    BdyChainClosed& room = bnd.chains[0];
    // The flags start at a value that no terrain has, so what is compared below must have been
    // written by checkCircle, which returns false when the disc touches the chain.
    int flags = -1;
    EXPECT_FALSE(room.checkCircle(50, 0.4, 0.5, flags));
    EXPECT_EQ(flags, landSmooth);
    EXPECT_FALSE(room.checkCircle(80, 0.4, 0.5, flags));
    EXPECT_EQ(flags, landRough);
    ASSERT_EQ(room.findContacts(50, 0.4, 0.5), 1);
    // A centre 0.4 above the floor with a radius of 0.5 reaches 0.5 - 0.4 = 0.1 into it.
    EXPECT_NEAR(room.contactDepth[0], 0.1, 1e-12);

    // The spike's tip: a corner of an island, lethal and instant.
    BdyChainClosed& spike = bnd.chains[1];
    EXPECT_FALSE(spike.checkCircle(75, 35.5, 1, flags));
    // The comparison is with the whole mask and not just with zero, because instaKill has more
    // than one bit and plain kill shares one of them.
    EXPECT_EQ(flags & physics::terrain::instaKill, physics::terrain::instaKill);

    // The door moves with its world: swung a quarter turn about (20, 40), it lies across.
    BdyChainClosed& door = bnd.chains[2];
    EXPECT_TRUE(door.dynamic);
    EXPECT_TRUE(door.checkCircle(24, 40, 0.5, flags)) << "upright: (24, 40) is 3 m off";
    // The point (24, 40) lies 4 m to the right of the pivot. Turning the upright door by a quarter
    // brings it across that point, so the same disc that was free now touches it. No reload is
    // needed; the reference alone moves the chain.
    door.setDynamicRef(20, 40, std::numbers::pi / 2);
    EXPECT_FALSE(door.checkCircle(24, 40, 0.5, flags));
    EXPECT_EQ(flags, fire);

    const BdyPatch& pad = bnd.patches[0];
    EXPECT_EQ(pad.shapeType, BdyPatch::rectangle);
    EXPECT_EQ(pad.label, "Landing pad");
    EXPECT_EQ(pad.eventFlag, 1);
    EXPECT_TRUE(pad.hasRing);
    EXPECT_EQ(pad.checkEnter, BdyPatch::checkRadius);
    const BdyPatch& goal = bnd.patches[1];
    EXPECT_TRUE(goal.composite);
    EXPECT_EQ(goal.compositeRadius, 8);
    EXPECT_EQ(goal.label, "Goal");

    // Index 3 is taken by both grips, since each keeps its own list of held indices. The last
    // check uses index 4, so its refusal comes from the point lying outside and not from an
    // earlier hold.
    EXPECT_TRUE(bnd.grips[0].check(3, 30.5, 60.5));
    EXPECT_TRUE(bnd.grips[1].check(3, 64, 50.2));
    EXPECT_FALSE(bnd.grips[1].check(4, 64, 50.3));
}

TEST_F(BoundaryDefTest, MissingFileFailsAndClearEmpties) {
    EXPECT_FALSE(bnd.init(dir.file("none.bnd")));
    EXPECT_EQ(bnd.failure, "the file cannot be opened");
    EXPECT_EQ(bnd.failureLine, 0);
    ASSERT_TRUE(
        load(boundary(squareChain, 1, {"NewPatch:0", "typeCircle:0,0,1", "EndPatch:0"}, 1)));
    EXPECT_EQ(bnd.nChains, 1);
    // The capture starts after the load, so the destructor trace found in it comes from clear
    // itself. The 4 in that trace is the number of vertices of the square.
    zeltest::StdoutCapture out;
    bnd.clear();
    EXPECT_EQ(bnd.nChains, 0);
    EXPECT_EQ(bnd.nPatches, 0);
    EXPECT_TRUE(bnd.chains.empty());
    EXPECT_TRUE(bnd.patches.empty());
    EXPECT_NE(out.text().find("Entering BdyChainClosed Destructor, 4\n"), std::string::npos);
}

} // namespace
