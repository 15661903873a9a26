// Swingline's craft and level widgets (worlds/wSwing2.h): the triangle with its pellet, sensor
// and level 5's flowers, the corner choice, the key help, the gauges, tracer, zapper strings,
// marks, drops and powder path of each level, the swing speeds, the belts, the play clock's
// rotators and the billboards.
#include "framework/ResourceManager.h"
#include "game/Console.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "toolkit/Random.h"
#include "worlds/wSwing2.h"

#include <algorithm>
#include <cmath>

namespace swing2 {

namespace {

// The triangle's corners and the two light masses: image, eyes, radius, pixels, metres.
struct MassLook {
    // These fields go to defineMass in buildCraft in the order listed here. In the table below,
    // metres is twice radius in each row.
    const char* image;
    bool eyes;
    double radius;
    double pixels;
    double metres;
};
// Indexed by mass number: P, S, M, pellet, sensor. The masses and positions in buildCraft follow
// the same order, so a row moved here would give a mass another one's look and radius.
constexpr MassLook kLooks[5] = {
    {"IMAGE_POKEY", true, 1.0, 64.0, 2.0},        {"IMAGE_WRB", false, 1.0, 64.0, 2.0},
    {"IMAGE_WPB", false, 1.0, 64.0, 2.0},         {"IMAGE_REDBALL", false, 0.4, 50.0, 0.8},
    {"IMAGE_HALOSENSORA", false, 0.4, 50.0, 0.8},
};
// A quarter turn in radians, which sets the second slot of S at right angles to the first.
constexpr double kSlotAngle = 1.5708;
// k of the flowers' leaves: just above one half.
const double kLeafCos = std::cos(1.0471966666666666);

double limited(double v, double low, double high) {
    return std::min(std::max(v, low), high);
}

// The square root of a radicand that may fall below 0 for a craft hung low: 0 then.
double rootOrZero(double radicand) {
    // The test is also false for a NaN radicand, so that gives 0 as well.
    return radicand > 0.0 ? std::sqrt(radicand) : 0.0;
}

} // namespace

// The box reaches 4 m beyond the design triangle to the left and right, 5 m below it and 3 m
// above. A point at (6, -9) comes back as (4, -5), while both default positions lie inside and
// pass unchanged.
Placement limitPlacement(Placement p) {
    // The pointers reach into the by-value parameter, so the caller's placement stays as it was.
    for (Point* point : {&p.pellet, &p.sensor}) {
        point->x = limited(point->x, -8.0, 4.0);
        point->y = limited(point->y, -5.0, 7.0);
    }
    return p;
}

// Corner numbers are 0 for P (-4, 0), 1 for S (0, 0) and 2 for M (-4, 4), and the slanted side S-M
// is the line X + Y = 0. The tests overlap and the first match wins, so their order is part of the
// rule. The coordinates must be those of the design triangle, not of the shifted craft.
std::array<int, 2> cornersFor(double X, double Y, Random& random) {
    // To the right of S and no higher than 0.5: tied to the two corners other than S.
    if (X >= 0.5 && Y <= 0.5) {
        return {0, 2};
    }
    // Above M, or below the bottom side P-S. The default sensor (-4, -3.2) has X - Y = -0.8 and is
    // tied here to P and S.
    if ((X <= -3.5 && Y >= 4.5) || (X <= 0.5 && Y <= -0.5 && X - Y >= -4.0)) {
        return {0, 1};
    }
    // Left of the upright side P-M, so that side's two ends hold it.
    if (X <= -4.5 && Y <= 4.5 && X - Y <= -4.0) {
        return {0, 2};
    }
    // Beyond the slanted side, or within 0.5 m of P. The default pellet (-0.8, 3.2) has X + Y =
    // 2.4 and gets M and S. Close to a corner, as here at P and in the next two tests for S and M,
    // the other two corners are taken, since a rod to the near one would have almost no length.
    if (X + Y > 0.5 || (std::fabs(X + 4.0) < 0.5 && std::fabs(Y) < 0.5)) {
        return {2, 1};
    }
    if (std::fabs(X) < 0.5 && std::fabs(Y) < 0.5) {
        return {0, 2};
    }
    if (std::fabs(X + 4.0) < 0.5 && std::fabs(Y - 4.0) < 0.5) {
        return {0, 1};
    }
    // A strip along the bottom side: M opposite, plus the nearer end of the side, with the split
    // at its middle X = -2. Rods to both ends would lie almost in one line and hardly hold the
    // mass sideways.
    if (Y <= 0.5) {
        return {2, X >= -2.0 ? 1 : 0};
    }
    // The same rule along the upright side: S opposite, plus M or P, whichever is nearer.
    if (X <= -3.5) {
        return {1, Y >= 2.0 ? 2 : 0};
    }
    // The strip just inside the slanted side is split at its middle (-2, 2), where X - Y = -4: P
    // opposite with S on the lower half, P with M on the upper half below.
    if (X + Y >= -0.5 && X - Y >= -4.0) {
        return {0, 1};
    }
    if (X + Y >= -0.5) {
        return {0, 2};
    }
    // Inside the triangle: any two corners.
    switch (random.intRange(0, 2)) {
    // Random is drawn in this branch alone, for example for (-2.5, 1). A placement inside the
    // triangle therefore shifts the draws that follow, such as those for the cheer word and the
    // belts.
    case 0:
        return {1, 2};
    case 1:
        return {0, 2};
    default:
        return {0, 1};
    }
}

// The flowers stand 3.5 to 4 m apart from left to right. The heights are those before
// kFlowerBedDrop, which buildCraft subtracts. The number of rows must equal kFlowers, because
// missing rows would be filled with zeros and still be built.
const std::array<FlowerRow, kFlowers> kFlowerRows = {{
    {146.0, 5.1, 10.0},
    {150.0, 5.3, 9.0},
    {154.0, 5.6, 9.7},
    {158.0, 6.0, 10.2},
    {161.5, 6.6, 9.2},
    {165.5, 7.0, 8.2},
    {169.0, 8.0, 7.8},
    {173.0, 8.7, 7.1},
    {176.5, 9.2, 6.8},
    {180.0, 9.6, 6.2},
    {184.0, 10.0, 6.1},
    {187.5, 10.4, 6.4},
    {191.0, 10.0, 5.8},
}};

// For floor(6u + 1), u = 0.5 gives 4 and takes the default image. A draw of exactly 1 would give 7
// and end there too, so the result is a valid id for any k.
const char* flowerImage(int k) {
    switch (k) {
    case 1:
        return "IMAGE_FLOR1";
    case 2:
        return "IMAGE_FLOR2";
    case 3:
        return "IMAGE_FLOR3";
    case 5:
        return "IMAGE_FLOR5";
    case 6:
        return "IMAGE_FLOR6";
    default:
        return "IMAGE_FLOR4";
    }
}

// The start lies at x = 147 in all levels and only the height differs. Stride and Glide, and any
// value outside the table, start at 130. The height above the line feeds the fall speed in
// swingSpeeds and so the belt speeds.
Point startPoint(int level) {
    switch (level) {
    case Practice:
    case BonaFide:
        return {147.0, 60.0};
    case Slide:
    case Hide:
        return {147.0, 70.0};
    default:
        return {147.0, 130.0};
    }
}

// Masses 0 to 4 are the craft, body 0, and in Bona Fide the flowers follow as body 1. Flower
// images are drawn before the corner choices, so reordering these parts changes what a given
// random sequence builds.
Flowers buildCraft(TinkerToy& craft, int level, const Design& d, const Placement& p,
                   Random& random) {
    const bool flowerBed = level == BonaFide;
    // Three masses per flower (two leaves and a head) after the craft's five: 5 + 3 x 13 = 44,
    // with four springs each, 52 in all.
    constexpr int kFlowerMasses = 5 + 3 * kFlowers;
    craft.setNumberOfMasses(flowerBed ? kFlowerMasses : 5);
    if (flowerBed) {
        craft.setNumberOfSprings(4 * kFlowers);
    }
    // The pellet is mass 3 and the sensor mass 4, so mD comes before mH here, although Design
    // lists them the other way round.
    const double masses[5] = {d.mP, d.mS, d.mM, d.mD, d.mH};
    const Point at[5] = {d.P, d.S, d.M, p.pellet, p.sensor};
    // The centre of mass is summed over the craft's five masses in design coordinates; the flowers
    // are left out of it.
    double total = 0.0, cx = 0.0, cy = 0.0;
    for (int i = 0; i < 5; ++i) {
        const MassLook& look = kLooks[i];
        craft.defineMass(i, look.image, look.eyes, masses[i], at[i].x, at[i].y, look.radius,
                         look.pixels, look.metres);
        total += masses[i];
        cx += masses[i] * at[i].x;
        cy += masses[i] * at[i].y;
    }
    cx /= total;
    cy /= total;
    // The vector from the centre of mass to S. With P, S and M at 1 kg and the default placement,
    // the centre is (-2.59, 0.95) and the offset (2.59, -0.95). In Practice S then goes to
    // (149.59, 59.05), which puts the centre on (147, 60).
    const Point offset{d.S.x - cx, d.S.y - cy};

    Flowers flowers;
    if (flowerBed) {
        for (int i = 0; i < kFlowers; ++i) {
            const FlowerRow& row = kFlowerRows[static_cast<std::size_t>(i)];
            // The first flower has a fixed image and takes no draw, so the bed uses 12 draws for
            // 13 flowers.
            const char* image =
                i == 0 ? "IMAGE_FLOR3"
                       : flowerImage(static_cast<int>(std::floor(random.uniform() * 6.0f + 1.0f)));
            // For the first row h = 10 / 3 = 3.33 and top = 5.1 - 4.7 = 0.4. The leaves start at x
            // = 146 -/+ 1.67 and y = -1.27, and the head at y = -2.93, below its top point.
            const double h = row.C / 3.0;
            const double top = row.B - kFlowerBedDrop;
            const int leaf1 = 5 + 3 * i;
            const int leaf2 = leaf1 + 1;
            const int head = leaf1 + 2;
            craft.defineMass(leaf1, "IMAGE_WGY", false, 0.2, row.A - h / 2.0, top - h * kLeafCos,
                             0.4, 64.0, 0.8);
            craft.defineMass(leaf2, "IMAGE_WGY", false, 0.2, row.A + h / 2.0, top - h * kLeafCos,
                             0.4, 64.0, 0.8);
            craft.defineMass(head, image, false, 1.0, row.A, top - 2.0 * h * kLeafCos,
                             kFlowerRadius, 127.0, 3.0);
            // The 100 matches the command index that wSwing2CraftHardCode sets to 1.0 for the
            // heads' buoyancy; change both together.
            craft.setBalloonParams(head, "IMAGE_BUBBLE1", 100, 15.0, 0.01, 128.0);
            flowers.heads.push_back(head);
            // Springs s to s + 2 form a chain from the fixed top point over leaf 1 and leaf 2 to
            // the head. Spring s + 3 is the stem from the head to the ground at y = -12.7, with
            // 2.5 times the constants of the others.
            const int s = 4 * i;
            craft.attachSpring(s, leaf1, row.A, top, 48.0, 12.0);
            craft.attachSpring(s + 1, leaf1, leaf2, 48.0, 12.0);
            craft.attachSpring(s + 2, leaf2, head, 48.0, 12.0);
            craft.attachSpring(s + 3, head, row.A, kFlowerGroundY - kFlowerBedDrop, 120.0, 30.0);
            // The stem, s + 3, is given no picture here.
            for (int k = 0; k < 3; ++k) {
                craft.setSpringImg(s + k, "IMAGE_RODG", 64, 28, false, 0.4);
            }
            // heads, stems and released are parallel lists: entry i belongs to flower i, so they
            // must grow together.
            flowers.stems.push_back(s + 3);
            flowers.released.push_back(0);
        }
        // The ranges include their last index: masses 0 to 4 for the craft and 5 to 43 for the
        // flowers.
        const int first[] = {0, 5};
        const int last[] = {4, kFlowerMasses - 1};
        craft.defineBodies(2, first, last);
    } else {
        const int first[] = {0};
        const int last[] = {4};
        craft.defineBodies(1, first, last);
    }
    const Point target = startPoint(level);
    // Point 1 is S, and adding the offset brings the centre of mass onto the start point. The move
    // concerns body 0 only, so the flowers, already defined at their world positions, stay where
    // they are.
    craft.shiftBodyPointTo(0, 1, target.x + offset.x, target.y + offset.y);
    if (level == Practice || level == BonaFide) {
        craft.showCG("IMAGE_CG_SYMBOLGW", 2, 0, 255, 255, 0, 255, 0, 255, 48.0, 0.8, 1.0, 1.5);
    }
    // Body sums, their initial masses and the thrust sum; the sum is taken a second time as the
    // craft has always done (it has no thrusters).
    craft.finishDefinition();
    craft.enableThrustSound();

    // Constraints 0 to 2 are the triangle's sides, 3 and 4 the pellet's rods, 5 and 6 the sensor's
    // rods, and 7 and 8 the slots of S.
    craft.setNumberOfConstraints(9, 3);
    const int rods[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    for (int c = 0; c < 3; ++c) {
        craft.setConstraintConstLength(c, rods[c][0], rods[c][1]);
        craft.setConstraintImage(c, "IMAGE_RODB", 64, 28);
        craft.addGyroToConstraint(c, c);
    }
    const Point light[2] = {p.pellet, p.sensor};
    for (int k = 0; k < 2; ++k) {
        // Uses the design positions in p, because cornersFor's limits do not fit the craft after
        // its shift to the start.
        const std::array<int, 2> corners = cornersFor(light[k].x, light[k].y, random);
        for (int j = 0; j < 2; ++j) {
            // k = 0 is the pellet and k = 1 the sensor, so the sensor's second rod is 3 + 2 + 1 =
            // 6.
            const int c = 3 + 2 * k + j;
            craft.setConstraintConstLength(c, 3 + k, corners[static_cast<std::size_t>(j)]);
            craft.setConstraintImage(c, "IMAGE_RODO", 64, 48);
        }
    }
    // Both slots belong to mass 1, a quarter turn apart, and carry the numbers 0 and 1.
    craft.setConstraintSlotSwitched(7, 1, 0.0, 0);
    craft.setConstraintSlotSwitched(8, 1, kSlotAngle, 1);
    // Pairs of mass and gyro. Gyro c sits on side c, so a corner is paired with the gyros of the
    // two sides that meet there: P with sides 0 and 2, for instance.
    const int gyros[6][2] = {{0, 0}, {0, 2}, {1, 0}, {1, 1}, {2, 1}, {2, 2}};
    for (const auto& pair : gyros) {
        craft.associateMassWithGyro(pair[0], pair[1]);
    }
    // kGravity is a magnitude; the minus sign points it down.
    craft.setGravity(-kGravity);
    return flowers;
}

// Suffix i belongs to text i, so the lists must keep the same order. Mode 0 makes the first text
// end in "press ESC or button 10.".
std::array<std::string, 5> keyHelpTexts(int gamepadType) {
    std::array<std::string, 5> texts = {
        "To change challenge, press ESC", "To grab/release swingline, press RETURN",
        "To release pellet, press SPACE", "To toggle tracer on/off, press T key",
        "To clear tracer, press C key or right thumb button"};
    // The last suffix is empty in both controller modes, as the tracer text already names its
    // button.
    static const char* const kMode0[] = {" or button 10.", " or button 8.", " or button 7.",
                                         " or button 6.", ""};
    static const char* const kMode1[] = {" or START button.", " or button RT.", " or button LT.",
                                         " or button RB.", ""};
    static const char* const kOther[] = {".", ".", ".", ".", "."};
    // Any mode other than 0 and 1 just closes the texts with a full stop.
    const char* const* suffixes = gamepadType == 0 ? kMode0 : gamepadType == 1 ? kMode1 : kOther;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i] += suffixes[i];
    }
    return texts;
}

