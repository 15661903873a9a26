// The craft's step against its plain form (every derivative pass evaluated afresh, the matrix
// built over every pair of rows, the elimination without skips), run side by side: every scene
// and every fixture craft must come out the same to the last bit after every step, and so must
// a craft that the world or the pilot changes between two steps.

#include "physics/BoundaryDef.h"
#include "physics/PilotItfBlock.h"
#include "physics/TinkerToy.h"
#include "scenes/CraftScenes.h"
#include "support/Capture.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Builds a scene into a craft of the world.
using Build = std::function<void(TinkerToy&)>;
// Runs before step n (from 1) on a craft and its world: the pilot's and the world's changes.
using Between = std::function<void(int n, TinkerToy&, scenes::World&)>;

// One flight: its world and its craft.
struct Flight {
    explicit Flight(bool plain) : world(std::make_unique<scenes::World>()) {
        world->random.reseed(-2017);
        plainStep = plain;
    }
    void make(double gravity, const Build& build) {
        craft = world->craft(gravity);
        craft->plainStep = plainStep;
        build(*craft);
    }
    // A fixture craft read over the fixture arena.
    bool read(const std::string& name, double x, double y, double gravity) {
        world->boundary.view = &world->view;
        world->boundary.imageLookup = [](const std::string&) { return stand(); };
        if (!world->boundary.init(std::string(ZEL_FIXTURE_DIR) + "/arena.bnd")) {
            return false;
        }
        craft = world->craft(gravity);
        craft->plainStep = plainStep;
        craft->quitPrompt = false;
        craft->imageLookup = [](const std::string&) { return stand(); };
        if (!craft->readModelFile(std::string(ZEL_FIXTURE_DIR) + "/" + name, x, y, 0.0)) {
            return false;
        }
        craft->setGravity(gravity);
        return true;
    }
    // A stand-in for every image: only its address matters.
    static Tarn::Image* stand() {
        static char image = 0;
        return reinterpret_cast<Tarn::Image*>(&image);
    }

    bool plainStep;
    std::unique_ptr<scenes::World> world;
    std::unique_ptr<TinkerToy> craft;
};

