// Building a craft in code: the operations, their checks and their messages.
#include "CraftFixture.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

using zeltest::CraftWorld;

// Stand-ins for the game's images: only their addresses matter here.
std::map<std::string, char> images = {
    {"IMAGE_BODY", 0},      {"IMAGE_AUX", 0},         {"IMAGE_BUBBLE", 0}, {"IMAGE_NOZZLE", 0},
    {"IMAGE_FLAME", 0},     {"IMAGE_ROD", 0},         {"IMAGE_TRAY", 0},   {"IMAGE_CG", 0},
    {TTMass::eyeOpenId, 0}, {TTMass::eyeClosedId, 0}, {TTMass::pupilId, 0}};

// An unknown id gives null. A known id gives the address of its map entry, which a std::map keeps
// in place, so two lookups of one id compare equal. The result is a char behind a cast: compare
// it, but don't read an image through it.
Tarn::Image* image(const std::string& id) {
    auto found = images.find(id);
    return found == images.end() ? nullptr : reinterpret_cast<Tarn::Image*>(&found->second);
}

// The craft is handed addresses of the world's members and keeps some of them, such as the view
// its pads point to. The world must therefore outlive the craft, so each test declares it first.
// The lookup has to be set before a definition call names an image.
std::unique_ptr<TinkerToy> emptyCraft(CraftWorld& w) {
    auto craft = std::make_unique<TinkerToy>(&w.view, &w.pilot, &w.boundary, &w.sounds, &w.random);
    craft->imageLookup = image;
    return craft;
}

// What it printed.
std::string printed(const std::function<void()>& call) {
    // The capture has to exist before the call runs, and its text is read while it is still alive.
    zeltest::StdoutCapture capture;
    call();
    return capture.text();
}

TEST(CraftDefinition, ThrusterAnglesSnapToTheAxes) {
    const double pi = std::numbers::pi;
    // Pairs of an angle and the expected result, which bracket the tolerance. -1.5700 is about
    // 0.0008 from -pi/2 and snaps, while 1.5718 is about 0.0010037 from pi/2 and stays. 4.7124
    // lies almost on 3*pi/2 yet stays, so that axis is no snap target and angles are not wrapped
    // into -pi..pi first.
    const std::vector<std::pair<double, double>> cases = {
        {1.5705, pi / 2},   {1.5720, 1.5720},
        {-1.5700, -pi / 2}, {-3.1420, -pi},
        {3.1400, 3.1400},   {3.1416, pi},
        {4.7124, 4.7124},   {-1.5708 + 2 * pi, -1.5708 + 2 * pi},
        {1.5718, 1.5718},   {0.0, 0.0},
    };
    for (const auto& [angle, snapped] : cases) {
        // The comparison is exact: a snapped angle must be the very double of the axis, and any
        // other must come back unchanged.
        EXPECT_EQ(TinkerToy::snapThrustAngle(angle), snapped) << angle;
    }
    // NaN is unequal even to itself, so it needs its own check outside the table. It has to pass
    // through without snapping to an axis.
    EXPECT_TRUE(std::isnan(TinkerToy::snapThrustAngle(std::nan(""))));
}

