/*
 * Checks BdyChainClosed, a closed chain of segments that circles are tested against, with shapes
 * small enough to work out by hand. Vertices, corner flags and segment flags go into a chain
 * first; checkCircle then says whether a circle is clear and which terrain flags it touches, while
 * findContacts stores contacts that retreiveCollisionDat turns into depth, normal and tangent.
 * Open space lies to the right of the direction of travel, so the listing order decides whether a
 * shape is a room or an island. The tests also read the chain's public arrays, which hold the
 * results of its latest query.
 */
#include "physics/BdyChainClosed.h"

#include "support/Approx.h"
#include "support/Capture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using physics::terrain::fire;
using physics::terrain::kill;
using physics::terrain::liquid;

// One contact as retreiveCollisionDat reports it. The flags start at -1, which no test expects
// back, so a call that left them unwritten would show up.
struct Contact {
    int flags = -1;
    double depth = 0, nx = 0, ny = 0, tx = 0, ty = 0;
};

// The index k counts stored contacts, not segments: findContacts must have filled them first, and
// contactIndex[k] tells which segment or corner the contact belongs to.
Contact contact(const BdyChainClosed& chain, int k) {
    Contact c;
    chain.retreiveCollisionDat(k, c.flags, c.depth, c.nx, c.ny, c.tx, c.ty);
    return c;
}

// Takes no tangent, since it derives the expected one from the normal: (0, 1) must come with the
// tangent (-1, 0). It therefore cannot check the out-of-range answer, whose normal and tangent are
// both (1, 0).
void expectContact(const Contact& c, int flags, double depth, double nx, double ny) {
    EXPECT_EQ(c.flags, flags);
    EXPECT_TRUE(zeltest::near(c.depth, depth, 1e-12));
    EXPECT_TRUE(zeltest::near(c.nx, nx, 1e-12));
    EXPECT_TRUE(zeltest::near(c.ny, ny, 1e-12));
    // The tangent is the normal turned a quarter turn counter-clockwise.
    EXPECT_TRUE(zeltest::near(c.tx, -ny, 1e-12));
    EXPECT_TRUE(zeltest::near(c.ty, nx, 1e-12));
}

// A chain from a vertex list, with per-vertex corner and segment flags (0 when not given).
struct ChainData {
    // Segment i runs from vertex i to vertex i + 1, and the last one closes the chain back to
    // vertex 0, so there are as many segments as vertices.
    std::vector<double> xs, ys;
    std::vector<int> corners, segments;
    // Chars rather than a std::vector<bool>, which packs its bits and has no data() to pass as an
    // array.
    std::vector<char> lines;

    ChainData(std::vector<std::pair<double, double>> points, std::vector<int> cornerFlags = {},
              std::vector<int> segmentFlags = {}) {
        for (auto [px, py] : points) {
            xs.push_back(px);
            ys.push_back(py);
        }
        // A flag list that is given is taken as it is, so it must be as long as the point list;
        // only an empty one is filled up with zeros.
        corners = cornerFlags.empty() ? std::vector<int>(xs.size(), 0) : cornerFlags;
        segments = segmentFlags.empty() ? std::vector<int>(xs.size(), 0) : segmentFlags;
        lines.assign(xs.size(), 0);
    }
    // The pointer is into this object's own vector, so it is good only while the ChainData lives.
    const bool* lineMarks() const { return reinterpret_cast<const bool*>(lines.data()); }
};

// Built quietly: chains print a trace when they go, which the tests do not look at.
std::unique_ptr<BdyChainClosed> fixedChain(const ChainData& d) {
    auto chain = std::make_unique<BdyChainClosed>();
    // An EXPECT and not an ASSERT, because gtest's fatal assertions return without a value and so
    // compile only in functions returning void.
    EXPECT_TRUE(chain->setVertices(int(d.xs.size()), d.xs.data(), d.ys.data(), d.corners.data(),
                                   d.segments.data(), d.lineMarks()));
    return chain;
}

