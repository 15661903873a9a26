#pragma once

#include <functional>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

struct SDL_semaphore;

namespace platform {

// A thread running one function. join waits for it; the destructor joins a thread that is
// still running, so no thread outlives the objects it works on. It is a standard thread rather
// than one of the windowing library's: nothing of that library sits beneath the function, so a
// leak checker told to pass over the library's own leaks still sees every leak of ours.
class Thread {
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread();

    // Runs the body on a new thread, after joining one still running; false when the system
    // gives no thread (its limit on processes reached, say).
    bool start(std::function<void()> body);
    void join();
    bool running() const { return thread_.joinable(); }

private:
    std::thread thread_;
};

// The answer of a call made on a thread of its own, which is left to end by itself: a call to a
// drive that has stopped answering (a network home whose server has gone) blocks in the system
// for as long as that lasts, and its thread keeps what the call needs, nothing of the caller's.
// What the call kept (a folder's descriptor, a lock) is let go before its answer is given, so a
// caller that has the answer knows the thread holds none of it. Where the system gives no thread,
// the call is made on this one.
template <class Result> std::future<Result> callOnItsOwnThread(std::function<Result()> call) {
    auto work = std::make_shared<std::function<Result()>>(std::move(call));
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> answer = promise->get_future();
    const auto run = [work, promise] {
        try {
            Result result = (*work)();
            *work = nullptr;
            promise->set_value(std::move(result));
        } catch (...) {
            *work = nullptr;
            promise->set_exception(std::current_exception());
        }
    };
    try {
        std::thread(run).detach();
    } catch (const std::system_error&) {
        run();
    }
    return answer;
}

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