TEST(CraftDefinition, MassesTakeTheirValuesImagesAndEyes) {
    CraftWorld w;
    auto craft = emptyCraft(w);
    // Gravity is set before the masses exist because they take it over when they are made, as the
    // check on mass 2 shows.
    craft->gravity = -2.0;
    // A refused count leaves the craft without masses and still open to definition, so the call
    // with 3 below succeeds. After that the count is fixed, and asking for 5 changes nothing.
    EXPECT_EQ(printed([&] { craft->setNumberOfMasses(-1); }),
              "TinkerToy::setNumberOfMasses: number must be positive.\n");
    EXPECT_EQ(craft->nMasses, 0);
    craft->setNumberOfMasses(3);
    ASSERT_EQ(craft->nMasses, 3);
    EXPECT_EQ(craft->masses[2].gravity, -2.0);
    EXPECT_EQ(craft->masses[2].id, 2);
    EXPECT_EQ(printed([&] { craft->setNumberOfMasses(5); }),
              "TinkerToy::setNumberOfMasses: masses already defined.\n");
    EXPECT_EQ(craft->nMasses, 3);

    // A non-zero speed beforehand makes it visible that defining a mass also resets its velocity.
    craft->masses[0].vx = 3.0;
    craft->defineMass(0, "IMAGE_BODY", true, 2.0, 4.0, 5.0, 0.5, 64, 1.0);
    const TTMass& m = craft->masses[0];
    EXPECT_EQ(m.mass, 2.0);
    EXPECT_EQ(m.x, 4.0);
    EXPECT_EQ(m.y, 5.0);
    EXPECT_EQ(m.vx, 0.0);
    EXPECT_EQ(m.radius, 0.5);
    EXPECT_EQ(m.imageIds[0], image("IMAGE_BODY"));
    // The view takes metres first and pixels second, the reverse of the order in defineMass. Here
    // 64 pixels are to span 1.0 m.
    EXPECT_EQ(m.imageScales[0], w.view.getNomObjScale(1.0, 64));
    EXPECT_EQ(m.imageIdx, 0);
    EXPECT_TRUE(m.hasEyes && m.rotateWithToy);
    EXPECT_EQ(m.pupilImage, image(TTMass::pupilId));

    // A mass of 0 keeps the default 1 kg but everything else is set; radius 0 is a radius.
    EXPECT_EQ(printed([&] { craft->defineMass(1, "IMAGE_BODY", false, 0.0, 1, 2, 0.0, 64, 1); }),
              "TTMass::setMass: mass (0) must be positive.\n");
    EXPECT_EQ(craft->masses[1].mass, 1.0);
    EXPECT_EQ(craft->masses[1].x, 1.0);
    EXPECT_EQ(craft->masses[1].radius, 0.0);
    EXPECT_FALSE(craft->masses[1].hasEyes);
    craft->defineMass(2, "IMAGE_BODY", false, 1.0, 0, 0, -0.5, 64, 1);
    EXPECT_EQ(craft->masses[2].radius, 1.0) << "a negative radius is ignored";

    // Storing the auxiliary image and choosing it for display are separate steps: the first fills
    // the slot, the second moves imageIdx to it.
    craft->setMassAuxImage(2, "IMAGE_AUX", 32, 0.5);
    EXPECT_EQ(craft->masses[2].imageIds[TinkerToy::auxImageSlot], image("IMAGE_AUX"));
    craft->setMassImageIdx(2, TinkerToy::auxImageSlot);
    EXPECT_EQ(craft->masses[2].imageIdx, TinkerToy::auxImageSlot);

    // The buoyancy limit is kept as a magnitude, so -12.0 becomes 12.0, and the current buoyancy
    // starts at 0. The image is scaled as 128 pixels over 2.0 m, which is neither the 1.6 m
    // maximum radius nor its 3.2 m diameter.
    craft->setBalloonParams(1, "IMAGE_BUBBLE", 101, -12.0, 1.6, 128);
    const TTMass& b = craft->masses[1];
    EXPECT_EQ(b.type, physics::massType::balloon);
    EXPECT_EQ(b.buoyChannel, 101);
    EXPECT_EQ(b.maxBuoyancy, 12.0);
    EXPECT_EQ(b.balloonMaxRadius, 1.6);
    EXPECT_EQ(b.buoyancy, 0.0);
    EXPECT_EQ(b.imageIds[TinkerToy::balloonImageSlot], image("IMAGE_BUBBLE"));
    EXPECT_EQ(b.imageScales[TinkerToy::balloonImageSlot], w.view.getNomObjScale(2.0, 128));

    craft->setSpringPadParams(0, 300, 20);
    EXPECT_EQ(craft->masses[0].type, physics::massType::springPad);
    // Mass 2 is made a roller and then indestructible, so a type can be replaced without clearing
    // the old one first.
    craft->setSpringPadRollerParams(2, 300, 20);
    EXPECT_EQ(craft->masses[2].type, physics::massType::springPadRoller);
    craft->setMassIndestructible(2);
    EXPECT_EQ(craft->masses[2].type, physics::massType::indestructible);
}

