#pragma once

#include "framework/ResourceManager.h"
#include "physics/LinAlgEq.h"
#include "physics/PhysicsConstants.h"
#include "physics/PortaPad.h"
#include "physics/TTConstraint.h"
#include "physics/TTMass.h"
#include "physics/TTSpringDamper.h"
#include "physics/TrackedPosition.h"
#include "toolkit/MxCrypt2.h"

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Tarn {
class Graphics;
class Image;
class TriStrip;
} // namespace Tarn

class BoundaryDef;
class CraftSounds;
class Random;
class ViewManager;
struct PilotItfBlock;

// One craft: point masses joined by constraints, spring-dampers, tracked positions and carried
// pads, grouped into up to 16 bodies, with one dense solver for the constraint forces. A world
// makes one when it is entered, fills it from a craft model file or in code, steps it once per
// frame, lets the game draw it and deletes it when it is left. The craft reads its commands from
// the world's pilot block and reports its state through queries and public fields that the
// worlds read directly.
//
// The craft owns its part arrays, the cipher and the solver; the boundary, view, sound tables,
// generator and pilot block belong to the world and the game and outlive it. Parts refer to
// masses by index and address, so the arrays are made once, when the craft is defined, and never
// resized while in use. The step's working data lives with the parts (state and derivative
// slots) and in the solver, sized when the constraints are made.
class TinkerToy {
public:
    TinkerToy(ViewManager* view, PilotItfBlock* pilot, BoundaryDef* boundary, CraftSounds* sound,
              Random* random);
    // Stops the thrust loop and releases everything, whether the craft was read from a file or
    // built in code.
    ~TinkerToy();
    TinkerToy(const TinkerToy&) = delete;
    TinkerToy& operator=(const TinkerToy&) = delete;

    // Stops the thrust loop when it plays; once the model file has been read to its end, also
    // releases every part and sets every count to 0.
    void clear();

    // Making the parts, for the definition operations and the model-file reader. Each replaces
    // what was made before. Every mass is made active, counted in the centre of mass, with its
    // index, the craft's view, boundary, generator and gravity. A negative count makes nothing
    // and answers false.
    bool makeMasses(int n);
    // n constraints with the craft's view and their indices, and the solver with one equation
    // per constraint (kept as it is for n = 0); gyros only for a positive gyro count.
    bool makeConstraints(int n, int gyroCount);
    bool makePortaPads(int n);

    // Bodies.
    // Mass and centre of mass of every body, active masses or not, with the console lines
    // "nBodies  " and "++++++ " for each body.
    void computeBodyMasses();
    // The same for one body, silently; a body outside 0..nBodies-1 does nothing.
    void computeBodyCG(int b);
    // Kinetic and potential energy (J) of the active masses of body b, potential measured from
    // energyRefHeight; a body outside 0..nBodies-1 leaves both outputs untouched.
    void getBodyEnergy(int b, double& kinetic, double& potential) const;
    // Mass-weighted position, velocity and acceleration of the body's active masses that count
    // in the centre of mass; also stores the body's mass and centre. A body without such mass
    // (or outside 0..nBodies-1) gives zeros with a message.
    void getCGDat(int b, double& x, double& y, double& vx, double& vy, double& ax, double& ay);
    // The largest speed of the body's active masses; 0 when there is none.
    double getBodyMaxSpeed(int b) const;
    // Turns every mass of the body about its centre of mass, anticlockwise by the angle (rad);
    // velocities are not turned.
    void rotateBody(int b, double angle);

    // Saved state: position and velocity of every mass, for worlds that replay or reset.
    void makeStateCopy();
    void restoreStateFromCopy();

