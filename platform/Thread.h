#pragma once

#include <functional>

struct SDL_Thread;
struct SDL_semaphore;

namespace platform {

// A thread running one function (SDL 1.2 threads). join waits for it; the destructor joins a
// thread that is still running, so no thread outlives the objects it works on.
class Thread {
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread();

    bool start(std::function<void()> body);
    void join();
    bool running() const { return thread_ != nullptr; }

private:
    static int run(void* self);

    SDL_Thread* thread_ = nullptr;
    std::function<void()> body_;
};

// A counting semaphore (SDL 1.2).
class Semaphore {
public:
    explicit Semaphore(unsigned initial = 0);
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;
    ~Semaphore();

    void post();
    // True when the count was above zero (and is now one less); never blocks.
    bool tryWait();
    void wait();

private:
    SDL_semaphore* semaphore_;
};

} // namespace platform
