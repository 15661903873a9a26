// Sling's shipped data in the built program folder: the course, the robot, their images, and
// the robot flown over the course (in the process and with craftsim).
#include "physics/BoundaryDef.h"
#include "physics/TinkerToy.h"
#include "scenes/CraftScenes.h"
#include "support/ShellRun.h"
#include "support/TempDir.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

const std::string program = ZEL_PROGRAM_DIR;
constexpr double kGravity = -2.5;
constexpr double kStep = 0.005;

Tarn::Image* standIn(const std::string&) {
    static char image = 0;
    return reinterpret_cast<Tarn::Image*>(&image);
}

// The course and the robot read as the world reads them, the robot's hand placed at (x, y).
struct Robot {
    bool load(double x, double y) {
        world.boundary.view = &world.view;
        world.boundary.imageLookup = standIn;
        if (!world.boundary.init(program + "/res/brachiate/boundaryBrach.bnd")) {
            ADD_FAILURE() << world.boundary.failure << " at line " << world.boundary.failureLine;
            return false;
        }
        for (BdyPatch& patch : world.boundary.patches) {
            patch.active = true;
        }
        craft = world.craft(kGravity);
        craft->quitPrompt = false;
        craft->imageLookup = standIn;
        if (!craft->readModelFile(program + "/res/brachiate/craftBrach.ttm", x, y, 0.0)) {
            ADD_FAILURE() << craft->modelFailure;
            return false;
        }
        craft->setGravity(kGravity);
        return true;
    }

    // Flies for the time with gripper H's byte as given; false once the robot is lost.
    bool fly(double seconds, unsigned char gripH) {
        world.pilot.commandFlags[0] = gripH;
        for (double t = 0.0; t < seconds; t += kStep) {
            if (!craft->step(kStep, time)) {
                return false;
            }
            time += kStep;
        }
        return craft->intact;
    }

    double massY(int i) const { return craft->masses[static_cast<std::size_t>(i)].y; }

    scenes::World world;
    std::unique_ptr<TinkerToy> craft;
    double time = 0.0;
};

TEST(BrachiateData, TheCourseHasItsPatchesAndTheStartRail) {
    Robot robot;
    ASSERT_TRUE(robot.load(20.0, 190.0));
    const BoundaryDef& course = robot.world.boundary;
    ASSERT_EQ(course.patches.size(), 3u);
    for (const BdyPatch& patch : course.patches) {
        EXPECT_EQ(patch.shapeType, BdyPatch::rectangle);
        EXPECT_NEAR(patch.duration, 3.0, 0.5);
    }
    // A rail under the start: a thin horizontal grip holding (20, 190), about 5 to 60 across.
    bool startRail = false;
    for (const BdyGrip& grip : course.grips) {
        if (grip.shape == BdyGrip::rectangle && grip.width > 10.0 * grip.height &&
            std::fabs(grip.centerY - 190.0) < 1e-9 && grip.centerX - grip.halfWidth <= 6.0 &&
            grip.centerX + grip.halfWidth >= 59.0) {
            startRail = true;
        }
    }
    EXPECT_TRUE(startRail);
}

TEST(BrachiateData, TheRobotHasAnActuatorAndTwoGrippers) {
    Robot robot;
    ASSERT_TRUE(robot.load(20.0, 190.0));
    TinkerToy& craft = *robot.craft;
    ASSERT_EQ(craft.nMasses, 2);
    ASSERT_EQ(craft.nConstraints, 3);
    EXPECT_EQ(craft.constraints[0].type, TTConstraint::servo);
    EXPECT_EQ(craft.constraints[0].channel, 1);
    EXPECT_GE(craft.constraints[0].lMin, 1.0);
    EXPECT_LE(craft.constraints[0].lMax, 8.0);
    const struct {
        int index, channel;
        double angle;
    } slots[] = {{1, 0, 0.0}, {2, 1, 1.5708}};
    for (const auto& s : slots) {
        const TTConstraint& slot = craft.constraints[static_cast<std::size_t>(s.index)];
        EXPECT_TRUE(slot.switched) << s.index;
        EXPECT_EQ(slot.switchChannel, s.channel) << s.index;
        EXPECT_NEAR(std::atan2(slot.slotSin, slot.slotCos), s.angle, 1e-4) << s.index;
    }
    EXPECT_DOUBLE_EQ(craft.masses[1].x, 20.0);
    EXPECT_DOUBLE_EQ(craft.masses[1].y, 190.0);
    EXPECT_LT(craft.masses[0].y, 190.0);
}

// The rail (a wide, thin rectangular grip) that lies inside the patch.
const BdyGrip* railIn(const BoundaryDef& course, const BdyPatch& patch) {
    for (const BdyGrip& grip : course.grips) {
        if (grip.shape == BdyGrip::rectangle && grip.width > 10.0 * grip.height &&
            patch.getDepth(grip.centerX, grip.centerY) > 0.0) {
            return &grip;
        }
    }
    return nullptr;
}