    // The step. Advances the craft by dt seconds at the world time: the pilot's commands reach
    // the switched slots, actuators and trackers, a change of shape gives the craft an impulse
    // (momentumMap), masses, actuators and trackers take one classical fourth-order
    // Runge-Kutta step with the constraint forces solved at every stage, a fifth derivative
    // pass at the new state refreshes forces and tests breaks, the thrust loop follows the
    // thrust, and the contact pass meets the world. False once every mass is gone ("craft
    // destroyed"). The command reals are read afresh at every pass, so a pilot that does not
    // write between passes holds its commands through the step.
    bool step(double dt, double time);
    // The same step in four calls, so that a world can work on the craft between the stages
    // (and write new commands, which the next stage reads). It leaves out the debug banner, the
    // trackers and the fifth pass: after stage 4 the accelerations and constraint forces are
    // those of the last stage, and breaks are tested at the start of the next step.
    void stepStage1(double dt, double time);
    void stepStage2(double dt);
    void stepStage3(double dt);
    bool stepStage4(double dt, double time);
    // One derivative pass: every force at state slot s (0, or 1 for the stage state), the
    // constraint forces from the solver, and derivative slot k (0..3 for k1..k4) of every mass,
    // actuator and tracker. In the k1 pass each constraint records its force and breakable
    // constraints are tested.
    //
    // The whole step's first pass is the fifth pass of the step before, at the same state,
    // unless something it reads has changed since: the step then keeps that pass's results
    // instead of evaluating it again (see lastPassStillHolds).
    void computeDerivatives(int s, int k);
    // The impulse after a change of shape: velocities change so that every acting constraint's
    // rate error is zero, the kinetic energy of body 0 lost goes to impactEnergyLoss, and a
    // noticeable loss plays an impact sound.
    void momentumMap();

    // Contacts, mass loss and the intact test.
    // The craft against the world after a step: trigger patches, terrain, carried pads.
    void processContacts();
    // Removes mass i (counted also when it was already gone), with a death sound when asked.
    // Leaves intact as it is.
    void pruneMass(int i, bool withSound);
    // Removes every mass, one death sound each, and clears intact.
    void destroyCraft();
    // The thrust sums, and the thrust loop set to start at the next step.
    void enableThrustSound();
    // True at the first active mass; prints "Mass i inactive." for each lost one before it.
    bool anyMassActive() const;

    // Constraints.
    bool checkConstraint(int i) const;
    double getConstraintTravel(int i) const;
    void setConstraintMaxTravel(int i, double limit);
    // Stops it acting, without an impulse.
    void deactivateConstraint(int i);
    // A rod, servo or muscle set up afresh between masses m and n (two different masses).
    void reassignConstraint(int i, int m, int n);

    // Springs and tracked positions.
    void setNumberOfSprings(int n); // 1..4096
    void attachSpring(int s, int i, int j, double k, double c);
    void attachSpring(int s, int i, double x, double y, double k, double c);
    void attachSpringToPositionTracker(int s, int i, int t, double k, double c);
    void attachSpringFaux(int s, double x1, double y1, double x2, double y2);
    void detachSpring(int s);
    void getSpringEnergy(int s, bool& stretched, double& energy) const;
    void setSpringCompressionBumper(int s, double length, double stiffness);
    void setSpringImg(int s, Tarn::Image* image, int pixelLength, int pixelWidth, bool inFront,
                      double widthMetres);
    void setSpringImg(int s, const std::string& imageId, int pixelLength, int pixelWidth,
                      bool inFront, double widthMetres);
    void setNumberOfPositionTrackers(int n); // n >= 0
    // A dynamic tracker with gains |k| and |c|, driven by command real 4 over [-1, 1].
    void initPositionTracker(int t, double k, double c);
    // s = 0 at (x0, y0) and s = 1 at (x1, y1).
    void setPositionTrackerLinearTrajectory(int t, double x0, double x1, double y0, double y1);
    void getPositionTracked(int t, double& x, double& y) const;

    // Queries of single masses. A bad index prints "TinkerToy::<query>: index out of range: "
    // with it and answers 0 or false (getMassDat zeroes its outputs).
    double getMassVal(int i) const;
    // The pads' normal force on the mass at slot 0 while it is active, else 0.
    double getMassFNormal(int i) const;
    // Position and velocity at state slot s (0, or 1 for the stage state), acceleration from k1.
    void getMassDat(int s, int i, double& x, double& y, double& vx, double& vy, double& ax,
                    double& ay) const;
    // The same six values in one record.
    MassMotion getMassMotion(int s, int i) const;
    bool checkMassActive(int i) const;

    // Changes between steps; each takes effect at once. A bad index prints one line and changes
    // nothing.
    // The craft's gravity and every mass's (m/s^2 along y, negative pulls down).
    void setGravity(double g);
    void resetMassVal(int i, double m); // m >= 0.0001 kg
    void shiftMassTo(int i, double x, double y);
    // Masses first..last (first < last) move rigidly so that mass mIdx of the range lands on
    // (x, y); velocities stay.
    void shiftMassRangeTo(int mIdx, int first, int last, double x, double y);
    void activateMass(int mIdx);         // active and counted in the centre of mass
    void deactivateMass(int mIdx);       // neither
    void removeMassFromCGCalc(int mIdx); // keeps acting, no longer counted
    // Balloons only; other masses are left alone. A negative buoyancy gives 0.
    void setBalloonMaxBuoyancy(int i, double b);
    void setBalloonWobbleDat(int i, int channel, double amplitude, double phase);