TEST(CraftDefinition, ThrusterMasses) {
    CraftWorld w;
    auto craft = emptyCraft(w);
    craft->setNumberOfMasses(2);
    // These are parallel lists with one entry per thruster. Thruster 0 takes the snapped angle,
    // the absolute direction, the two-way map and the zero sign; thruster 1 takes the opposite
    // choices and a channel that is refused.
    const std::vector<double> angle = {1.5705, 0.3};
    const std::vector<int> absolute = {1, 0};
    const std::vector<int> map = {2, 3};
    const std::vector<double> maxThrust = {40.0, 25.0};
    const std::vector<double> sign = {0.0, 1.0};
    const std::vector<int> channel = {7, 300};
    const std::vector<std::string> nozzles = {"IMAGE_NOZZLE", "IMAGE_NOZZLE"};
    const std::vector<std::string> flames = {"IMAGE_FLAME", "IMAGE_FLAME"};
    const std::vector<double> nozzlePixels = {64, 64};
    const std::vector<double> nozzleMetres = {0.8, 0.4};
    const std::vector<double> flameWidth = {32, 32};
    const std::vector<double> flameLength = {64, 64};
    const std::vector<double> flameMetres = {2.5, 1.0};
    const TinkerToy::ThrusterFlames withFlames{nozzles,    flames,      nozzlePixels, nozzleMetres,
                                               flameWidth, flameLength, flameMetres};
    // The expected output is empty although channel 300 is invalid: that refusal is silent and
    // shows only in the stored channel below.
    EXPECT_EQ(printed([&] {
                  craft->setThrusterParams(0, 2, angle, absolute, map, maxThrust, sign, channel,
                                           &withFlames);
              }),
              "");
    const TTMass& m = craft->masses[0];
    ASSERT_EQ(m.nThrusters, 2);
    EXPECT_EQ(m.type, physics::massType::thruster);
    // The given 1.5705 has been through the axis snapping tested above, hence the exact pi/2.
    EXPECT_EQ(m.thrusters[0].direction, std::numbers::pi / 2);
    EXPECT_TRUE(m.thrusters[0].absolute);
    EXPECT_FALSE(m.thrusters[1].absolute);
    EXPECT_EQ(m.thrusters[0].mapType, ThrustChannel::twoWay);
    EXPECT_EQ(m.thrusters[1].mapType, ThrustChannel::oneWay) << "any map but 2 is one-way";
    EXPECT_EQ(m.thrusters[0].sign, -1.0) << "a sign of 0 or below is -1";
    EXPECT_EQ(m.thrusters[1].sign, 1.0);
    EXPECT_EQ(m.thrusters[0].maxThrust, 40.0);
    EXPECT_EQ(m.thrusters[0].channel, 7);
    EXPECT_EQ(m.thrusters[1].channel, 0) << "an invalid channel keeps the old one";
    EXPECT_TRUE(m.thrusters[1].hasFlame);
    EXPECT_EQ(m.thrusters[1].flameLength, 1.0);
    EXPECT_EQ(m.thrusters[1].flameImage, image("IMAGE_FLAME"));

    // Five thrusters on a plain mass: the count is refused and so is every thruster after it.
    const std::vector<double> fives(5, 1.0);
    const std::vector<int> fiveInts(5, 1);
    const std::string five = printed(
        [&] { craft->setThrusterParams(1, 5, fives, fiveInts, fiveInts, fives, fives, fiveInts); });
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // count message comes first. The message for index 4 then shows that the loop still ran to the
    // last thruster.
    EXPECT_EQ(five.rfind("TTMass::setTypeThruster: Number of thrusters (5) out of bounds.\n", 0),
              0u)
        << five;
    EXPECT_NE(five.find("TTMass::setThrustChannel: index (4) out of bounds."), std::string::npos);
    EXPECT_EQ(craft->masses[1].nThrusters, 0);
    EXPECT_EQ(craft->masses[1].type, physics::massType::plain);

    // Three thrusters are asked for with lists of two. The call is refused before the mass is
    // touched, so it keeps its count of 0.
    EXPECT_EQ(printed([&] {
                  craft->setThrusterParams(1, 3, angle, absolute, map, maxThrust, sign, channel);
              }),
              "TinkerToy::setThrusterParams: fewer thruster values than thrusters.\n");
    EXPECT_EQ(craft->masses[1].nThrusters, 0);

    // The last type set wins; the thrusters stay as they were.
    craft->setMassIndestructible(0);
    EXPECT_EQ(craft->masses[0].type, physics::massType::indestructible);
    EXPECT_EQ(craft->masses[0].nThrusters, 2);
}