const char* cheerWord(int n) {
    static const char* const kWords[] = {"Hooray!", "Bravo!", "Wahoo!", "Whoopee!", "Yippee!"};
    // The range test keeps the index within the table; a number outside 1 to 5 gives an empty
    // word.
    return n >= 1 && n <= 5 ? kWords[n - 1] : "";
}

// The swing of the craft about mass 1: w is the speed of a fall from mass 1's height h above the
// line at the world's gravity 4 (w^2 = 2 g h = 8 h); E the energy the craft keeps when mass 1
// stops on the line, for the centre of mass d = (dx, dy) from it and the moment of inertia I
// about the centre:
//   E = w^2 (1/2) M^2 dx^2 / (M dx^2 + I),   J = I + M r^2 (about mass 1).
// U and V are mass 1's swing speeds at the bottom and the top of the swing:
//   U = r sqrt(2 (E + g M (r + dy)) / J),   V = r sqrt(2 (E - g M (r - dy)) / J).
SwingSpeeds swingSpeeds(const std::array<MassPoint, 5>& masses) {
    double M = 0.0, xc = 0.0, yc = 0.0;
    for (const MassPoint& m : masses) {
        M += m.m;
        xc += m.m * m.x;
        yc += m.m * m.y;
    }
    // The total must not be 0. The design keeps it positive, with the two light masses at 0.6 kg
    // each.
    xc /= M;
    yc /= M;
    double I = 0.0;
    for (const MassPoint& m : masses) {
        I += m.m * ((m.x - xc) * (m.x - xc) + (m.y - yc) * (m.y - yc));
    }
    const double dx = masses[1].x - xc;
    const double dy = masses[1].y - yc;
    const double r = std::sqrt(dx * dx + dy * dy);
    // Needs the masses where they start, so the craft has to be built and shifted before this is
    // called.
    const double h = masses[1].y - kLineY;
    // The 8 is 2 x kGravity written out, so it must change with that constant. A height of 50 m
    // gives w = sqrt(400) = 20 m/s.
    const double w = rootOrZero(8.0 * h);
    // The stop on the line acts vertically, so the horizontal offset dx alone counts here, while J
    // below uses the full distance r. With S straight above or below the centre, dx is 0 and so is
    // E.
    const double E = w * w * 0.5 * M * M * dx * dx / (M * dx * dx + I);
    const double J = I + M * r * r;
    SwingSpeeds s;
    s.U = r * rootOrZero(2.0 * (E + kGravity * M * (r + dy)) / J);
    s.V = r * rootOrZero(2.0 * (E - kGravity * M * (r - dy)) / J);
    return s;
}