    // Drawing, once per frame between the world's scene and its overlay, at fixed depths:
    // constraints and the springs behind the masses at 0.53, carried pads at 0.54, masses at
    // 0.55, the springs in front and the centre-of-mass marker of body 0 at 0.56, then the
    // marker's arrows and the arrows of masses 0..15 at 0.57. The depth in force before is
    // restored.
    void draw(Tarn::Graphics& g);
    // One arrow of the craft's displays: vector v times scale long, starting `offset` metres
    // from the origin out along v, as a chevron head and a shaft 0.18 m wide, strips at the
    // given depth. Nothing when it would be shorter than 3 % of the offset.
    void drawArrow(Tarn::Graphics& g, double scale, float depth, Vec2 v, Vec2 origin, double offset,
                   Tarn::TriStrip* head, Tarn::TriStrip* shaft) const;

    // Display set-ups: the centre-of-mass marker and its arrows, and arrows of masses 0..15.
    // Strips are made here, once, so drawing allocates nothing.
    void setCGImage(Tarn::Image* image, double pixels, double metres);
    // Arrows coloured by components 0..255 with a scale (m per unit) above 0, behind the switch,
    // which is turned on; components draws the x and y parts apart. A bad value prints
    // "TinkerToy::displayCGVel: unable to initialize." (or displayCGAcc) and sets up nothing.
    void displayCGVel(unsigned char* vectorSwitch, int red, int green, int blue, bool components,
                      double scale);
    void displayCGAcc(unsigned char* vectorSwitch, int red, int green, int blue, bool components,
                      double scale);
    void displayMassVel(int i, double scale);
    void displayMassAcc(int i, double scale);
    // Only an arrow that was set up can be switched.
    void switchDisplayVelVector(int i, bool on);
    void switchDisplayAccVector(int i, bool on);

