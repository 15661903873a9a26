// The contact pass after each step: crash rules on terrain and carried pads, landing and lift-off
// counts, trigger patches, mass loss, the intact test and the sounds they make.

#include "CraftFixture.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zeltest::CraftWorld;
namespace terrain = physics::terrain;
namespace massType = physics::massType;

std::vector<int> lostMasses(const TinkerToy& craft) {
    std::vector<int> lost;
    for (int i = 0; i < craft.nMasses; ++i) {
        if (!craft.masses[static_cast<std::size_t>(i)].active) {
            lost.push_back(i);
        }
    }
    return lost;
}

void setType(TTMass& m, int type) {
    switch (type) {
    case massType::thruster:
        m.setTypeThruster(1);
        break;
    case massType::springPad:
        m.setTypeSpringPad(1000.0, 10.0);
        break;
    case massType::springPadRoller:
        m.setTypeSpringPadRoller(1000.0, 10.0);
        break;
    case massType::balloon:
        m.setTypeBalloon();
        break;
    default:
        m.type = type;
        break;
    }
}

struct CrashCase {
    const char* name;
    int touching; // the mass that touches the ground; the others hang clear above it
    int type;     // its type
    int ground;   // terrain flags of the ground's surface
    bool lethalContact;
    std::vector<int> lost;
    int landContacts;
    double height = 0.3; // of the touching mass's centre over the ground
};

// Three masses of radius 0.5 side by side; one touches flat ground, the others are clear of it.
// The step takes no time, so nothing moves before the contact pass.
TEST(CraftContacts, CrashRules) {
    const std::vector<int> all{0, 1, 2};
    const std::vector<CrashCase> cases{
        {"pad lands", 1, massType::springPad, terrain::landSmooth, false, {}, 1},
        {"roller lands on rough ground",
         2,
         massType::springPadRoller,
         terrain::landRough,
         false,
         {},
         1},
        {"plain mass on landing ground", 1, massType::plain, terrain::landSmooth, false, {1}, 0},
        {"thruster on rough landing ground",
         2,
         massType::thruster,
         terrain::landRough,
         false,
         {2},
         0},
        {"balloon on landing ground", 1, massType::balloon, terrain::landSmooth, false, {1}, 0},
        {"rock is harmless", 1, massType::plain, 0, false, {}, 0},
        {"kill", 1, massType::plain, terrain::kill, false, {1}, 0},
        {"fire", 2, massType::thruster, terrain::fire, false, {2}, 0},
        {"liquid", 1, massType::balloon, terrain::liquid, false, {1}, 0},
        {"indestructible on kill", 1, massType::indestructible, terrain::kill, false, {}, 0},
        {"indestructible on fire", 1, massType::indestructible, terrain::fire, false, {}, 0},
        {"indestructible on liquid", 2, massType::indestructible, terrain::liquid, false, {}, 0},
        {"indestructible on landing ground",
         1,
         massType::indestructible,
         terrain::landSmooth,
         false,
         {},
         0},
        {"vital mass on landing ground", 0, massType::plain, terrain::landSmooth, false, all, 0},
        {"vital pad on landing ground", 0, massType::springPad, terrain::landSmooth, false, all, 0},
        {"vital mass on rock", 0, massType::indestructible, 0, false, all, 0},
        {"instant kill, even indestructible", 2, massType::indestructible, terrain::instaKill,
         false, all, 0},
        {"lethal contact: pad lands and is lost",
         2,
         massType::springPad,
         terrain::landSmooth,
         true,
         {2},
         1},
        {"lethal contact on rock", 1, massType::plain, 0, true, {1}, 0},
        {"lethal contact, indestructible", 1, massType::indestructible, 0, true, {}, 0},
        // A circle exactly at its radius from the ground touches it with no terrain of its own.
        {"vital mass exactly at its radius", 0, massType::plain, 0, false, all, 0, 0.5},
        {"kill exactly at the radius", 1, massType::plain, terrain::kill, false, {}, 0, 0.5},
    };
    for (const CrashCase& c : cases) {
        SCOPED_TRACE(c.name);
        CraftWorld w;
        w.setChains({CraftWorld::ground(c.ground)});
        auto craft = w.craft({{-5.0, 3.0}, {0.0, 3.0}, {5.0, 3.0}});
        for (int i = 0; i < 3; ++i) {
            craft->masses[i].setRadius(0.5);
        }
        TTMass& touching = craft->masses[static_cast<std::size_t>(c.touching)];
        touching.y = c.height;
        setType(touching, c.type);
        craft->lethalContact = c.lethalContact;

        zeltest::StdoutCapture out;
        const bool alive = craft->step(0.0, 0.0);
        const std::string printed = out.text();
        EXPECT_EQ(lostMasses(*craft), c.lost);
        EXPECT_EQ(craft->nMassesLost, static_cast<int>(c.lost.size()));
        EXPECT_EQ(w.sounds.count("death"), static_cast<int>(c.lost.size()));
        EXPECT_EQ(craft->intact, c.lost.empty());
        EXPECT_EQ(craft->nLandContacts, c.landContacts);
        EXPECT_EQ(alive, c.lost != all);
        const bool destroyed = printed.find("craft destroyed\n") != std::string::npos;
        EXPECT_EQ(destroyed, c.lost == all);
        for (const std::string& call : w.sounds.calls) {
            EXPECT_EQ(call, "death 1.000000");
        }
    }
}

