// The Skeet range's shipped data in the built program folder: the open boundary, the gunner (read
// in the process and by craftsim) and every picture at the width the world draws it with.
#include "physics/BoundaryDef.h"
#include "support/Capture.h"
#include "support/ShellRun.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace {

const std::string program = ZEL_PROGRAM_DIR;

int pngWidth(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (!in) {
        return -1;
    }
    return header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19];
}

TEST(SkeetData, TheBoundaryIsOpenGround) {
    BoundaryDef boundary;
    zeltest::StdoutCapture quiet;
    ASSERT_TRUE(boundary.init(program + "/res/skeet/boundarySkeet.bnd"));
    EXPECT_EQ(boundary.chains.size(), 0u);
    EXPECT_EQ(boundary.patches.size(), 0u);
}

// craftsim reads the gunner and prints its one mass where its body puts it, at rest.
TEST(SkeetData, CraftsimPlacesTheGunnerBesideTheGun) {
    zeltest::TempDir dir;
    const std::string out = dir.file("out.csv");
    const std::string err = dir.file("err.txt");
    const std::string command = "cd " + zeltest::shellWord(program) +
                                " && ./craftsim --craft res/skeet/craftSkeet.ttm --boundary "
                                "res/skeet/boundarySkeet.bnd --place 10,10 --time 0 </dev/null >" +
                                zeltest::shellWord(out) + " 2>" + zeltest::shellWord(err);
    const int result = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(result));
    EXPECT_EQ(WEXITSTATUS(result), 0);
    EXPECT_EQ(zeltest::readFile(err), "");
    EXPECT_EQ(zeltest::readFile(out),
              "t,x0,y0,vx0,vy0,kinetic,potential\n0,-10,1.2,0,0,0,11.772\n");
}

TEST(SkeetData, ThePicturesAreThereAtTheirWidths) {
    const struct {
        const char* file;
        int width;
    } images[] = {
        {"Skeet/grpipe2", 128},
        {"Skeet/bgskeet", 1002},
        {"Skeet/bgskeetl", 1002},
        {"Skeet/bgskeetr", 1002},
        {"common/doty", 16},
        {"common/dotc", 16},
        {"common/bg_ff_redlight", 118},
        {"common/bg_ff_greenlight", 118},
        {"common/hgear_orange", 160},
        {"common/flor1", 127},
        {"common/flor6", 127},
        {"common/pokey", 64},
    };
    for (const auto& image : images) {
        EXPECT_EQ(pngWidth(program + "/res/images/" + image.file + ".png"), image.width)
            << image.file;
    }
}

} // namespace
