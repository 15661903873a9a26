// The boundary-file reader on any file. The input is a boundary file's readable source, as the
// repository keeps it: the target stores it the way the datafile tool does (the first line in
// the clear, every further line through the line cipher) and the boundary reads the stored file.
// A line the cipher can't take (outside printable text) is stored as it stands, so the reader
// also meets damaged stored lines. Whatever loaded is then queried the way a craft and the
// world use it.
#include "fuzz/FuzzSupport.h"
#include "physics/BoundaryDef.h"
#include "toolkit/ViewManager.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace {

// Stand-ins for the game's images: only their addresses matter to a patch.
std::map<std::string, char> knownImages = {{"IMAGE_PAD", 0}, {"IMAGE_PAD_LIT", 0}};

// A count of zero or less means none.
bool holds(int count, std::size_t parts) {
    return count <= 0 ? parts == 0 : parts == static_cast<std::size_t>(count);
}

void use(BoundaryDef& boundary) {
    for (BdyChainClosed& chain : boundary.chains) {
        if (chain.nVertices <= 0) {
            continue;
        }
        chain.setDynamicRef(1.0, -1.0, 0.5);
        const int contacts = chain.findContacts(chain.x[0] + 0.25, chain.y[0] - 0.25, 1.0);
        for (int k = 0; k <= contacts; ++k) {
            int flags = 0;
            double depth = 0, nx = 0, ny = 0, tx = 0, ty = 0;
            chain.retreiveCollisionDat(k, flags, depth, nx, ny, tx, ty);
        }
    }
    for (BdyPatch& patch : boundary.patches) {
        patch.active = true;
        patch.getDepth(patch.centerX, patch.centerY);
        patch.update(true, 0.0);
        patch.update(true, 100.0);
        patch.shownImage();
        patch.setImageIdx(1);
        patch.ringSweep();
        patch.update(false, 101.0);
    }
    for (BdyGrip& grip : boundary.grips) {
        double x = 0.0;
        double y = 0.0;
        grip.check(3, grip.centerX, grip.centerY);
        grip.getContactPt(3, x, y);
        grip.release(3);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = zelfuzz::scratchFolder() + "/boundary.bnd";
    static ViewManager view;
    zelfuzz::writeFile(path,
                       zelfuzz::enciphered(std::string(reinterpret_cast<const char*>(data), size)));

    // As the game has it once loading is done: a view, images looked up by id, no sounds.
    BoundaryDef boundary;
    boundary.view = &view;
    boundary.imageLookup = [](const std::string& id) -> Tarn::Image* {
        auto found = knownImages.find(id);
        return found == knownImages.end() ? nullptr
                                          : reinterpret_cast<Tarn::Image*>(&found->second);
    };
    if (boundary.init(path)) {
        zelfuzz::check(holds(boundary.nChains, boundary.chains.size()) &&
                           holds(boundary.nPatches, boundary.patches.size()) &&
                           holds(boundary.nGrips, boundary.grips.size()),
                       "a loaded boundary holds as many parts as it counts");
    }
    use(boundary);
    return 0;
}
