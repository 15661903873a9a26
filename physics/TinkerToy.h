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
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tarn {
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
    std::array<std::unique_ptr<Tarn::TriStrip>, physics::vectorDisplayMasses> massVelHead;
    std::array<std::unique_ptr<Tarn::TriStrip>, physics::vectorDisplayMasses> massVelShaft;
    std::array<std::unique_ptr<Tarn::TriStrip>, physics::vectorDisplayMasses> massAccHead;
    std::array<std::unique_ptr<Tarn::TriStrip>, physics::vectorDisplayMasses> massAccShaft;

    int nTrackers = 0;
    std::unique_ptr<TrackedPosition[]> trackers;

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
    void driveThrustSound();
    bool finishStep();
    // The solver's matrix J M^-1 J^T of every constraint row; the right-hand sides are the
    // caller's. Then the rows of the constraints that do not act are taken out; answers how
    // many are kept.
    void fillConstraintMatrix();
    int keepActingRows();
    // The solved forces onto the masses; in the k1 pass also each constraint's force and the
    // break test.
    void applyConstraintForces(int s, int k);
    // The pad acts: it and its carrying constraint are active.
    bool padCarried(const PortaPad& pad) const;
    void breakTest(TTConstraint& c, double lambda, double magnitude);
    void playImpactSound(double lostShare, double kineticBefore);
    // Removal of a mass by the contact pass: one death sound, intact cleared.
    void loseMass(int i);

    // Masses the running contact pass has removed, so that destroying the whole craft in the
    // same pass gives each mass one death sound.
    std::vector<unsigned char> lostInPass;
};