    // Building a craft in code, in this order: setNumberOfMasses; per mass defineMass and at
    // most one type (thruster, pad, roller, balloon, indestructible) and its images; bodies with
    // defineBodies and shiftBodyPointTo; showCG; finishDefinition; setNumberOfConstraints; per
    // constraint its type, then image, force limits and gyro; initPortaPads and connectPortaPad;
    // associateMassWithGyro after the constraints. Every operation checks all it is given before
    // it changes anything and reports a problem as one line "TinkerToy::<operation>: ...".
    // Masses and constraints are made once: a second call is refused, since the parts already
    // made point at them.
    void setNumberOfMasses(int n);
    void defineMass(int i, const std::string& imageId, bool eyes, double mass, double x, double y,
                    double radius, double pixels, double metres);
    void setMassAuxImage(int i, const std::string& imageId, double pixels, double metres);
    void setMassImageIdx(int i, int slot);
    // Optional flame images of setThrusterParams, one entry per thruster.
    struct ThrusterFlames {
        std::span<const std::string> nozzleIds;
        std::span<const std::string> flameIds;
        std::span<const double> nozzlePixels;
        std::span<const double> nozzleMetres;
        std::span<const double> flameWidthPixels;
        std::span<const double> flameLengthPixels;
        std::span<const double> flameLengthMetres;
    };
    // Mass i becomes a thruster mass of n thrusters, each with a direction (rad, snapped by
    // snapThrustAngle), an absolute flag (0: turns with the mass's gyro), a map (2 two-way,
    // else one-way), a maximum thrust (N), a sign (above 0 gives +1, else -1) and a command
    // channel; every list holds n entries.
    void setThrusterParams(int i, int n, std::span<const double> angle,
                           std::span<const int> absolute, std::span<const int> mapType,
                           std::span<const double> maxThrust, std::span<const double> sign,
                           std::span<const int> channel, const ThrusterFlames* flames = nullptr);
    void setSpringPadParams(int i, double stiffness, double damping);
    void setSpringPadRollerParams(int i, double stiffness, double damping);
    void setBalloonParams(int i, const std::string& imageId, int channel, double maxBuoyancy,
                          double maxRadius, double pixels);
    void setMassIndestructible(int i);
    // n bodies (at most 16), body b the masses first[b]..last[b].
    void defineBodies(int n, std::span<const int> first, std::span<const int> last);
    // Moves body b rigidly so that its mass p lands on (x, y).
    void shiftBodyPointTo(int b, int p, double x, double y);
    // The marker, and with a mode above 0 its velocity or acceleration arrow (mode 2: as
    // components).
    void showCG(const std::string& imageId, int velMode, int velRed, int velGreen, int velBlue,
                int accMode, int accRed, int accGreen, int accBlue, double pixels, double metres,
                double velScale, double accScale);
    // Body sums, each body's initial mass, and the thrust sums with the thrust loop enabled.
    void finishDefinition();
    void setNumberOfConstraints(int n, int gyroCount);
    void setConstraintConstLength(int c, int iA, int iB);
    void setConstraintVarLength(int c, int iA, int iB, int channel, double lMin, double lMax,
                                double stiffness, double damping);
    void setConstraintImage(int c, const std::string& imageId, int lengthPixels, int widthPixels);
    void setConstraintMaxForceAbsolute(int c, double tension, double compression);
    void addGyroToConstraint(int c, int g);
    void associateMassWithGyro(int m, int g);
    // A slot through mass m along the angle, held on a grip while switch byte `channel` is set.
    void setConstraintSlotSwitched(int c, int m, double angle, int channel);
    // Two carried pads, connected by connectPortaPad.
    void initPortaPads();
    void connectPortaPad(int p, int iA, int iB, int c, const std::string& imageId, int lengthPixels,
                         int thicknessPixels, double length, double thickness);
    // A thruster angle within 0.001 rad of +-1.5708 or +-3.1416 becomes +-pi/2 or +-pi exactly.
    static double snapThrustAngle(double angle);
    // Image slots of a mass besides its own picture in slot 0; a balloon's picture is 2 m
    // across at full size and shrinks with the balloon.
    static constexpr int balloonImageSlot = TTMass::balloonSlot;
    static constexpr int auxImageSlot = 5;
    static constexpr double balloonImageMetres = 2.0;
    // Thrusters built in code or read from a file reach their maximum thrust at a command of 1.
    static constexpr double thrustFullScaleShare = 1.0;

    // The craft model file (".ttm"): reads the file at path into this newly constructed craft,
    // placed at (x, y) and turned by the angle (rad) as the file asks. True when its "END:" line
    // is reached. A missing body, balloon or pad line fails through modelFileError; every other
    // problem fails without a message. Either way modelFailure says what and on which line.
    bool readModelFile(const std::string& path, double x, double y, double angle);
    // Prints the message and "Press q to quit", waits for one character that is not white space
    // (end of input counts as one), and answers false.
    bool modelFileError(const std::string& message);

    // The image of a resource id, through imageLookup; none when there is no lookup or no such
    // image.
    Tarn::Image* findImage(const std::string& id) const;

    BoundaryDef* boundary;
    ViewManager* view;
    MxCrypt2 cipher;
    CraftSounds* sound; // none: silent
    Random* random;
    bool modelRead = false;
    PilotItfBlock* pilot;
    // The pilot's display switches, taken from the pilot block: thruster arrows, and the
    // velocity and acceleration arrows of masses and of the centre of mass.
    unsigned char* thrustArrowFlag = nullptr;
    unsigned char* vectorFlag = nullptr;
    // Turns image resource ids into images: by default the environment's resources.
    std::function<Tarn::Image*(const std::string&)> imageLookup = Tarn::getImage;

    int nMasses = 0;
    std::unique_ptr<TTMass[]> masses;
    bool lethalContact = false; // any chain contact of a mass other than mass 0 removes it

    int nBodies = 0;
    std::array<int, physics::maxBodies> bodyFirst{}; // first and last mass of each body,
    std::array<int, physics::maxBodies> bodyLast{};  // both included
    int debugLevel = -1;
    double time = 0.0; // s: time given to the current step
    std::array<double, physics::maxBodies> bodyMass{};
    std::array<double, physics::maxBodies> bodyMassInitial{};
    std::array<double, physics::maxBodies> bodyCGx{};
    std::array<double, physics::maxBodies> bodyCGy{};
    int nMassesLost = 0;
    double maxStressRatio = 0.0; // largest force-to-limit ratio of a breakable constraint so far
    int nLiftOffs = 0;
    int nLandContacts = 0;
    int nLandContactsPrev = 0;
    // The worlds' own bookkeeping; the craft never reads them.
    std::array<double, 16> auxValues{};
    std::array<double, 16> auxTimes{};
    bool intact = true;
    // Set when a step met a state that is not finite: the step reported it once and left the
    // state as it was before, and from then on the craft no longer moves (intact is cleared).
    bool stalled = false;

