// The craft model reader on any file. The input is a craft model file's readable source, as the
// repository keeps it: the target stores it the way the datafile tool does (the first line in
// the clear, every further line through the line cipher) and a new craft reads the stored file.
// A line the cipher can't take (outside printable text) is stored as it stands, so the reader
// also meets damaged stored lines. Standard input is at its end, as without a console, so a
// failure's quit prompt returns at once. Whatever loaded is then queried and stepped a little,
// the way a world uses its craft.
#include "fuzz/FuzzSupport.h"
#include "physics/BoundaryDef.h"
#include "physics/PilotItfBlock.h"
#include "physics/TinkerToy.h"
#include "toolkit/Random.h"
#include "toolkit/ViewManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// A count of zero or less means none; otherwise the parts must be there.
bool holds(int count, const void* parts) {
    return count <= 0 || parts != nullptr;
}

bool bodiesInside(const TinkerToy& craft) {
    if (craft.nBodies < 0 || craft.nBodies > physics::maxBodies) {
        return false;
    }
    for (int b = 0; b < craft.nBodies; ++b) {
        const auto bi = static_cast<std::size_t>(b);
        if (craft.nMasses > 0 && (craft.bodyFirst[bi] < 0 || craft.bodyLast[bi] >= craft.nMasses ||
                                  craft.bodyFirst[bi] > craft.bodyLast[bi])) {
            return false;
        }
    }
    return true;
}

// Queries and a few steps, kept small so that each input stays quick.
void use(TinkerToy& craft, PilotItfBlock& pilot) {
    double x, y, vx, vy, ax, ay;
    craft.getCGDat(0, x, y, vx, vy, ax, ay);
    for (int i = 0; i < craft.nMasses && i < 4; ++i) {
        craft.getMassDat(0, i, x, y, vx, vy, ax, ay);
    }
    if (craft.nMasses > 32 || craft.nConstraints > 32) {
        return;
    }
    for (int c = 0; c < PilotItfBlock::nCommands; ++c) {
        pilot.commands[c] = 0.5;
    }
    for (int c = 0; c < PilotItfBlock::nItems; ++c) {
        pilot.commandFlags[c] = 1;
    }
    for (int n = 1; n <= 3; ++n) {
        craft.step(0.005, 0.005 * n);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The quit prompt reads standard input: at its end it reads nothing and returns.
    if (std::freopen("/dev/null", "r", stdin) == nullptr) {
        std::fprintf(stderr, "craft_model: cannot put standard input at its end\n");
        return 1;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = zelfuzz::scratchFolder() + "/craft.ttm";
    static ViewManager view;
    static BoundaryDef boundary;
    zelfuzz::writeFile(path,
                       zelfuzz::enciphered(std::string(reinterpret_cast<const char*>(data), size)));

    // As a world has it: a view, a pilot block with its display switches, the world's boundary
    // and the game's generator, restarted so that each input draws the same values.
    unsigned char thrustArrows = 0;
    unsigned char vectors = 0;
    PilotItfBlock pilot{};
    pilot.thrustArrowsFlag = &thrustArrows;
    pilot.vectorsFlag = &vectors;
    Random random;
    random.reseed(-1);
    TinkerToy craft(&view, &pilot, &boundary, nullptr, &random);
    craft.gravity = -9.81;
    const bool loaded = craft.readModelFile(path, 1.0, 2.0, 0.5);
    zelfuzz::check(loaded == craft.modelRead, "a craft counts as read exactly when it loaded");
    zelfuzz::check(loaded == craft.modelFailure.empty(), "a failed load says why");
    zelfuzz::check(holds(craft.nMasses, craft.masses.get()) &&
                       holds(craft.nConstraints, craft.constraints.get()) &&
                       holds(craft.nGyros, craft.gyros.get()) &&
                       holds(craft.nPortaPads, craft.portaPads.get()),
                   "the craft holds the parts it counts");
    zelfuzz::check(craft.nPortaPads <= physics::maxPortaPads, "at most 64 carried pads");
    zelfuzz::check(bodiesInside(craft), "bodies lie inside the masses");
    if (loaded) {
        use(craft, pilot);
    }
    return 0;
}
