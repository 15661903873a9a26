#pragma once

// How a test program ends once its tests have run. A program whose every test that ran was
// skipped (they need what this system lacks: user namespaces, FUSE, the superuser) ends with
// kSkippedStatus, which CTest reports as skipped, not as passed (its SKIP_RETURN_CODE,
// cmake/ZelTestSuites.cmake). A program with a test that passed ends as googletest says, its
// skipped tests named in googletest's summary, which scripts/test counts with their reasons.
#include <gtest/gtest.h>

namespace zeltest {

// tests/CMakeLists.txt reads the number from this line.
constexpr int kSkippedStatus = 77;

// The status for RUN_ALL_TESTS's result.
inline int programStatus(int result) {
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    const bool allSkipped =
        unit.test_to_run_count() > 0 && unit.skipped_test_count() == unit.test_to_run_count();
    return result == 0 && allSkipped ? kSkippedStatus : result;
}

} // namespace zeltest
