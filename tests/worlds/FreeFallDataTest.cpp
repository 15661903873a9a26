// The docking mission's shipped data in the built program folder: the cave with its docking port
// and pad, the craft, their images, and the craft flown in the cave (in the process and with
// craftsim), checked against free fall and constant thrust.
#include "physics/BoundaryDef.h"
#include "physics/TinkerToy.h"
#include "scenes/CraftScenes.h"
#include "support/ShellRun.h"
#include "support/TempDir.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

const std::string program = ZEL_PROGRAM_DIR;
constexpr double kGravity = -2.0;
constexpr double kStep = 0.005;
constexpr double kTargetX = 46.02;
constexpr double kDockingY = 110.88;
constexpr double kPadLevel = 16.54;
// The craft's rods, as the file joins its masses.
constexpr int kRods[][2] = {{0, 1}, {1, 2}, {1, 3}, {0, 2}, {0, 3}};

Tarn::Image* standIn(const std::string&) {
    static char image = 0;
    return reinterpret_cast<Tarn::Image*>(&image);
}

// The cave and the craft read as the world reads them, the craft's centre of mass placed at
// (x, y).
struct Mission {
    bool load(double x, double y) {
        world.boundary.view = &world.view;
        world.boundary.imageLookup = standIn;
        if (!world.boundary.init(program + "/res/freeFall/boundaryFF.bnd")) {
            ADD_FAILURE() << world.boundary.failure << " at line " << world.boundary.failureLine;
            return false;
        }
        for (BdyPatch& patch : world.boundary.patches) {
            patch.active = true;
        }
        craft = world.craft(kGravity);
        craft->quitPrompt = false;
        craft->imageLookup = standIn;
        if (!craft->readModelFile(program + "/res/freeFall/craftFF.ttm", x, y, 0.0)) {
            ADD_FAILURE() << craft->modelFailure;
            return false;
        }
        craft->setGravity(kGravity);
        return true;
    }

    // Flies for the time with no command; false once the craft is lost.
    bool fly(double seconds) {
        for (double t = 0.0; t < seconds; t += kStep) {
            if (!craft->step(kStep, time)) {
                return false;
            }
            time += kStep;
        }
        return true;
    }

    const TTMass& mass(int i) const { return craft->masses[static_cast<std::size_t>(i)]; }
    double rodLength(int r) const {
        const TTMass& a = mass(kRods[r][0]);
        const TTMass& b = mass(kRods[r][1]);
        return std::hypot(a.x - b.x, a.y - b.y);
    }

    scenes::World world;
    std::unique_ptr<TinkerToy> craft;
    double time = 0.0;
};

TEST(FreeFallData, TheCraftHasTwoFeetItsPilotOnTopAndBreakableRods) {
    Mission mission;
    ASSERT_TRUE(mission.load(kTargetX, 243.0));
    TinkerToy& craft = *mission.craft;
    ASSERT_EQ(craft.nMasses, 4);
    int pads = 0;
    for (int i = 0; i < craft.nMasses; ++i) {
        const bool pad = (mission.mass(i).type & physics::massType::padBit) != 0;
        pads += pad;
        EXPECT_EQ(pad, i >= 2) << "mass " << i;
        if (i > 0) {
            EXPECT_GT(mission.mass(0).y - mission.mass(0).radius, mission.mass(i).y) << i;
        }
    }
    EXPECT_EQ(pads, 2);
    // Placed by its centre of mass, which is the body's.
    EXPECT_NEAR(mission.mass(1).x, kTargetX, 1e-9);
    EXPECT_NEAR(mission.mass(1).y, 243.0, 1e-9);
    ASSERT_EQ(craft.nConstraints, static_cast<int>(std::size(kRods)));
    int breakable = 0;
    for (int c = 0; c < craft.nConstraints; ++c) {
        breakable += craft.constraints[static_cast<std::size_t>(c)].breakable;
    }
    EXPECT_EQ(breakable, 4) << "every rod but the pilot's own";
    EXPECT_NEAR(craft.bodyMassInitial[0], 6.0, 1e-9);
}

