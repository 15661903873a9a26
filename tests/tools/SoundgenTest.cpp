#include "tools/soundgen/Recipes.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

soundgen::Buffer make(const std::string& id) {
    for (const soundgen::Recipe& recipe : soundgen::effectRecipes()) {
        if (recipe.id == id) {
            return recipe.make();
        }
    }
    ADD_FAILURE() << "no sound " << id;
    return {};
}

// A loop played over and over steps from its last sample to its first. That step must be no
// larger than the steps the wave takes by itself, or the seam is heard as a tick.
TEST(Soundgen, EveryLoopEndsWhereItStarts) {
    for (const char* id : {"SOUND_TRAINMOTORIDLE", "SOUND_SPARKLER", "SOUND_WHIRL",
                           "SOUND_HYDRAULICLOOP", "SOUND_THRUST"}) {
        SCOPED_TRACE(id);
        const soundgen::Buffer loop = make(id);
        ASSERT_GT(loop.size(), 2u);
        double ownSlope = 0.0;
        for (std::size_t i = 1; i < loop.size(); ++i) {
            ownSlope = std::max(ownSlope, std::fabs(double(loop[i]) - loop[i - 1]));
        }
        EXPECT_LE(std::fabs(double(loop.front()) - loop.back()), ownSlope);
    }
}

// The motor's loop is periodic as a whole: each firing in it matches the one a loop later, so
// the sample after the last is the first one again, and its first firing rises from near
// silence as every other firing does.
TEST(Soundgen, TheMotorLoopRisesIntoEachFiring) {
    const soundgen::Buffer loop = make("SOUND_TRAINMOTORIDLE");
    ASSERT_FALSE(loop.empty());
    double peak = 0.0;
    for (float sample : loop) {
        peak = std::max(peak, std::fabs(double(sample)));
    }
    double largestStep = 0.0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const double step = std::fabs(double(loop[(i + 1) % loop.size()]) - loop[i]);
        largestStep = std::max(largestStep, step);
    }
    // A firing that starts at full strength steps by about the noise's height; a 2 ms rise
    // keeps every step, the seam's included, well below a tenth of the peak.
    EXPECT_LT(largestStep, 0.1 * peak);
}

} // namespace
