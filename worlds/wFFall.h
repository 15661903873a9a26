#pragma once

// The free-fall docking mission (world 1, "freeFall"): a craft falls from the top of a tall cave
// under low gravity, docks at the Zellaid station's port and holds there until the port's timer
// has run, then descends and lands on the pad at the bottom with both feet, engines idle and at
// rest. The pilot module flies the craft; the world only measures, judges and shows.
//
// The parts that work without the game object are here: the older display file of the student
// (up to four displays of "y,yBot,yTgt,vy,m") and the mission's stage machine over the docking
// port and the craft's contacts. The game object keeps one FreeFallMission for the entry and one
// display table for the whole run (worlds/wFFall.cpp ties them to the game).

#include "platform/RegularFile.h"
#include "toolkit/Sparkler.h"

#include <array>
#include <fparser.hh>
#include <iosfwd>
#include <memory>
#include <string>

namespace Tarn {
class Image;
} // namespace Tarn

class BdyPatch;

namespace freefall {

constexpr int kWorld = 1;
constexpr const char* kBoundaryPath = "res/freeFall/boundaryFF.bnd";
constexpr const char* kCraftPath = "res/freeFall/craftFF.ttm";
// The student's older display file, in the data folder.
constexpr const char* kDisplayFile = "parseFreeFall.txt";

// The scene, in metres (y up).
constexpr double kTargetX = 46.02;
constexpr double kDockingY = 110.88; // the docking target's height
constexpr double kPadLevel = 16.54;  // mass 1's height when the craft stands on the pad
constexpr double kDockTimerStart = 1.4;

constexpr int kMaxDisplays = 4;
constexpr int kVariableCount = 5;
extern const char* const kVariableList; // "y,yBot,yTgt,vy,m"

// One line of the display file as the table keeps it: "Display", "None" (its expression did not
// parse), "END" behind the last, or whatever keyword the line had.
struct DisplayRecord {
    std::string keyword;
    std::string label;
    std::string expression;
};

// The older display file: lines "Display:LABEL:EXPRESSION", split at the first and second colon.
// A line without a colon repeats the fields of the line before (so a blank line after a display
// shows that display twice), a line with one colon replaces only the keyword; lines of other
// keywords are passed over. The table holds at most four displays, each parsed into its own
// parser; later ones are reported once on the console and left out.
struct DisplayTable {
    std::array<DisplayRecord, kMaxDisplays + 1> records; // "END" behind the last display
    std::array<FunctionParser, kMaxDisplays> parsers;

    DisplayTable();
    // Reads the file read (at most SimpleItf::kParseFileLimit) when it opened ("Parse file
    // found."), writing every message to the console; a missing file changes nothing and prints
    // nothing, and one that is there but cannot be read (no regular file, no permission) changes
    // nothing and says so on the console (platform::readFileIfThere). Answers whether it opened.
    bool read(const platform::FileRead& file, std::ostream& console);
    // Reads the whole text as the file's lines; a last line without a line end counts.
    void readText(std::istream& in, std::ostream& console);
    // The displays shown: the records from the first while their keyword is "Display".
    int shown() const;
};

// The mission's stages.
enum Stage {
    approach = 0,  // on the way to the docking port
    holding = 1,   // in the port, the docking countdown running
    leftEarly = 2, // out of the port before docking, the countdown recovering
    docked = 3,    // docked, the port's own timer running
    undocking = 4, // the arm swinging away
    descent = 5,
    onPads = 6,   // both feet on the pad
    settling = 7, // on both feet, idle and still
    landed = 8,   // the results are made
    complete = 9,
};

// What the stage machine reads of the craft after its step.
struct CraftFacts {
    int landContacts = 0;     // feet on landing terrain at the last contact pass
    int landContactsPrev = 0; // and at the pass before
    int massesLost = 0;
    double thrust = 0.0; // the craft's total thrust, N
    double speed = 0.0;  // the largest mass speed of body 0, m/s
    double clock = 0.0;  // the craft's clock, s
};

// What the stages do in the game.
class StageEvents {
public:
    virtual ~StageEvents() = default;
    virtual void startHydraulics() = 0;
    virtual void stopHydraulics() = 0;
    virtual void playGulp() = 0;
    virtual void stopGulp() = 0;
    // The port completed: a short glee, and the craft is no longer fragile.
    virtual void portCompleted() = 0;
    virtual void playAnticipation() = 0;
    virtual void stopAnticipation() = 0;
    virtual void playCheer() = 0;
    // Landed: the results and the pass code.
    virtual void landed() = 0;
};

// The stage machine's own state.
struct StageState {
    int stage = approach;
    double dockTimer = kDockTimerStart; // also the docking arm's angle, rad
    int failedAttempts = 0;
    double wheelPhase = 0.0;
    double targetY = kDockingY;
    double touchdownTime = 0.0;
    double settleTime = 0.0;
    double landingTime = -1.0; // below 0: not landed
};

// One frame of the mission. The stages are taken in order, each seeing the stage the one before
// left, so a change can carry on into a later stage in the same frame. The port is patch 0 of
// the boundary as the craft's contact pass left it; the stages switch its timing on at docking
// (its start then the running time), off when the craft leaves it docked, and switch it off
// once it is complete.
void advanceStages(StageState& state, BdyPatch& port, const CraftFacts& craft, double dt,
                   double runTime, StageEvents& events);

// The mission's elapsed time: the landing time once landed, else the craft's clock.
double elapsedTime(const StageState& state, double craftClock);

// What the data panels of the docking mission and of the free flights differ in.
struct PanelLayout {
    // Displays shown under "Data from Pilot"; above 0 they raise the panel's first line from
    // 0.75 by 0.05 + 0.035 each.
    int displayCount = 0;
    // The pilot display slots, from 0, whose labels (those of type 1) are listed.
    int labelSlots = kMaxDisplays;
    // "Distance to Bottom" and its read-out; without them the lines below them still step down
    // past the heading's place.
    bool distanceShown = true;
};

} // namespace freefall

// The world's state for one entry, reset at every entry.
struct FreeFallMission {
    freefall::StageState stages;
    int displayCount = 0;
    double spinnerPhase = 0.0;
    bool intact = true;
    double totalMass = 0.0;
    // The data panel's read-outs, made at the control ticks.
    std::string x, y, vx, vy, ax, ay, time, mass, distance;
    // The results.
    std::string peakLoading, elapsed, failed;
    bool passCodeWritten = false;
    std::unique_ptr<Sparkler> sparkler;
    struct Picture {
        Tarn::Image* image = nullptr;
        float scale = 0.0f;
    };
    std::array<Picture, 21> pictures;
};

struct MassMotion;

namespace freefall {
// The data panel's read-outs (x, y, vx, vy, ax, ay, time, mass) from the inputs just written
// (64 to 67, 254), the centre of mass's motion and the craft's clock.
void formatReadouts(FreeFallMission& w, const double* sensors, const MassMotion& cg,
                    double craftClock);
} // namespace freefall