// Patch 0 holds every mass of the craft at the docking target with room to hover; the pad stands
// where a craft on it has its body at the pad level.
TEST(FreeFallData, ThePortHoldsTheCraftAtTheTargetWithRoomToHover) {
    Mission mission;
    ASSERT_TRUE(mission.load(kTargetX, kDockingY));
    const BoundaryDef& cave = mission.world.boundary;
    ASSERT_EQ(cave.patches.size(), 1u);
    ASSERT_TRUE(cave.grips.empty());
    const BdyPatch& port = cave.patches[0];
    EXPECT_TRUE(port.hasRing);
    EXPECT_GE(port.duration, 3.0);
    EXPECT_LE(port.duration, 5.0);
    for (int i = 0; i < mission.craft->nMasses; ++i) {
        EXPECT_GT(port.getDepth(mission.mass(i).x, mission.mass(i).y), 1.5) << "mass " << i;
    }
    ASSERT_TRUE(mission.fly(kStep));
    EXPECT_TRUE(port.occupied);
}

// Just above the pad with no command the craft drops onto its feet and comes to rest there:
// two landing contacts, its body at the pad level, every rod at its length and nothing lost.
TEST(FreeFallData, TheCraftSettlesOnThePadOnItsTwoFeet) {
    Mission mission;
    ASSERT_TRUE(mission.load(kTargetX, kPadLevel + 0.1));
    double lengths[std::size(kRods)];
    for (std::size_t r = 0; r < std::size(kRods); ++r) {
        lengths[r] = mission.rodLength(static_cast<int>(r));
    }
    ASSERT_TRUE(mission.fly(5.0));
    TinkerToy& craft = *mission.craft;
    EXPECT_EQ(craft.nLandContacts, 2);
    EXPECT_EQ(craft.nMassesLost, 0);
    EXPECT_NEAR(mission.mass(1).y, kPadLevel, 0.3);
    EXPECT_LT(craft.getBodyMaxSpeed(0), 0.001);
    EXPECT_LT(craft.maxStressRatio, 1.0);
    for (std::size_t r = 0; r < std::size(kRods); ++r) {
        EXPECT_NEAR(mission.rodLength(static_cast<int>(r)), lengths[r], 1e-6) << "rod " << r;
    }
}

struct Flight {
    int status;
    std::vector<std::vector<double>> rows; // t, then x, y, vx, vy of every mass, energies
    std::string errors;
};

Flight craftsim(const std::string& arguments) {
    zeltest::TempDir dir;
    const std::string out = dir.file("out.csv");
    const std::string err = dir.file("err.txt");
    const std::string command = "cd " + zeltest::shellWord(program) +
                                " && ./craftsim --craft res/freeFall/craftFF.ttm --boundary "
                                "res/freeFall/boundaryFF.bnd --gravity -2 " +
                                arguments + " </dev/null >" + zeltest::shellWord(out) + " 2>" +
                                zeltest::shellWord(err);
    const int result = std::system(command.c_str());
    Flight flight{WIFEXITED(result) ? WEXITSTATUS(result) : -1, {}, zeltest::readFile(err)};
    std::istringstream in(zeltest::readFile(out));
    std::string line;
    std::getline(in, line); // the header
    while (std::getline(in, line)) {
        std::vector<double> row;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');) {
            row.push_back(std::stod(field));
        }
        flight.rows.push_back(row);
    }
    return flight;
}

// Column of mass i's x (y, vx, vy follow).
constexpr std::size_t xOf(int i) {
    return 1 + 4 * static_cast<std::size_t>(i);
}

