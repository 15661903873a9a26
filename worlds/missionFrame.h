#pragma once

#include <cstdint>
#include <functional>
#include <string>

class TinkerToy;
class Zelvane;

namespace Tarn {
class Graphics;
} // namespace Tarn

// The frame every mission world runs on: the second family's fade fields in the play clock (the
// state in both copies, introStart, introLength, outroStart, outroLength, playTime, worldClock),
// the defaults a world's Init writes, the blocks its Update calls around its mission step, the
// veil of its overlay, and the set-up and tear-down every mission world shares. A world's own
// file gives only its values and its departures; a world that keeps another order calls the
// blocks in its own.
//
// The states: 1 fade-in, 2 running, 3 fade-out, 4 switch (the shell switches in the same update).
namespace mission {

constexpr float kIntroSeconds = 3.0f;
constexpr float kOutroSeconds = 1.0f;
// The veil of a fade-in clears over this long, whatever the fade-in's length.
constexpr float kVeilClearSeconds = 0.8f;

// Fade-in 3 s and fade-out 1 s unless the world gives its own.
struct FrameLengths {
    float intro = kIntroSeconds;
    float outro = kOutroSeconds;
};

// Writes the frame defaults: the lengths, both stamps -1, the hub next, the restart flag set,
// state 1 in both copies, pausing on the left shoulder button and quitting enabled.
void writeFrameDefaults(Zelvane& game, FrameLengths lengths = {});

// The world's own work at the frame's moments; an empty hook does nothing.
struct FrameHooks {
    std::function<void()> firstUpdate;  // when the first Update stamps the fade-in
    std::function<void()> enterRunning; // on entering running (after playTime 0 and state 2)
    std::function<void()> quitWrites;   // what the world keeps before a quit's fade-out
    std::function<void()> pendingLog;   // the pending research-log entries (selection menu)
};

// How the world's running step may end.
struct FrameRules {
    bool surveyPreamble = true; // Update does nothing while a survey is showing
    bool parseGated = false;    // quit and selection menu only while the parse-OK flag is set
    bool submenu = false;       // the selection-menu request brings the level submenu back
};

enum class Ending {
    None,
    Quit,          // restart flag cleared: the hub next
    SelectionMenu, // restart flag and selectOnEntry set: the same world with its submenu
    Crash,         // restart flag kept: the same world again
};

// The Update preamble: true while a survey is showing (Update then does nothing at all).
bool surveyHolds(const Zelvane& game);

// The fade-in block: stamps introStart when below 0 and runs the first-update work; once
// worldClock - introStart reaches introLength enters running (playTime 0, state 2) and runs the
// entering-running work. Answers whether the world is running, so that one call may go on into
// the first running step.
bool runFadeIn(Zelvane& game, const FrameHooks& hooks);

// The end of the running step, in this order: a quit request (parse-gated where the rules say)
// runs the world's writes, clears the restart flag and enters fade-out; then, in a submenu world,
// a selection-menu request (gated as the quit) sets the restart flag and selectOnEntry, writes
// the pending entries and enters fade-out, winning over a quit of the same step; otherwise a
// craft step that answered false (a crash) enters fade-out with the restart flag still set.
// Answers what ended the run. A finished mission does not end it.
Ending endRunningStep(Zelvane& game, const FrameRules& rules, bool craftStepped,
                      const FrameHooks& hooks);

// Entering fade-out: outroStart -1 and state 3 in both copies.
void enterFadeOut(Zelvane& game);

// The fade-out block: stamps outroStart when below 0, and enters state 4 once worldClock -
// outroStart reaches outroLength. Answers whether the world is ready for the switch.
bool runFadeOut(Zelvane& game);

// A whole Update for the worlds that keep the usual order: the preamble, the fade-in, the
// world's mission step (answering the craft step's result) while running, the end of the
// running step, and the fade-out.
Ending runUpdate(Zelvane& game, const FrameRules& rules, const FrameHooks& hooks,
                 const std::function<bool()>& missionStep);

// The mission veil's opacity: in fade-in (1 - elapsed / 0.8) x 255, truncated and never below 0,
// whatever the fade-in's length; in fade-out elapsed / outroLength x 255, truncated and never
// above 255; nothing while running. A fade-in not yet stamped is fully veiled before the world's
// first Update and not at all after it (a world that holds its fade-in, after a failed parse,
// shows its texts); a fade length of 0 or less gives full opacity.
std::uint32_t missionVeilAlpha(const Zelvane& game);

// Draws the mission veil over the whole window with the shell's veil; with skipDuringSurvey
// nothing is drawn while a survey is showing.
void drawMissionVeil(Zelvane& game, Tarn::Graphics& graphics, bool skipDuringSurvey);

// Init: the world's boundary, the program folder followed by the path, read into the game's
// boundary; a file that does not read ends the program with the message.
void readBoundary(Zelvane& game, const std::string& path, const std::string& failure);

// Init: a new craft list of one craft over the game's view, block 0, boundary, craft sounds and
// random source; answers the craft for the world's builder.
TinkerToy& makeCraft(Zelvane& game);
// Init: makeCraft, then the program folder followed by the path read at the placement; a file
// that does not read ends the program with the message.
TinkerToy& readCraft(Zelvane& game, const std::string& path, double x, double y, double angle,
                     const std::string& failure);

// Destroy in the frame's order: unless restarting the group unloaded, mustLoad set and the
// unloading line printed (none when empty); the world's extras; the block, the plots, the craft
// and its list (none yet after a submenu quit); the boundary cleared; every sound stopped; the
// world no longer live.
void destroyMission(Zelvane& game, const std::string& group, const std::string& unloadingLine,
                    const std::function<void()>& extras = {});

// Makes constraint c a fixed slot of mass m at the angle (radians): it holds the mass on the line
// through where the mass is now; its id is its index, as the craft reader gives one. An index out
// of range prints TinkerToy::setConstraintSlotSwitched's line and makes nothing; answers whether
// the slot was made.
bool setFixedSlot(TinkerToy& craft, int c, int m, double angle);

} // namespace mission
