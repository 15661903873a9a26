// World 22, the humming-bird world: its rules as free functions (roll, whirl, flowers, misses,
// the heads-up layout), its scene's image slots and the bird built in code.
#include "game/HudText.h"
#include "physics/TinkerToy.h"
#include "toolkit/ImageManager.h"
#include "worlds/missionCraft.h"
#include "worlds/missionServices.h"
#include "worlds/wHBird.h"

#include <cmath>
#include <numbers>

namespace hbird {

namespace {

// The bird's masses before the body is shifted, 64-pixel images shown at the given width.
constexpr mission::MassRow kMasses[kMassCount] = {
    {"IMAGE_POKEY", true, 0.2, 0.0, 4.7, 1.0, 2.0},     // head
    {"IMAGE_WRB", false, 5.5, 0.0, 0.8, 1.0, 2.0},      // body, main thruster
    {"IMAGE_WRB", false, 2.6, 2.0, 3.0, 0.75, 1.5},     // right side
    {"IMAGE_WRB", false, 2.6, -2.0, 3.0, 0.75, 1.5},    // left side
    {"IMAGE_WGB", false, 3.4, -3.5, -1.0, 0.75, 1.5},   // left foot
    {"IMAGE_WGB", false, 3.4, 3.5, -1.0, 0.75, 1.5},    // right foot
    {"IMAGE_WCW", false, 0.5, -4.0, 0.79887, 0.5, 1.0}, // left weight
    {"IMAGE_WCW", false, 0.5, 4.0, 0.79887, 0.5, 1.0},  // right weight
};

// One thruster: its mass, direction, maximum, channel and picture sizes (the nozzle 64 pixels,
// the flame 32 pixels across, as wide as the nozzle, and 64 pixels along).
struct ThrusterRow {
    double angle;
    double maxThrust;
    int channel;
    double nozzleMetres;
    double flameMetres;
};
// Directions are angles from the mass's own axes, since setThrusters passes absolute as 0.
// Downward jets therefore use -kUp, while the sign column stays 1 throughout.
constexpr double kUp = std::numbers::pi / 2.0;
constexpr ThrusterRow kMainThruster[] = {{kUp, 100.0, HBIRD_MAIN_THRUST, 1.2, 2.0}};
constexpr ThrusterRow kRightThrusters[] = {{kUp, 30.0, HBIRD_RIGHT_UP, 0.8, 1.0},
                                           {-kUp, 30.0, HBIRD_RIGHT_DOWN, 0.8, 1.0}};
constexpr ThrusterRow kLeftThrusters[] = {{kUp, 30.0, HBIRD_LEFT_UP, 0.8, 1.0},
                                          {-kUp, 30.0, HBIRD_LEFT_DOWN, 0.8, 1.0}};
constexpr double kPadStiffness = 500.0;
constexpr double kPadDamping = 30.0;

// Relative, one-way, positive thrusters on mass i.
template <std::size_t N> void setThrusters(TinkerToy& craft, int i, const ThrusterRow (&rows)[N]) {
    // setThrusterParams takes one array per property, so the rows are turned into columns here.
    // Entry k of each array belongs to the same thruster, and N comes from the row table, so
    // adding a row needs no other change.
    std::array<double, N> angle{};
    std::array<int, N> absolute{};
    std::array<int, N> oneWay{};
    std::array<double, N> maxThrust{};
    std::array<double, N> sign{};
    std::array<int, N> channel{};
    std::array<std::string, N> nozzle{};
    std::array<std::string, N> flame{};
    std::array<double, N> nozzlePixels{};
    std::array<double, N> nozzleMetres{};
    std::array<double, N> flameWidth{};
    std::array<double, N> flameLength{};
    std::array<double, N> flameMetres{};
    for (std::size_t k = 0; k < N; ++k) {
        angle[k] = rows[k].angle;
        absolute[k] = 0;
        oneWay[k] = 1;
        maxThrust[k] = rows[k].maxThrust;
        sign[k] = 1.0;
        channel[k] = rows[k].channel;
        nozzle[k] = "IMAGE_NOZZLE";
        flame[k] = "IMAGE_FLAMEG";
        nozzlePixels[k] = 64.0;
        nozzleMetres[k] = rows[k].nozzleMetres;
        flameWidth[k] = 32.0;
        flameLength[k] = 64.0;
        flameMetres[k] = rows[k].flameMetres;
    }
    const TinkerToy::ThrusterFlames flames{nozzle,     flame,       nozzlePixels, nozzleMetres,
                                           flameWidth, flameLength, flameMetres};
    craft.setThrusterParams(i, static_cast<int>(N), angle, absolute, oneWay, maxThrust, sign,
                            channel, &flames);
}

// The rods: the first nine carry gyros 0 to 8; four of them break at 100 N either way.
struct RodRow {
    int a;
    int b;
    const char* image;
    bool gyro;
    bool limited;
};
// The order matters in two ways. buildCraft gives rod c gyro c, so the gyro rods must stay first,
// and rodBrokenAtMiss returns indices into this table. The four limited rods are the ones that
// hold the feet, masses 4 and 5.
constexpr RodRow kRods[kRodCount] = {
    {1, 2, "IMAGE_RODB", true, false},  {1, 3, "IMAGE_RODB", true, false},
    {1, 4, "IMAGE_RODB", true, true},   {1, 5, "IMAGE_RODB", true, true},
    {2, 3, "IMAGE_RODB", true, false},  {3, 4, "IMAGE_RODB", true, true},
    {2, 5, "IMAGE_RODB", true, true},   {0, 2, "IMAGE_RODB", true, false},
    {0, 3, "IMAGE_RODB", true, false},  {4, 6, "IMAGE_RODO", false, false},
    {3, 6, "IMAGE_RODO", false, false}, {5, 7, "IMAGE_RODO", false, false},
    {2, 7, "IMAGE_RODO", false, false},
};
constexpr double kRodLimit = 100.0;

// The gyros each mass turns with, first the one its thrusters follow.
struct GyroRow {
    int mass;
    // Only the first count entries are read. The zeros that fill out the head's row are padding
    // and do not mean gyro 0.
    std::array<int, 4> gyros;
    int count;
};
// Each row lists the gyro rods that end at its mass: the head has rods 7 (0-2) and 8 (0-3), the
// body rods 0 to 3. If kRods is changed, these lists must be worked out again. The feet and
// weights have no row.
constexpr GyroRow kGyros[] = {
    {kHead, {7, 8, 0, 0}, 2},
    {kBody, {0, 1, 2, 3}, 4},
    {kRightSide, {0, 4, 6, 7}, 4},
    {kLeftSide, {1, 4, 5, 8}, 4},
};

// The slot is written in each row and is not the row's position, so the numbers may have gaps, as
// between 12 and 17.
const std::vector<SceneImage> kScene = {
    {0, "IMAGE_BG_ZIPLINE", 60.0, 1024.0},   {1, "IMAGE_WRB", 1.0, 64.0},
    {2, "IMAGE_CART1TRUSS", 5.0, 100.0},     {3, "IMAGE_CART1BILLBOARDFLIP", 5.0, 100.0},
    {4, "IMAGE_CART1BILLBOARD", 5.0, 100.0}, {5, "IMAGE_CART1WALLLEFT", 5.0, 72.0},
    {6, "IMAGE_CART1WALLRIGHT", 5.0, 72.0},  {7, "IMAGE_WHEEL2_GB", 4.5, 160.0},
    {8, "IMAGE_BG_FF_REDLIGHT", 2.0, 118.0}, {9, "IMAGE_CART1RIGHTLIGHT", 5.0, 100.0},
    {10, "IMAGE_BG_ROPR_GRAY", 105.0, 6.0},  {11, "IMAGE_BG_FF_LPAD", 14.0, 304.0},
    {12, "IMAGE_HBIRDFLOOR", 100.0, 1000.0}, {17, "IMAGE_BLADE", 2.0, 100.0},
    {18, "IMAGE_FLOR1", 1.5, 127.0},         {19, "IMAGE_FLOR2", 1.5, 127.0},
    {20, "IMAGE_FLOR3", 1.5, 127.0},         {21, "IMAGE_FLOR4", 1.5, 127.0},
    {22, "IMAGE_FLOR5", 1.5, 127.0},         {23, "IMAGE_FLOR6", 1.5, 127.0},
};

constexpr const char* kSmallFont = "WhiteOnBlack18";
constexpr const char* kLargeFont = "WhiteOnBlack26";

} // namespace

const std::vector<std::string>& eventNames() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. The order has to match the Event enumeration.
    static const std::vector<std::string> names = {"RunLevel1", "RunLevel2", "RunLevel3",
                                                   "MissionAccomplished"};
    return names;
}

