#pragma once

// The console's Ctrl+C (SIGINT) and SIGTERM end a run as closing the window does, at any moment
// of it, and a second signal ends the process at once.
//
// The handlers are installed first thing, so no signal ever meets the default action that kills
// the process before its records are written. Until the frame loop is about to run nothing has
// been written that a stop could lose, and a stop signal ends the process at once with status 0
// (a console prompt waiting for its answer ends with it). From stopSignalsStopTheLoop on, the
// handler only asks the environment to stop (a store to a flag, safe in a handler): the frame loop
// ends after its current pass, a resource load stops between two resources (the loader thread's
// too), and the shut-down steps run and write the records.

// Installs the handlers of both signals (the request cleared), in the first mode above;
// restoreStopSignals puts the previous handlers back.
void installStopSignals();
void restoreStopSignals();
// The second mode above. A signal that arrived before has ended the process already.
void stopSignalsStopTheLoop();

// Whether a stop signal has arrived since the handlers were installed.
bool stopSignalled();
