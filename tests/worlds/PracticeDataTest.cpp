// The practice worlds' shipped data in the built program folder: the room against the circle
// and the starts, the three crafts flown by craftsim against Newton's second law, the default
// "menu.txt" and the images at their widths.
#include "equations/SimpleItf.h"
#include "game/PilotItf.h"
#include "physics/BdyChainClosed.h"
#include "physics/BoundaryDef.h"
#include "physics/TinkerToy.h"
#include "scenes/CraftScenes.h"
#include "support/Capture.h"
#include "support/ShellRun.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// Used here without a trailing slash: the paths built from it below add their own.
const std::string program = ZEL_PROGRAM_DIR;
const char* const kRoom = "res/practSquare/boundaryPSquare.bnd";
// The order matters: the thrust test pairs these by index with its accelerations and divides the
// second craft's speed by the third's.
const char* const kCrafts[] = {"res/menu/craftAcc.ttm", "res/menu/craft.ttm",
                               "res/practSquare/craftHvy.ttm"};

// Hands loaders a non-null address without loading an image. No Tarn::Image lives there, so
// nothing may read through the pointer.
Tarn::Image* standIn(const std::string&) {
    static char image = 0;
    return reinterpret_cast<Tarn::Image*>(&image);
}

// The distance from the point to the segment from a to b.
double toSegment(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax;
    const double dy = by - ay;
    // t is the projection's place along the segment, clamped so that a point beyond an end is
    // measured to that end. For (12,5) against (0,0)-(10,0), t goes from 1.2 to 1 and the distance
    // is hypot(2,5), about 5.39. The ends must differ, as the squared length is the divisor.
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Whether the point is inside the chain (even-odd rule) and how far it is from it.
struct Clearance {
    bool inside = false;
    // Starts above any real room distance so that the first edge replaces it; a chain without
    // vertices would leave it as it is, with inside false.
    double distance = 1e9;
};
Clearance clearance(const BdyChainClosed& chain, double px, double py) {
    Clearance c;
    for (int i = 0; i < chain.nVertices; ++i) {
        // The wrap adds the edge from the last vertex back to the first, without which the outline
        // would be open and the crossing count wrong.
        const int j = (i + 1) % chain.nVertices;
        const double ax = chain.x[static_cast<std::size_t>(i)];
        const double ay = chain.y[static_cast<std::size_t>(i)];
        const double bx = chain.x[static_cast<std::size_t>(j)];
        const double by = chain.y[static_cast<std::size_t>(j)];
        c.distance = std::min(c.distance, toSegment(px, py, ax, ay, bx, by));
        // Counts edges crossed by a ray going towards larger x. Comparing with > on both ends
        // makes a vertex level with the point count once where the outline passes through it, and
        // skips level edges, so by - ay is never zero here. For (5,4) and the edge (10,0)-(10,8),
        // 5 < 10 flips inside.
        if ((ay > py) != (by > py) && px < ax + (py - ay) * (bx - ax) / (by - ay)) {
            c.inside = !c.inside;
        }
    }
    return c;
}

TEST(PracticeData, prCircle_TheRoomLeavesTheCircleAndTheStartsClear) {
    scenes::World world;
    world.boundary.view = &world.view;
    world.boundary.imageLookup = standIn;
    ASSERT_TRUE(world.boundary.init(program + "/" + kRoom))
        << world.boundary.failure << " at line " << world.boundary.failureLine;
    // Must stop the test on failure, since chains[0] is read next.
    ASSERT_EQ(world.boundary.chains.size(), 1u);
    EXPECT_EQ(world.boundary.nPatches, 0);
    const BdyChainClosed& chain = world.boundary.chains[0];

    // The largest craft's size: its mass's diameter.
    double size = 0.0;
    for (const char* file : kCrafts) {
        std::unique_ptr<TinkerToy> craft = world.craft(0.0);
        craft->quitPrompt = false;
        craft->imageLookup = standIn;
        ASSERT_TRUE(craft->readModelFile(program + "/" + file, 10.0, 10.0, 0.0))
            << file << ": " << craft->modelFailure;
        // Only the first mass is measured, doubled from radius to diameter.
        size = std::max(size, 2.0 * craft->masses[0].radius);
    }
    // Guards the clearance check below, which would ask for almost nothing if the size had stayed
    // near zero.
    EXPECT_GE(size, 1.0);

    std::vector<std::pair<double, double>> points = {{4.0, 2.5}, {10.0, 10.0}};
    // Steps of 5 degrees round the circle of radius 5 about (10, 7.5); k = 18 gives (10, 12.5).
    // Neighbouring points are about 0.44 apart.
    for (int k = 0; k < 72; ++k) {
        const double a = k * 2.0 * M_PI / 72.0;
        points.emplace_back(10.0 + 5.0 * std::cos(a), 7.5 + 5.0 * std::sin(a));
    }
    for (const auto& [x, y] : points) {
        const Clearance c = clearance(chain, x, y);
        EXPECT_TRUE(c.inside) << x << "," << y;
        // The distance is from the craft's centre, so asking for a whole diameter leaves more than
        // a radius free beyond its edge.
        EXPECT_GT(c.distance, size) << x << "," << y;
    }
}

struct Flight {
    int status;
    std::string out;
};

// Runs in the program folder so that the relative "res/" paths resolve. The arguments reach the
// shell unquoted, to be split into words, so callers must pass shell-ready text.
Flight craftsim(const std::string& arguments) {
    zeltest::TempDir dir;
    const std::string out = dir.file("out.csv");
    const std::string command = "cd " + zeltest::shellWord(program) + " && ./craftsim " +
                                arguments + " </dev/null >" + zeltest::shellWord(out) + " 2>&1";
    const int result = std::system(command.c_str());
    // A run that did not exit normally, such as one ended by a signal, gives -1, which fails the
    // caller's check for 0. The output is read while dir still exists.
    return {WIFEXITED(result) ? WEXITSTATUS(result) : -1, zeltest::readFile(out)};
}

// The last row's t, x0, y0, vx0 and vy0.
std::vector<double> lastRow(const std::string& csv) {
    std::istringstream in(csv);
    std::string line;
    std::string last;
    while (std::getline(in, line)) {
        // Data rows start with a digit; this passes over headings and messages, which share the
        // file because stderr is merged into it.
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
            last = line;
        }
    }
    std::vector<double> values;
    std::istringstream fields(last);
    std::string field;
    // With no data row the result is empty, and a short row gives fewer than five values; the
    // caller asserts the count before indexing.
    while (values.size() < 5 && std::getline(fields, field, ',')) {
        values.push_back(std::stod(field));
    }
    return values;
}

