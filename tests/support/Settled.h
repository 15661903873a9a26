#pragma once

#include "toolkit/RecordFiles.h"

#include <chrono>

namespace zeltest {

// Waits until every record handed over has had its try: the records are written on a thread of
// their own, and a test reads the files they leave (or asks what waits). Answers whether nothing
// waits.
inline bool settled(RecordFiles& records) {
    return records.settle(std::chrono::steady_clock::now() + std::chrono::seconds(30));
}

} // namespace zeltest
