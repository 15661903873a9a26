#include "game/StopSignals.h"

#include "framework/Environment.h"
#include "game/GameConstants.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// The flags are lock-free atomics, and the rest is written only while no handler can read it
// (the leftover's path before its flag is set): the handler may touch nothing else.
std::atomic<bool> stopRequest{false};
std::atomic<bool> loopRuns{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// A second signal that arrived before the records were kept (its number, else 0), and whether
// they are. Each side stores its own flag before it reads the other's, so at least one of them
// sees both and ends the process.
std::atomic<int> secondSignal{0};
std::atomic<bool> recordsKept{false};
// The write end of the backstop's pipe (below), or -1 while none watches.
std::atomic<int> backstop{-1};

// The read end of a pipe whose write end is closed: reading it always answers the end of the
// input. -1 when the pipe could not be made; standard input then stays as it is.
std::atomic<int> endedInput{-1};
static_assert(std::atomic<int>::is_always_lock_free);

char leftover[PATH_MAX];
std::atomic<bool> hasLeftover{false};

const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[3];
struct sigaction previousPipe;
bool installed = false;

// Only calls that are safe in a signal handler.
void removeLeftover() {
    if (hasLeftover.load()) {
        ::unlink(leftover);
    }
}

// Ends the process as the signal itself would.
void endBySignal(int signal) {
    removeLeftover();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void onStopSignal(int signal) {
    if (stopRequest.exchange(true)) {
        // The second one. Once the loop runs, the records that wait are kept on the local disk
        // first: the end stops waiting for drives, and ends by this signal once they are kept.
        if (loopRuns.load() && !recordsKept.load()) {
            secondSignal.store(signal);
            if (!recordsKept.load()) {
                // The backstop ends the process all the same if the records are not kept soon.
                if (const int watch = backstop.load(); watch >= 0) {
                    const char number = static_cast<char>(signal);
                    [[maybe_unused]] const ssize_t told = ::write(watch, &number, 1);
                }
                return;
            }
        }
        endBySignal(signal);
        return;
    }
    if (!loopRuns.load()) {
        removeLeftover();
        ::_exit(0);
    }
    // The environment's stop only sets its flag. A signal sent to the process goes to its main
    // thread while that waits in a read, so the read restarted is the prompt's.
    Tarn::env().stop();
    const int ended = endedInput.load();
    if (ended >= 0) {
        ::dup2(ended, STDIN_FILENO);
    }
}

// SIGPIPE caught, and nothing done: the write that raised it fails with EPIPE. A caught signal
// is set back to its default in a program the process starts (exec does so), where an ignored
// one would stay ignored.
void onBrokenPipe(int) {}

} // namespace

void installStopSignals() {
    stopRequest = false;
    loopRuns = false;
    secondSignal = 0;
    recordsKept = false;
    if (endedInput.load() < 0) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) == 0) {
            ::close(ends[1]);
            endedInput = ends[0];
        }
    }
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : kStopSignals) {
        // One signal at a time: the second one's handler sees the first one's request.
        sigaddset(&action.sa_mask, signal);
    }
    // A handled signal does not cut a write to the console short; a read of the console is
    // restarted too, and reads the ended input once the loop runs.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        sigaction(kStopSignals[i], &action, &previous[i]);
    }
    // A console whose reader has gone: its writes fail (and are dropped) instead of ending the
    // process. Caught rather than ignored: a program that a library or a module starts (popen,
    // system, posix_spawn: no fork handler runs there) would keep an ignored SIGPIPE across
    // exec, and a filter it writes to would then never end it when its reader goes.
    struct sigaction caught {};
    caught.sa_handler = onBrokenPipe;
    sigemptyset(&caught.sa_mask);
    caught.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &caught, &previousPipe);
    installed = true;
}

void stopSignalsStopTheLoop() {
    loopRuns = true;
    // The backstop: a thread that waits for a second signal's number on a pipe (a write is safe
    // in a handler), then gives the run's end kSecondSignalGrace to keep the records before it
    // ends the process by the signal: a run held somewhere else (a join with a thread that waits
    // on a drive that has stopped answering) is ended all the same. The thread takes no signal
    // meanwhile, so the stop signals' handler runs where it always has. It ends when the pipe is
    // closed (restoreStopSignals); one that cannot be started leaves the second signal waiting
    // for the records alone.
    int ends[2];
    if (backstop.load() >= 0 || ::pipe2(ends, O_CLOEXEC) != 0) {
        return;
    }
    try {
        std::thread([watch = ends[0]] {
            sigset_t none;
            sigset_t every;
            sigemptyset(&none);
            sigfillset(&every);
            pthread_sigmask(SIG_BLOCK, &every, nullptr);
            char number = 0;
            ssize_t got = 0;
            do {
                got = ::read(watch, &number, 1);
            } while (got < 0 && errno == EINTR);
            ::close(watch);
            if (got == 1) {
                std::this_thread::sleep_for(kSecondSignalGrace);
                pthread_sigmask(SIG_SETMASK, &none, nullptr);
                endBySignal(number);
            }
        }).detach();
    } catch (const std::system_error&) {
        ::close(ends[0]);
        ::close(ends[1]);
        return;
    }
    backstop = ends[1];
}

void restoreStopSignals() {
    if (installed) {
        for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
            sigaction(kStopSignals[i], &previous[i], nullptr);
        }
        sigaction(SIGPIPE, &previousPipe, nullptr);
        installed = false;
    }
    if (const int watch = backstop.exchange(-1); watch >= 0) {
        ::close(watch);
    }
    stopRequest = false;
    loopRuns = false;
    secondSignal = 0;
    recordsKept = false;
}

bool stopSignalled() {
    return stopRequest;
}

bool stopSignalledAgain() {
    return secondSignal.load() != 0;
}

void stopSignalsRecordsKept() {
    recordsKept.store(true);
    if (const int signal = secondSignal.load(); signal != 0) {
        endBySignal(signal);
    }
}

void removeOnStop(const std::string& path) {
    hasLeftover = false;
    if (path.size() < sizeof leftover) {
        std::memcpy(leftover, path.c_str(), path.size() + 1);
        hasLeftover = true;
    }
}

void removeNothingOnStop() {
    hasLeftover = false;
}