// Full command on one channel for 2 s from rest, weightless: the velocity is F t / m along
// that channel's axis only, the distance F t^2 / (2 m).
TEST(PracticeData, prCircle_CraftsimThrustsEachCraftAlongItsChannelsAxis) {
    const struct {
        const char* file;
        double accel; // thrust over mass
    } crafts[] = {{kCrafts[0], 5.0 / 2.0}, {kCrafts[1], 1.3 / 1.0}, {kCrafts[2], 1.3 / 5.0}};
    // Must match the "--time 2" in the command below, just as the 4.0 and 2.5 taken off the
    // position must match "--place".
    constexpr double kTime = 2.0;
    double along[3] = {};
    for (int c = 0; c < 3; ++c) {
        for (int channel = 0; channel < 2; ++channel) {
            const Flight flight = craftsim(std::string("--craft ") + crafts[c].file +
                                           " --gravity 0 --place 4,2.5 --time 2 --every 0.5 "
                                           "--set " +
                                           std::to_string(channel) + "=1");
            ASSERT_EQ(flight.status, 0) << crafts[c].file << "\n" << flight.out;
            EXPECT_EQ(flight.out.find("every mass is gone"), std::string::npos) << flight.out;
            const std::vector<double> row = lastRow(flight.out);
            ASSERT_EQ(row.size(), 5u) << flight.out;
            const double a = crafts[c].accel;
            // Channel 0 pushes along x and channel 1 along y, so the columns swap roles between
            // the two.
            const double v = channel == 0 ? row[3] : row[4];
            const double across = channel == 0 ? row[4] : row[3];
            const double moved = channel == 0 ? row[1] - 4.0 : row[2] - 2.5;
            EXPECT_NEAR(v, a * kTime, 1e-6) << crafts[c].file << " channel " << channel;
            EXPECT_NEAR(across, 0.0, 1e-9) << crafts[c].file << " channel " << channel;
            // The tolerance is looser than for velocity and grows with the acceleration: the first
            // craft should move 0.5 * 2.5 * 4 = 5, give or take 0.025.
            EXPECT_NEAR(moved, 0.5 * a * kTime * kTime, 0.01 * a)
                << crafts[c].file << " channel " << channel;
            // Channel 1's value replaces channel 0's, though both were checked against the same
            // speed. The ratio below should be 2.6 / 0.52 = 5.
            along[c] = v;
        }
    }
    // The heavy pokey is several times slower than the hub's craft under the same command.
    EXPECT_GT(along[1] / along[2], 3.0);
}