// Draws from 0 to 1 give base speeds of 0.2 to 0.8, 0.55 to 0.7 and 0.25 to 0.35 times U. With U =
// 20 and a first draw of 0.5, belt 1 runs at (0.3 + 0.2) x 20 = 10.
std::array<Belt, 3> beltsFor(const std::array<float, 5>& r, double U, double V) {
    const float u = static_cast<float>(U);
    const float v = static_cast<float>(V);
    std::array<Belt, 3> belts;
    // Start, end and length, where the length must equal end minus start: 140 - 27.5 = 112.5.
    // rotatorRates repeats the three lengths, so a changed belt has to be changed there as well.
    belts[0] = {27.5, 140.0, 112.5, 0.0, 0.0, 0.0, 20};
    belts[1] = {154.48, 287.5, 133.02, 0.0, 0.0, 0.0, 25};
    belts[2] = {301.9, 415.4, 113.5, 0.0, 0.0, 0.0, 20};
    const float base[3] = {(0.6f * r[0] + 0.2f) * u, (0.15f * r[1] + 0.55f) * u,
                           (0.1f * r[2] + 0.25f) * u};
    // Draws 4 and 5 serve belts 1 and 2, and belt 3 takes none. The minus sign turns the direction
    // round, and V = 0 leaves all three reversed speeds at 0.
    const float reversed[3] = {-(0.1f * r[3] + 0.25f) * v, -(0.15f * r[4] + 0.45f) * v,
                               -0.995f * v};
    for (std::size_t k = 0; k < 3; ++k) {
        belts[k].baseSpeed = base[k];
        // The belts start at their base speed; the reversed speed is only stored here.
        belts[k].speed = base[k];
        belts[k].reversedSpeed = reversed[k];
    }
    return belts;
}