TEST(CraftDefinition, BodiesAreCheckedBeforeAnyIsStored) {
    CraftWorld w;
    auto craft = emptyCraft(w);
    craft->setNumberOfMasses(5);
    for (int i = 0; i < 5; ++i) {
        // Mass i weighs 1 + i kg and sits at x = i, y = 0, so the shifts and body sums below can
        // be worked out from the index.
        craft->defineMass(i, "IMAGE_BODY", false, 1.0 + i, i, 0, 0.2, 64, 0.4);
    }
    const std::vector<int> first = {0, 3};
    // The first body, 0 to 2, is valid and the second ends past mass 4. Had bodies been stored as
    // they were checked, the first would already have been written.
    const std::vector<int> badLast = {2, 9};
    // No call below asks for 7 bodies, so finding 7 afterwards proves that a refused call left the
    // count alone.
    craft->nBodies = 7;
    EXPECT_EQ(printed([&] { craft->defineBodies(2, first, badLast); }),
              "TinkerToy::defineBodies: problem with ending indices\n");
    EXPECT_EQ(craft->nBodies, 7);
    // Here a beginning and an ending index are both bad. Only the beginning is reported, so
    // beginnings are checked first.
    EXPECT_EQ(printed([&] {
                  craft->defineBodies(2, std::vector<int>{0, -1}, badLast);
              }),
              "TinkerToy::defineBodies: problem with beginning indices\n");
    EXPECT_EQ(printed([&] { craft->defineBodies(1, std::vector<int>{3}, std::vector<int>{2}); }),
              "TinkerToy::defineBodies: problem with order of boundary indices.\n");
    const std::vector<int> seventeen(17, 0);
    // Seventeen bodies of mass 0 alone would each be valid, so the count is the one thing wrong.
    EXPECT_EQ(printed([&] { craft->defineBodies(17, seventeen, seventeen); }),
              "TinkerToy::defineBodies: number of bodies out of range (0 to 16).\n");
    EXPECT_EQ(printed([&] { craft->defineBodies(-1, first, badLast); }),
              "TinkerToy::defineBodies: number of bodies out of range (0 to 16).\n");
    EXPECT_EQ(craft->nBodies, 7);

    // Overlapping bodies that leave out a mass are fine.
    craft->defineBodies(2, std::vector<int>{0, 1}, std::vector<int>{2, 3});
    EXPECT_EQ(craft->nBodies, 2);
    EXPECT_EQ(craft->bodyFirst[1], 1);
    EXPECT_EQ(craft->bodyLast[1], 3);

    EXPECT_EQ(printed([&] { craft->shiftBodyPointTo(2, 0, 0, 0); }),
              "TinkerToy::shiftBodyPointTo: body index out of range\n");
    EXPECT_EQ(printed([&] { craft->shiftBodyPointTo(1, 4, 0, 0); }),
              "TinkerToy::shiftBodyPointTo: point index out of range\n");
    // Point 2 is mass 2. It goes from (2, 0) to (10, 20), and the whole body moves by the same (8,
    // 20): masses 1 and 3 end at x = 9 and 11, keeping their spacing.
    craft->shiftBodyPointTo(1, 2, 10, 20);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(craft->masses[i].x, 10.0 + i - 2) << i;
        EXPECT_EQ(craft->masses[i].y, 20.0) << i;
    }
    // Mass 0 shares body 0 with two of the shifted masses but is not in body 1, and mass 4 is in
    // no body, so both stay put.
    EXPECT_EQ(craft->masses[0].x, 0.0);
    EXPECT_EQ(craft->masses[4].y, 0.0);

    // Finishing fixes each body's initial mass and the thrust sums, thrust loop enabled.
    std::string lines = printed([&] { craft->finishDefinition(); });
    // Each line after the count gives a body's index, first mass and last mass, both ends
    // included.
    EXPECT_EQ(lines, "nBodies  2\n++++++ 0  0  2\n++++++ 1  1  3\n");
    // Masses 1 and 2 lie in both bodies and count in full in each: 1 + 2 + 3 = 6 kg and 2 + 3 + 4
    // = 9 kg.
    EXPECT_EQ(craft->bodyMassInitial[0], 1.0 + 2.0 + 3.0);
    EXPECT_EQ(craft->bodyMassInitial[1], 2.0 + 3.0 + 4.0);
    EXPECT_TRUE(craft->thrustSound);
    EXPECT_EQ(craft->maxThrustSum, 0.0);
}

