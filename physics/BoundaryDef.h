#pragma once

#include "framework/ResourceManager.h"
#include "physics/BdyChainClosed.h"
#include "physics/BdyGrip.h"
#include "physics/BdyPatch.h"
#include "toolkit/MxCrypt2.h"

#include <functional>
#include <string>
#include <vector>

namespace Tarn {
class Graphics;
class Image;
} // namespace Tarn

class ViewManager;

// A world's boundary: its closed segment chains, trigger patches and grips, read from a boundary
// file (".bnd"). The game owns one for the whole run and gives it the view and the sound tables
// when loading completes; each world fills it in its init, draws its patches and empties it in
// its destroy. The craft tests its masses against the chains and patches and its switched slots
// search the grips.
//
// The file's first line is kept in the clear and skipped; every further line is stored through
// the line cipher. A plain line is "keyword:value", split at its first colon.
class BoundaryDef {
public:
    BoundaryDef();
    ~BoundaryDef();
    BoundaryDef(const BoundaryDef&) = delete;
    BoundaryDef& operator=(const BoundaryDef&) = delete;

    // Reads the boundary file at path (relative to the working folder); true when it was read up
    // to its "END" line. A failed load keeps what was built before the failing line; the world
    // reports the failure and clear() empties the boundary.
    bool init(const std::string& path);
    // Destroys every chain, patch and grip; counts 0.
    void clear();
    // Draws every patch in file order.
    void drawPatches(Tarn::Graphics& g);

    // Owned, in file order; worlds index them directly.
    std::vector<BdyChainClosed> chains;
    std::vector<BdyPatch> patches;
    std::vector<BdyGrip> grips;
    ViewManager* view = nullptr;
    BoundarySounds* soundPlayer = nullptr;
    MxCrypt2 cipher;
    // Counts as read from the file; zero or less means none.
    int nChains = 0;
    int nPatches = 0;
    int nGrips = 0;

    // Turns an image id of a "setImage" line into the image: by default the environment's
    // resources; an unknown id gives none, and so does every id when the lookup is emptied.
    std::function<Tarn::Image*(const std::string&)> imageLookup = Tarn::getImage;

    // Why the last init failed, and the line of the file it failed on (the first line is 1; 0
    // when the file could not be opened); empty after a load that succeeded.
    std::string failure;
    int failureLine = 0;

private:
    class Reader;
    bool read(Reader& in);
    bool readChain(Reader& in, int i);
    bool readPatch(Reader& in, int p);
    bool readGrip(Reader& in, int g);
};