double beltTopFor(int level) {
    // At -30 the belt tops lie far below the swing line, and below even the flowers' ground
    // anchors at -12.7.
    return level < Stride || level == BonaFide ? -30.0 : 10.48;
}

// Rotators 0, 2 and 4 turn at V / 4, as a wheel of 4 m radius does under a belt, negative for a
// belt running to the right. Rotators 1, 3 and 5 make one full turn while the belt moves by its
// own length: at V = 10, belt 1 needs 112.5 / 10 = 11.25 s. Rotators 10 to 16 are multiples of the
// wheel rates.
std::vector<RotatorRate> rotatorRates(double V1, double V2, double V3) {
    constexpr double pi = 3.14159265;
    return {
        {0, -0.25 * V1, false},        {1, 2.0 * pi * V1 / 112.5, true},
        {2, -0.25 * V2, false},        {3, 2.0 * pi * V2 / 133.02, true},
        {4, -0.25 * V3, false},        {5, 2.0 * pi * V3 / 113.5, true},
        {10, -1.4 * 0.25 * V1, false}, {11, -0.75 * 0.25 * V2, false},
        {12, -1.4 * 0.25 * V2, false}, {13, -0.75 * 0.25 * V3, false},
        {14, 1.1 * 0.25 * V3, false},  {15, -3.0 * 0.25 * V3, false},
        {16, 2.1 * 0.25 * V3, false},
    };
}