// A wall of side 10 around open space, listed clockwise. Segment 0 is the left wall, 1 the top,
// 2 the right, 3 the floor.
ChainData wallSquare() {
    return ChainData({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {kill, 0, 0, 0}, {fire, 0, 0, liquid});
}

// A solid island of side 10, listed counter-clockwise. Segment 0 is its bottom.
ChainData islandSquare() {
    return ChainData({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
}

// The sign is -1 where the open side is inside the corner's angle and +1 where a tip juts into
// open space. The normals follow from the direction of travel (dx, dy) as (dy, -dx) over the
// length: the left wall runs up, (0, 1), which gives (1, 0).
TEST(BdyChainClosed, CornerSignsTellWallCornersFromIslandTips) {
    auto wall = fixedChain(wallSquare());
    auto island = fixedChain(islandSquare());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(wall->cornerSign[i], -1.0) << i;
        EXPECT_EQ(island->cornerSign[i], 1.0) << i;
    }
    EXPECT_DOUBLE_EQ(wall->normalX[0], 1.0) << "the left wall's normal points into the room";
    EXPECT_DOUBLE_EQ(wall->normalY[3], 1.0) << "the floor's normal points up";
    EXPECT_DOUBLE_EQ(island->normalY[0], -1.0) << "the island's bottom faces down";
    EXPECT_TRUE(wall->active);
    EXPECT_FALSE(wall->dynamic);
}

TEST(BdyChainClosed, CircleOnTheFloorTouchesTheFloorOnly) {
    auto wall = fixedChain(wallSquare());
    int flags = -1;
    EXPECT_FALSE(wall->checkCircle(5, 0.5, 1, flags));
    EXPECT_EQ(flags, liquid);
    // Fatal on a wrong count, so that the contact entries read next are known to have been filled
    // by this query.
    ASSERT_EQ(wall->findContacts(5, 0.5, 1), 1);
    // The floor is the closing segment, from (10, 0) back to (0, 0), hence index 3. The centre is
    // 0.5 above it, so the depth is 1 - 0.5 = 0.5.
    EXPECT_EQ(wall->contactIndex[0], 3);
    expectContact(contact(*wall, 0), liquid, 0.5, 0, 1);
}

// The vertex (0, 0) is only about 0.707 away, within the radius, but the centre projects onto both
// neighbouring segments, and those stand for the contact instead. The flags come out as 8 | 4 =
// 12, without the corner's 16.
TEST(BdyChainClosed, CircleInACornerTouchesBothWallsAndOrsTheirFlags) {
    auto wall = fixedChain(wallSquare());
    int flags = -1;
    EXPECT_FALSE(wall->checkCircle(0.5, 0.5, 1, flags));
    EXPECT_EQ(flags, fire | liquid) << "the corner (Kill) is not in range from inside";
    ASSERT_EQ(wall->findContacts(0.5, 0.5, 1), 2);
    expectContact(contact(*wall, 0), fire, 0.5, 1, 0);
    expectContact(contact(*wall, 1), liquid, 0.5, 0, 1);
}

TEST(BdyChainClosed, PointOutsideAWallCornerIsDeepWithANormalIntoOpenSpace) {
    auto wall = fixedChain(wallSquare());
    int flags = -1;
    // The centre projects beyond the ends of all four segments: along the left wall it lies at 11
    // of 10, along the top at -1. Only corners are left to measure from.
    EXPECT_FALSE(wall->checkCircle(-1, 11, 0.01, flags));
    EXPECT_TRUE(wall->cornerInRange[1]);
    // The distance is signed: the corner's sign of -1 makes the length sqrt 2 negative behind the
    // wall. Depth is radius minus distance, so it grows to 0.01 + sqrt 2 and the push covers the
    // whole way back.
    EXPECT_TRUE(zeltest::near(wall->cornerDist[1], -std::sqrt(2.0), 1e-12));
    EXPECT_FALSE(wall->nearestIsSegment);
    EXPECT_EQ(wall->nearestIndex, 1);
    ASSERT_EQ(wall->findContacts(-1, 11, 0.01), 1);
    const double h = std::sqrt(0.5);
    // Pushing along the normal moves the centre back toward the room.
    expectContact(contact(*wall, 0), 0, 0.01 + std::sqrt(2.0), h, -h);
}

TEST(BdyChainClosed, CircleAtAnIslandTipTouchesTheCorner) {
    auto island = fixedChain(islandSquare());
    int flags = -1;
    // The centre is off the tip (10, 0) by (1, -1), so the distance is sqrt 2, about 1.414, the
    // depth about 0.586, and the normal is that offset scaled to length 1.
    ASSERT_FALSE(island->checkCircle(11, -1, 2, flags));
    ASSERT_EQ(island->findContacts(11, -1, 2), 1);
    EXPECT_FALSE(island->contactIsSegment[0]);
    EXPECT_EQ(island->contactIndex[0], 1);
    const double h = std::sqrt(0.5);
    expectContact(contact(*island, 0), 0, 2 - std::sqrt(2.0), h, -h);
    EXPECT_TRUE(island->checkCircle(11, -1, 1.4, flags)) << "sqrt 2 away: a radius of 1.4 is clear";
    EXPECT_EQ(flags, 0);
}

TEST(BdyChainClosed, ClearCircleHoldsNoContacts) {
    auto wall = fixedChain(wallSquare());
    int flags = -1;
    EXPECT_TRUE(wall->checkCircle(5, 5, 1, flags));
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(wall->findContacts(5, 5, 1), 0);
    EXPECT_EQ(wall->nContacts, 0);
    // The centre is equally far from all four walls. The nearest distance is recorded even when
    // nothing is touched.
    EXPECT_DOUBLE_EQ(wall->nearestDist, 5);
    // Resting exactly at its radius touches, though no feature is in contact: no terrain and
    // no contact to push back.
    EXPECT_FALSE(wall->checkCircle(5, 1, 1, flags));
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(wall->findContacts(5, 1, 1), 0);
    EXPECT_TRUE(wall->checkCircle(5, 1.000001, 1, flags));
}

// Distances to segments are signed, positive on the open side. This keeps a feature seen from
// behind from adding its terrain or its push, even though it is well within the radius.
TEST(BdyChainClosed, FeaturesOnTheFarSideOfAThinWallDoNotCount) {
    // A thin island, 0.1 thick, lethal underneath, liquid on top.
    auto slab = fixedChain(
        ChainData({{0, 0}, {10, 0}, {10, 0.1}, {0, 0.1}}, {}, {kill, fire, liquid, fire}));
    int flags = -1;
    // Above it in open space: the bottom is within the radius but has the centre behind it.
    EXPECT_FALSE(slab->checkCircle(5, 0.3, 0.5, flags));
    EXPECT_EQ(flags, liquid);
    EXPECT_FALSE(slab->segContact[0]);
    // The top is 0.2 below the centre, which gives the depth 0.5 - 0.2 = 0.3. The bottom, at a
    // signed distance of -0.3, would have given 0.8 and pushed the circle down through the slab.
    ASSERT_EQ(slab->findContacts(5, 0.3, 0.5), 1);
    expectContact(contact(*slab, 0), liquid, 0.3, 0, 1);

    // Inside the solid, nearer the bottom: only the bottom is as shallow as the nearest.
    EXPECT_FALSE(slab->checkCircle(5, 0.04, 0.01, flags));
    EXPECT_EQ(flags, kill);
    // Here both faces have the centre behind them, the bottom at -0.04 and the top at -0.06. The
    // shallower one wins, so the way out is the shorter one: 0.01 + 0.04 = 0.05, downwards.
    ASSERT_EQ(slab->findContacts(5, 0.04, 0.01), 1);
    expectContact(contact(*slab, 0), kill, 0.05, 0, -1);
}

// Both ends belong to the segment. With x = 10 the centre projects exactly onto the floor's first
// vertex and the top's last one, so a strict comparison at either end would lose that segment.
TEST(BdyChainClosed, ProjectionAtASegmentsEndsCountsAsWithin) {
    auto wall = fixedChain(wallSquare());
    int flags = -1;
    wall->checkCircle(10, 3, 0.5, flags);
    EXPECT_TRUE(wall->segInRange[3]) << "at the floor's start (along = 0)";
    EXPECT_DOUBLE_EQ(wall->segDist[3], 3);
    EXPECT_TRUE(wall->segInRange[1]) << "at the top's end (along = length)";
    EXPECT_DOUBLE_EQ(wall->segDist[1], 7);
}

TEST(BdyChainClosed, HoldsAtMostSixteenContactsInIndexOrder) {
    // A 40-sided room of radius 1 listed clockwise; a circle of radius 2 at its centre
    // reaches every wall at distance cos(pi/40).
    const int n = 40;
    // The negative angle makes the listing clockwise, which puts the open side inside the room.
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < n; ++i) {
        const double a = -2.0 * std::numbers::pi * i / n;
        points.push_back({std::cos(a), std::sin(a)});
    }
    auto room = fixedChain(ChainData(points));
    // All 40 walls are in reach, but 16 is the limit; the surplus is dropped and the count stays
    // within the contact arrays. findContacts needs no checkCircle before it.
    ASSERT_EQ(room->findContacts(0, 0, 2), 16);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(room->contactIndex[k], k);
        EXPECT_TRUE(room->contactIsSegment[k]);
    }
    // Wall 5 lies between vertices 5 and 6, so its midpoint is at step 5.5. Its normal points from
    // there to the centre, which is why both components are negated.
    const double mid = -2.0 * std::numbers::pi * 5.5 / n;
    expectContact(contact(*room, 5), 0, 2 - std::cos(std::numbers::pi / n), -std::cos(mid),
                  -std::sin(mid));

    zeltest::StdoutCapture out;
    // With 16 contacts held, the valid indexes are 0 to 15, so 16 and -1 are the nearest misses on
    // either side. Each prints a line and still fills in every output, with a unit normal and no
    // depth.
    const Contact bad = contact(*room, 16);
    const Contact negative = contact(*room, -1);
    EXPECT_EQ(out.text(), "BdyChainClosed::retreiveCollisionDat: index out of range.\n"
                          "BdyChainClosed::retreiveCollisionDat: index out of range.\n");
    for (const Contact& c : {bad, negative}) {
        EXPECT_EQ(c.flags, 0);
        EXPECT_EQ(c.depth, 0);
        EXPECT_EQ(c.nx, 1);
        EXPECT_EQ(c.ny, 0);
        EXPECT_EQ(c.tx, 1);
        EXPECT_EQ(c.ty, 0);
    }
}

