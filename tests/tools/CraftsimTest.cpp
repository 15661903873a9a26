// craftsim: flies the fixture crafts headless; its CSV against closed forms, and its failures.
#include "support/ShellRun.h"
#include "support/StoredFile.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <numbers>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace {

struct Flight {
    int status;
    std::string out;
    std::string errors;
};

const std::string program = ZEL_PROGRAM_DIR;
const std::string fixtures = ZEL_FIXTURE_DIR;

// A fixture file as one word of craftsim's command line.
std::string fixture(const std::string& name) {
    return zeltest::shellWord(fixtures + "/" + name);
}

Flight craftsim(const zeltest::TempDir& dir, const std::string& arguments) {
    const std::string out = dir.file("out.csv");
    const std::string errors = dir.file("errors.txt");
    // Standard input holds a key: a tool that waited for one would take it, and say so.
    const std::string keys = dir.write("keys.txt", "q\n");
    const std::string command = zeltest::shellWord(program + "/craftsim") + " " + arguments + " <" +
                                zeltest::shellWord(keys) + " >" + zeltest::shellWord(out) + " 2>" +
                                zeltest::shellWord(errors);
    const int result = std::system(command.c_str());
    return {WIFEXITED(result) ? WEXITSTATUS(result) : -1, zeltest::readFile(out),
            zeltest::readFile(errors)};
}

std::vector<std::vector<double>> rowsOf(const std::string& csv, std::string& header) {
    std::istringstream in(csv);
    std::getline(in, header);
    std::vector<std::vector<double>> rows;
    for (std::string line; std::getline(in, line);) {
        std::vector<double> row;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');) {
            row.push_back(std::stod(field));
        }
        rows.push_back(row);
    }
    return rows;
}

// The pendulum fixture (a 2 kg bob on a 1.5 m rod, its pivot held on the arena's grip at
// (30, 60)) released from the horizontal swings with the period 4 sqrt(L/g) K(sin 45 deg), and
// keeps its energy.
TEST(Craftsim, PendulumSwingsWithItsClosedFormPeriod) {
    zeltest::TempDir dir;
    const double g = 7.5;
    const double length = 1.5;
    const double bob = 2.0;
    const double pivot = 1.0;
    const double energy0 = (bob + pivot) * g * 60.0; // both at rest, 60 m up
    const Flight run =
        craftsim(dir, "--craft " + fixture("pendulum.ttm") + " --boundary " + fixture("arena.bnd") +
                          " --gravity -7.5 --dt 0.005 "
                          "--time 12 --every 0.005 --switch 0=1 --switch 1=1");
    ASSERT_EQ(run.status, 0) << run.errors;
    std::string header;
    const auto rows = rowsOf(run.out, header);
    EXPECT_EQ(header, "t,x0,y0,vx0,vy0,x1,y1,vx1,vy1,kinetic,potential");
    ASSERT_EQ(rows.size(), 2401u);
    EXPECT_EQ(rows[0], (std::vector<double>{0, 30, 60, 0, 0, 31.5, 60, 0, 0, 0, energy0}));

    const double period =
        4.0 * std::sqrt(length / g) * std::comp_ellint_1(std::sin(std::numbers::pi / 4.0));
    std::vector<double> bottoms; // the bob passes below the pivot moving left
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const double before = rows[r - 1][5] - 30.0;
        const double after = rows[r][5] - 30.0;
        if (before > 0.0 && after <= 0.0) {
            bottoms.push_back(rows[r - 1][0] +
                              (rows[r][0] - rows[r - 1][0]) * before / (before - after));
        }
        const double energy = rows[r][9] + rows[r][10];
        ASSERT_NEAR(energy, energy0, 1e-3 * bob * g * length) << "t = " << rows[r][0];
    }
    ASSERT_GE(bottoms.size(), 4u);
    EXPECT_NEAR(bottoms.front(), period / 4.0, 0.005 * period);
    for (std::size_t i = 1; i < bottoms.size(); ++i) {
        EXPECT_NEAR(bottoms[i] - bottoms[i - 1], period, 0.005 * period) << "swing " << i;
    }
}