std::vector<BeltText> beltTexts(const std::array<Belt, 3>& belts) {
    const double xs[6] = {44.43, 124.52, 170.21, 269.4, 319.4, 399.5};
    std::vector<BeltText> texts;
    // Two texts per belt: b / 2 picks the belt, so b = 3 writes "Belt 2" at x = 269.4. The speed
    // shown is the base speed, which a later change of the running speed does not touch.
    for (int b = 0; b < 6; ++b) {
        char text[64];
        formatHudText(text, sizeof text, "Belt %d, Speed = %.2f", b / 2 + 1,
                      belts[static_cast<std::size_t>(b / 2)].baseSpeed);
        texts.push_back({b, text, xs[b]});
    }
    return texts;
}

} // namespace swing2

// The world's own functions.

namespace {

using swing2::state;

// The gauge boxes (x from, x to, y from, y to) of level 0 and of levels 1 to 5.
constexpr double kGaugeBoxes[2][3][4] = {
    {{0.035, 0.4, 0.76, 0.78}, {0.035, 0.4, 0.735, 0.755}, {0.035, 0.4, 0.71, 0.73}},
    {{0.035, 0.35, 0.97, 0.99}, {0.035, 0.35, 0.945, 0.965}, {0.035, 0.35, 0.92, 0.94}},
};

// A zapper string: from and to, and the displacements of modes 1 to 3.
struct WaveRow {
    double x0, y0, x1, y1;
    double a1, a2, a3;
};
// The strings run from y = 28.508 down to 11.748 and so cross the swing line at y = 20. The strong
// one has three times the gentle one's displacement in modes 1 and 3, and nearly that in mode 2.
constexpr WaveRow kRightStrong{193.116, 28.508, 193.116, 11.748, 2.25, -1.65, 1.125};
constexpr WaveRow kRightGentle{193.116, 28.508, 193.116, 11.748, 0.75, -0.5625, 0.375};
constexpr WaveRow kLeftGentle{101.821, 28.508, 101.821, 11.748, 0.75, -0.5625, 0.375};
// The modes' frequencies as the strings are tuned: 12, just below 19 and just below 26.
constexpr double kModeFrequencies[3] = {12.0, 18.9999999, 25.99999995};

std::unique_ptr<Wave> makeWave(ViewManager& view, const WaveRow& row) {
    auto wave = std::make_unique<Wave>();
    wave->initTools(&view);
    wave->setDomain(row.x0, row.y0, row.x1, row.y1, 0.09);
    const double displacement[3] = {row.a1, row.a2, row.a3};
    for (int n = 0; n < 3; ++n) {
        // Modes are numbered from 1, the arrays from 0.
        wave->setFourierMode(n + 1, kModeFrequencies[n], displacement[n], 0.0);
    }
    wave->shown = true;
    return wave;
}

std::unique_ptr<Tracer> makeTracer(ViewManager& view) {
    auto tracer = std::make_unique<Tracer>();
    tracer->init(&view, Tarn::getImage("IMAGE_DOTP"), 0.4f, 0.4, 16.0, 150);
    return tracer;
}

} // namespace