TEST(CraftDefinition, CentreOfMassDisplayByModes) {
    CraftWorld w;
    auto craft = emptyCraft(w);
    // Velocity has mode 2, which draws separate components, and acceleration has mode 0.
    craft->showCG("IMAGE_CG", 2, 255, 0, 0, 0, 0, 255, 0, 48, 0.8, 1.5, 1.5);
    EXPECT_TRUE(craft->cgShown);
    EXPECT_EQ(craft->cgImage, image("IMAGE_CG"));
    EXPECT_TRUE(craft->cgVelShown && craft->cgVelComponents);
    EXPECT_FALSE(craft->cgAccShown) << "mode 0 shows no arrow";
    // The craft holds the address of the world's switch, not a copy, so a later change of that
    // switch reaches it.
    EXPECT_EQ(craft->cgVectorSwitch, &w.vectors);
    EXPECT_EQ(w.vectors, 1);
    craft->showCG("IMAGE_CG", 0, 0, 0, 0, 3, 0, 255, 0, 48, 0.8, 1.5, 0.5);
    EXPECT_TRUE(craft->cgAccShown);
    EXPECT_FALSE(craft->cgAccComponents) << "any positive mode but 2 is one arrow";
    // Each arrow gets one bad value: 300 among the velocity's colour numbers, and 0.0 as the last
    // argument for the acceleration. Both messages appear, so a refused velocity arrow doesn't
    // keep the other from being tried.
    EXPECT_EQ(
        printed([&] { craft->showCG("IMAGE_CG", 1, 300, 0, 0, 1, 0, 0, 0, 48, 0.8, 1.0, 0.0); }),
        "TinkerToy::displayCGVel: unable to initialize.\n"
        "TinkerToy::displayCGAcc: unable to initialize.\n");
}

