// The sandbox's shipped data in the built program folder: the room, one chain along the edges of
// the 80 m by 60 m domain facing into it, and every picture of the part kinds and textures at the
// pixel size the world's scales (and a module's texture sizes) assume.
#include "physics/BoundaryDef.h"
#include "support/Capture.h"
#include "support/PngWriter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

const std::string program = ZEL_PROGRAM_DIR;

TEST(ScratchData, TheRoomIsOneChainAlongTheDomainsEdgesFacingIn) {
    BoundaryDef boundary;
    zeltest::StdoutCapture quiet;
    ASSERT_TRUE(boundary.init(program + "/res/scratch/boundaryScratch.bnd"));
    EXPECT_EQ(boundary.patches.size(), 0u);
    ASSERT_EQ(boundary.chains.size(), 1u);
    const BdyChainClosed& chain = boundary.chains[0];
    ASSERT_EQ(chain.x.size(), 4u);
    for (std::size_t i = 0; i < chain.x.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(chain.x[i] == 0.0 || chain.x[i] == 80.0);
        EXPECT_TRUE(chain.y[i] == 0.0 || chain.y[i] == 60.0);
        // The segment's open side is the room: its normal points at the room's centre.
        const std::size_t next = (i + 1) % chain.x.size();
        const double midX = (chain.x[i] + chain.x[next]) / 2 - 40.0;
        const double midY = (chain.y[i] + chain.y[next]) / 2 - 30.0;
        EXPECT_LT(chain.normalX[i] * midX + chain.normalY[i] * midY, 0.0);
    }
}

TEST(ScratchData, ThePicturesHaveTheSizesTheWorldAssumes) {
    const struct {
        std::string file;
        int width;
        int height;
    } images[] = {
        {"Scratch/wor", 64, 64},
        {"Scratch/wgr", 64, 64},
        {"Scratch/rodp", 64, 28},
        {"Scratch/springw", 128, 32},
        {"Scratch/flamew", 64, 32},
        {"common/wbr", 64, 64},
        {"common/wpr", 64, 64},
        {"common/wrb", 64, 64},
        {"common/bubble1", 128, 128},
        {"common/rodr", 64, 28},
        {"common/rodb", 64, 28},
        {"common/rodg", 64, 28},
        {"common/rodo", 64, 28},
        {"common/springc", 128, 32},
        {"common/flameg", 64, 32},
        {"common/nozzle", 64, 64},
        {"Scratch/scratchtex0", 64, 64},
        {"Scratch/scratchtex1", 128, 64},
        {"Scratch/scratchtex2", 128, 128},
        {"Scratch/scratchtex3", 128, 64},
        {"Scratch/scratchtex4", 128, 256},
        {"Scratch/scratchtex5", 256, 128},
        {"Scratch/scratchtex6", 512, 128},
        {"Scratch/scratchtex7", 256, 256},
        {"Scratch/scratchtex8", 64, 128},
        {"Scratch/scratchtex9", 256, 32},
        {"Scratch/scratchtex10", 128, 128},
        {"Scratch/scratchtex11", 64, 64},
        {"Scratch/scratchtex12", 512, 32},
        {"Scratch/scratchtex13", 64, 256},
        {"Scratch/scratchtex14", 64, 64},
        {"Scratch/scratchtex15", 128, 128},
        {"Scratch/scratchtex16", 128, 128},
        {"Scratch/scratchtex17", 128, 128},
        {"Scratch/scratchtex18", 64, 96},
        {"Scratch/scratchtex19", 128, 128},
        {"Scratch/scratchtex20", 256, 32},
    };
    for (const auto& image : images) {
        const zeltest::PngSize size =
            zeltest::pngSize(program + "/res/images/" + image.file + ".png");
        EXPECT_EQ(size.width, image.width) << image.file;
        EXPECT_EQ(size.height, image.height) << image.file;
    }
}

} // namespace
