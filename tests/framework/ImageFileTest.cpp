// The platform's image loader on damaged PNG files: refused before decoding, with a reason.
#include "platform/ImageFile.h"

#include "support/PngWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(ImageFile, PngWhoseChunksRunPastTheEndIsRefused) {
    zeltest::TempDir dir;
    const std::string good = dir.file("good.png");
    ASSERT_TRUE(zeltest::writeRgbaPng(good, 2, 2, {0xFF102030, 0xFF405060, 0x80708090, 0}));
    const std::string bytes = zeltest::readFile(good);
    // The signature, then IHDR (8 + 13 + 4 bytes): the next chunk's length starts at 33.
    ASSERT_EQ(bytes.substr(12, 4), "IHDR");
    std::string longChunk = bytes;
    longChunk[33] = '\x02'; // 33 MB more than the file holds
    const std::string noEnd = bytes.substr(0, bytes.size() - 12);

    platform::initImageLoading();
    platform::ImageFile image;
    std::string error;
    ASSERT_TRUE(platform::loadImageFile(good, image, error)) << error;
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.rgba.size(), 16u);
    for (const auto& [name, damaged] : std::vector<std::pair<std::string, std::string>>{
             {"long chunk", longChunk}, {"no IEND", noEnd}}) {
        SCOPED_TRACE(name);
        error.clear();
        EXPECT_FALSE(platform::loadImageFile(dir.write(name + ".png", damaged), image, error));
        EXPECT_EQ(error, "the PNG file is damaged: a chunk runs past its end, or it has no IEND");
        EXPECT_EQ(image.width, 0);
    }
}

} // namespace
