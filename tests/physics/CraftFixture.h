#pragma once

#include "physics/BoundaryDef.h"
#include "physics/PilotItfBlock.h"
#include "physics/TinkerToy.h"
#include "support/RecordingCraftSounds.h"
#include "toolkit/Random.h"
#include "toolkit/ViewManager.h"

#include <memory>
#include <vector>

namespace zeltest {

// What a craft needs of its world: a view, a pilot block with its two display switches, a
// boundary, sound tables that record, and a generator.
struct CraftWorld {
    CraftWorld() {
        pilot.thrustArrowsFlag = &thrustArrows;
        pilot.vectorsFlag = &vectors;
    }

    // A craft of n masses at the given positions, each 1 kg of radius 1 m unless changed.
    std::unique_ptr<TinkerToy> craft(const std::vector<Vec2>& positions) {
        auto made = std::make_unique<TinkerToy>(&view, &pilot, &boundary, &sounds, &random);
        made->makeMasses(static_cast<int>(positions.size()));
        for (std::size_t i = 0; i < positions.size(); ++i) {
            made->masses[i].x = positions[i].x;
            made->masses[i].y = positions[i].y;
        }
        return made;
    }

    // A craft without masses under the given gravity, for the scenes to build into.
    std::unique_ptr<TinkerToy> emptyCraft(double gravity) {
        auto made = std::make_unique<TinkerToy>(&view, &pilot, &boundary, &sounds, &random);
        made->gravity = gravity;
        return made;
    }

    // One closed chain of the boundary: vertices, with the terrain flags of each corner and of
    // the segment that starts there.
    struct ChainSpec {
        std::vector<double> xs, ys;
        std::vector<int> vertexFlags, segmentFlags;
        bool active = true;
    };

    // Flat ground with its surface along y = top from x = -100 to 100 (open space above), the
    // surface carrying the given terrain flags: a solid island listed anticlockwise.
    static ChainSpec ground(int surfaceFlags, double top = 0.0) {
        return {{-100.0, 100.0, 100.0, -100.0},
                {top - 10.0, top - 10.0, top, top},
                {0, 0, 0, 0},
                {0, 0, surfaceFlags, 0}};
    }

    // Replaces the boundary's chains.
    void setChains(const std::vector<ChainSpec>& specs) {
        std::vector<BdyChainClosed> made(specs.size());
        for (std::size_t c = 0; c < specs.size(); ++c) {
            const ChainSpec& spec = specs[c];
            const std::unique_ptr<bool[]> lines(new bool[spec.xs.size()]());
            made[c].setVertices(static_cast<int>(spec.xs.size()), spec.xs.data(), spec.ys.data(),
                                spec.vertexFlags.data(), spec.segmentFlags.data(), lines.get());
            made[c].active = spec.active;
        }
        boundary.chains.swap(made);
        boundary.nChains = static_cast<int>(boundary.chains.size());
    }

    // A circular grip.
    BdyGrip& addGrip(double x, double y, double r) {
        boundary.grips.emplace_back();
        boundary.grips.back().initCircle(x, y, r);
        boundary.nGrips = static_cast<int>(boundary.grips.size());
        return boundary.grips.back();
    }

    ViewManager view;
    unsigned char thrustArrows = 0;
    unsigned char vectors = 0;
    PilotItfBlock pilot{};
    BoundaryDef boundary;
    RecordingCraftSounds sounds;
    Random random;
};

} // namespace zeltest