TEST(PracticeData, prSquare_DefaultMenuTxtParsesWithTwoInputs) {
    zeltest::TempDir dir;
    std::ifstream source(program + "/parseDefaults/menu.txt");
    ASSERT_TRUE(source.good());
    // Parsing from a copy keeps the log, read back below on failure, in the temporary folder.
    dir.write("program/parseDefaults/menu.txt",
              std::string((std::istreambuf_iterator<char>(source)), {}));
    dir.write("data/.keep", "");
    SimpleItf itf;
    itf.setFolders(dir.file("program") + "/", dir.file("data") + "/");
    PilotItf pilot;
    itf.setVars(1, "None");
    itf.pilotItf = &pilot;
    bool parsed = false;
    {
        // The inner block ends the capture before the expectations run.
        zeltest::StdoutCapture quiet;
        parsed = itf.parse("menu.txt", 2, 0, true);
    }
    EXPECT_TRUE(parsed) << zeltest::readFile(dir.file("program/parseLog.txt"));
    EXPECT_EQ(itf.timeTag, 0);
    EXPECT_EQ(itf.nDisplays, 0);
    // Sticks and arrows at rest: no thrust.
    double thrust[2] = {1.0, 1.0};
    // The thrusts start at 1.0, so the zeros expected below must have been written by eval.
    itf.eval(SimpleVarVals{}, thrust, nullptr, false);
    EXPECT_EQ(thrust[0], 0.0);
    EXPECT_EQ(thrust[1], 0.0);
    // The counts are the world's: any other fails.
    SimpleItf wrong;
    wrong.setFolders(dir.file("program") + "/", dir.file("data") + "/");
    wrong.setVars(1, "None");
    zeltest::StdoutCapture quiet;
    EXPECT_FALSE(wrong.parse("menu.txt", 3, 0, true));
}

// The width in a PNG file's header, or -1.
int pngWidth(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A PNG opens with an 8-byte signature, then a 4-byte length and the 4-byte chunk type, so the
    // width is bytes 16 to 19.
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) {
        return -1;
    }
    // The width is stored high byte first: 0, 0, 3, 32 gives 3 * 256 + 32 = 800.
    return (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
}

TEST(PracticeData, prCircle_TheImagesAreInCommonAtTheirWidths) {
    const struct {
        const char* file;
        int width;
    } images[] = {{"bg_spiderweb", 800},   {"stickarrow_none", 64}, {"stickarrow_horiz", 64},
                  {"stickarrow_vert", 64}, {"stickarrow_both", 64}, {"bg_bsquare", 968},
                  {"axesred", 94},         {"ehatr", 27},           {"ehattheta", 27}};
    for (const auto& image : images) {
        // A missing or short file gives -1, which matches no width listed, and the loop still goes
        // on to the remaining images.
        EXPECT_EQ(pngWidth(program + "/res/images/common/" + image.file + ".png"), image.width)
            << image.file;
    }
}

} // namespace