TEST(BdyChainClosed, MovingChainFollowsItsReference) {
    // A triangle island given relative to its reference point.
    const ChainData local({{1, 0}, {0, 1}, {-1, -1}}, {}, {fire, 0, 0});
    BdyChainClosed chain;
    ASSERT_TRUE(chain.setDynamicVertices(3, local.xs.data(), local.ys.data(), local.corners.data(),
                                         local.segments.data(), local.lineMarks()));
    EXPECT_TRUE(chain.active);
    EXPECT_TRUE(chain.dynamic);

    // The vertices are turned about their own origin first and then shifted: (1, 0) turned a
    // quarter turn is (0, 1), and adding (5, 7) gives (5, 8). Segment lengths do not change, but
    // the normals must turn too, as the query below shows.
    chain.setDynamicRef(5, 7, std::numbers::pi / 2);
    EXPECT_TRUE(zeltest::near(chain.x[0], 5, 1e-12));
    EXPECT_TRUE(zeltest::near(chain.y[0], 8, 1e-12));
    EXPECT_TRUE(zeltest::near(chain.x[1], 4, 1e-12));
    EXPECT_TRUE(zeltest::near(chain.y[1], 7, 1e-12));
    EXPECT_TRUE(zeltest::near(chain.x[2], 6, 1e-12));
    EXPECT_TRUE(zeltest::near(chain.y[2], 6, 1e-12));
    EXPECT_TRUE(zeltest::near(chain.segLength[0], std::sqrt(2.0), 1e-12));

    // Segment 0 now runs from (5, 8) to (4, 7); its open side faces (-1, 1)/sqrt 2. A circle
    // centred 0.1 out from its midpoint (4.5, 7.5) touches it alone.
    const double h = std::sqrt(0.5);
    int flags = -1;
    EXPECT_FALSE(chain.checkCircle(4.5 - 0.1 * h, 7.5 + 0.1 * h, 0.3, flags));
    EXPECT_EQ(flags, fire);
    ASSERT_EQ(chain.findContacts(4.5 - 0.1 * h, 7.5 + 0.1 * h, 0.3), 1);
    expectContact(contact(chain, 0), fire, 0.2, -h, h);
}