const std::vector<SceneImage>& sceneImages() {
    return kScene;
}

void setSceneImages(ImageManager& images) {
    for (const SceneImage& image : kScene) {
        images.setImage(image.slot, image.id, image.metres, image.pixels);
    }
}

void buildCraft(TinkerToy& craft) {
    mission::defineMasses(craft, kMasses);
    setThrusters(craft, kBody, kMainThruster);
    setThrusters(craft, kRightSide, kRightThrusters);
    setThrusters(craft, kLeftSide, kLeftThrusters);
    craft.setSpringPadParams(kLeftFoot, kPadStiffness, kPadDamping);
    craft.setSpringPadParams(kRightFoot, kPadStiffness, kPadDamping);

    const int first[] = {0};
    const int last[] = {kMassCount - 1};
    craft.defineBodies(1, first, last);
    // All eight masses belong to one body, so moving the head moves the whole bird by (30, -7.28).
    // The feet go from y -1.0 to -8.28, and with half their 1.5 m picture width, 0.75 m, their
    // undersides come to -9.03, the height of the room's floor.
    craft.shiftBodyPointTo(0, kHead, kStartX, kStartHeadY);
    craft.finishDefinition();
    craft.enableThrustSound();

    craft.setNumberOfConstraints(kRodCount, kGyroCount);
    for (int c = 0; c < kRodCount; ++c) {
        const RodRow& rod = kRods[c];
        craft.setConstraintConstLength(c, rod.a, rod.b);
        craft.setConstraintImage(c, rod.image, 64, 28);
        if (rod.limited) {
            craft.setConstraintMaxForceAbsolute(c, kRodLimit, kRodLimit);
        }
        if (rod.gyro) {
            // The rod's number doubles as the gyro's number. This holds while exactly the first
            // kGyroCount rows are marked gyro; a marked row at index 9 or later would ask for a
            // gyro beyond the nine declared above.
            craft.addGyroToConstraint(c, c);
        }
    }
    // Runs after the rod loop because it refers to gyros added there. The inner loop keeps the
    // order of the row, whose first gyro has a special part.
    for (const GyroRow& row : kGyros) {
        for (int k = 0; k < row.count; ++k) {
            craft.associateMassWithGyro(row.mass, row.gyros[static_cast<std::size_t>(k)]);
        }
    }
    craft.setGravity(-kGravity);
}

