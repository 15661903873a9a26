/*
 * Runs bodies on a std::thread that is joined before it is replaced or destroyed, and passes
 * semaphore calls on to SDL.
 */
#include "platform/Thread.h"

#include <SDL.h>
#include <SDL_thread.h>
#include <system_error>

namespace platform {

Thread::~Thread() {
    join();
}

bool Thread::start(std::function<void()> body) {
    // Assigning to a std::thread that is still joinable ends the process, so the old one is joined
    // first.
    join();
    try {
        thread_ = std::thread(std::move(body));
    } catch (const std::system_error&) {
        return false; // the system has no thread to give
    }
    return true;
}

void Thread::join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

Semaphore::Semaphore(unsigned initial) : semaphore_(SDL_CreateSemaphore(initial)) {}

Semaphore::~Semaphore() {
    SDL_DestroySemaphore(semaphore_);
}

void Semaphore::post() {
    SDL_SemPost(semaphore_);
}

bool Semaphore::tryWait() {
    return SDL_SemTryWait(semaphore_) == 0;
}

void Semaphore::wait() {
    SDL_SemWait(semaphore_);
}

} // namespace platform