    int nConstraints = 0;
    std::unique_ptr<TTConstraint[]> constraints;
    LinAlgEq solver{3};
    double errorGain = physics::errorGain;
    double rateGain = physics::rateGain;
    double impactEnergyLoss = 0.0; // J of body 0 lost in the last impulse
    bool emotiveImpacts = false;

    int nSprings = 0;
    std::unique_ptr<TTSpringDamper[]> springs;
    int nPortaPads = 0;
    std::unique_ptr<PortaPad[]> portaPads;
    int nGyros = 0;
    std::unique_ptr<GyroSensor[]> gyros;

    bool thrustSound = false;   // the thrust loop follows the thrust
    bool thrustSoundOn = false; // the thrust loop has been started
    double maxThrustSum = 0.0;  // N
    double thrustSum = 0.0;     // N
    double energyRefHeight = 0.0;
    double gravity = 0.0; // m/s^2 along y, negative pulls down

    // The centre-of-mass marker and its arrows.
    bool cgShown = false;
    Tarn::Image* cgImage = nullptr;
    float cgImageScale = 1.0f;
    bool cgVelShown = false;
    bool cgAccShown = false;
    float cgVelScale = 1.0f;
    float cgAccScale = 1.0f;
    bool cgVelComponents = false;
    bool cgAccComponents = false;
    unsigned char* cgVectorSwitch = nullptr;
    std::uint32_t cgVelColour = 0; // ARGB
    std::uint32_t cgAccColour = 0;
    // Per display two arrows (the second draws the y component), each a head strip of 6
    // vertices and a shaft strip of 4.
    std::array<std::unique_ptr<Tarn::TriStrip>, 2> cgVelHead;
    std::array<std::unique_ptr<Tarn::TriStrip>, 2> cgVelShaft;
    std::array<std::unique_ptr<Tarn::TriStrip>, 2> cgAccHead;
    std::array<std::unique_ptr<Tarn::TriStrip>, 2> cgAccShaft;

    // Velocity and acceleration arrows of masses 0..15 that the worlds switch on.
    std::array<bool, physics::vectorDisplayMasses> massVelShown{};
    std::array<bool, physics::vectorDisplayMasses> massAccShown{};
    std::array<float, physics::vectorDisplayMasses> massVelScale{};
    std::array<float, physics::vectorDisplayMasses> massAccScale{};
    static constexpr std::uint32_t massVelColour = 0xFF00FFFF; // opaque cyan
    static constexpr std::uint32_t massAccColour = 0xFFFF00FF; // opaque magenta
    std::array<std::unique_ptr<Tarn::TriStrip>, physics::vectorDisplayMasses> massVelHead;
    std::array<std::unique_ptr<Tarn::TriStrip>, physics::vectorDisplayMasses> massVelShaft;
    std::array<std::unique_ptr<Tarn::TriStrip>, physics::vectorDisplayMasses> massAccHead;
    std::array<std::unique_ptr<Tarn::TriStrip>, physics::vectorDisplayMasses> massAccShaft;

    int nTrackers = 0;
    std::unique_ptr<TrackedPosition[]> trackers;

    // The step computed the plain way, for checking the usual one against: every derivative
    // pass evaluated afresh, the solver's matrix built over every pair of constraints and
    // eliminated without skipping zeros. The state after every step is the same either way, to
    // the last bit.
    bool plainStep = false;
    // Derivative passes evaluated since the craft was made (a kept pass is not counted).
    long derivativePasses = 0;

