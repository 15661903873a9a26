// The humming-bird world's shipped data in the built program folder: its room (one chain, the
// floor rough landing ground, no patch or grip) and its pictures at their widths.
#include "physics/BoundaryDef.h"
#include "physics/PhysicsConstants.h"
#include "support/Capture.h"
#include "support/PngWriter.h"

#include <gtest/gtest.h>
#include <string>

namespace {

const std::string program = ZEL_PROGRAM_DIR;

TEST(HBirdData, TheRoomHasARoughFloorBetweenPlainWalls) {
    BoundaryDef boundary;
    zeltest::StdoutCapture quiet;
    ASSERT_TRUE(boundary.init(program + "/res/carts/boundaryHBird.bnd"));
    ASSERT_EQ(boundary.chains.size(), 1u);
    EXPECT_TRUE(boundary.patches.empty());
    EXPECT_TRUE(boundary.grips.empty());
    const BdyChainClosed& chain = boundary.chains[0];
    ASSERT_EQ(chain.x.size(), 4u);
    // The floor is the segment that closes the chain, from (97.5, -9.03) back to (2.5, -9.03);
    // it and its two corners are rough landing ground, the walls and the ceiling plain rock.
    using physics::terrain::landRough;
    for (std::size_t v = 0; v < 4; ++v) {
        const bool floorEnd = chain.y[v] < 0.0;
        EXPECT_EQ(chain.vertexTerrain[v] == landRough, floorEnd) << v;
        EXPECT_EQ(chain.segmentTerrain[v] == landRough, v == 3) << v;
    }
    EXPECT_DOUBLE_EQ(chain.x[0], 2.5);
    EXPECT_DOUBLE_EQ(chain.y[0], -9.03);
    EXPECT_DOUBLE_EQ(chain.x[2], 97.5);
    EXPECT_DOUBLE_EQ(chain.y[2], 100.0);
}

// The asset row (MissionAssetsTest.cpp) finds every id; here each file has its width.
TEST(HBirdData, ThePicturesAreThereAtTheirWidths) {
    const struct {
        const char* file;
        int width;
    } images[] = {
        {"HumBird/cart1billboardflip", 100},
        {"common/cart1billboard", 100},
        {"common/bg_zipline", 1024},
        {"common/cart1wallleft", 72},
        {"common/bg_ropr_gray", 8},
        {"common/bg_ff_lpad", 304},
        {"common/blade", 100},
        {"common/flor3", 127},
        {"common/dotg", 16},
        {"common/wcw", 64},
        {"common/nozzle", 64},
        {"common/rodb", 64},
    };
    for (const auto& image : images) {
        EXPECT_EQ(zeltest::pngWidth(program + "/res/images/" + image.file + ".png"),
                  image.width)
            << image.file;
    }
}

} // namespace
