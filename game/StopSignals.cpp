#include "game/StopSignals.h"

#include "framework/Environment.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace {

// Both flags are lock-free atomics: the handler may touch nothing else.
std::atomic<bool> stopRequest{false};
std::atomic<bool> loopRuns{false};
static_assert(std::atomic<bool>::is_always_lock_free);

struct sigaction previousInt;
struct sigaction previousTerm;
bool installed = false;

void onStopSignal(int signal) {
    if (stopRequest.exchange(true)) {
        // The second one: end now, as the signal itself would.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    if (!loopRuns.load()) {
        ::_exit(0);
    }
    // The environment's stop only sets its flag.
    Tarn::env().stop();
}

} // namespace

void installStopSignals() {
    stopRequest = false;
    loopRuns = false;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // A handled signal does not cut a write to the console short.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
    installed = true;
}

void stopSignalsStopTheLoop() {
    loopRuns = true;
}

void restoreStopSignals() {
    if (installed) {
        sigaction(SIGINT, &previousInt, nullptr);
        sigaction(SIGTERM, &previousTerm, nullptr);
        installed = false;
    }
    stopRequest = false;
    loopRuns = false;
}

bool stopSignalled() {
    return stopRequest;
}