    // The quit prompt of a failed model file reads its character here; none reads standard
    // input. Without quitPrompt (a tool with no one at the keyboard) only the message is printed.
    std::istream* quitKeys = nullptr;
    bool quitPrompt = true;
    // Why the last readModelFile failed, with the file's line number ("" after a success).
    std::string modelFailure;

private:
    bool validBody(int b) const { return b >= 0 && b < nBodies; }
    bool validMass(int i) const { return i >= 0 && i < nMasses; }
    bool validSpring(int s) const { return s >= 0 && s < nSprings; }
    bool validTracker(int t) const { return t >= 0 && t < nTrackers; }
    bool validConstraint(int i) const { return i >= 0 && i < nConstraints; }
    // The body's mass range held inside the mass array.
    int bodyBegin(int b) const;
    int bodyEnd(int b) const;
    void releaseParts();

    // The step's parts.
    // The step's time for the craft and every mass; eyes blink by it.
    void startStep(double time);
    // Switch bytes, actuator commands and reassigned constraints; answers whether the craft
    // changed shape.
    bool commandConstraints();
    void commandTrackers();
    // Stage state = state + h k for every active mass, dynamic actuator and, when asked,
    // dynamic tracker.
    void advanceStage(double h, int k, bool withTrackers);
    // State += dt/6 (k1 + 2 k2 + 2 k3 + k4) likewise; actuators add their travel.
    void integrate(double dt, bool withTrackers);
    // Answers whether integrate would leave every moving state finite.
    bool integrationFinite(double dt, bool withTrackers) const;
    // Whether any mass is active, without the intact test's lines.
    bool anyMassStillActive() const;
    void driveThrustSound();
    bool finishStep();
    // The solver's matrix J M^-1 J^T of every constraint row; the right-hand sides are the
    // caller's. Then the rows of the constraints that do not act are taken out; answers how
    // many are kept.
    void fillConstraintMatrix();
    int keepActingRows();
    // The coupled pairs of constraint rows for fillConstraintMatrix, found afresh when a row's
    // masses have changed since they were found.
    void findCoupledRows();
    // The derivative pass itself.
    void derivativePass(int s, int k);
    // The pass reuse. recordPassInputs keeps what the fifth pass read; lastPassStillHolds
    // answers, at the start of the next step, whether all of it is still the same to the last
    // bit, so that the pass's results can stand for that step's first pass. Only passes that
    // read nothing beyond what is kept are reused: none with springs attached, a dynamic
    // tracker, a carried pad, an active spring pad (which reads the terrain) or debug dumps.
    void recordPassInputs();
    bool lastPassStillHolds() const;
    bool passReadsOnlyKept() const;
    template <class Visit> void visitPassInputs(Visit&& visit) const;

    // The solved forces onto the masses; in the k1 pass also each constraint's force and the
    // break test.
    void applyConstraintForces(int s, int k);
    // The solver's system and the masses' state at slot s, once per craft.
    void reportNonFiniteSolution(int s);
    bool nanReported = false;
    // The pad acts: it and its carrying constraint are active.
    bool padCarried(const PortaPad& pad) const;
    void breakTest(TTConstraint& c, double lambda, double magnitude);
    void playImpactSound(double lostShare, double kineticBefore);
    // Drawing of the marker with its arrows, and of the arrows of masses 0..15.
    void drawCentreOfMass(Tarn::Graphics& g);
    void drawVectorPair(Tarn::Graphics& g, double scale, bool components, Vec2 v, Vec2 origin,
                        double offset, const std::array<std::unique_ptr<Tarn::TriStrip>, 2>& head,
                        const std::array<std::unique_ptr<Tarn::TriStrip>, 2>& shaft) const;
    void drawMassArrows(Tarn::Graphics& g) const;
    // Removal of a mass by the contact pass: one death sound, intact cleared.
    void loseMass(int i);

    // The pairs (i < j) of constraint rows that share a mass, and each row's masses when they
    // were found.
    std::vector<std::array<int, 2>> coupledRows;
    std::vector<std::array<const TTMass*, 2>> coupledRowMasses;
    // The matrix entries that can be non-zero: rows i and j (i <= j) and the masses they share,
    // as the index of each in row i (a) and in row j (b).
    struct Coupling {
        int i = 0;
        int j = 0;
        int terms = 0;
        std::array<std::uint8_t, 4> a{};
        std::array<std::uint8_t, 4> b{};
    };
    std::vector<Coupling> couplings;
    // What the last fifth pass read, while its results still stand (passKept); a break in the
    // pass changes what the next one reads, so it keeps nothing.
    std::vector<std::uint64_t> passInputs;
    std::array<double, physics::commandChannels> passCommands{};
    bool passKept = false;
    bool passBroke = false;
};
