#include "worlds/missionCraft.h"

#include "physics/TinkerToy.h"

namespace mission {

void defineMasses(TinkerToy& craft, std::span<const MassRow> rows) {
    craft.setNumberOfMasses(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const MassRow& row = rows[i];
        craft.defineMass(static_cast<int>(i), row.image, row.eyes, row.mass, row.x, row.y,
                         row.radius, kMassPixels, row.metres);
    }
}

} // namespace mission
