#include "physics/PortaPad.h"

#include "CraftFixture.h"
#include "physics/Catcher.h"
#include "support/Approx.h"
#include "support/Capture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zeltest::CraftWorld;

// A craft carrying a pad between mass 0 at (0, 0) and mass 1 at (2, 0) on rod 0; mass 2 is the
// mass that meets the pad.
struct PadCraft {
    explicit PadCraft(CraftWorld& w, double padLength = 1.0, double thickness = 0.5)
        : craft(w.craft({{0, 0}, {2, 0}, {1, 1}})) {
        craft->makeConstraints(1, 0);
        craft->constraints[0].setTypeConstLength(&craft->masses[0], &craft->masses[1]);
        craft->makePortaPads(1);
        pad().init(0, padLength, thickness, &craft->masses[0], &craft->masses[1]);
    }
    PortaPad& pad() { return craft->portaPads[0]; }
    TTMass& other() { return craft->masses[2]; }
    std::unique_ptr<TinkerToy> craft;
};

TEST(PortaPad, CoversTheMiddleOfTheGapOrAllOfIt) {
    CraftWorld w;
    zeltest::StdoutCapture out;
    PadCraft shortPad(w, 1.0);
    EXPECT_TRUE(shortPad.pad().active);
    EXPECT_EQ(shortPad.pad().spanStart, 0.5);
    EXPECT_EQ(shortPad.pad().spanEnd, 1.5);
    EXPECT_EQ(shortPad.pad().halfThickness, 0.25);
    PadCraft longPad(w, -3.0);
    EXPECT_EQ(longPad.pad().length, 3.0);
    EXPECT_EQ(longPad.pad().spanStart, 0.0);
    EXPECT_EQ(longPad.pad().spanEnd, 2.0);
}

