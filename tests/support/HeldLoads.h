#pragma once

#include "framework/ResourceManager.h"

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

namespace zeltest {

// Image loads the tests hold back. For its life, the environment's resource loader
// (Tarn::createResourceLoader) is a WinResourceLoader whose loads off the main thread pass
// through this gate: while it is held, an image a group loads side by side and a deferred image's
// decode wait, so that a test sees a load under way for as long as it needs, on any machine. A
// game run in a child process makes its loader there and holds its own copy of the gate. The
// gate also counts the deferred decodes that have ended, for a test to wait for.
class UseHeldLoads {
public:
    UseHeldLoads();
    ~UseHeldLoads();
    UseHeldLoads(const UseHeldLoads&) = delete;
    UseHeldLoads& operator=(const UseHeldLoads&) = delete;

    void hold(bool held);
    // Waits while the gate is held.
    void pass();
    // Waits until that many deferred images have been decoded, in all.
    void waitForDecodes(int count);
    // A deferred image's decode has ended.
    void decoded();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    int decodes_ = 0;
};

// The images of the manager's groups that are read and counted but not decoded yet.
std::size_t pendingImages(Tarn::ResourceManager& resources);

} // namespace zeltest