// A free craft under gravity only: the balloon fixture with its balloon empty falls as one
// body, from where --place put its centre of mass, along y = y0 - g t^2 / 2.
TEST(Craftsim, PlacedCraftFallsFreely) {
    zeltest::TempDir dir;
    const Flight run = craftsim(dir, "--craft " + fixture("balloon.ttm") +
                                         " --place 20,50 --gravity -4 "
                                         "--dt 0.01 --time 2 --every 0.5");
    ASSERT_EQ(run.status, 0) << run.errors;
    std::string header;
    const auto rows = rowsOf(run.out, header);
    ASSERT_EQ(rows.size(), 5u);
    for (const auto& row : rows) {
        const double t = row[0];
        // Masses 1 kg at (x0, y0) and 0.5 kg at (x1, y1): their centre of mass.
        const double y = (1.0 * row[2] + 0.5 * row[6]) / 1.5;
        const double x = (1.0 * row[1] + 0.5 * row[5]) / 1.5;
        EXPECT_NEAR(x, 20.0, 1e-8) << t;
        EXPECT_NEAR(y, 50.0 - 2.0 * t * t, 1e-8) << t;
    }
}

// The hub's craft in the hub's room without gravity, as a world would fly it: at rest without
// a command, and under full thrust along +x or -y moving with the file's 1.3 m/s^2 from its
// start (8, 7) for 3 s without touching a wall.
TEST(Craftsim, HubCraftRestsAndAcceleratesAlongItsCommandedAxis) {
    zeltest::TempDir dir;
    const double a = 1.3;
    const struct {
        const char* command;
        double ax;
        double ay;
    } cases[] = {{"", 0.0, 0.0}, {" --set 0=1", a, 0.0}, {" --set 1=-1", 0.0, -a}};
    for (const auto& c : cases) {
        const Flight run = craftsim(
            dir, "--craft " + zeltest::shellWord(program + "/res/menu/craft.ttm") + " --boundary " +
                     zeltest::shellWord(program + "/res/menu/boundary.bnd") +
                     " --gravity 0 --place 8,7 "
                     "--time 3 --every 0.5" +
                     c.command);
        ASSERT_EQ(run.status, 0) << c.command << run.errors;
        EXPECT_EQ(run.errors.find("every mass is gone"), std::string::npos) << c.command;
        std::string header;
        const auto rows = rowsOf(run.out, header);
        ASSERT_EQ(rows.size(), 7u) << c.command;
        for (const auto& row : rows) {
            const double t = row[0];
            EXPECT_NEAR(row[1], 8.0 + 0.5 * c.ax * t * t, 1e-9) << c.command << " " << t;
            EXPECT_NEAR(row[2], 7.0 + 0.5 * c.ay * t * t, 1e-9) << c.command << " " << t;
            EXPECT_NEAR(row[3], c.ax * t, 1e-9) << c.command << " " << t;
            EXPECT_NEAR(row[4], c.ay * t, 1e-9) << c.command << " " << t;
        }
    }
}

