#pragma once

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