TEST(BdyChainClosed, FixedChainIgnoresAReference) {
    auto wall = fixedChain(wallSquare());
    // Only chains made with setDynamicVertices follow a reference; vertex 1 and the left wall's
    // normal must stay as they were set.
    wall->setDynamicRef(3, 4, 1);
    EXPECT_EQ(wall->x[1], 0);
    EXPECT_EQ(wall->y[1], 10);
    EXPECT_DOUBLE_EQ(wall->normalX[0], 1);
}

TEST(BdyChainClosed, RefusesDegenerateOrRepeatedVertices) {
    struct Case {
        const char* name;
        ChainData data;
        // The count handed to the setter, separate from the data so that it can be wrong; the
        // arrays always hold four vertices.
        int n;
        bool dynamic;
        std::string message;
    };
    // Zero gets the "at least three" message, not the "positive number" one, which is for negative
    // counts. A repeated vertex is reported by the segment it collapses: equal vertices 1 and 2
    // give segment 1, equal vertices 3 and 0 the closing segment 3.
    const std::vector<Case> cases = {
        {"negative count", wallSquare(), -1, false,
         "BdyChainClosed::setVertices: Need positive number of vertices.\n"},
        {"negative count, moving", wallSquare(), -2, true,
         "BdyChainClosed::setDynamicVertices: Need positive number of vertices.\n"},
        {"two vertices", wallSquare(), 2, false,
         "BdyChainClosed::setVertices: Need at least three vertices (2).\n"},
        {"no vertices", wallSquare(), 0, true,
         "BdyChainClosed::setDynamicVertices: Need at least three vertices (0).\n"},
        {"repeated vertex", ChainData({{0, 0}, {0, 10}, {0, 10}, {10, 0}}), 4, false,
         "BdyChainClosed::setVertices: Segment 1 has zero length.\n"},
        {"closing segment of zero length", ChainData({{0, 0}, {0, 10}, {10, 0}, {0, 0}}), 4, true,
         "BdyChainClosed::setDynamicVertices: Segment 3 has zero length.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto chain = std::make_unique<BdyChainClosed>();
        zeltest::StdoutCapture out;
        const ChainData& d = c.data;
        const bool taken =
            c.dynamic ? chain->setDynamicVertices(c.n, d.xs.data(), d.ys.data(), d.corners.data(),
                                                  d.segments.data(), d.lineMarks())
                      : chain->setVertices(c.n, d.xs.data(), d.ys.data(), d.corners.data(),
                                           d.segments.data(), d.lineMarks());
        EXPECT_EQ(out.text(), c.message);
        EXPECT_FALSE(taken);
        EXPECT_FALSE(chain->active);
        // A refused call must leave nothing half set: the count stays 0 and queries find the chain
        // clear.
        EXPECT_EQ(chain->nVertices, 0);
        int flags = -1;
        EXPECT_TRUE(chain->checkCircle(0, 0, 1, flags)) << "an empty chain is clear";
    }

    auto wall = fixedChain(wallSquare());
    const ChainData other = islandSquare();
    zeltest::StdoutCapture out;
    EXPECT_FALSE(wall->setVertices(4, other.xs.data(), other.ys.data(), other.corners.data(),
                                   other.segments.data(), other.lineMarks()));
    EXPECT_FALSE(wall->setDynamicVertices(4, other.xs.data(), other.ys.data(), other.corners.data(),
                                          other.segments.data(), other.lineMarks()));
    EXPECT_EQ(out.text(), "BdyChainClosed::setVertices: Number of vertices already set.\n"
                          "BdyChainClosed::setDynamicVertices: Number of vertices already set.\n");
    EXPECT_EQ(wall->cornerSign[0], -1.0) << "the first vertices stay";
}

TEST(BdyChainClosed, CornerContactOnItsVertexUsesTheBisector) {
    // A centre exactly on a vertex projects onto the segment leaving it, so a query never puts
    // it in the corner's region; the contact data still guards the zero-length normal.
    auto wall = fixedChain(wallSquare());
    // The contact is written by hand, with a zero offset from vertex 0, because no query yields
    // it. The normals of the segments meeting there are (0, 1) and (1, 0), so their bisector is
    // (h, h).
    wall->nContacts = 1;
    wall->contactIndex[0] = 0;
    wall->contactIsSegment[0] = false;
    wall->contactDepth[0] = 0.5;
    wall->contactDx[0] = 0;
    wall->contactDy[0] = 0;
    const double h = std::sqrt(0.5);
    expectContact(contact(*wall, 0), kill, 0.5, h, h);
}

// Matching is exact in case, spacing and length, and any other word gives 0. InstaKill's 48
// contains Kill's 16, so a test for the Kill bit catches both.
TEST(BdyChainClosed, TerrainWordsAreExact) {
    const std::vector<std::pair<std::string, int>> words = {
        {"LandSmooth", 2}, {"LandRough", 3}, {"Liquid", 4},    {"Fire", 8},   {"Kill", 16},
        {"InstaKill", 48}, {"landrough", 0}, {" Kill", 0},     {"Killer", 0}, {"", 0},
        {"NULL", 0},       {"Line", 0},      {"InstaKill ", 0}};
    for (const auto& [word, flags] : words) {
        EXPECT_EQ(BdyChainClosed::terrainFlags(word), flags) << "'" << word << "'";
    }
}

TEST(BdyChainClosed, DestructorTracesTheLastQuery) {
    zeltest::StdoutCapture out;
    {
        // The inner scope destroys the chain while the capture is still running. From (5, 11) the
        // centre projects onto the top and the floor but beyond the ends of the side walls, in
        // line with the True rows 1 and 3.
        auto wall = fixedChain(wallSquare());
        int flags = 0;
        wall->checkCircle(5, 11, 1, flags);
    }
    { BdyChainClosed empty; }
    EXPECT_EQ(out.text(), "Entering BdyChainClosed Destructor, 4\n"
                          "Dip\n"
                          "    A \n"
                          "      0  False\n"
                          "      1  True\n"
                          "      2  False\n"
                          "      3  True\n"
                          "    B\n"
                          "Leaving BdyChainClosed Destructor\n"
                          "Entering BdyChainClosed Destructor, 0\n"
                          "Leaving BdyChainClosed Destructor\n");
}

} // namespace