// Needs the level, the design and the three energy bars already in the record, since they are used
// unchecked. The steps run in order: placement from the student's functions, craft, level state,
// widgets. wSwing2InitBillboards then works on the craft built here.
void Zelvane::wSwing2CraftHardCode() {
    using namespace swing2;
    World& w = state();
    PilotItfBlock& block = pilotItf.blocks[0];
    block.commands[100] = 1.0; // the flower heads' buoyancy

    // The pellet and the sensor where the student's context functions put them on the design
    // triangle, else below and beside it.
    Placement placement;
    // When the parse failed, the evaluation is skipped and the placement keeps its default
    // positions.
    if (parseOk) {
        w.contextVals = contextValues(w.design);
        // Clears what an earlier entry left, so the variables not set below read 0 during the
        // evaluation.
        w.variableValues.fill(0.0);
        const double design[6] = {w.design.P.x, w.design.P.y, w.design.S.x,
                                  w.design.S.y, w.design.M.x, w.design.M.y};
        // xP, yP, xS, yS, xM, yM and their lower-case copies xp, yp, xs, ys, xm, ym.
        const int upper[6] = {0, 1, 4, 5, 6, 7};
        // Both lists are positions in kVariableList and must follow its order. Entry i of each
        // receives design[i], so variables 0 and 13 both become P's x.
        const int lower[6] = {13, 14, 19, 20, 21, 22};
        for (int i = 0; i < 6; ++i) {
            w.variableValues[static_cast<std::size_t>(upper[i])] = design[i];
            w.variableValues[static_cast<std::size_t>(lower[i])] = design[i];
        }
        w.mainValue = 0.0;
        SimpleVarVals values;
        // The function, trigger and display sections share one array in the world's record, so a
        // value set above is seen by all three.
        values.ctxVals = w.contextVals.data();
        values.inpVals = &w.mainValue;
        values.funcVals = w.variableValues.data();
        values.trigVals = w.variableValues.data();
        values.dispVals = w.variableValues.data();
        int discrete[4] = {0, 0, 0, 0};
        // The context must be active before the evaluation, and its results can be read only after
        // it.
        simpleItf.setActiveCtx(0);
        simpleItf.eval(values, nullptr, discrete, false);
        // Results 0 to 3 follow kContextResults: the pellet's x and y, then the sensor's.
        placement.pellet = {simpleItf.getCtxVal(0), simpleItf.getCtxVal(1)};
        placement.sensor = {simpleItf.getCtxVal(2), simpleItf.getCtxVal(3)};
    }
    w.placement = limitPlacement(placement);

    TinkerToy& craft = mission::makeCraft(*this);
    w.flowers = buildCraft(craft, w.level, w.design, w.placement, random);

    // The level logic's state.
    w.allIntact = true;
    w.onSafeSide = true;
    w.missionDone = false;
    w.endingCause = 0;
    w.grabCount = 0;
    w.grabHeld = false;
    w.grabHeldBefore = false;
    w.pelletState = 0;
    w.blinkPhase = 0.0;
    w.laserAngle = 3.1415927;
    w.laserOn = false;
    w.laserLength = 0.0;
    w.newBest = false;
    w.startEnergy = 0.0;
    w.energyTracking = false;
    w.energyPercent = 100.0;
    w.keyHelp = keyHelpTexts(gamepadType);
    // Takes one draw in every level; u = 0.5 gives floor(3.5) = 3, "Wahoo!".
    w.cheer = cheerWord(static_cast<int>(std::floor(random.uniform() * 5.0f + 1.0f)));

    // The level's widgets.
    const bool placed = isLevel(w.level);
    const int box = w.level == Practice ? 0 : 1;
    for (int g = 0; g < 3; ++g) {
        BarGraph& bar = *w.energyBars[static_cast<std::size_t>(g)];
        bar.setLims(0.0, 1.0);
        // Image slots 51 to 53 belong to the three bars in order; a bar whose slot is not set gets
        // no new image.
        if (imageManager.checkImageSet(51 + g)) {
            bar.setBarImageIdx(51 + g);
        }
        if (placed) {
            const double* b = kGaugeBoxes[box][g];
            bar.setLocFrac(b[0], b[1], b[2], b[3]);
        }
    }
    w.showEnergyBars = false;
    // Without this, the strings of an earlier entry would stay in the list beside the new ones.
    w.waves.clear();
    w.rightMarkShown = false;
    w.leftMarkShown = false;
    w.tracerInterval = 0.1;
    w.tracerOn = false;
    if (w.level == Practice || w.level == BonaFide) {
        // The assignment frees the tracer of an earlier entry.
        w.tracer = makeTracer(view);
    }
    if (w.level == Slide || w.level == Hide || w.level == BonaFide) {
        const auto& milestones = mileStone.getMilestones();
        // The success events 1, 2 and 5 carry their level's number, so the level indexes the list
        // directly. The size test comes first because the list may be shorter.
        w.bestTimeKnown = milestones.size() > static_cast<std::size_t>(w.level) &&
                          milestones[static_cast<std::size_t>(w.level)].achieved > 0;
        w.bestTime = w.bestTimeKnown ? mileStone.getLocDScore(w.level) : 0.0;
        // Warning time and laser time by level, the laser 5 s after the warning. Bona Fide's 99990
        // s is more than 27 hours, so time hardly limits that level. The zero rows are for levels
        // that do not enter this block.
        const double limits[6][2] = {{0, 0}, {90, 95}, {120, 125}, {0, 0}, {0, 0}, {99990, 99995}};
        w.warningTime = limits[w.level][0];
        w.laserDeadline = limits[w.level][1];
        if (w.level == Slide) {
            w.waves.push_back(makeWave(view, kRightStrong));
        } else {
            // The right string is entry 0, and Hide's left string follows as entry 1.
            w.waves.push_back(makeWave(view, kRightGentle));
            if (w.level == Hide) {
                w.waves.push_back(makeWave(view, kLeftGentle));
            }
        }
        // Both marks sit on the line at y = 20, between the start at x = 147 and the string on
        // their side. Hide shows the left one, the other two levels the right one.
        w.rightMark = {170.94, 20.0, 1.5708, 3.0, w.level == Slide ? 2.5 : 2.0};
        w.leftMark = {115.67, 20.0, 1.5708, 3.0, w.level == Hide ? 2.0 : 2.5};
        w.rightMarkShown = w.level != Hide;
        w.leftMarkShown = w.level == Hide;
        Billboard& title = billboards[1];
        title.reset();
        title.screenCoordinates = 0;
        title.view = &view;
        title.baseZoom = 5.0;
    }
    if (w.level == Stride || w.level == Glide) {
        // Puts all drop records back to their defaults, so no drop of an earlier run is still
        // active.
        w.drops.fill(Drop{});
        w.powderArraysMade = true;
        w.powder = std::make_unique<PowderPath>();
        w.powder->initTools(&random, &view);
        w.powder->init(programFolder + (w.level == Stride ? "res/brachiate/bezierSwing3.txt"
                                                          : "res/brachiate/bezierSwing4.txt"),
                       64, 32, 16.0, 6.0, 0.6, 0.015);
        const char* const types[] = {"IMAGE_DOTR", "IMAGE_DOTY", "IMAGE_DOTO",
                                     "IMAGE_DOTG", "IMAGE_DOTB", "IMAGE_DOTP"};
        for (int t = 0; t < 6; ++t) {
            w.powder->initType(t, Tarn::getImage(types[t]), 0.1, 16.0, 0.2);
        }
        Billboard& title = billboards[6];
        title.reset();
        title.screenCoordinates = 0;
        title.gap = 0.5;
        title.view = &view;
        title.baseZoom = 6.0;
        title.addToMessage(w.level == Stride ? "Level 3: Stride" : "Level 4: Glide", 1, 0, 128.97,
                           36.7, 0.95);
    }
    w.sensorsLive = true;
    w.endingRecorded = false;
}