// Let go, fall, close H again as the hand passes the rail below: the robot reaches the lower
// patch, stays its time there, then reaches the final patch the same way. Each time it hangs
// wholly inside the patch.
TEST(BrachiateData, LettingGoAndGrippingAgainFliesTheMission) {
    Robot robot;
    ASSERT_TRUE(robot.load(20.0, 190.0));
    const BoundaryDef& course = robot.world.boundary;
    ASSERT_EQ(course.patches.size(), 3u);
    ASSERT_TRUE(robot.fly(2.0, 1));
    EXPECT_NEAR(robot.massY(1), 190.0, 0.1);

    for (const int target : {0, 2}) {
        SCOPED_TRACE(target == 0 ? "lower patch" : "final patch");
        const BdyPatch& patch = course.patches[static_cast<std::size_t>(target)];
        const BdyGrip* rail = railIn(course, patch);
        ASSERT_NE(rail, nullptr);
        robot.world.pilot.commandFlags[0] = 0;
        while (robot.massY(1) > rail->centerY + 0.25) {
            ASSERT_TRUE(robot.fly(kStep, 0));
        }
        ASSERT_TRUE(robot.fly(4.0, 1));
        EXPECT_TRUE(robot.craft->checkConstraint(1));
        EXPECT_TRUE(patch.occupied);
        EXPECT_TRUE(patch.complete);
        for (int i = 0; i < 2; ++i) {
            const TTMass& m = robot.craft->masses[static_cast<std::size_t>(i)];
            EXPECT_GT(patch.getDepth(m.x, m.y), m.radius) << "mass " << i;
        }
        // Hanging still below the hand.
        double kinetic = 0.0;
        double potential = 0.0;
        robot.craft->getBodyEnergy(0, kinetic, potential);
        EXPECT_LT(kinetic, 1e-6);
        EXPECT_NEAR(robot.craft->masses[0].x, robot.craft->masses[1].x, 1e-6);
    }
    EXPECT_FALSE(course.patches[1].occupied);
}

// The upper patch holds the robot hanging from its rail too.
TEST(BrachiateData, TheRobotHangingInTheUpperPatchLiesInside) {
    Robot probe;
    ASSERT_TRUE(probe.load(20.0, 190.0));
    const BdyPatch& upper = probe.world.boundary.patches[1];
    const double railY = upper.centerY + 3.0;
    Robot robot;
    ASSERT_TRUE(robot.load(upper.centerX, railY));
    ASSERT_TRUE(robot.fly(4.0, 1));
    EXPECT_NEAR(robot.massY(1), railY, 0.1);
    EXPECT_TRUE(robot.world.boundary.patches[1].complete);
}

struct Flight {
    int status;
    std::string out;
};

Flight craftsim(const std::string& arguments) {
    zeltest::TempDir dir;
    const std::string out = dir.file("out.csv");
    const std::string command = "cd " + zeltest::shellWord(program) + " && ./craftsim " +
                                arguments + " </dev/null >" + zeltest::shellWord(out) +
                                " 2>/dev/null";
    const int result = std::system(command.c_str());
    return {WIFEXITED(result) ? WEXITSTATUS(result) : -1, zeltest::readFile(out)};
}

// The lowest and highest y of the hand (mass 1) over craftsim's rows.
std::pair<double, double> handRange(const std::string& csv) {
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);
    double low = 1e9;
    double high = -1e9;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string field;
        for (int column = 0; column <= 6 && std::getline(fields, field, ','); ++column) {
            if (column == 6) {
                low = std::min(low, std::stod(field));
                high = std::max(high, std::stod(field));
            }
        }
    }
    return {low, high};
}

TEST(BrachiateData, CraftsimHangsTheRobotFromTheStartRailAndDropsItWithout) {
    const std::string base = "--craft res/brachiate/craftBrach.ttm --boundary "
                             "res/brachiate/boundaryBrach.bnd --gravity -2.5 --place 20,190 "
                             "--time 10 --every 0.5";
    const Flight hanging = craftsim(base + " --switch 0=1");
    ASSERT_EQ(hanging.status, 0);
    const auto [low, high] = handRange(hanging.out);
    EXPECT_GT(low, 189.9);
    EXPECT_LT(high, 190.1);

    const Flight falling = craftsim(base);
    ASSERT_EQ(falling.status, 0);
    // Free fall: y = 190 - g t^2 / 2 at t = 10 s.
    EXPECT_NEAR(handRange(falling.out).first, 190.0 - 0.5 * 2.5 * 100.0, 1e-6);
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

// The world's images in the manifest's group "Brachiate", each as wide as the world draws it;
// every image the robot names is in the group "common".
TEST(BrachiateData, TheImagesAreThereAtTheirWidths) {
    const std::string manifest = zeltest::readFile(program + "/res/resources.xml");
    const std::size_t group = manifest.find("<resources id=\"Brachiate\">");
    ASSERT_NE(group, std::string::npos);
    const std::string brachiate =
        manifest.substr(group, manifest.find("</resources>", group) - group);
    const struct {
        const char* id;
        const char* file;
        int width;
    } images[] = {{"IMAGE_YDASH", "ydash", 1024}, {"IMAGE_BG_BRACH", "bg_brach", 1502}};
    for (const auto& image : images) {
        EXPECT_NE(brachiate.find(std::string("id=\"") + image.id + "\""), std::string::npos)
            << image.id;
        EXPECT_EQ(pngWidth(program + "/res/images/Brachiate/" + image.file + ".png"), image.width)
            << image.id;
    }

    const std::size_t commonStart = manifest.find("<resources id=\"common\">");
    ASSERT_NE(commonStart, std::string::npos);
    const std::string common =
        manifest.substr(commonStart, manifest.find("</resources>", commonStart) - commonStart);
    const std::string craft =
        zeltest::readFile(std::string(ZEL_SOURCE_DIR) + "/data/brachiate/craftBrach.ttm.txt");
    std::set<std::string> named;
    for (std::size_t at = craft.find("IMAGE_"); at != std::string::npos;
         at = craft.find("IMAGE_", at + 1)) {
        std::size_t end = at;
        while (end < craft.size() &&
               (std::isupper(static_cast<unsigned char>(craft[end])) || craft[end] == '_')) {
            ++end;
        }
        named.insert(craft.substr(at, end - at));
    }
    EXPECT_GE(named.size(), 3u);
    for (const std::string& name : named) {
        EXPECT_NE(common.find("id=\"" + name + "\""), std::string::npos) << name;
    }
}

} // namespace
