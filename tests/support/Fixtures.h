#pragma once

#include <string>

namespace Tarn {
class ResourceManager;
}

namespace zeltest {

// The fixture worlds the tests share live beside the tests, in the build's fixture folder
// (ZEL_FIXTURE_DIR), not in the program folder the game ships: the crafts "lander.ttm",
// "pendulum.ttm", "balloon.ttm", "carriedpad.ttm", the boundary "arena.bnd", and the image
// group "fixtures" with its own manifest "resources.xml" (paths relative to the fixture folder).

// The path of a fixture file, for example fixture("arena.bnd").
std::string fixture(const std::string& name);

// The fixture folder's manifest, whose paths are taken from the fixture folder.
std::string fixtureManifest();

// Adds the fixture manifest's groups (the image group "fixtures") to a resource manager that
// may already hold the game's own manifest; the group still has to be loaded. False, with the
// manager's message on standard output, when the manifest cannot be read.
bool addFixtureGroups(Tarn::ResourceManager& resources);

} // namespace zeltest
