#pragma once

#include <chrono>

// The game shell's timing, in one place.

// Frames per second the frame loop aims at (a 5 ms frame).
inline constexpr int kTargetFps = 200;

// The longest step a world is given, in seconds: a slow frame (or one after a pause of the
// environment) is cut to this, so the craft's integration never takes a long stride.
inline constexpr double kMaxWorldStep = 0.015;

// The control tick, where the pilot module and the worlds' equations run: first due at this
// time of the environment's clock (seconds), then every period. The tick time is never moved to
// the clock, so after a time without a live world the ticks run every update until caught up.
inline constexpr float kFirstControlTick = 0.002f;
inline constexpr float kControlTickPeriod = 0.02f;

// The world index of the scratch world, whose draw step draws everything itself.
inline constexpr int kScratchWorld = 10;

// While a world entry waits for the data folder (a drive pulled mid-run), how often the folder
// is looked at again, in seconds of the environment's clock: each look opens its label and its
// lock file, which a failing drive may answer slowly.
inline constexpr double kDataFolderLookPeriod = 0.5;

// At the run's end, how long the records that wait are waited for: longer than a drive that
// answers takes for the end's writes (the exit entry, a milestone file, each after a look at the
// data folder), even one that takes a tenth of a second a call (about 4 s), and still a few
// seconds when a drive has stopped answering. What is not written by then is kept for recovery
// on the local disk.
inline constexpr std::chrono::seconds kEndWaitsForRecords{10};
// How long the place of that copy is looked at (its file system, against the records' own)
// before it counts as one that does not answer, as a network home whose server has gone; and how
// long the copy there may take before the next place is tried.
inline constexpr std::chrono::seconds kRecoveryPlaceLook{1};
inline constexpr std::chrono::seconds kRecoveryCopyTime{3};
// After a second stop signal, how long the run's end is given to keep the records before the
// process ends by the signal all the same: longer than the copy's look and its two places take
// at most (kRecoveryPlaceLook and twice kRecoveryCopyTime); the end waits for no drive then.
inline constexpr std::chrono::seconds kSecondSignalGrace{10};