// Two masses with a rod, a servo and a slot, a gyro, and two carried pads.
TEST(CraftDefinition, ConstraintsGyrosAndPads) {
    CraftWorld w;
    auto craft = emptyCraft(w);
    craft->setNumberOfMasses(3);
    // The masses form a right angle with sides of 2 m. Masses 0 and 1 are 2.0 m apart, which
    // becomes the rod's length; masses 0 and 2 are about 2.83 m apart, within the servo's range of
    // 1 to 3.
    craft->defineMass(0, "IMAGE_BODY", false, 1, 0, 0, 0.2, 64, 0.4);
    craft->defineMass(1, "IMAGE_BODY", false, 1, 2, 0, 0.2, 64, 0.4);
    craft->defineMass(2, "IMAGE_BODY", false, 1, 2, 2, 0.2, 64, 0.4);
    EXPECT_EQ(printed([&] { craft->setNumberOfConstraints(-1, 0); }),
              "TinkerToy::setNumberOfConstraints: number must be positive.\n");
    EXPECT_EQ(craft->nConstraints, 0);
    craft->setNumberOfConstraints(6, 2);
    ASSERT_EQ(craft->nConstraints, 6);
    EXPECT_EQ(craft->solver.size(), 6);
    EXPECT_EQ(craft->nGyros, 2);
    EXPECT_EQ(printed([&] { craft->setNumberOfConstraints(2, 0); }),
              "TinkerToy::setNumberOfConstraints: constraints already defined.\n");
    EXPECT_EQ(craft->nConstraints, 6);

    struct Case {
        std::function<void()> call;
        std::string printed;
    };
    TinkerToy& c = *craft;
    // Indices of 6, 3 and 2 are one past the last constraint, mass and gyro. The pad row is
    // refused even at index 0, because no pads exist until initPortaPads runs.
    const std::vector<Case> refused = {
        {[&] { c.setConstraintConstLength(6, 0, 1); },
         "TinkerToy::setConstraintConstLength: constraint index out of bounds.\n"},
        {[&] { c.setConstraintConstLength(0, 1, 1); },
         "TinkerToy::setConstraintConstLength: invalid mass indices.\n"},
        {[&] { c.setConstraintConstLength(0, 0, 3); },
         "TinkerToy::setConstraintConstLength: invalid mass indices.\n"},
        {[&] { c.setConstraintVarLength(-1, 0, 1, 3, 1, 3, 10, 1); },
         "TinkerToy::setConstraintVarLength: constraint index out of bounds.\n"},
        {[&] { c.setConstraintVarLength(1, 2, 2, 3, 1, 3, 10, 1); },
         "TinkerToy::setConstraintVarLength: invalid mass indices.\n"},
        {[&] { c.setConstraintVarLength(1, 0, 1, 3, -1, 3, 10, 1); },
         "TinkerToy::setConstraintVarLength: lengths out of range.\n"},
        {[&] { c.setConstraintVarLength(1, 0, 1, 3, 3, 1, 10, 1); },
         "TinkerToy::setConstraintVarLength: lengths out of range.\n"},
        {[&] { c.setConstraintVarLength(1, 0, 1, 3, 1, 3, 10, 0); },
         "TinkerToy::setConstraintVarLength:  servo coefficients out of bounds.\n"},
        {[&] { c.setConstraintImage(6, "IMAGE_ROD", 64, 16); },
         "TinkerToy::setConstraintImage: constraint index out of bounds.\n"},
        {[&] { c.setConstraintMaxForceAbsolute(6, 1, 1); },
         "TinkerToy::setConstraintMaxForceAbsolute: constraint index out of bounds.\n"},
        {[&] { c.addGyroToConstraint(6, 0); },
         "TinkerToy::addGyroToConstraint: constraint index out of bounds.\n"},
        {[&] { c.addGyroToConstraint(0, 2); },
         "TinkerToy::addGyroToConstraint: gyro index out of bounds.\n"},
        {[&] { c.associateMassWithGyro(3, 0); },
         "TinkerToy::associateMassWithGyro: index out of bounds.\n"},
        {[&] { c.associateMassWithGyro(0, -1); },
         "TinkerToy::associateMassWithGyro: index out of bounds.\n"},
        {[&] { c.setConstraintSlotSwitched(2, 3, 0.0, 1); },
         "TinkerToy::setConstraintSlotSwitched: index out of range.\n"},
        {[&] { c.setConstraintSlotSwitched(2, 0, 0.0, -1); },
         "TinkerToy::setConstraintSlotSwitched: channel cannot be negative.\n"},
        {[&] { c.connectPortaPad(0, 0, 1, 0, "IMAGE_TRAY", 128, 16, 1, 0.2); },
         "TinkerToy::connectPortaPad: portapad index out of range.\n"},
        // An image on a constraint whose type is not set changes nothing, silently.
        {[&] { c.setConstraintImage(0, "IMAGE_ROD", 64, 16); }, ""},
    };
    // The rows all run on the same craft, so anything a refused call had stored would show in the
    // checks after the loop.
    for (const Case& r : refused) {
        EXPECT_EQ(printed(r.call), r.printed);
    }
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(craft->constraints[i].type, TTConstraint::unset) << i;
        EXPECT_EQ(craft->constraints[i].image, nullptr) << i;
    }
    EXPECT_EQ(craft->masses[0].nGyros, 0);

    // Whatever this call prints is captured and dropped; only its effect is checked.
    printed([&] { craft->setConstraintConstLength(0, 0, 1); });
    EXPECT_EQ(craft->constraints[0].type, TTConstraint::rod);
    EXPECT_EQ(craft->constraints[0].length, 2.0);
    craft->setConstraintImage(0, "IMAGE_ROD", 64, 16);
    EXPECT_EQ(craft->constraints[0].image, image("IMAGE_ROD"));
    // The limits are stored as magnitudes, tension first: -50 becomes 50.
    craft->setConstraintMaxForceAbsolute(0, -50, 60);
    EXPECT_TRUE(craft->constraints[0].breakable);
    EXPECT_EQ(craft->constraints[0].maxTension, 50.0);
    EXPECT_EQ(craft->constraints[0].maxCompression, 60.0);
    // The constraint and the mass point into the craft's own gyro storage, so both share gyro 1,
    // and that storage must stay in place.
    craft->addGyroToConstraint(0, 1);
    EXPECT_EQ(craft->constraints[0].gyro, &craft->gyros[1]);
    craft->associateMassWithGyro(2, 1);
    EXPECT_EQ(craft->masses[2].gyros[0], &craft->gyros[1]);

    // Equal lengths pass the operation's own checks and reach the constraint, which refuses them.
    EXPECT_EQ(printed([&] { craft->setConstraintVarLength(1, 0, 2, 3, 0, 0, 10, 1); }),
              "TTConstraint::setTypeVarLength: minimum and maximum lengths must differ.\n");
    craft->setConstraintVarLength(3, 0, 2, 3, 1, 3, 10, 1);
    EXPECT_EQ(craft->constraints[3].type, TTConstraint::servo);
    EXPECT_EQ(craft->constraints[3].channel, 3);

    // A slot takes a single mass, unlike a rod or servo, followed by its angle and the switch
    // channel.
    craft->setConstraintSlotSwitched(4, 1, std::numbers::pi / 2, 9);
    EXPECT_EQ(craft->constraints[4].type, TTConstraint::switchedSlot);
    EXPECT_EQ(craft->constraints[4].switchChannel, 9);
    EXPECT_EQ(craft->constraints[4].id, 4);

    // This takes no count and makes two pads, so index 2 is the first one refused below.
    craft->initPortaPads();
    ASSERT_EQ(craft->nPortaPads, 2);
    EXPECT_EQ(craft->portaPads[1].view, &w.view);
    EXPECT_EQ(printed([&] { craft->connectPortaPad(2, 0, 1, 0, "IMAGE_TRAY", 128, 16, 1, 0.2); }),
              "TinkerToy::connectPortaPad: portapad index out of range.\n");
    EXPECT_EQ(printed([&] { craft->connectPortaPad(0, 0, 3, 0, "IMAGE_TRAY", 128, 16, 1, 0.2); }),
              "TinkerToy::connectPortaPad: mass index out of range.\n");
    EXPECT_EQ(printed([&] { craft->connectPortaPad(0, 0, 1, 6, "IMAGE_TRAY", 128, 16, 1, 0.2); }),
              "TinkerToy::connectPortaPad: constraint index out of range.\n");
    // The pad keeps its own length of 1.0 m, although the rod it is tied to is 2.0 m long.
    craft->connectPortaPad(1, 0, 1, 0, "IMAGE_TRAY", 128, 16, 1.0, 0.2);
    EXPECT_TRUE(craft->portaPads[1].active);
    EXPECT_EQ(craft->portaPads[1].constraint, 0);
    EXPECT_EQ(craft->portaPads[1].length, 1.0);
    EXPECT_EQ(craft->portaPads[1].image, image("IMAGE_TRAY"));
}

} // namespace
