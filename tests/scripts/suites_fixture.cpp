// A small googletest program for check_test_suites.sh: each test that runs says so on standard
// output, and a disabled one that runs fails. Some tests skip, as tests do where the system lacks
// what they need: a suite of them alone, one beside a test that passes, one beside a test that
// fails. The program ends as the suites' programs do (support/SkippedStatus.h).
#include "support/SkippedStatus.h"

#include <gtest/gtest.h>
#include <iostream>

namespace {

void ran() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::cout << "ran " << test->test_suite_name() << "." << test->name() << std::endl;
}

TEST(Plain, Runs) {
    ran();
}

TEST(Plain, DISABLED_Waits) {
    ran();
    ADD_FAILURE() << "a disabled test ran";
}

TEST(DISABLED_Whole, Waits) {
    ran();
    ADD_FAILURE() << "a test of a disabled suite ran";
}

class Values : public testing::TestWithParam<int> {};

TEST_P(Values, Runs) {
    ran();
}

TEST_P(Values, DISABLED_Waits) {
    ran();
    ADD_FAILURE() << "a disabled parameterised test ran";
}

INSTANTIATE_TEST_SUITE_P(Cases, Values, testing::Values(1, 2));
INSTANTIATE_TEST_SUITE_P(DISABLED_Later, Values, testing::Values(3));

TEST(Missing, NeedsWhatIsMissing) {
    GTEST_SKIP() << "this system lacks what the test needs";
}

TEST(Missing, NeedsItToo) {
    GTEST_SKIP() << "this system lacks what the test needs";
}

TEST(Partly, Runs) {
    ran();
}

TEST(Partly, NeedsWhatIsMissing) {
    GTEST_SKIP() << "this system lacks what the test needs";
}

TEST(SkippedAndFailed, NeedsWhatIsMissing) {
    GTEST_SKIP() << "this system lacks what the test needs";
}

TEST(SkippedAndFailed, Fails) {
    ran();
    ADD_FAILURE() << "a test that fails";
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return zeltest::programStatus(RUN_ALL_TESTS());
}
