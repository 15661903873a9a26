#include "game/StopSignals.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t stopRequest = 0;
struct sigaction previousInt;
struct sigaction previousTerm;
bool installed = false;

void onStopSignal(int signal) {
    if (stopRequest != 0) {
        // The second one: end now, as the signal itself would.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    stopRequest = 1;
}

} // namespace

void installStopSignals() {
    stopRequest = 0;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
    installed = true;
}

void restoreStopSignals() {
    if (installed) {
        sigaction(SIGINT, &previousInt, nullptr);
        sigaction(SIGTERM, &previousTerm, nullptr);
        installed = false;
    }
    stopRequest = 0;
}

bool stopSignalled() {
    return stopRequest != 0;
}
