// Sherwood's shipped pictures in the built program folder, at the widths the world draws them
// with (the world has no boundary, craft or parse file of its own).
#include "support/PngWriter.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(SherwoodData, ThePicturesAreThereAtTheirWidths) {
    const std::string program = ZEL_PROGRAM_DIR;
    const struct {
        const char* file;
        int width;
    } images[] = {
        {"Sherwood/mouse_finput1", 289}, {"Sherwood/mouse_finput2", 289}, {"Sherwood/speedo", 300},
        {"Sherwood/speedo_posneg", 300}, {"Sherwood/speedo_needle", 310}, {"common/bubble1", 128},
        {"common/marker_o", 64},         {"common/pcheck2", 150},         {"common/doto", 16},
        {"common/springlo", 277},
    };
    for (const auto& image : images) {
        EXPECT_EQ(zeltest::pngWidth(program + "/res/images/" + image.file + ".png"), image.width)
            << image.file;
    }
}

} // namespace