double roll(double x2, double y2, double x3, double y3) {
    // The angle of the line from the left side (mass 3) to the right side (mass 2). Level gives 0,
    // a higher right side gives a positive angle, and the result lies between -pi and pi.
    return std::atan2(y2 - y3, x2 - x3);
}

double rollRate(double x2, double y2, double vx2, double vy2, double x3, double y3, double vx3,
                double vy3) {
    const double dx = x2 - x3;
    const double dy = y2 - y3;
    // The time derivative of the atan2 in roll. With the sides 4 m apart and level, the right
    // rising at 1 m/s and the left sinking at 1 m/s, it gives 2 * 4 / 16 = 0.5 rad/s. The two
    // masses must not coincide, as the divisor is their squared distance.
    return ((vy2 - vy3) * dx - (vx2 - vx3) * dy) / (dx * dx + dy * dy);
}

int levelFrom(int command) {
    return command > 3 ? 3 : command < 1 ? 1 : command;
}

bool whirls(bool allowed, double cgY) {
    // The band reaches equally above and below the hover height, and its edges are outside: a
    // centre of mass exactly at the tolerance does not whirl.
    return allowed && std::fabs(cgY - HBIRD_HOVER_HEIGHT) < HBIRD_HOVER_TOLERANCE;
}

void tipOf(double headX, double headY, double rollAngle, double& tipX, double& tipY) {
    // A positive roll turns the bird anticlockwise, so the tip moves towards smaller x, hence the
    // minus. At a roll of pi/2 the tip is level with the head and to its left.
    tipX = headX - HBIRD_TIP_ABOVE_HEAD * std::sin(rollAngle);
    tipY = headY + HBIRD_TIP_ABOVE_HEAD * std::cos(rollAngle);
}

double popRadius(double whirlLevel) {
    return 0.75 * whirlLevel + 0.75;
}

double speedFactor(double d) {
    // The nearer the flower, the faster it falls. The factor is 20 below 1 m, then runs from 19
    // down to 12 at 22 m and on towards 7.5 at 40 m, from where it is 9. For 10 m it is 19 - 9 * 7
    // / 21 = 16. The distance must not be negative; placeFlower passes an absolute value.
    if (d < 1.0) {
        return 20.0;
    }
    if (d < 22.0) {
        return 19.0 - (d - 1.0) * 7.0 / 21.0;
    }
    if (d < 40.0) {
        return 12.0 - (d - 22.0) * 4.5 / 18.0;
    }
    return 9.0;
}

