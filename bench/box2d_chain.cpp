// The chain of the craft benchmark in Box2D: n bodies of 1 kg without shapes, their mass set
// directly with no rotational inertia (a point mass; a body without shapes would otherwise have
// no mass and never move), the first pinned to the ground by a revolute joint at its centre, the
// others hung on rigid distance joints (minimum, rest and maximum length equal). Stepped at the
// same rate with Box2D's usual 8 velocity and 3 position iterations; nothing sleeps.

#include "ChainBench.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <cmath>
#include <vector>

namespace {

constexpr int velocityIterations = 8;
constexpr int positionIterations = 3;

struct Box2DChain {
    explicit Box2DChain(int n) : world(b2Vec2(0.0f, static_cast<float>(chainbench::gravity))) {
        world.SetAllowSleeping(false);
        b2BodyDef groundDef;
        b2Body* ground = world.CreateBody(&groundDef);
        b2MassData pointMass;
        pointMass.mass = 1.0f;
        pointMass.center.SetZero();
        pointMass.I = 0.0f;
        for (int i = 0; i < n; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            const double along = i * chainbench::link;
            def.position.Set(static_cast<float>(along * std::sin(chainbench::release)),
                             static_cast<float>(-along * std::cos(chainbench::release)));
            b2Body* body = world.CreateBody(&def);
            body->SetMassData(&pointMass);
            bodies.push_back(body);
        }
        b2RevoluteJointDef pin;
        pin.Initialize(ground, bodies[0], bodies[0]->GetPosition());
        world.CreateJoint(&pin);
        for (int i = 0; i + 1 < n; ++i) {
            b2DistanceJointDef rod;
            rod.Initialize(bodies[static_cast<std::size_t>(i)],
                           bodies[static_cast<std::size_t>(i + 1)],
                           bodies[static_cast<std::size_t>(i)]->GetPosition(),
                           bodies[static_cast<std::size_t>(i + 1)]->GetPosition());
            rod.minLength = rod.length;
            rod.maxLength = rod.length;
            rod.stiffness = 0.0f;
            rod.damping = 0.0f;
            world.CreateJoint(&rod);
        }
    }
    void step() {
        world.Step(static_cast<float>(chainbench::step), velocityIterations, positionIterations);
    }
    // The largest relative error of a link's length.
    double linkError() const {
        double worst = 0.0;
        for (std::size_t i = 0; i + 1 < bodies.size(); ++i) {
            const b2Vec2 d = bodies[i + 1]->GetPosition() - bodies[i]->GetPosition();
            const double length = std::hypot(static_cast<double>(d.x), static_cast<double>(d.y));
            worst = std::max(worst, std::fabs(length - chainbench::link) / chainbench::link);
        }
        return worst;
    }
    double energy() const {
        double sum = 0.0;
        for (const b2Body* body : bodies) {
            const b2Vec2 v = body->GetLinearVelocity();
            const double vx = v.x;
            const double vy = v.y;
            sum += 0.5 * body->GetMass() * (vx * vx + vy * vy) -
                   body->GetMass() * chainbench::gravity * body->GetPosition().y;
        }
        return sum;
    }

    b2World world;
    std::vector<b2Body*> bodies;
};

void Box2DChainStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Box2DChain chain(n);
    const b2Vec2 start = chain.bodies.back()->GetPosition();
    for (auto _ : state) {
        chain.step();
        benchmark::ClobberMemory();
    }
    // Released away from straight down, the free end must have moved.
    if (!((chain.bodies.back()->GetPosition() - start).Length() > 0.0f)) {
        state.SkipWithError("Box2D's chain does not swing");
    }
    state.SetComplexityN(n);
}
BENCHMARK(Box2DChainStep)
    ->RangeMultiplier(2)
    ->Range(chainbench::smallest, chainbench::largest)
    ->Complexity(benchmark::oAuto)
    ->Unit(benchmark::kMicrosecond);

} // namespace

chainbench::Accuracy chainbench::box2dAccuracy(int n) {
    Box2DChain chain(n);
    const double before = chain.energy();
    Accuracy accuracy;
    accuracy.linkError = 0.0;
    const int steps = static_cast<int>(std::lround(accuracySeconds / step));
    for (int s = 0; s < steps; ++s) {
        chain.step();
        accuracy.linkError = std::max(accuracy.linkError, chain.linkError());
    }
    accuracy.energyChange = (chain.energy() - before) / freeEnergy(n);
    return accuracy;
}
