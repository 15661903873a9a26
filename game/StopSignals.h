#pragma once

// The console's Ctrl+C (SIGINT) and SIGTERM end a run as closing the window does: the handler only
// marks the request, and the game's main thread stops the environment after the current frame,
// so the shut-down steps run. A second signal ends the process at once.

// Installs the handlers of both signals (the request cleared); restoreStopSignals puts the
// previous handlers back.
void installStopSignals();
void restoreStopSignals();

// Whether a stop signal has arrived since the handlers were installed.
bool stopSignalled();
