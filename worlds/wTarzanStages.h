#pragma once

// Espoo's level logic (worlds/wTarzanStages.cpp): the stage step, which follows the rings the
// hand catches through each challenge's stages (view moves, coaching texts, tokens, energy-bar
// layouts, the laser's aim), and the effect step, which runs what the stages armed (the start
// coaching, lasers and fireworks, balloon pumps, zapper switches, the token swap, the bungee and
// the timed stations).
//
// Both steps work on the world's state record, the hand as plain values and a port through which
// they reach the game (billboards, sounds, draws, the view, the craft), so that tests can run them
// against a recording port.

#include <string>
#include <vector>

class Billboard;

namespace tarzan {

struct WorldValues;

// The active hand as the level logic sees it this frame.
struct HandNow {
    double x = 0.0, y = 0.0, vx = 0.0, vy = 0.0, ax = 0.0, ay = 0.0;
    bool flying = true;
    int hold = -1;          // the ring held, or -1 - k for bar k (while not flying)
    bool massActive = true; // the hand's mass still acts in the craft
    double speed() const;
};

// The frame's moment: the run time, and during the fade-in how far it has gone.
struct Moment {
    double t = 0.0;
    bool fadingIn = false;
    double fadeElapsed = 0.0;
    double fadeLength = 0.0;
    int gamepadType = 0;
};

// An explosion's parameters in the order Explosion::initAtRest takes them.
struct Burst {
    double startRadius, endRadius, lifetime, particleRadius, imagePixels;
};
constexpr int kBurstParticles = 60;
constexpr double kBurstGravity = -4.0;
// The dot images of the bursts (indices into WorldValues::dots: DOTR, DOTY, DOTO, DOTG, DOTP,
// DOTB).
constexpr int kDotR = 0, kDotY = 1, kDotO = 2, kDotB = 5;

// What the level logic does to the game.
class LevelPort {
public:
    virtual ~LevelPort() = default;
    virtual Billboard& board(int k) = 0;
    virtual void play(const std::string& name, double volume) = 0;
    virtual void stop(const std::string& name) = 0;
    virtual void playGleeLong(double volume) = 0;
    virtual void playMumbleShort(double volume) = 0;
    virtual double uniform() = 0;
    virtual int intRange(int a, int b) = 0;
    virtual double floatRange(double a, double b) = 0;
    virtual void placeView(double zoom, double x, double y) = 0;
    // Explosion k set up at rest at (x, y) with the dot image and started at time t.
    virtual void burst(int k, int dot, const Burst& b, double x, double y, double t) = 0;
    // The hand lets go of the ring it holds (the frame's release routine).
    virtual void letGo(const HandNow& hand) = 0;
    virtual void chainOff(int chain) = 0;
    // Spring 2 of the craft: tied from the hand to the fixed point, drawn only, or let go.
    virtual void attachBungee(double x, double y, double stiffness, double damping) = 0;
    virtual void drawnOnlyBungee(double x1, double y1, double x2, double y2) = 0;
    virtual void detachBungee() = 0;
    // The zapper kills the hand at (x, y): the crash's record and the fade-out.
    virtual void killHand(double x, double y) = 0;
    virtual void print(const std::string& line) = 0;
    // Command real 100: the balloon hand's level, 0 empty to 1 full.
    virtual double& balloon() = 0;
};

// ---- The stage table ----

enum class StageEvent {
    Ring,  // the hand holds ring `index`
    Bar,   // the hand rides bar `index`
    Flies, // the hand flies
    Place, // the hand is above and right of (x, y) of the row's place
};

// Where a coaching line stands: a level position with a vertical offset.
enum class Spot { Hint1, Hint2, Cry, Cry2, Cry3 };
struct StageLine {
    const char* text;
    Spot spot;
    double dy;
    double scale;
    int font; // 0 "WhiteOnBlack18", 1 "WhiteOnBlack26"
};
struct StageShow {
    int first, last; // lines, from 1
    double duration;
};

// What a row does besides the stage and the view.
enum StageAct : unsigned {
    kClearTitle = 1u << 0,
    kSetHoldingRing1 = 1u << 1,
    kClearHoldingRing1 = 1u << 2,
    kArmPump = 1u << 3,
    kArmRing2 = 1u << 4,
    kArmRing3 = 1u << 5,
    kArmRing4 = 1u << 6,
    kArmRing5 = 1u << 7,
    kArmBungee = 1u << 8,
    kToken7 = 1u << 9,
    kToken6 = 1u << 10,
    kBarsLowerLeft = 1u << 11,
    kBarsUpperRight = 1u << 12,
    kMojo = 1u << 13,
    kArmGoing = 1u << 14,
    kClearBoard1 = 1u << 15,
    kClearBoard2 = 1u << 16,
    kTooFar = 1u << 17,
};

struct StageRow {
    int level;
    int from;
    StageEvent event;
    int index; // the ring or bar
    int to;
    bool moves = false;
    double viewX = 0.0, viewY = 0.0, viewZoom = 0.0;
    unsigned acts = 0;
    int board = 1; // the billboard of the lines
    std::vector<StageLine> lines;
    std::vector<StageShow> shows;
    double placeX = 0.0, placeY = 0.0;
};
const std::vector<StageRow>& stageTable();
// The first row of the level's stage that the hand's state matches; rows for a ring the level
// does not have never match. nullptr: no change.
const StageRow* matchStage(int level, int stage, const HandNow& hand, int ringCount);

// ---- Pure rules ----

// The present energy over the reference energy; 0 while no reference has been taken.
double energyFractionOf(const WorldValues& w, const HandNow& hand);

// The mojo texts for the energy fraction and the draw u: lines (scale each) and their stages.
struct MojoText {
    std::vector<StageLine> lines;
    std::vector<StageShow> shows;
};
MojoText mojoText(double fraction, double u);

// The energy bars' boxes (kinetic, potential, total: x from, x to, y from, y to) of the
// lower-left and upper-right layouts with the level's inset d.
struct BarBox {
    double x0, x1, y0, y1;
};
std::vector<BarBox> barLayout(bool lowerLeft, double d);

// The crossing of a value since the previous frame: the previous value is a value (above
// -9999.9) and the two lie on different sides of the level (or the new one on it).
bool crossed(double previous, double now, double level);

// The ramp value of an inflation (up) or deflation over its length at time s into it.
double ramp(double s, double length, bool up);

// ---- The two steps ----

// The stage step: the table, the per-frame rules, the laser's aim and the view move.
void updateStages(WorldValues& w, const HandNow& hand, const Moment& m, LevelPort& port);
// The effect step of the running frame and of the fade-in.
void updateEffects(WorldValues& w, const HandNow& hand, const Moment& m, LevelPort& port);

// The effects, one per level.
void effectsAhchoo(WorldValues& w, const HandNow& hand, const Moment& m, LevelPort& port);
void effectsGentoo(WorldValues& w, const HandNow& hand, const Moment& m, LevelPort& port);
void effectsGentooPaluu(WorldValues& w, const HandNow& hand, const Moment& m, LevelPort& port);
void effectsVoodoo(WorldValues& w, const HandNow& hand, const Moment& m, LevelPort& port);
void effectsBugaboo(WorldValues& w, const HandNow& hand, const Moment& m, LevelPort& port);
void effectsShampoo(WorldValues& w, const HandNow& hand, const Moment& m, LevelPort& port);

// A token taken out of play: no longer shown or collectable; it keeps its place in the count.
void takeTokenOut(WorldValues& w, int j);

} // namespace tarzan