// Mass 1 is lost to lethal terrain and mass 2 then destroys the craft in the same pass: every
// mass goes again, mass 1 included, each counting once more with a death sound of its own.
TEST(CraftContacts, DestroyingTheCraftRemovesEveryMassAgain) {
    CraftWorld w;
    w.setChains({CraftWorld::ground(terrain::kill), CraftWorld::ground(terrain::instaKill, -50.0)});
    auto craft = w.craft({{-5.0, 3.0}, {0.0, 0.3}, {5.0, -49.7}});
    for (int i = 0; i < 3; ++i) {
        craft->masses[i].setRadius(0.5);
    }
    zeltest::StdoutCapture out;
    const bool alive = craft->step(0.0, 0.0);
    const std::string printed = out.text();
    EXPECT_FALSE(alive);
    EXPECT_EQ(lostMasses(*craft), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(w.sounds.count("death"), 4);
    EXPECT_EQ(craft->nMassesLost, 4);
    EXPECT_FALSE(craft->intact);
    EXPECT_EQ(printed.substr(printed.find("Mass 0")),
              "Mass 0 inactive.\nMass 1 inactive.\nMass 2 inactive.\ncraft destroyed\n");
}

// A carried pad between masses 1 and 2 (rod 0), 3 m long and 0.2 m thick, over x = -1.5..1.5;
// the mass that touches its upper face crashes unless it is a spring pad, which rests on it.
TEST(CraftContacts, CarriedPadCrashesAndCarries) {
    struct PadCase {
        const char* name;
        int touching;
        int type;
        std::vector<int> lost;
        int deaths; // removals, each with its death sound
        int landContacts;
    };
    const std::vector<PadCase> cases{
        {"thruster crashes", 3, massType::thruster, {3}, 1, 0},
        {"spring pad rests", 3, massType::springPad, {}, 0, 1},
        {"indestructible passes", 3, massType::indestructible, {}, 0, 0},
        // Removed for its crash, then once more with every other mass.
        {"vital mass crashes the craft", 0, massType::plain, {0, 1, 2, 3}, 5, 0},
    };
    for (const PadCase& c : cases) {
        SCOPED_TRACE(c.name);
        CraftWorld w;
        auto craft = w.craft({{-20.0, 20.0}, {-2.0, 0.0}, {2.0, 0.0}, {20.0, 20.0}});
        craft->makeConstraints(1, 0);
        craft->constraints[0].setTypeConstLength(&craft->masses[1], &craft->masses[2]);
        craft->makePortaPads(1);
        craft->portaPads[0].init(0, 3.0, 0.2, &craft->masses[1], &craft->masses[2]);
        TTMass& touching = craft->masses[static_cast<std::size_t>(c.touching)];
        touching.x = 0.0;
        touching.y = 0.3;
        touching.setRadius(0.25);
        setType(touching, c.type);

        zeltest::StdoutCapture out;
        craft->step(0.0, 0.0);
        out.text();
        EXPECT_EQ(lostMasses(*craft), c.lost);
        EXPECT_EQ(w.sounds.count("death"), c.deaths);
        EXPECT_EQ(craft->nMassesLost, c.deaths);
        EXPECT_EQ(craft->nLandContacts, c.landContacts);
    }
}

// After a pass with a landing contact, each active mass that meets an active chain while nothing
// lands counts a lift-off.
TEST(CraftContacts, LiftOffsCountPerMassAndChain) {
    CraftWorld w;
    w.setChains({CraftWorld::ground(terrain::landSmooth), CraftWorld::ground(0, -50.0)});
    auto craft = w.craft({{-5.0, 3.0}, {0.0, 0.3}, {5.0, 3.0}, {9.0, 3.0}});
    craft->masses[1].setTypeSpringPad(1000.0, 10.0);
    craft->masses[3].active = false;
    {
        zeltest::StdoutCapture out;
        craft->step(0.0, 0.0);
    }
    EXPECT_EQ(craft->nLandContacts, 1);
    EXPECT_EQ(craft->nLiftOffs, 0);

    craft->masses[1].y = 3.0;
    craft->step(0.0, 0.0);
    EXPECT_EQ(craft->nLandContactsPrev, 1);
    EXPECT_EQ(craft->nLandContacts, 0);
    EXPECT_EQ(craft->nLiftOffs, 6) << "three active masses, two active chains";

    craft->step(0.0, 0.0);
    EXPECT_EQ(craft->nLiftOffs, 6) << "no landing in the pass before";
}

// The craft occupies a patch while every mass, lost or not, lies inside it at the positions the
// step ended with; under the radius rule the whole circle must be inside.
TEST(CraftContacts, TriggerPatchesAtTheNewPositions) {
    for (const int rule : {BdyPatch::checkCenter, BdyPatch::checkRadius}) {
        SCOPED_TRACE(rule);
        CraftWorld w;
        std::vector<BdyPatch> patches(1);
        patches[0].active = true;
        patches[0].shapeType = BdyPatch::circle;
        patches[0].centerX = 0.0;
        patches[0].centerY = 10.0;
        patches[0].radius = 3.0;
        patches[0].checkEnter = rule;
        w.boundary.patches.swap(patches);
        // Mass 0 moves into the patch during the step; its centre ends 1 m inside, its circle
        // of 1.5 m crosses the edge.
        auto craft = w.craft({{0.0, 13.5}, {0.5, 10.0}});
        craft->masses[0].setRadius(1.5);
        craft->masses[0].vy = -3.0;
        craft->masses[1].setRadius(0.5);
        ASSERT_TRUE(craft->step(0.5, 2.0));
        EXPECT_EQ(w.boundary.patches[0].occupied, rule == BdyPatch::checkCenter);

        // A lost mass outside the patch still keeps the craft out of it.
        craft->masses[0].y = 10.0;
        craft->masses[1].active = false;
        craft->masses[1].y = 20.0;
        ASSERT_TRUE(craft->step(0.0, 2.5));
        EXPECT_FALSE(w.boundary.patches[0].occupied);
    }
}

TEST(CraftContacts, PruneAndDestroy) {
    CraftWorld w;
    auto craft = w.craft({{0.0, 0.0}, {1.0, 0.0}, {2.0, 0.0}});
    zeltest::StdoutCapture pruning;
    craft->pruneMass(1, true);
    craft->pruneMass(1, false);
    craft->pruneMass(3, true);
    craft->pruneMass(-1, true);
    EXPECT_EQ(pruning.text(), "TinkerToy::pruneMass: idx out of range.\n"
                              "TinkerToy::pruneMass: idx out of range.\n");
    EXPECT_FALSE(craft->masses[1].active);
    EXPECT_FALSE(craft->masses[1].inCG);
    EXPECT_EQ(craft->nMassesLost, 2);
    EXPECT_EQ(w.sounds.count("death"), 1);
    EXPECT_TRUE(craft->intact);

    craft->masses[0].active = false;
    zeltest::StdoutCapture asking;
    const bool any = craft->anyMassActive();
    EXPECT_EQ(asking.text(), "Mass 0 inactive.\nMass 1 inactive.\n");
    EXPECT_TRUE(any);

    craft->destroyCraft();
    EXPECT_FALSE(craft->intact);
    EXPECT_EQ(w.sounds.count("death"), 4);
    EXPECT_EQ(craft->nMassesLost, 5);
    zeltest::StdoutCapture stepping;
    EXPECT_FALSE(craft->step(0.01, 0.0));
    EXPECT_NE(stepping.text().find("Mass 2 inactive.\ncraft destroyed\n"), std::string::npos);

    CraftWorld empty;
    auto none = empty.craft({});
    EXPECT_FALSE(none->anyMassActive());
    zeltest::StdoutCapture nothing;
    EXPECT_FALSE(none->step(0.01, 0.0));
    EXPECT_EQ(nothing.text(), "craft destroyed\n");
}

// The thrust loop starts at the first step after enableThrustSound and follows the share of the
// craft's maximum thrust in use.
TEST(CraftContacts, ThrustLoopFollowsTheThrust) {
    CraftWorld w;
    auto craft = w.craft({{0.0, 0.0}, {3.0, 0.0}});
    TTMass& m = craft->masses[0];
    m.setTypeThruster(2);
    m.setThrust1WayLinMap(0, 1.0, 10.0, 1.0);
    m.setThrust2WayLinMap(1, 1.0, 30.0, 1.0);
    m.setThrustChannel(0, 5);
    m.setThrustChannel(1, 6);
    w.pilot.commands[5] = 0.5;
    craft->enableThrustSound();
    EXPECT_EQ(craft->maxThrustSum, 40.0);
    EXPECT_TRUE(craft->thrustSound);
    EXPECT_FALSE(craft->thrustSoundOn);

    craft->step(0.01, 0.0);
    EXPECT_EQ(w.sounds.calls, (std::vector<std::string>{"thrust start", "thrust volume 0.125000"}));
    EXPECT_EQ(craft->thrustSum, 5.0);
    w.pilot.commands[6] = 0.5;
    craft->step(0.01, 0.01);
    EXPECT_EQ(w.sounds.lastVolume, 0.5f);
    // A two-way thruster pushing back makes the sum negative; the share goes to the sound
    // layer as it is, which holds it at silence.
    w.pilot.commands[6] = -1.0;
    craft->step(0.01, 0.02);
    EXPECT_EQ(craft->thrustSum, -25.0);
    EXPECT_EQ(w.sounds.lastVolume, -0.625f);
    EXPECT_EQ(w.sounds.count("thrust start"), 1);

    craft->clear();
    EXPECT_EQ(w.sounds.calls.back(), "thrust stop");
    EXPECT_FALSE(craft->thrustSoundOn);
}

TEST(CraftContacts, ThrustLoopWithoutThrustersOrWithItsCategoryOff) {
    CraftWorld w;
    auto craft = w.craft({{0.0, 0.0}});
    craft->enableThrustSound();
    craft->step(0.01, 0.0);
    EXPECT_EQ(craft->maxThrustSum, 0.0);
    EXPECT_EQ(w.sounds.calls, (std::vector<std::string>{"thrust start", "thrust volume 0.000000"}));

    CraftWorld off;
    off.sounds.thrustOn = false;
    auto quiet = off.craft({{0.0, 0.0}});
    quiet->enableThrustSound();
    quiet->step(0.01, 0.0);
    EXPECT_TRUE(quiet->thrustSoundOn) << "marked started either way";
    off.sounds.thrustOn = true;
    quiet->step(0.01, 0.01);
    EXPECT_TRUE(off.sounds.calls.empty());
}

} // namespace
