#pragma once

#include "game/WorldRegistry.h"

#include <memory>
#include <string>
#include <vector>

class Zelvane;

// The reference test world: a small first-family world, filed through the registry under a free
// index, that uses the shell's services as the worlds do. The fixture lander stands on the
// fixture arena's landing pad; the student's parse file "testWorld.txt" (one input, the main
// thrust, over the craft's height y; a trigger; a display) drives it at every control tick.
//
//   entry: pilot record (one craft), group "fixtures", milestone file "testWorld.zvp" (three
//          milestones, one integer score), start entry, parse file and its P entry with the
//          file's lines, a strip chart armed to dump "data/testDat?.txt";
//   tick:  the equations into command 0, the height into the chart; true lets the pilot
//          module's update run while the world runs (not during its fades);
//   T:     milestone 1 achieved, the world's file written, an E entry left pending (the next
//          entry written at once, or the end of the run, writes it);
//   above kGoalHeight: the completion (world, level 1), an E entry, the pass code
//          "passcodes/passTest.txt" including the parse file, a dump of the chart, and a survey
//          started by the world's minder (standard questions 6 and 7 and the work-or-play
//          page), drawn in place of the chart while it is answered; the world stands still;
//   Q: back to world 0; Escape: the world again with its selection menu asked for.
namespace testworld {

constexpr int kIndex = 40;
constexpr int kLevel = 1;
constexpr int kEventCode = 7;       // the goal's event entry, written at once
constexpr int kKeyEventCode = 3;    // the T key's event entry, left pending
constexpr double kGoalHeight = 9.0; // metres, the hull's height
constexpr double kGravity = -9.81;
constexpr const char* kParseFile = "testWorld.txt";
constexpr const char* kWorldFile = "testWorld.zvp";
constexpr const char* kPassCode = "passcodes/passTest.txt";
constexpr const char* kPassText = "testWorld complete";
constexpr const char* kDumpBase = "data/testDat";
inline const std::vector<int> kSurveyQuestions = {6, 7};

// What a run of the world saw, for tests that look inside the child; as text (one number per
// field, in order) so that the child can keep it for the test.
struct Observed {
    int entries = 0;
    int ticks = 0;
    int trueTicks = 0;
    bool selectOnEntry = false; // as the last entry found it
    bool parsed = false;

    std::string text() const;
    static Observed fromText(const std::string& text);
};

// The parse file the scenarios give the student: the thrust is 1 while the up arrow is held,
// the trigger (on button 1) would cut it above 20 m, the display shows the height.
std::string parseFileText();

// The world's eight entries for the game; `seen` (optional) records what the world saw.
WorldRegistry::World make(Zelvane& game, std::shared_ptr<Observed> seen = nullptr);

} // namespace testworld