// From the start, for 2 s: the body's place against constant acceleration, the craft not turning
// (the pilot stays straight above the body).
TEST(FreeFallData, CraftsimFallsClimbsAndSlidesWithoutTurning) {
    const struct {
        const char* what;
        const char* command;
        double ax, ay; // m/s^2 of the whole craft
    } cases[] = {
        {"no command", "", 0.0, -2.0},
        {"full y thrust: twice the weight", "--set 1=1", 0.0, 2.0},
        {"full x thrust", "--set 0=1", 1.0, -2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Flight flight =
            craftsim(std::string("--place 46.02,243 --time 2 --every 0.5 ") + c.command);
        ASSERT_EQ(flight.status, 0) << flight.errors;
        ASSERT_EQ(flight.rows.size(), 5u);
        for (const std::vector<double>& row : flight.rows) {
            const double t = row[0];
            EXPECT_NEAR(row[xOf(1)], 46.02 + 0.5 * c.ax * t * t, 1e-6) << t;
            EXPECT_NEAR(row[xOf(1) + 1], 243.0 + 0.5 * c.ay * t * t, 1e-6) << t;
            EXPECT_NEAR(row[xOf(0)], row[xOf(1)], 1e-9) << t;
            EXPECT_NEAR(row[xOf(2) + 1], row[xOf(3) + 1], 1e-9) << t;
        }
    }
}

TEST(FreeFallData, CraftsimSettlesTheCraftOnThePad) {
    const Flight flight = craftsim("--place 46.02,16.64 --time 5 --every 0.5");
    ASSERT_EQ(flight.status, 0) << flight.errors;
    EXPECT_EQ(flight.errors.find("every mass is gone"), std::string::npos) << flight.errors;
    ASSERT_EQ(flight.rows.size(), 11u);
    const std::vector<double>& first = flight.rows.front();
    const std::vector<double>& last = flight.rows.back();
    EXPECT_NEAR(last[xOf(1) + 1], kPadLevel, 0.3);
    for (int i = 0; i < 4; ++i) {
        EXPECT_LT(std::hypot(last[xOf(i) + 2], last[xOf(i) + 3]), 0.001) << "mass " << i;
    }
    for (const auto& rod : kRods) {
        const auto length = [&rod](const std::vector<double>& row) {
            return std::hypot(row[xOf(rod[0])] - row[xOf(rod[1])],
                              row[xOf(rod[0]) + 1] - row[xOf(rod[1]) + 1]);
        };
        EXPECT_NEAR(length(last), length(first), 1e-6) << rod[0] << "-" << rod[1];
    }
}

// The PNG's width from its header.
int pngWidth(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (!in) {
        return -1;
    }
    return header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19];
}

// The scene's own pictures in "common", each as wide as the world pairs it with its metres.
TEST(FreeFallData, TheScenesImagesHaveTheirWidths) {
    const std::string manifest = zeltest::readFile(program + "/res/resources.xml");
    const std::size_t start = manifest.find("<resources id=\"common\">");
    ASSERT_NE(start, std::string::npos);
    const std::string common = manifest.substr(start, manifest.find("</resources>", start) - start);
    const struct {
        const char* id;
        int width;
    } images[] = {
        {"IMAGE_BG_FFTOP", 800},    {"IMAGE_BG_FFUL", 130},      {"IMAGE_BG_FFLL", 164},
        {"IMAGE_BG_FFUR", 157},     {"IMAGE_BG_FFLR", 237},      {"IMAGE_BG_FFGRAY", 8},
        {"IMAGE_BG_FF_LPAD", 304},  {"IMAGE_BG_FF_LLAMP", 702},  {"IMAGE_BG_FF_REDLIGHT", 118},
        {"IMAGE_BG_FF_SHELF", 115}, {"IMAGE_BG_FF_HUMP", 82},    {"IMAGE_BG_FF_NUB", 94},
        {"IMAGE_BG_FF_PIPE", 227},  {"IMAGE_BG_FF_HILAMP", 264}, {"IMAGE_BG_FF_HILAMPGLOW", 452},
        {"IMAGE_BG_FF_SIGN", 335},  {"IMAGE_WHEEL2BLACK", 128},  {"IMAGE_GEAR1BLACK", 218},
        {"IMAGE_WHEEL1BLACK", 256}, {"IMAGE_BG_FF_REGALO", 74},  {"IMAGE_PROP", 256},
        {"IMAGE_SPARK8YW", 8},
    };
    for (const auto& image : images) {
        std::string file = std::string(image.id).substr(6);
        for (char& c : file) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        EXPECT_NE(common.find(std::string("id=\"") + image.id + "\""), std::string::npos)
            << image.id;
        EXPECT_EQ(pngWidth(program + "/res/images/common/" + file + ".png"), image.width)
            << image.id;
    }
}

} // namespace