bool same(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The first value in which the two crafts differ, by name; empty when every one is the same to
// the last bit.
std::string firstDifference(const TinkerToy& a, const TinkerToy& b) {
    std::ostringstream out;
    const auto check = [&out](const std::string& name, double x, double y) {
        if (out.tellp() == 0 && !same(x, y)) {
            out << name << ": " << x << " against " << y;
        }
    };
    check("intact", a.intact, b.intact);
    check("masses lost", a.nMassesLost, b.nMassesLost);
    check("landing contacts", a.nLandContacts, b.nLandContacts);
    check("lift-offs", a.nLiftOffs, b.nLiftOffs);
    check("stress ratio", a.maxStressRatio, b.maxStressRatio);
    check("impact loss", a.impactEnergyLoss, b.impactEnergyLoss);
    for (int i = 0; i < a.nMasses; ++i) {
        const TTMass& ma = a.masses[static_cast<std::size_t>(i)];
        const TTMass& mb = b.masses[static_cast<std::size_t>(i)];
        const std::string name = "mass " + std::to_string(i) + " ";
        check(name + "active", ma.active, mb.active);
        check(name + "x", ma.x, mb.x);
        check(name + "y", ma.y, mb.y);
        check(name + "vx", ma.vx, mb.vx);
        check(name + "vy", ma.vy, mb.vy);
        for (std::size_t k = 0; k < 4; ++k) {
            const std::string slot = name + "k" + std::to_string(k + 1) + " ";
            check(slot + "vx", ma.k[k].vx, mb.k[k].vx);
            check(slot + "vy", ma.k[k].vy, mb.k[k].vy);
            check(slot + "ax", ma.k[k].ax, mb.k[k].ax);
            check(slot + "ay", ma.k[k].ay, mb.k[k].ay);
        }
        check(name + "constraint force x", ma.fCon.x, mb.fCon.x);
        check(name + "constraint force y", ma.fCon.y, mb.fCon.y);
        check(name + "normal force", ma.normalForce, mb.normalForce);
        check(name + "friction", ma.frictionForce, mb.frictionForce);
    }
    for (int i = 0; i < a.nConstraints; ++i) {
        const TTConstraint& ca = a.constraints[static_cast<std::size_t>(i)];
        const TTConstraint& cb = b.constraints[static_cast<std::size_t>(i)];
        const std::string name = "constraint " + std::to_string(i) + " ";
        check(name + "active", ca.active, cb.active);
        check(name + "force", ca.force, cb.force);
        check(name + "q", ca.q, cb.q);
        check(name + "q'", ca.qDot, cb.qDot);
        check(name + "travel", ca.travel, cb.travel);
        check(name + "error", ca.c, cb.c);
        check(name + "rate error", ca.cDot, cb.cDot);
    }
    return out.str();
}

// Flies the plain and the usual craft side by side, n steps of dt, with the same changes
// between steps; says after which step they first differ, and in what (empty when they never
// do).
std::string flyAlike(Flight& plain, Flight& usual, int steps, double dt, const Between& between) {
    if (!plain.craft || !usual.craft) {
        return "no craft";
    }
    std::string failure;
    zeltest::StdoutCapture quiet;
    for (int n = 1; n <= steps && failure.empty(); ++n) {
        if (between) {
            between(n, *plain.craft, *plain.world);
            between(n, *usual.craft, *usual.world);
        }
        const bool flewPlain = plain.craft->step(dt, n * dt);
        const bool flewUsual = usual.craft->step(dt, n * dt);
        const std::string difference = flewPlain != flewUsual
                                           ? std::string("one craft flies on, the other not")
                                           : firstDifference(*plain.craft, *usual.craft);
        if (!difference.empty()) {
            failure = "after step " + std::to_string(n) + ", " + difference;
        }
        if (!flewPlain) {
            break;
        }
    }
    return failure;
}

struct SceneCase {
    const char* name;
    double gravity;
    Build build;
    Between between;
};

TEST(CraftStepPaths, EveryScene) {
    using scenes::World;
    const Between none;
    const std::vector<SceneCase> cases = {
        {"free mass", -3.7, [](TinkerToy& c) { scenes::freeMass(c, 1, 20, 2, 3); }, none},
        {"spinning rod", 0.0, [](TinkerToy& c) { scenes::spinningRod(c, 1, 3, 2, 3); }, none},
        {"rod pendulum", -9.81, [](TinkerToy& c) { scenes::rodPendulum(c, 1.5, 2); }, none},
        {"double pendulum", -9.81,
         [](TinkerToy& c) { scenes::doublePendulum(c, 1, 1, 1.2, 0.7, 2, -0.4); }, none},
        {"chain of 2", -9.81, [](TinkerToy& c) { scenes::chain(c, 2, 0.5, 0.5); }, none},
        {"chain of 4", -9.81, [](TinkerToy& c) { scenes::chain(c, 4, 0.5, 0.5); }, none},
        {"chain of 8", -9.81, [](TinkerToy& c) { scenes::chain(c, 8, 0.5, 1.5); }, none},
        {"chain of 16", -9.81, [](TinkerToy& c) { scenes::chain(c, 16, 0.5, 0.5); }, none},
        {"chain of 33", -9.81, [](TinkerToy& c) { scenes::chain(c, 33, 0.3, 1.0); }, none},
        {"pad drop", -9.81,
         [](TinkerToy& c) { scenes::padDrop(c, physics::terrain::landRough, 2000, 20, 1, 0.5); },
         none},
        {"pad slide", -9.81,
         [](TinkerToy& c) { scenes::padSlide(c, physics::terrain::landRough, 2000, 60, 1, 3); },
         none},
        // The grab switch closes as the craft passes the grip, and opens again later.
        {"slot grab", 0.0,
         [](TinkerToy& c) {
             scenes::slotGrab(c, 1, 2, 1, 0.3, {-0.2, 0.4}, {0.3, -0.8});
         },
         [](int n, TinkerToy&, World& w) {
             w.pilot.commandFlags[scenes::grabSwitch] = n >= 20 && n < 300 ? 1 : 0;
         }},
        // The pivot lets go after a second and a half.
        {"released pendulum", -9.81,
         [](TinkerToy& c) { scenes::doublePendulum(c, 1, 1, 0.3, 1, 1, 2.0); },
         [](int n, TinkerToy&, World& w) {
             if (n == 300) {
                 w.pilot.commandFlags[scenes::pivotSwitchAlongX] = 0;
                 w.pilot.commandFlags[scenes::pivotSwitchAlongY] = 0;
             }
         }},
    };
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(c.name);
        Flight plain(true);
        Flight usual(false);
        plain.make(c.gravity, c.build);
        usual.make(c.gravity, c.build);
        EXPECT_EQ(flyAlike(plain, usual, 600, 0.005, c.between), "");
    }
}

struct FixtureCase {
    const char* file;
    double x, y;
    Between between;
};