TEST(PortaPad, SetUpRefusals) {
    struct Case {
        const char* name;
        double length, thickness, massBx;
        bool massBActive;
        const char* message;
        bool sized; // length and thickness were kept, so a picture can be given
    };
    const std::vector<Case> cases = {
        {"lost mass", 1.0, 0.5, 2.0, false, "PortaPad::init: Error. Both masses must be active.\n",
         false},
        {"too short", 0.09, 0.5, 2.0, true,
         "PortaPad::init: Error. Requested length or thickness is too small.\n", false},
        {"too thin", 1.0, -0.04, 2.0, true,
         "PortaPad::init: Error. Requested length or thickness is too small.\n", false},
        {"masses too close", 1.0, 0.5, 0.05, true,
         "PortaPad::init: Error. Distance between masses is too small.\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CraftWorld w;
        auto craft = w.craft({{0, 0}, {c.massBx, 0}});
        craft->masses[1].active = c.massBActive;
        craft->makePortaPads(1);
        PortaPad& pad = craft->portaPads[0];
        zeltest::StdoutCapture out;
        pad.init(0, c.length, c.thickness, &craft->masses[0], &craft->masses[1]);
        EXPECT_EQ(out.text(), c.message);
        EXPECT_FALSE(pad.active);
        pad.setImage(nullptr, 64, 8);
        EXPECT_EQ(pad.pixelLength, c.sized ? 64 : 0);
    }
}

TEST(PortaPad, FrameOfTheCarryingMasses) {
    CraftWorld w;
    PadCraft p(w);
    TinkerToy& craft = *p.craft;
    // Turn the line: A at (1, 1), B at (1, 3), B moving at 4 m/s along -x (turning at 2 rad/s).
    craft.masses[0].stage = {1.0, 1.0, 0.5, 0.0};
    craft.masses[1].stage = {1.0, 3.0, -3.5, 0.0};
    PortaPad& pad = p.pad();
    pad.updateFrame(1);
    EXPECT_DOUBLE_EQ(pad.distance, 2.0);
    EXPECT_DOUBLE_EQ(pad.tangentY, 1.0);
    EXPECT_DOUBLE_EQ(pad.normalX, 1.0);
    EXPECT_DOUBLE_EQ(pad.spin, 2.0);
    // Signed distance and distance along of a point (4, 2): 3 to the right, 1 along.
    EXPECT_DOUBLE_EQ(pad.normalX * 4.0 + pad.normalY * 2.0 + pad.normalOffset, 3.0);
    EXPECT_DOUBLE_EQ(pad.tangentX * 4.0 + pad.tangentY * 2.0 + pad.tangentOffset, 1.0);
    EXPECT_EQ(pad.avx, 0.5);
}

TEST(PortaPad, PenetrationOfASpringPadMass) {
    // The pad's faces lie 0.25 from its line; the mass has radius 0.25 and stiffness 1000.
    struct Case {
        double height;
        double normal; // N on the mass along +y
    };
    for (const Case& c :
         {Case{0.5, 0.0}, Case{0.375, 125.0}, Case{0.51, 0.0}, Case{-0.375, -125.0}}) {
        SCOPED_TRACE(c.height);
        CraftWorld w;
        PadCraft p(w);
        TTMass& m = p.other();
        m.radius = 0.25;
        m.setTypeSpringPadRoller(1000.0, 0.0);
        m.x = 1.0;
        m.y = c.height;
        p.pad().updateFrame(0);
        p.pad().applyContact(m, 0);
        EXPECT_TRUE(zeltest::near(m.fExt.y, c.normal, 1e-12));
        // The pad's normal points to -y (to the right of A -> B): N is signed along it.
        EXPECT_TRUE(zeltest::near(m.normalForce, -c.normal, 1e-12));
    }
}

// The contact force on the mass and its reactions on the two carrying masses add up to zero,
// and so do their moments about mass A (the mass's force acting at the face under its centre).
TEST(PortaPad, ContactForcesBalance) {
    CraftWorld w;
    PadCraft p(w, 1.6);
    TinkerToy& craft = *p.craft;
    craft.masses[0].vx = 0.3;
    craft.masses[1].vy = 0.8; // the pad turns
    TTMass& m = p.other();
    m.radius = 0.3;
    m.setTypeSpringPad(2000.0, 30.0);
    m.x = 1.3;
    m.y = -0.45; // under the pad, pressing up into its lower face
    m.vx = 2.0;
    m.vy = 0.4;
    PortaPad& pad = p.pad();
    pad.updateFrame(0);
    pad.applyContact(m, 0);

    const Vec2 fm = m.fExt;
    const Vec2 fa = craft.masses[0].fExt;
    const Vec2 fb = craft.masses[1].fExt;
    EXPECT_LT(fm.y, 0.0) << "pushed down, away from the pad";
    EXPECT_NE(m.frictionForce, 0.0);
    const Vec2 sum = fm + fa + fb;
    EXPECT_TRUE(zeltest::near(sum.x, 0.0, 1e-12));
    EXPECT_TRUE(zeltest::near(sum.y, 0.0, 1e-12));
    // Moments about A at (0, 0): B sits at (2, 0), the mass acts on the lower face at (1.3, -0.25).
    const double moment = cross(Vec2{2.0, 0.0}, fb) + cross(Vec2{1.3, -0.25}, fm);
    EXPECT_TRUE(zeltest::near(moment, 0.0, 1e-12));
}

TEST(PortaPad, FrictionAlongTheFace) {
    struct Case {
        const char* name;
        int type;
        double vx;
        double friction;
    };
    // N = 10 (stiffness 1000, 0.01 deep, no damping).
    const std::vector<Case> cases = {
        {"sliding", physics::massType::springPad, 1.0, -7.0},
        {"sliding back", physics::massType::springPad, -1.0, 7.0},
        {"creeping", physics::massType::springPad, 0.05, -0.1},
        {"roller", physics::massType::springPadRoller, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CraftWorld w;
        PadCraft p(w);
        TTMass& m = p.other();
        m.radius = 0.25;
        if (c.type == physics::massType::springPad) {
            m.setTypeSpringPad(1000.0, 0.0);
        } else {
            m.setTypeSpringPadRoller(1000.0, 0.0);
        }
        m.x = 1.0;
        m.y = 0.49;
        m.vx = c.vx;
        p.pad().updateFrame(0);
        p.pad().applyContact(m, 0);
        EXPECT_TRUE(zeltest::near(m.normalForce, -10.0, 1e-9)); // along the normal (0, -1)
        EXPECT_TRUE(zeltest::near(m.frictionForce, c.friction, 1e-9));
        EXPECT_TRUE(zeltest::near(m.fExt.x, c.friction, 1e-9)); // the tangent is +x
    }
}

TEST(PortaPad, OnlyOtherSpringPadMassesFeelIt) {
    CraftWorld w;
    PadCraft p(w);
    TinkerToy& craft = *p.craft;
    TTMass& m = p.other();
    m.radius = 0.25;
    m.y = 0.3;
    m.setTypeThruster(1);
    p.pad().updateFrame(0);
    p.pad().applyContact(m, 0);
    p.pad().applyContact(craft.masses[0], 0);
    EXPECT_EQ(m.fExt.y, 0.0);
    EXPECT_EQ(craft.masses[0].fExt.y, 0.0);

    // In the contact pass the same thruster mass crashes into the face.
    bool resting = true;
    EXPECT_TRUE(p.pad().checkContact(m, resting));
    EXPECT_FALSE(resting);
    m.setTypeSpringPad(100.0, 1.0);
    EXPECT_FALSE(p.pad().checkContact(m, resting));
    EXPECT_TRUE(resting);
    EXPECT_FALSE(p.pad().checkContact(craft.masses[1], resting)) << "a carrying mass";
    m.type = physics::massType::indestructible;
    EXPECT_FALSE(p.pad().checkContact(m, resting));
    m.type = physics::massType::plain;
    m.active = false;
    EXPECT_FALSE(p.pad().checkContact(m, resting));
}

TEST(PortaPad, BeyondAnEndOnlyTheCornersCount) {
    // The pad spans 0.5..1.5 along x with faces at y = +-0.25; the mass has radius 0.3.
    struct Case {
        const char* name;
        double x, y;
        bool crash;
    };
    const std::vector<Case> cases = {
        {"over the face", 1.0, 0.5, true},
        {"clear above the face", 1.0, 0.56, false},
        {"covers the right corner", 1.7, 0.35, true},
        {"misses the right corner", 1.7, 0.5, false},
        {"covers the left corner from below", 0.3, -0.4, true},
        {"misses the left corner from below", 0.25, -0.45, false},
        // Level with the pad only the corners count, not the end between them.
        {"level with the end, within the radius", 1.7, 0.0, false},
        {"level with the end, closer than the corners", 1.52, 0.0, true},
        {"far beyond the end", 1.81, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CraftWorld w;
        PadCraft p(w);
        TTMass& m = p.other();
        m.radius = 0.3;
        m.x = c.x;
        m.y = c.y;
        p.pad().updateFrame(0);
        bool resting = false;
        EXPECT_EQ(p.pad().checkContact(m, resting), c.crash);
    }
}

TEST(Catcher, ProjectsPointsOntoItsAnchors) {
    Catcher catcher;
    catcher.setEndPoints(1.0, 2.0, 5.0, 2.0);
    struct Case {
        double x, y, u, v;
    };
    for (const Case& c :
         {Case{1, 2, 0, 0}, Case{5, 2, 1, 0}, Case{3, 4, 0.5, 0.5}, Case{0, 0, -0.25, -0.5}}) {
        EXPECT_DOUBLE_EQ(catcher.alongX * c.x + catcher.alongY * c.y + catcher.alongOffset, c.u);
        EXPECT_DOUBLE_EQ(catcher.acrossX * c.x + catcher.acrossY * c.y + catcher.acrossOffset, c.v);
    }
}

TEST(Catcher, InitialisesOnlyWhenReady) {
    CraftWorld w;
    auto craft = w.craft({{0, 0}});
    craft->setNumberOfSprings(4);
    Catcher catcher;
    zeltest::StdoutCapture out;
    catcher.initialize(0, 1, craft.get());
    catcher.setEndPoints(-1.0, 0.0, 1.0, 0.0);
    catcher.initialize(0, 1, craft.get());
    catcher.setSpringInfo("IMAGE_SPRING", 64, 16, true, -30.0, -2.0, 0.4);
    catcher.initialize(3, 3, craft.get());
    catcher.initialize(-1, 2, craft.get());
    EXPECT_EQ(out.text(), "Catcher::initialize: End points must be set before initializing.\n"
                          "Catcher::initialize: Spring info must be set before initializing.\n"
                          "Catcher::setSpringIndices:  indices out of range.\n"
                          "Catcher::setSpringIndices:  indices out of range.\n");
    EXPECT_FALSE(catcher.initialised);
    EXPECT_EQ(catcher.getStretchEnergy(), 0.0);
    catcher.update(0, 0.0, 0.0);
    EXPECT_FALSE(catcher.engaged);
    EXPECT_EQ(catcher.stiffness, 30.0);
}

TEST(Catcher, HoldsTheCaughtMassOnTwoSprings) {
    CraftWorld w;
    auto* picture = reinterpret_cast<Tarn::Image*>(0x80);
    auto craft = w.craft({{0, 1}});
    craft->imageLookup = [picture](const std::string&) { return picture; };
    craft->setNumberOfSprings(3);
    Catcher catcher;
    catcher.setEndPoints(-3.0, 1.0, 3.0, 1.0);
    catcher.setSpringInfo("IMAGE_SPRING", 64, 16, false, 20.0, 0.0, 0.4);
    catcher.initialize(1, 2, craft.get());
    EXPECT_TRUE(catcher.initialised);
    EXPECT_EQ(craft->springs[1].image, picture);
    EXPECT_FALSE(craft->springs[2].inFront);

    catcher.update(0, 1.6, 1550.0);
    EXPECT_TRUE(catcher.engaged);
    EXPECT_TRUE(craft->springs[1].attached && craft->springs[2].attached);
    EXPECT_EQ(craft->springs[1].restLength, 3.0);
    EXPECT_TRUE(craft->springs[2].bumper);
    EXPECT_EQ(craft->springs[2].bumperLength, 1.6);

    // At rest nothing is stretched; pulled 4 m down both springs stretch from 3 to 5 m.
    craft->springs[1].evalForce(0);
    craft->springs[2].evalForce(0);
    EXPECT_EQ(catcher.getStretchEnergy(), 0.0);
    craft->masses[0].y = -3.0;
    craft->springs[1].evalForce(0);
    craft->springs[2].evalForce(0);
    EXPECT_DOUBLE_EQ(catcher.getStretchEnergy(), 2 * 0.5 * 20.0 * 4.0);
}

} // namespace