// Needs crafts[0] built and moved to its start, because the swing speeds depend on the height of
// S. Data runs from the masses to the swing speeds, to the belts, and from there to the rotators
// and belt texts.
void Zelvane::wSwing2InitBillboards() {
    using namespace swing2;
    World& w = state();
    TinkerToy& craft = *crafts[0];
    std::array<MassPoint, 5> masses{};
    for (int i = 0; i < 5; ++i) {
        double x = 0, y = 0, vx = 0, vy = 0, ax = 0, ay = 0;
        craft.getMassDat(0, i, x, y, vx, vy, ax, ay);
        masses[static_cast<std::size_t>(i)] = {x, y, craft.getMassVal(i)};
    }
    const SwingSpeeds speeds = swingSpeeds(masses);
    w.swingSpeedU = speeds.U;
    w.swingSpeedV = speeds.V;
    std::array<float, 5> r{};
    // Five draws are taken in every level, also where the belts lie out of play.
    for (float& draw : r) {
        draw = random.uniform();
    }
    w.belts = beltsFor(r, speeds.U, speeds.V);
    w.beltTop = beltTopFor(w.level);

    w.grabHeld = false;
    w.grabHeldBefore = false;
    w.pelletState = 0;
    w.haloShown = false;
    w.dropStartHeight = 55.0;
    w.fallSpeed = 15.0;
    w.dropHalfWidth = 73.6;
    w.lookAhead = 3.6666666666666665;
    w.dropInterval = 0.12;
    w.dropStretches = {{{35.9, 106.0}, {186.0, 274.0}, {310.0, 393.0}}};
    w.targetCount = 5;
    w.nextDropTime = -1.0;
    w.followReleaseTime = -1.0;
    w.pellet = {};
    w.pelletLaunch = {};
    w.pelletLaunchVelocity = {};

    for (const RotatorRate& rate :
         rotatorRates(w.belts[0].baseSpeed, w.belts[1].baseSpeed, w.belts[2].baseSpeed)) {
        // Held by reference, so that the settings reach the play clock and not a copy.
        Rotator& rotator = playClock.rotators[rate.rotator];
        rotator.type = Rotator::kContinuous;
        rotator.active = true;
        rotator.rate = rate.rate;
        rotator.wrap = rate.wrap;
    }

    // Billboard 6 is left out because wSwing2CraftHardCode has already put the Stride or Glide
    // title on it, and a reset here would clear that.
    for (int b : {0, 1, 2, 3, 4, 5, 7, 8, 9}) {
        billboards[b].reset();
        billboards[b].gap = 0.5;
    }
    for (const BeltText& text : beltTexts(w.belts)) {
        billboards[text.billboard].addToMessage(text.text, 0, 0, text.x, 6.36, 1.0);
    }
    // Stands over the last part of belt 3, which ends at x = 415.4. In the other levels billboard
    // 7 stays as reset.
    if (w.level == Stride) {
        billboards[7].addToMessage("End of the", 1, 0, 404.8, 44.7, 1.2);
        billboards[7].addToMessage("Line", 1, 0, 404.8, 41.7, 1.2);
    } else if (w.level == Glide) {
        billboards[7].addToMessage("Dead end?", 1, 0, 404.8, 43.2, 1.4);
    }
    // Added in every level, to the left of belt 1's start at x = 27.5.
    billboards[8].addToMessage("End of the", 1, 0, 14.05, 44.3, 1.2);
    billboards[8].addToMessage("LINE.", 1, 0, 14.05, 41.3, 1.2);
}
