/*
 * Joins names onto the compile-time folder ZEL_FIXTURE_DIR and has the resource manager parse the
 * manifest there, with that folder, slash included, as its base.
 */
#include "support/Fixtures.h"

#include "framework/ResourceManager.h"

namespace zeltest {

std::string fixture(const std::string& name) {
    return std::string(ZEL_FIXTURE_DIR) + "/" + name;
}

std::string fixtureManifest() {
    return fixture("resources.xml");
}

bool addFixtureGroups(Tarn::ResourceManager& resources) {
    return resources.parseResourceFile(fixtureManifest(), std::string(ZEL_FIXTURE_DIR) + "/",
                                       nullptr);
}

} // namespace zeltest