// Zig's cart (6 kg, 90 N to the right on command real 0) on its track: with both wheels' bytes
// on the slots take hold on the grip, the wheels keep y 0 and the cart accelerates at 15 m/s^2
// under the game's gravity; without byte 1 the right wheel leaves the track.
TEST(Craftsim, ZigCartRunsAlongItsTrackHeldByBothSwitchedSlots) {
    zeltest::TempDir dir;
    const std::string base = "--craft " + zeltest::shellWord(program + "/res/zig/craftZig.ttm") +
                             " --boundary " +
                             zeltest::shellWord(program + "/res/zig/boundaryZig.bnd") +
                             " --gravity -2 --set 0=1 --time 1 "
                             "--every 0.25 --switch 0=1";
    const double a = 90.0 / 6.0;
    const Flight held = craftsim(dir, base + " --switch 1=1");
    ASSERT_EQ(held.status, 0) << held.errors;
    EXPECT_TRUE(held.errors.empty()) << held.errors;
    std::string header;
    const auto rows = rowsOf(held.out, header);
    ASSERT_EQ(rows.size(), 5u);
    for (const auto& row : rows) {
        const double t = row[0];
        EXPECT_NEAR(row[1], 0.5 * a * t * t, 0.02 * 0.5 * a * t * t + 1e-9) << t; // driver x
        EXPECT_NEAR(row[2], 2.0, 1e-6) << t;                                      // driver y
        EXPECT_NEAR(row[6], 0.0, 1e-6) << t;                                      // left wheel y
        EXPECT_NEAR(row[10], 0.0, 1e-6) << t;                                     // right wheel y
    }
    const Flight loose = craftsim(dir, base);
    ASSERT_EQ(loose.status, 0) << loose.errors;
    const auto looseRows = rowsOf(loose.out, header);
    ASSERT_EQ(looseRows.size(), 5u);
    EXPECT_GT(looseRows.back()[10], 0.5); // the right wheel lifts off the track
}

TEST(Craftsim, BadFilesAndArgumentsFailWithoutWaiting) {
    zeltest::TempDir dir;
    const std::string brokenPath =
        dir.write("broken.ttm", zeltest::storedFile("broken craft",
                                                    {"Type:TinkerToyModel", "Version:2",
                                                     "nRandom:0", "nMasses:0", "nBody:0"},
                                                    5u));

    const Flight told = craftsim(dir, "--craft " + brokenPath);
    EXPECT_EQ(told.status, 1);
    EXPECT_EQ(told.out, "");
    EXPECT_NE(told.errors.find("Expected nBodies\n"), std::string::npos) << told.errors;
    EXPECT_NE(told.errors.find("craftsim: " + brokenPath + ": line 6: Expected nBodies\n"),
              std::string::npos)
        << told.errors;
    EXPECT_EQ(told.errors.find("Press q to quit"), std::string::npos);

    // A file that cannot be flown from is named with the cause.
    const std::string pendulumFile = fixture("pendulum.ttm");
    const std::string empty = dir.write("empty.ttm", "");
    struct Unreadable {
        std::string arguments;
        std::string said;
    };
    const Unreadable unreadable[] = {
        {"--craft " + dir.file("none.ttm"),
         "craftsim: " + dir.file("none.ttm") + ": No such file or directory\n"},
        {"--craft " + dir.path().string(),
         "craftsim: " + dir.path().string() + ": it is a folder\n"},
        {"--craft " + empty, "craftsim: " + empty + ": the file is empty\n"},
        {"--craft " + pendulumFile + " --boundary " + dir.file("none.bnd"),
         "craftsim: " + dir.file("none.bnd") + ": No such file or directory\n"},
        {"--craft " + pendulumFile + " --boundary " + empty,
         "craftsim: " + empty + ": the file is empty\n"},
    };
    for (const Unreadable& u : unreadable) {
        SCOPED_TRACE(u.arguments);
        const Flight flight = craftsim(dir, u.arguments);
        EXPECT_EQ(flight.status, 1);
        EXPECT_EQ(flight.errors, u.said);
        EXPECT_EQ(flight.out, "");
    }

    const std::string pendulum = "--craft " + pendulumFile + " ";
    for (const std::string& arguments :
         {std::string("--time 1"), pendulum + "--dt 0", pendulum + "--set 128=1",
          pendulum + "--switch 0=256", pendulum + "--set 3", pendulum + "--gravity x",
          pendulum + "--place 1", pendulum + "--every -1"}) {
        const Flight bad = craftsim(dir, arguments);
        EXPECT_EQ(bad.status, 2) << arguments;
        EXPECT_NE(bad.errors.find("usage: craftsim"), std::string::npos) << arguments;
    }
    // An unknown option is named as one whether or not a value follows it; an option at the end
    // of the line without its value says so.
    const Unreadable refused[] = {
        {pendulum + "--frames 3", "craftsim: unknown option --frames\n"},
        {pendulum + "--frames", "craftsim: unknown option --frames\n"},
        {"--frames " + pendulum, "craftsim: unknown option --frames\n"},
        {pendulum + "--time", "craftsim: --time needs a value, and the command line ends there\n"},
    };
    for (const Unreadable& r : refused) {
        SCOPED_TRACE(r.arguments);
        const Flight bad = craftsim(dir, r.arguments);
        EXPECT_EQ(bad.status, 2);
        EXPECT_EQ(bad.errors.rfind(r.said + "usage: craftsim", 0), 0u) << bad.errors;
    }
}

