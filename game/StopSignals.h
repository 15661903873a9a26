#pragma once

#include <string>

// The stop signals: the console's Ctrl+C (SIGINT), SIGTERM, and SIGHUP (the terminal closed) end
// a run as closing the window does, at any moment of it. A second signal (a terminal closing sends
// SIGHUP twice, `timeout` signals twice) ends at once what waits on a drive, never the copy of the
// records on the local disk: the process then ends by that signal as soon as the records are
// written or kept for recovery.
//
// The handlers are installed first thing, so no signal ever meets the default action that kills
// the process before its records are written. Until the frame loop is about to run nothing has
// been written that a stop could lose, and a stop signal ends the process at once with status 0
// (a console prompt waiting for its answer ends with it). From stopSignalsStopTheLoop on, the
// handler asks the environment to stop (a store to a flag, safe in a handler): the frame loop
// ends after its current pass, a resource load stops between two resources (the loader thread's
// too), and the shut-down steps run and write the records. It also puts an ended input in place
// of standard input, so that a console prompt, waiting now or reached later, takes the end of the
// input as its key and the program ends on that prompt's own path, with what it has written kept:
// a read interrupted by the signal is restarted, and the restart reads from the ended input.
//
// A second signal once the loop runs only marks the request (stopSignalledAgain): the run's end
// then waits for no drive, keeps what was not written on the local disk, and says
// stopSignalsRecordsKept, where the process ends by the signal as the signal itself would have
// ended it (the shut-down steps after it, which may wait on a drive, are not run). A second signal
// after that point ends the process at once. A run whose end does not keep its records within
// kSecondSignalGrace of the second signal (held somewhere else) is ended by it all the same.

// A console that can no longer be written (the game's output piped into a reader that has ended:
// `zelvane | head`, a `tee` closed with its terminal) is no stop: SIGPIPE is caught by a handler
// that does nothing meanwhile, so a console line that cannot be written is dropped and the run
// goes on. It is caught, not ignored: a program started from the game's process (by a library or
// a pilot module) gets SIGPIPE's default back as it starts, where an ignored signal would stay
// ignored in it.

// Installs the handlers of the three signals (the request cleared), in the first mode above, and
// SIGPIPE's; restoreStopSignals puts the previous handlers back.
void installStopSignals();
void restoreStopSignals();
// The second mode above. A signal that arrived before has ended the process already.
void stopSignalsStopTheLoop();

// Whether a stop signal has arrived since the handlers were installed.
bool stopSignalled();
// Whether a second one has arrived once the loop ran: nothing is to wait on a drive any more.
bool stopSignalledAgain();
// The run's records are written, or kept on the local disk: a second stop signal that arrived
// meanwhile ends the process now, and one that arrives later ends it at once.
void stopSignalsRecordsKept();

// A file that a stop signal ending the process removes first: the start's write probe, which
// must never outlive its check. One at a time, until removeNothingOnStop; a path longer than the
// system takes is not kept (such a file cannot be made either).
void removeOnStop(const std::string& path);
void removeNothingOnStop();
