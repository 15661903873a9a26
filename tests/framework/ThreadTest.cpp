#include "platform/Thread.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

// Lets go of what it holds slowly, as a call's folder or lock may: the flag is set only once it
// has.
struct SlowToLetGo {
    std::shared_ptr<std::atomic<bool>> gone;
    ~SlowToLetGo() {
        if (gone != nullptr) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            gone->store(true);
        }
    }
    explicit SlowToLetGo(std::shared_ptr<std::atomic<bool>> flag) : gone(std::move(flag)) {}
    SlowToLetGo(const SlowToLetGo&) = delete;
    SlowToLetGo& operator=(const SlowToLetGo&) = delete;
};

} // namespace

// A caller that has the answer of a call made on its own thread knows the thread holds nothing
// the call kept: a descriptor or a lock it held is closed by then (a child forked right after
// would otherwise inherit a lock the caller has let go), and the answer itself comes whole.
TEST(OwnThreadCall, WhatTheCallKeptIsLetGoBeforeItsAnswer) {
    const auto gone = std::make_shared<std::atomic<bool>>(false);
    auto kept = std::make_shared<SlowToLetGo>(gone);
    std::future<int> answer =
        platform::callOnItsOwnThread<int>([kept = std::move(kept)] { return 42; });
    answer.wait();
    EXPECT_TRUE(gone->load()) << "what the call kept was still held when its answer came";
    EXPECT_EQ(answer.get(), 42);
}