TEST(Craftsim, HelpVerboseAndAFlightThatStopsBeingFinite) {
    zeltest::TempDir dir;
    const Flight help = craftsim(dir, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: craftsim --craft FILE.ttm", 0), 0u) << help.out;
    EXPECT_EQ(help.errors, "");

    // The game's diagnostics reach standard error only when asked for; the CSV is the same.
    const std::string flight = "--craft " + fixture("pendulum.ttm") + " --boundary " +
                               fixture("arena.bnd") + " --time 0.5 --switch 0=1";
    const Flight quiet = craftsim(dir, flight);
    const Flight verbose = craftsim(dir, flight + " --verbose");
    ASSERT_EQ(quiet.status, 0) << quiet.errors;
    ASSERT_EQ(verbose.status, 0) << verbose.errors;
    EXPECT_EQ(quiet.errors, "");
    EXPECT_NE(verbose.errors, "");
    EXPECT_EQ(quiet.out, verbose.out);

    // Gravity past what a double can hold overflows the first step: the flight stops there,
    // naming the time and the mass, with no row of values that are not finite.
    const Flight overflow =
        craftsim(dir, "--craft " + fixture("pendulum.ttm") + " --gravity -1e308");
    EXPECT_EQ(overflow.status, 2);
    EXPECT_EQ(overflow.errors,
              "craftsim: the flight stops at t = 0.005 s: mass 0 is no longer finite\n");
    std::string header;
    const auto rows = rowsOf(overflow.out, header);
    ASSERT_EQ(rows.size(), 1u); // the start only
    for (std::size_t i = 1; i + 2 < rows[0].size(); ++i) {
        EXPECT_TRUE(std::isfinite(rows[0][i])) << i;
    }
}

// The lines of a readable data source; its first line is the one kept in the clear.
std::vector<std::string> sourceLines(const std::string& name) {
    std::ifstream in(std::string(ZEL_SOURCE_DIR) + "/data/fixtures/" + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A fixture with some of its lines replaced, each by the lines given for it, stored as the game
// ships it; `at` is the number of the line (the first is 1) that holds `failing` after the change.
using Changes = std::vector<std::pair<std::string, std::vector<std::string>>>;

struct Changed {
    std::string path;
    int at = 0;
};

Changed changedFixture(const zeltest::TempDir& dir, const std::string& name, const Changes& changes,
                       const std::string& failing) {
    const std::vector<std::string> source = sourceLines(name);
    std::vector<std::string> lines;
    for (std::size_t i = 1; i < source.size(); ++i) {
        const auto change = std::find_if(changes.begin(), changes.end(),
                                         [&](const auto& c) { return c.first == source[i]; });
        if (change != changes.end()) {
            lines.insert(lines.end(), change->second.begin(), change->second.end());
        } else {
            lines.push_back(source[i]);
        }
    }
    Changed changed;
    const auto found = std::find(lines.begin(), lines.end(), failing);
    changed.at = found == lines.end() ? 0 : static_cast<int>(found - lines.begin()) + 2;
    changed.path = dir.write("changed-" + name, zeltest::storedFile(source[0], lines, 7u));
    return changed;
}

struct Unflyable {
    const char* name;
    Changes changes;
    std::string failing; // the line the reader stops at
    std::string reason;
};

// Craft files that would load and then fly as NaN: each is refused with its reason and line.
TEST(Craftsim, UnflyableCraftFilesAreRefusedWithTheirLine) {
    const std::vector<Unflyable> cases{
        {"NaN position",
         {{"setPosition:1.5,0", {"setPosition:1.5,nan"}}},
         "setPosition:1.5,nan",
         "Not a finite number: nan"},
        {"overflowing mass",
         {{"setMass:2.0", {"setMass:1e999"}}},
         "setMass:1e999",
         "Not a finite number: 1e999"},
        {"infinite angle",
         {{"rotateCG:0", {"rotateCG:inf"}}},
         "rotateCG:inf",
         "Not a finite number: inf"},
        {"random bound",
         {{"nRandom:0", {"nRandom:1", "R0:nan,1"}}},
         "R0:nan,1",
         "Not a finite number: nan"},
        {"rod of no length",
         {{"setPosition:1.5,0", {"setPosition:0,0"}}},
         "typeConstLength:0,1",
         "Constraint 0 joins masses 0 and 1, which lie at one point."},
        {"second rod on the same masses",
         {{"typeSlotSwitched:0,0,0", {"typeConstLength:1,0"}}},
         "typeConstLength:1,0",
         "Constraint 1 joins masses 1 and 0, which another constraint joins already."},
        {"overlapping bodies",
         {{"nBodies:1", {"nBodies:2"}},
          {"EndBody:0",
           {"EndBody:0", "NewBody:1", "massIdxRange:1,1", "rotateCG:0", "shiftPtToArg:1",
            "EndBody:1"}}},
         "massIdxRange:1,1",
         "massIdxRange overlaps body 0: 1, 1"},
    };
    zeltest::TempDir dir;
    for (const Unflyable& c : cases) {
        SCOPED_TRACE(c.name);
        const Changed craft = changedFixture(dir, "pendulum.ttm.txt", c.changes, c.failing);
        ASSERT_GT(craft.at, 0);
        const Flight flight = craftsim(dir, "--craft " + craft.path + " --time 0.1");
        EXPECT_EQ(flight.status, 1);
        EXPECT_EQ(flight.out, "");
        EXPECT_NE(flight.errors.find("craftsim: " + craft.path + ": line " +
                                     std::to_string(craft.at) + ": " + c.reason + "\n"),
                  std::string::npos)
            << flight.errors;
    }
}

// Boundary files with numbers that are not finite: refused with the reason and the line.
TEST(Craftsim, UnflyableBoundaryFilesAreRefusedWithTheirLine) {
    const std::vector<Unflyable> cases{
        {"vertex",
         {{"vertex:100,75,Rock,Rock,Line", {"vertex:100,nan,Rock,Rock,Line"}}},
         "vertex:100,nan,Rock,Rock,Line",
         "not a finite number: nan"},
        {"moving chain's place",
         {{"dynamicRef:20,40,0", {"dynamicRef:20,40,-nan"}}},
         "dynamicRef:20,40,-nan",
         "not a finite number: -nan"},
        {"patch",
         {{"typeCircle:80,60,5", {"typeCircle:80,60,inf"}}},
         "typeCircle:80,60,inf",
         "not a finite number: inf"},
        {"grip",
         {{"typeCircle:30,60,1", {"typeCircle:30,1e400,1"}}},
         "typeCircle:30,1e400,1",
         "not a finite number: 1e400"},
    };
    zeltest::TempDir dir;
    for (const Unflyable& c : cases) {
        SCOPED_TRACE(c.name);
        const Changed boundary = changedFixture(dir, "arena.bnd.txt", c.changes, c.failing);
        ASSERT_GT(boundary.at, 0);
        const Flight flight = craftsim(dir, "--craft " + fixture("pendulum.ttm") + " --boundary " +
                                                boundary.path + " --time 0.1");
        EXPECT_EQ(flight.status, 1);
        EXPECT_NE(flight.errors.find("craftsim: " + boundary.path + ": line " +
                                     std::to_string(boundary.at) + ": " + c.reason + "\n"),
                  std::string::npos)
            << flight.errors;
    }
}

// The staff's page's craftsim examples, each as the arguments after the tool, a line ending in a
// backslash going on in the next.
std::vector<std::string> pageExamples() {
    const std::string tool = "dist/zelvane101/craftsim ";
    std::ifstream page(std::string(ZEL_SOURCE_DIR) + "/docs/staff.md");
    std::vector<std::string> examples;
    bool continued = false;
    for (std::string line; std::getline(page, line);) {
        const bool starts = line.rfind("    " + tool, 0) == 0;
        if (!starts && !continued) {
            continue;
        }
        std::string part = line.substr(line.find_first_not_of(' '));
        if (starts) {
            examples.push_back("");
            part = part.substr(tool.size());
        }
        continued = !part.empty() && part.back() == '\\';
        if (continued) {
            part.pop_back();
        }
        examples.back() += part;
    }
    return examples;
}

// Every example runs as written from the folder (a build folder, whose program folder is
// "dist/zelvane101" and fixture folder "tests/fixtures") and prints a flight.
void expectTheExamplesFly(const std::string& folder) {
    const std::vector<std::string> examples = pageExamples();
    ASSERT_GE(examples.size(), 4u);
    zeltest::TempDir dir;
    for (const std::string& arguments : examples) {
        SCOPED_TRACE(arguments);
        const std::string out = dir.file("out.csv");
        const std::string errors = dir.file("errors.txt");
        const std::string command = "cd '" + folder + "' && ./dist/zelvane101/craftsim " +
                                    arguments + " >" + out + " 2>" + errors + " </dev/null";
        const int result = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(result));
        EXPECT_EQ(WEXITSTATUS(result), 0) << zeltest::readFile(errors);
        std::string header;
        EXPECT_GT(rowsOf(zeltest::readFile(out), header).size(), 1u);
    }
}

// Every craftsim example of the staff's page runs as written, from the build folder.
TEST(Craftsim, TheStaffPageExamplesRunAsWritten) {
    expectTheExamplesFly(ZEL_BINARY_DIR);
}

// After a build without tests the page's recipe makes the fixture files from their sources
// with datafile, and the examples then run in that build folder. The recipe runs from the
// repository folder as written, with a build folder of the test's own in place of
// "build/release" (its program folder the real one).
TEST(Craftsim, TheStaffPageRecipeMakesTheFixturesForABuildWithoutTests) {
    std::ifstream page(std::string(ZEL_SOURCE_DIR) + "/docs/staff.md");
    std::string recipe;
    for (std::string line; std::getline(page, line);) {
        if (recipe.empty() && line != "    mkdir -p build/release/tests/fixtures") {
            continue;
        }
        if (line.rfind("    ", 0) != 0) {
            break;
        }
        recipe += line.substr(4) + "\n";
    }
    ASSERT_FALSE(recipe.empty());
    zeltest::TempDir build;
    std::filesystem::create_directories(build.file("dist"));
    std::filesystem::create_directory_symlink(ZEL_PROGRAM_DIR, build.file("dist/zelvane101"));
    for (std::size_t at = recipe.find("build/release"); at != std::string::npos;
         at = recipe.find("build/release", at)) {
        recipe.replace(at, 13, build.path().string());
    }
    const std::string script = build.write("recipe.sh", recipe);
    const std::string command = "cd " + zeltest::shellWord(ZEL_SOURCE_DIR) + " && bash -e " +
                                zeltest::shellWord(script) + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << recipe;
    expectTheExamplesFly(build.path().string());
}

} // namespace
