// The chain of the craft benchmark in Box2D: n bodies of 1 kg without shapes (Box2D gives such a
// body unit mass and no rotational inertia: a point mass), the first pinned to the ground by a
// revolute joint at its centre, the others hung on rigid distance joints (minimum, rest and
// maximum length equal). Stepped at the same rate with Box2D's usual 8 velocity and 3 position
// iterations; nothing sleeps.

#include "ChainBench.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <cmath>
#include <vector>

namespace {

void Box2DChainStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    b2World world(b2Vec2(0.0f, static_cast<float>(chainbench::gravity)));
    world.SetAllowSleeping(false);
    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    std::vector<b2Body*> bodies;
    for (int i = 0; i < n; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        const double along = i * chainbench::link;
        def.position.Set(static_cast<float>(along * std::sin(chainbench::release)),
                         static_cast<float>(-along * std::cos(chainbench::release)));
        bodies.push_back(world.CreateBody(&def));
    }
    b2RevoluteJointDef pin;
    pin.Initialize(ground, bodies[0], bodies[0]->GetPosition());
    world.CreateJoint(&pin);
    for (int i = 0; i + 1 < n; ++i) {
        b2DistanceJointDef rod;
        rod.Initialize(bodies[i], bodies[i + 1], bodies[i]->GetPosition(),
                       bodies[i + 1]->GetPosition());
        rod.minLength = rod.length;
        rod.maxLength = rod.length;
        rod.stiffness = 0.0f;
        rod.damping = 0.0f;
        world.CreateJoint(&rod);
    }
    const auto dt = static_cast<float>(chainbench::step);
    for (auto _ : state) {
        world.Step(dt, 8, 3);
        benchmark::ClobberMemory();
    }
    state.SetComplexityN(n);
}
BENCHMARK(Box2DChainStep)
    ->RangeMultiplier(2)
    ->Range(chainbench::smallest, chainbench::largest)
    ->Complexity(benchmark::oAuto)
    ->Unit(benchmark::kMicrosecond);

} // namespace
