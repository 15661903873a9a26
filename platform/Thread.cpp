#include "platform/Thread.h"

#include <SDL.h>
#include <SDL_thread.h>

namespace platform {

Thread::~Thread() {
    join();
}

int Thread::run(void* self) {
    static_cast<Thread*>(self)->body_();
    return 0;
}

bool Thread::start(std::function<void()> body) {
    join();
    body_ = std::move(body);
    thread_ = SDL_CreateThread(&Thread::run, this);
    return thread_ != nullptr;
}

void Thread::join() {
    if (thread_ != nullptr) {
        SDL_WaitThread(thread_, nullptr);
        thread_ = nullptr;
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