// The fixture crafts over the fixture arena, their pilots' commands changing as they fly.
TEST(CraftStepPaths, FixtureCraftsOverTheArena) {
    using scenes::World;
    const std::vector<FixtureCase> cases = {
        // Both thrusters, the main one pulsing and the side one swinging both ways.
        {"lander.ttm", 0, 0,
         [](int n, TinkerToy&, World& w) {
             w.pilot.commands[0] = 0.5 + 0.5 * std::sin(0.03 * n);
             w.pilot.commands[1] = std::sin(0.07 * n);
         }},
        // The balloon filling and emptying.
        {"balloon.ttm", 20, 50,
         [](int n, TinkerToy&, World& w) {
             w.pilot.commands[100] = 0.5 + 0.5 * std::sin(0.02 * n);
         }},
        {"carriedpad.ttm", 0, 0, nullptr},
        // The pivot closes on the grip, then lets go.
        {"pendulum.ttm", 0, 0,
         [](int n, TinkerToy&, World& w) {
             w.pilot.commandFlags[0] = n < 400 ? 1 : 0;
             w.pilot.commandFlags[1] = n < 400 ? 1 : 0;
         }},
    };
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.file);
        Flight plain(true);
        Flight usual(false);
        {
            zeltest::StdoutCapture quiet;
            ASSERT_TRUE(plain.read(c.file, c.x, c.y, -9.81)) << plain.craft->modelFailure;
            usual.world->random.reseed(-2017);
            ASSERT_TRUE(usual.read(c.file, c.x, c.y, -9.81)) << usual.craft->modelFailure;
        }
        EXPECT_EQ(flyAlike(plain, usual, 600, 0.005, c.between), "");
    }
}

// A chain of four hanging from a pin, its free end a thruster on command real 5 pushing along +x.
void chainWithThruster(TinkerToy& craft) {
    scenes::chain(craft, 4, 0.5, 0.5);
    TTMass& end = craft.masses[3];
    end.setTypeThruster(1);
    end.setThrustDirection(0, 0.0, true);
    end.setThrust1WayLinMap(0, 1.0, 20.0, 1.0);
    end.setThrustChannel(0, 5);
}

struct ChangeCase {
    const char* name;
    Build build;
    Between between;
    int lost = 0; // masses the contact pass removes in the flight
};

// The step keeps its fifth pass for the next step's first only while nothing that pass read has
// changed: every change a pilot, a world or the contact pass makes between two steps must act
// from the first stage of the next step, as it does when every pass is evaluated.
TEST(CraftStepPaths, KeptPassSeesEveryChangeBetweenSteps) {
    using scenes::World;
    const int changeAt = 50;
    const std::vector<ChangeCase> cases = {
        {"command real changed", chainWithThruster,
         [](int n, TinkerToy&, World& w) { w.pilot.commands[5] = n < changeAt ? 0.0 : 0.7; }},
        {"mass moved by the world", chainWithThruster,
         [](int n, TinkerToy& c, World&) {
             if (n == changeAt) {
                 c.shiftMassTo(3, c.masses[3].x + 0.01, c.masses[3].y);
             }
         }},
        {"masses moved rigidly by the world", chainWithThruster,
         [](int n, TinkerToy& c, World&) {
             if (n == changeAt) {
                 c.shiftMassRangeTo(2, 2, 3, c.masses[2].x, c.masses[2].y + 0.01);
             }
         }},
        {"body turned by the world", chainWithThruster,
         [](int n, TinkerToy& c, World&) {
             if (n == changeAt) {
                 c.rotateBody(0, 0.01);
             }
         }},
        {"state restored from a copy", chainWithThruster,
         [](int n, TinkerToy& c, World&) {
             if (n == 10) {
                 c.makeStateCopy();
             } else if (n == changeAt) {
                 c.restoreStateFromCopy();
             }
         }},
        {"gravity changed", chainWithThruster,
         [](int n, TinkerToy& c, World&) {
             if (n == changeAt) {
                 c.setGravity(-4.0);
             }
         }},
        {"mass changed", chainWithThruster,
         [](int n, TinkerToy& c, World&) {
             if (n == changeAt) {
                 c.resetMassVal(2, 3.0);
             }
         }},
        {"rod switched off", chainWithThruster,
         [](int n, TinkerToy& c, World&) {
             if (n == changeAt) {
                 c.deactivateConstraint(2);
             }
         }},
        // The free end swings down onto lethal ground and is lost in the contact pass.
        {"mass lost in the contact pass",
         [](TinkerToy& c) {
             chainWithThruster(c);
             scenes::setGround(*c.boundary, physics::terrain::lethal, -1.45);
         },
         nullptr, 1},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Flight plain(true);
        Flight usual(false);
        plain.make(-9.81, c.build);
        usual.make(-9.81, c.build);
        EXPECT_EQ(flyAlike(plain, usual, 2 * changeAt, 0.005, c.between), "");
        // The usual step kept passes on the way, so the change met a kept pass.
        EXPECT_EQ(plain.craft->derivativePasses, 5 * 2 * changeAt);
        EXPECT_LT(usual.craft->derivativePasses, plain.craft->derivativePasses);
        EXPECT_EQ(usual.craft->nMassesLost, c.lost);
    }
}

} // namespace
