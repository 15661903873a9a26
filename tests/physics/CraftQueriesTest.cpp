// The craft's queries of single masses, the changes worlds make between steps, and the set-up of
// its vector displays.
#include "CraftFixture.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zeltest::CraftWorld;

// Everything a refused call could have changed about the masses.
std::vector<double> massState(const TinkerToy& craft) {
    std::vector<double> state;
    // Each mass adds nine values in index order, with the flags written as 1.0 or 0.0, so two
    // snapshots of one craft compare equal only when every recorded field of each mass does. A
    // field left off this list can change without the comparison noticing.
    for (int i = 0; i < craft.nMasses; ++i) {
        const TTMass& m = craft.masses[static_cast<std::size_t>(i)];
        state.insert(state.end(),
                     {m.x, m.y, m.vx, m.vy, m.mass, m.active ? 1.0 : 0.0, m.inCG ? 1.0 : 0.0,
                      m.maxBuoyancy, static_cast<double>(m.wobbleChannel)});
    }
    return state;
}

TEST(CraftQueries, AnswerFromTheStateSlotsAndK1) {
    CraftWorld w;
    // Every value written below differs from the others, so a getter that reads the wrong slot or
    // swaps two outputs gives a wrong number. They are copied and not computed, which is why exact
    // equality holds.
    auto craft = w.craft({{1, 2}, {3, 4}});
    TTMass& m = craft->masses[1];
    m.vx = 5;
    m.vy = 6;
    m.stage = {7, 8, 9, 10};
    m.k[0].ax = 11;
    m.k[0].ay = 12;
    m.k[1].ax = 99; // only k1 is the acceleration of the state
    m.mass = 2.5;
    m.normalForce = 13;

    double x, y, vx, vy, ax, ay;
    // The first argument picks the state: 0 reads x, y, vx and vy, while 1 reads the stage slot.
    // The acceleration comes from k[0] either way, hence 11 and 12 in both answers.
    craft->getMassDat(0, 1, x, y, vx, vy, ax, ay);
    EXPECT_EQ((std::vector<double>{x, y, vx, vy, ax, ay}),
              (std::vector<double>{3, 4, 5, 6, 11, 12}));
    craft->getMassDat(1, 1, x, y, vx, vy, ax, ay);
    EXPECT_EQ((std::vector<double>{x, y, vx, vy, ax, ay}),
              (std::vector<double>{7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(craft->getMassVal(1), 2.5);
    EXPECT_EQ(craft->getMassFNormal(1), 13);
    EXPECT_TRUE(craft->checkMassActive(1));
    // The normalForce field still holds 13 after this; the getter's 0 comes from the flag alone.
    m.active = false;
    EXPECT_EQ(craft->getMassFNormal(1), 0.0) << "an inactive mass carries nothing";
    EXPECT_FALSE(craft->checkMassActive(1));
}

// Each bad call prints its one line, answers 0 or false and changes nothing.
TEST(CraftQueries, BadIndicesAreToldAndChangeNothing) {
    CraftWorld w;
    auto craft = w.craft({{0, 0}, {1, 0}, {2, 0}});
    // Mass 2 becomes a balloon while 0 and 1 stay ordinary, which the two silent cases at the end
    // of the table rely on. The snapshot has to follow this set-up, or the set-up itself would
    // count as a change.
    craft->setBalloonParams(2, "IMAGE_NONE", 5, 10.0, 1.0, 64);
    const std::vector<double> before = massState(*craft);
    // Starting from ones, the sum is 6 until getMassDat clears its outputs, so an answer of 0
    // shows that a refused call writes zeros instead of leaving the caller's values.
    double out[6] = {1, 1, 1, 1, 1, 1};
    struct Case {
        // Calls that return nothing use the comma operator to yield 0.0, so one check serves the
        // whole table. Some lambdas hold out by reference, so it must live as long as the table.
        std::function<double(TinkerToy&)> call;
        std::string printed;
    };
    // With three masses the valid indices are 0 to 2. For shiftMassRangeTo the arguments after the
    // mass are the first and last index: 1 to 1 is refused because the range must span more than
    // one mass, 0 to 3 because it runs past the end, and mass 0 with 1 to 2 because the mass lies
    // outside its range.
    const std::vector<Case> cases = {
        {[](TinkerToy& c) { return c.getMassVal(3); },
         "TinkerToy::getMassVal: index out of range: 3\n"},
        {[](TinkerToy& c) { return c.getMassFNormal(-1); },
         "TinkerToy::getMassFNormal: index out of range: -1\n"},
        {[&](TinkerToy& c) {
             c.getMassDat(0, 3, out[0], out[1], out[2], out[3], out[4], out[5]);
             return out[0] + out[1] + out[2] + out[3] + out[4] + out[5];
         },
         "TinkerToy::getMassDat: index out of range: 3\n"},
        {[&](TinkerToy& c) {
             // The mass index 0 is valid here, so the refusal is for the state index, which may
             // only be 0 or 1.
             c.getMassDat(2, 0, out[0], out[1], out[2], out[3], out[4], out[5]);
             return out[0] + out[1] + out[2] + out[3] + out[4] + out[5];
         },
         "TinkerToy::getMassDat: state index out of range: 2\n"},
        {[](TinkerToy& c) { return c.checkMassActive(7) ? 1.0 : 0.0; },
         "TinkerToy::checkMassActive: index out of range: 7\n"},
        {[](TinkerToy& c) { return c.resetMassVal(3, 2.0), 0.0; },
         "TinkerToy::resetMassVal: index (3) out of range.\n"},
        {[](TinkerToy& c) { return c.resetMassVal(0, 0.00009), 0.0; },
         "TinkerToy::resetMassVal: mass must be bigger than 0.0001.\n"},
        {[](TinkerToy& c) { return c.shiftMassTo(-1, 5, 5), 0.0; },
         "TinkerToy::shiftMassTo: index (-1) out of range.\n"},
        {[](TinkerToy& c) { return c.shiftMassRangeTo(3, 0, 2, 5, 5), 0.0; },
         "TinkerToy::shiftMassRangeTo: index mIdx (3) out of range.\n"},
        {[](TinkerToy& c) { return c.shiftMassRangeTo(1, 1, 1, 5, 5), 0.0; },
         "TinkerToy::shiftMassRangeTo: beginning and ending indices out of range.\n"},
        {[](TinkerToy& c) { return c.shiftMassRangeTo(1, 0, 3, 5, 5), 0.0; },
         "TinkerToy::shiftMassRangeTo: beginning and ending indices out of range.\n"},
        {[](TinkerToy& c) { return c.shiftMassRangeTo(0, 1, 2, 5, 5), 0.0; },
         "TinkerToy::shiftMassRangeTo: selected mass index not in specified range.\n"},
        {[](TinkerToy& c) { return c.activateMass(3), 0.0; },
         "TinkerToy::activateMass: index mIdx (3) out of range.\n"},
        {[](TinkerToy& c) { return c.deactivateMass(3), 0.0; },
         "TinkerToy::deactivateMass: index mIdx (3) out of range.\n"},
        {[](TinkerToy& c) { return c.removeMassFromCGCalc(-2), 0.0; },
         "TinkerToy::removeMassFromCGCalc: index mIdx (-2) out of range.\n"},
        {[](TinkerToy& c) { return c.setBalloonMaxBuoyancy(3, 1.0), 0.0; },
         "TinkerToy::setBalloonMaxBuoyancy: Error. Index out of range.\n"},
        {[](TinkerToy& c) { return c.setBalloonWobbleDat(3, 1, 0.1, 0.2), 0.0; },
         "TinkerToy::setBalloonWobbleDat: Error. Index out of range.\n"},
        // Balloon operations leave other masses alone, silently.
        {[](TinkerToy& c) { return c.setBalloonMaxBuoyancy(0, 1.0), 0.0; }, ""},
        {[](TinkerToy& c) { return c.setBalloonWobbleDat(1, 1, 0.1, 0.2), 0.0; }, ""},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps earlier lines out of the text, so an empty expected
        // string demands silence. The craft and the snapshot are shared, so a change let through
        // by one case also fails the cases after it.
        zeltest::StdoutCapture capture;
        EXPECT_EQ(c.call(*craft), 0.0) << c.printed;
        EXPECT_EQ(capture.text(), c.printed);
        EXPECT_EQ(massState(*craft), before) << c.printed;
    }
}

TEST(CraftQueries, WorldsMoveMassesBetweenSteps) {
    CraftWorld w;
    std::vector<Vec2> line;
    for (int i = 0; i < 10; ++i) {
        line.push_back({static_cast<double>(i), 1.0});
    }
    auto craft = w.craft(line);
    craft->masses[3].vx = 2.0;

    // Mass 1 goes from (1, 1) to (0, 4), and masses 0 to 7, both ends included, move by the same
    // (-1, +3). Mass 3, for example, goes from (3, 1) to (2, 4).
    craft->shiftMassRangeTo(1, 0, 7, 0, 4);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(craft->masses[i].x, i - 1.0) << i;
        EXPECT_EQ(craft->masses[i].y, 4.0) << i;
    }
    EXPECT_EQ(craft->masses[8].x, 8.0) << "beyond the range nothing moves";
    EXPECT_EQ(craft->masses[9].y, 1.0);
    EXPECT_EQ(craft->masses[3].vx, 2.0) << "velocities stay";

    craft->shiftMassTo(9, -3, -4);
    EXPECT_EQ(craft->masses[9].x, -3.0);
    EXPECT_EQ(craft->masses[9].y, -4.0);

    // Gravity is held by the craft and again by each mass, and the setter must keep them all in
    // step.
    craft->setGravity(-4.0);
    EXPECT_EQ(craft->gravity, -4.0);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(craft->masses[i].gravity, -4.0);
    }

    // The limit is inclusive: 0.0001 passes here, while 0.00009 is refused in the bad-index test.
    craft->resetMassVal(2, 0.0001);
    EXPECT_EQ(craft->masses[2].mass, 0.0001) << "the smallest mass is accepted";

    // The two flags are separate: this call clears only inCG, deactivating clears both, and
    // activating sets both. Activating mass 4, which never stopped being active, is therefore how
    // it returns to the centre of mass.
    craft->removeMassFromCGCalc(4);
    EXPECT_TRUE(craft->masses[4].active);
    EXPECT_FALSE(craft->masses[4].inCG);
    craft->deactivateMass(5);
    EXPECT_FALSE(craft->masses[5].active || craft->masses[5].inCG);
    craft->activateMass(4);
    craft->activateMass(5);
    EXPECT_TRUE(craft->masses[4].inCG && craft->masses[5].active && craft->masses[5].inCG);
}

TEST(CraftQueries, BalloonDataReachesOnlyBalloons) {
    CraftWorld w;
    auto craft = w.craft({{0, 0}});
    // The mass must be made a balloon first, since the setters below ignore other masses.
    craft->setBalloonParams(0, "IMAGE_NONE", 5, 10.0, 1.0, 64);
    craft->setBalloonMaxBuoyancy(0, 25.0);
    EXPECT_EQ(craft->masses[0].maxBuoyancy, 25.0);
    // A negative buoyancy is stored as 0; it neither stays negative nor leaves the earlier 25.
    craft->setBalloonMaxBuoyancy(0, -3.0);
    EXPECT_EQ(craft->masses[0].maxBuoyancy, 0.0);
    craft->setBalloonWobbleDat(0, 106, 0.05, 1.5);
    EXPECT_EQ(craft->masses[0].wobbleChannel, 106);
    EXPECT_EQ(craft->masses[0].wobbleAmplitude, 0.05);
    EXPECT_EQ(craft->masses[0].wobblePhase, 1.5);
}

TEST(CraftQueries, CentreOfMassMarkerAndItsArrows) {
    CraftWorld w;
    auto craft = w.craft({{0, 0}});
    int image = 0;
    // This pointer refers to an int and serves only as an address to compare, so nothing may read
    // an image through it.
    auto* marker = reinterpret_cast<Tarn::Image*>(&image);
    craft->setCGImage(marker, 48, 0.8);
    EXPECT_TRUE(craft->cgShown);
    EXPECT_EQ(craft->cgImage, marker);
    EXPECT_EQ(craft->cgImageScale, w.view.getNomObjScale(0.8, 48));

    unsigned char vectorSwitch = 0;
    {
        zeltest::StdoutCapture capture;
        // A colour part must lie in 0 to 255 and the scale must not be zero. Each call breaks just
        // one of these rules, so each refusal has a single cause.
        craft->displayCGVel(&vectorSwitch, 256, 0, 0, false, 1.0);
        craft->displayCGVel(&vectorSwitch, 0, 0, 0, false, 0.0);
        craft->displayCGAcc(&vectorSwitch, 0, -1, 0, false, 1.0);
        craft->displayCGAcc(&vectorSwitch, 0, 0, 0, false, 1e-50); // 0 at float precision
        EXPECT_EQ(capture.text(), "TinkerToy::displayCGVel: unable to initialize.\n"
                                  "TinkerToy::displayCGVel: unable to initialize.\n"
                                  "TinkerToy::displayCGAcc: unable to initialize.\n"
                                  "TinkerToy::displayCGAcc: unable to initialize.\n");
    }
    EXPECT_FALSE(craft->cgVelShown || craft->cgAccShown);
    EXPECT_EQ(vectorSwitch, 0);

    craft->displayCGVel(&vectorSwitch, 255, 0, 128, true, 1.5);
    EXPECT_TRUE(craft->cgVelShown && craft->cgVelComponents);
    EXPECT_EQ(craft->cgVelScale, 1.5f);
    // The parts 255, 0 and 128 become the bytes FF, 00 and 80, highest first, beneath a top byte
    // of FF.
    EXPECT_EQ(craft->cgVelColour, 0xFFFF0080u);
    // Entry 0 exists for every arrow set up, entry 1 only when components are asked for.
    EXPECT_TRUE(craft->cgVelHead[0] && craft->cgVelHead[1] && craft->cgVelShaft[1]);
    // The craft keeps the caller's address, not a copy of the value, so the variable must outlast
    // the craft's use of it.
    EXPECT_EQ(craft->cgVectorSwitch, &vectorSwitch);
    EXPECT_EQ(vectorSwitch, 1) << "setting up an arrow switches the displays on";

    craft->displayCGAcc(&vectorSwitch, 0, 255, 0, false, 0.25);
    EXPECT_TRUE(craft->cgAccShown);
    EXPECT_FALSE(craft->cgAccComponents);
    EXPECT_EQ(craft->cgAccColour, 0xFF00FF00u);
    EXPECT_TRUE(craft->cgAccHead[0] && !craft->cgAccHead[1]);
    // A second set-up makes new arrows in place of the old.
    craft->displayCGVel(&vectorSwitch, 0, 0, 0, false, 1.0);
    // The first set-up had components and this one has none, so entry 1 must be gone and not left
    // over.
    EXPECT_TRUE(craft->cgVelHead[0] && !craft->cgVelHead[1]);
}

TEST(CraftQueries, ArrowsOfSingleMasses) {
    CraftWorld w;
    // Twenty masses make index 16 a real mass, so its refusal comes from the limit on arrows and
    // not from the number of masses.
    std::vector<Vec2> many(20);
    auto craft = w.craft(many);
    {
        zeltest::StdoutCapture capture;
        // Mass 3 has no arrow yet, and this call is ignored without a message: six calls, five
        // lines.
        craft->switchDisplayVelVector(3, true);
        craft->displayMassVel(16, 1.0); // only masses 0..15 have arrows
        craft->displayMassVel(3, 0.0);
        craft->displayMassAcc(-1, 1.0);
        craft->switchDisplayVelVector(16, true);
        craft->switchDisplayAccVector(-1, true);
        EXPECT_EQ(capture.text(), "TinkerToy::displayMassVel: unable to initialize.\n"
                                  "TinkerToy::displayMassVel: unable to initialize.\n"
                                  "TinkerToy::displayMassAcc: unable to initialize.\n"
                                  "TinkerToy::switchDisplayVelVector: index out of range\n"
                                  "TinkerToy::switchDisplayAccVector: index out of range\n");
    }
    EXPECT_FALSE(craft->massVelShown[3]) << "no arrow to switch before it is set up";

    // Setting up an arrow also shows it, and 15 is the last index that can have one.
    craft->displayMassVel(3, 0.5);
    craft->displayMassAcc(15, 2.0);
    EXPECT_TRUE(craft->massVelShown[3] && craft->massAccShown[15]);
    EXPECT_EQ(craft->massVelScale[3], 0.5f);
    EXPECT_TRUE(craft->massVelHead[3] && craft->massVelShaft[3] && craft->massAccHead[15]);
    // Switching off only hides the arrow, so the next call can show it again without another
    // set-up.
    craft->switchDisplayVelVector(3, false);
    EXPECT_FALSE(craft->massVelShown[3]);
    craft->switchDisplayVelVector(3, true);
    EXPECT_TRUE(craft->massVelShown[3]);
    // Velocity and acceleration arrows are set up separately. Mass 3 has only the first kind, so
    // this does nothing.
    craft->switchDisplayAccVector(3, true);
    EXPECT_FALSE(craft->massAccShown[3]);
}

} // namespace