bool leftSide(int sameSpot, int misses, int popped) {
    // Each pop or miss flips the side. A same-spot flower keeps the old side, and its count
    // restores the alternation: with no misses, pop 5 gives right, pop 6 stays there and raises
    // sameSpot to 1, and pop 7 gives 1 + 7 = 8, left.
    return (sameSpot + misses + popped) % 2 == 0;
}

int rodBrokenAtMiss(int misses) {
    // Exact counts are matched, so a rod is named at one miss only and a sixth miss names none. A
    // caller must test for -1 before using the result as a rod index.
    switch (misses) {
    case 3:
        return 4;
    case 4:
        return 0;
    case 5:
        return 1;
    default:
        return -1;
    }
}

FlowerPlace placeFlower(double drawnX, double previousX, int popped) {
    FlowerPlace place;
    // The ordinary flower is filled in first and the special pop counts then overwrite parts of
    // it. The sixth-pop flower thus keeps the release height of 58 and changes only its x and
    // factor.
    place.x = drawnX;
    place.y = kReleaseY;
    place.factor = speedFactor(std::fabs(drawnX - previousX));
    // Tests pops, not flowers released, so until the first pop each new flower comes from the same
    // fixed place, whatever x was drawn.
    if (popped == 0) {
        place.x = kFirstX;
        place.y = kFirstY;
        place.factor = kFirstFactor;
    } else if (popped == kFeetPop) {
        place.x = previousX;
        place.factor = 20.0;
        place.dropFeet = true;
        place.sameSpot = true;
    } else if (popped == kLateFeetPop) {
        place.x = previousX;
        place.factor = 10.0;
        place.dropFeet = true;
    }
    // Computed last because the branches above may have replaced the factor. Factor 15 gives 4.8
    // m/s and factor 20 gives 6.4 m/s.
    place.fallSpeed = kFallPerFactor * place.factor;
    return place;
}

double headsUpY(int pilotLines) {
    constexpr double kNoLines = 0.65;
    constexpr double kFirstLine = 0.61;
    constexpr double kPitch = 0.032;
    // Three pilot lines give 0.61 - 0.096 = 0.514, so the score moves down as the panel grows.
    return pilotLines > 0 ? kFirstLine - kPitch * pilotLines : kNoLines;
}

std::vector<mission::ScreenText> headsUpTexts(const std::vector<mission::ScreenText>& pilotPanel,
                                              const HBirdMission& w) {
    std::vector<mission::ScreenText> texts;
    if (w.pilotLines > 0) {
        texts = pilotPanel;
    }
    if (w.showPerformance) {
        constexpr double kBelow = 0.0128;
        constexpr double kBestBelow = 0.04;
        // Both lines hang from this height: without pilot lines the score is at 0.65 - 0.0128 =
        // 0.6372 and the best at 0.5972.
        const double y = headsUpY(w.pilotLines);
        texts.push_back({w.scoreText, kSmallFont, 0.79, y - kBelow, 1.1});
        if (w.bestAtEntry > 1.0) {
            texts.push_back({w.bestText, kSmallFont, 0.81, y - kBelow - kBestBelow, 0.8});
        }
    }
    return texts;
}

std::vector<mission::ScreenText> completeTexts(const HBirdMission& w) {
    std::vector<mission::ScreenText> texts;
    texts.push_back({"Mission Complete.", kLargeFont, 0.5, 0.66, 1.0});
    if (w.showPerformance) {
        texts.push_back(
            {formatHudLine("Performance Score = %.0f", w.score), kSmallFont, 0.5, 0.61, 1.0});
        // A tie counts as a new best. The comparison uses the best held at entry, so saving this
        // run's score does not affect it.
        texts.push_back({w.score >= w.bestAtEntry
                             ? std::string("A New Personal Best!!")
                             : formatHudLine("Best Performance Score = %.0f", w.bestAtEntry),
                         kSmallFont, 0.5, 0.57, 1.0});
    }
    // Without the two score lines the pass-code line moves up into the first one's place. It is
    // added even when its text is empty.
    texts.push_back({w.passLine, kSmallFont, 0.5, w.showPerformance ? 0.53 : 0.61, 1.0});
    return texts;
}

} // namespace hbird
