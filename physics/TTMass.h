#pragma once

#include "physics/PhysicsConstants.h"
#include "physics/Vec2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Tarn {
class Graphics;
class Image;
class TriStrip;
} // namespace Tarn

class BdyGrip;
class BoundaryDef;
class Random;
class ViewManager;
struct PilotItfBlock;

// A gyro: measures the angle of the rod that carries it, relative to the rod's angle when the
// gyro was attached, and the rod's turn rate. The rod keeps it up to date; masses that follow
// it turn their relative thrusters, body image and eyes with it.
struct GyroSensor {
    bool active = false; // attached to a rod that acts
    double offset = 0.0; // rad: the rod's angle when attached
    double angle = 0.0;  // rad: rod angle - offset
    double rate = 0.0;   // rad/s
};

// One thruster of a mass: maps one command real of the pilot block linearly onto a thrust along
// its direction.
struct ThrustChannel {
    enum MapType { oneWay = 1, twoWay = 2 };

    // One-way map of the given sign and maximum thrust; full scale is the thrust drawn at full
    // flame length, as a share of the maximum. A sign of 0 or a maximum of 0 or below maps every
    // command to no thrust.
    void setLinMap(double maxThrust, double fullScaleShare, double sign);
    // Takes the command u (held to [-1, 1]) and sets the thrust from the map.
    void update(double u);

    int channel = 0;        // command real that drives it, 0..127
    double direction = 0.0; // rad from +x, anticlockwise
    bool absolute = false;  // the direction does not turn with the mass's gyro
    double maxThrust = 1.0; // N at full command
    double fullScale = 1.0; // N drawn at full flame length
    double sign = 0.0;      // +1 or -1 once a map is set; 0 gives no thrust
    int mapType = oneWay;   // any value but oneWay and twoWay gives no thrust
    double input = 0.0;     // the last command
    double thrust = 0.0;    // N; negative only for a two-way map

    // Drawing: nozzle and flame, and the thrust arrow behind the pilot's switch.
    bool hasFlame = false;
    Tarn::Image* nozzleImage = nullptr;
    float nozzleScale = 1.0f;
    Tarn::Image* flameImage = nullptr;
    float flameWidthScale = 1.0f;
    float flameLengthScale = 1.0f;
    double flameLength = 0.0; // m at full scale
    double flameOffset = 0.0; // m beyond the mass's edge: a quarter of the nozzle size
    bool hasArrow = false;
    unsigned char* arrowFlag = nullptr;
    Tarn::Image* arrowHeadImage = nullptr;
    float arrowHeadScale = 1.0f;
    Tarn::Image* arrowShaftImage = nullptr;
    float arrowShaftWidthScale = 1.0f;
    double arrowShaftLength = 0.0; // m at full scale: four radii of the mass
    float arrowShaftLengthScale = 1.0f;
    double arrowOffset = 0.0; // m: a quarter of the head size
};

// The state of a mass at one state slot: position (m) and velocity (m/s).
struct MassState {
    double x = 0.0;
    double y = 0.0;
    double vx = 0.0;
    double vy = 0.0;
};

// A mass's position, velocity and acceleration together, in the order the pilot's sensor items
// list them.
struct MassMotion {
    double x = 0.0;
    double y = 0.0;
    double vx = 0.0;
    double vy = 0.0;
    double ax = 0.0;
    double ay = 0.0;
};

// One derivative slot of a mass: velocity and acceleration (m/s^2).
struct MassRate {
    double vx = 0.0;
    double vy = 0.0;
    double ax = 0.0;
    double ay = 0.0;
};

// One point mass of a craft: its state for the fourth-order Runge-Kutta step, its force
// accumulators, its kind (plain, thruster, spring pad, roller, balloon, indestructible) with the
// parameters of that kind, and how it looks. The craft owns an array of them, gives each its
// index, view, boundary and generator, and addresses them by index.
//
// State slot 0 is the state proper (x, y, vx, vy); slot 1 (stage) is where the stages of a step
// are evaluated; the derivative slots k[0..3] are k1..k4, and after a whole step k[0] holds the
// derivatives at the new state.
class TTMass {
public:
    TTMass();
    ~TTMass();
    TTMass(const TTMass&) = delete;
    TTMass& operator=(const TTMass&) = delete;

    // Set-up. A refused value prints "TTMass::<operation>: ..." and changes nothing, unless said.
    void setMass(double m);   // m > 0
    void setRadius(double r); // r >= 0; a negative radius is ignored silently
    // A thruster mass with n fresh thrusters (1..4); replaces earlier thrusters.
    void setTypeThruster(int n);
    // Thruster i's direction; a relative one (absolute false) turns with the mass's gyro.
    void setThrustDirection(int i, double angle, bool absolute);
    void setThrust1WayLinMap(int i, double sign, double maxThrust, double fullScaleShare);
    void setThrust2WayLinMap(int i, double sign, double maxThrust, double fullScaleShare);
    // Channel 0..127; any other channel is ignored.
    void setThrustChannel(int i, int channel);
    // Spring pads push back with a stiffness (N/m) above 0 and a damping (N s/m) of 0 or more.
    void setTypeSpringPad(double stiffness, double damping);
    void setTypeSpringPadRoller(double stiffness, double damping);
    void setTypeBalloon();
    // Level held to [0, 1]: sets the buoyancy and the drawn balloon radius.
    void setBuoyancyLevel(double level);
    void setMaxBuoyancy(double b);      // held to [0, 9999.9]
    void setBuoyChannel(int channel);   // outside 0..127: a message and channel 0
    void setBalloonMaxRadius(double r); // r >= 0; a negative radius is ignored silently
    void setBalloonWobbleDat(double amplitude, double phase, int channel);
    // Follows a gyro (at most 7).
    void addGyroSensor(GyroSensor* gyro);
    // Asks the boundary's grips in order to take constraint id at this mass's position; the
    // first that takes it is returned. False when none does (or there is no boundary).
    bool findGrip(int constraintId, BdyGrip*& grip);

    // Looks: image slots, eyes, flames and arrows.
    void setImage(int slot, Tarn::Image* image, double pixels, double metres);
    void setImageIdx(int slot);
    // Eyes that blink and look where the mass goes, drawn with the images of the resources
    // eyeOpenId, eyeClosedId and pupilId; the body image turns with the gyro.
    void setPokey(Tarn::Image* eyeOpen, Tarn::Image* eyeClosed, Tarn::Image* pupil);
    static constexpr const char* eyeOpenId = "IMAGE_EYE_OPEN";
    static constexpr const char* eyeClosedId = "IMAGE_EYE_CLOSED";
    static constexpr const char* pupilId = "IMAGE_EYE_PUPIL";
    void setThrusterParams(int i, Tarn::Image* nozzle, Tarn::Image* flame, double nozzlePixels,
                           double nozzleMetres, double flameWidthPixels, double flameLengthPixels,
                           double flameLengthMetres);
    void setThrusterArrow(int i, Tarn::Image* head, Tarn::Image* shaft, double headPixels,
                          double headMetres, double shaftPixels, unsigned char* flag);
    // Arrows of the velocity and of the acceleration behind the pilot's switch: colour
    // components 0..255, scale in metres of arrow per unit (> 0).
    void displayVelocityVector(unsigned char* flag, int red, int green, int blue, float scale,
                               bool components);
    void displayAccelerationVector(unsigned char* flag, int red, int green, int blue, float scale,
                                   bool components);

    // Draws the mass in world coordinates through the view, at the depth the craft has set: for
    // each thruster its thrust arrow (behind the pilot's switch), its flame stretched with the
    // thrust and its nozzle; the body image of slot imageIdx at slot 0's scale; a balloon's
    // bubble; the eyes with their pupils; then the velocity and acceleration arrows behind
    // vectorFlag, at depth 0.7. A lost mass, or one without an image in slot 0, draws nothing.
    void draw(Tarn::Graphics& g) const;
    // One arrow of a vector display: vector v times scale (m per unit) long from the rim, out
    // along v, as a line-strip head and shaft at the given depth. Nothing when it would be
    // shorter than 3 % of the radius.
    void drawVector(Tarn::Graphics& g, float scale, float depth, Vec2 v, Tarn::TriStrip* head,
                    Tarn::TriStrip* shaft) const;

    // Queries.
    // The first gyro the mass follows that is active, or none: relative thrusters, the body
    // image and the eyes turn with its angle.
    const GyroSensor* activeGyro() const;
    double getMaxThrustSum() const; // N; 0 for a mass that is not a thruster
    double getThrustSum() const;    // N
    // The command channel of thruster i, or -1 with a message for a thruster it does not have.
    int getThrustChannel(int i) const;
    // The state at slot s: slot 0 for s = 0, the stage state otherwise.
    MassState stateAt(int s) const { return s == 0 ? MassState{x, y, vx, vy} : stage; }

    // The step's work on one mass. applyCommands reads the pilot's command reals: every
    // thruster's command, a balloon's level and its wobble angle.
    void applyCommands(const PilotItfBlock& pilot);
    // Clears the force accumulators and adds gravity, thrust, terrain pad forces and buoyancy
    // at state slot s (0 or 1).
    void calcExternalForces(int s);
    // Derivative slot k (0..3) from state slot s: velocity, and acceleration from all forces.
    void calcAccelerations(int s, int k);
    // Blink timing at the mass's time: a blink starts once nextBlink has passed and lasts
    // blinkLength; the next comes |3 g + 8| seconds later (g a standard normal draw of the
    // generator), and a uniform draw picks which eye, if any, stays open in it (one in five is
    // a wink).
    void updateEyes();

    // Saved copy of slot 0, for worlds that replay or reset a flight.
    void makeStateCopy();
    // False, with a message, when there is no copy to restore.
    bool restoreStateFromCopy();

    // State slot 0.
    double x = 0.0;
    double y = 0.0;
    double vx = 0.0;
    double vy = 0.0;
    MassState stage;             // state slot 1
    std::array<MassRate, 4> k{}; // derivative slots k1..k4
    Vec2 fExt;                   // N: gravity, thrust, pad and carried-pad forces, buoyancy
    Vec2 fCon;                   // N: constraint forces
    Vec2 fSpring;                // N: spring-damper forces
    double frictionForce = 0.0;  // N along the contact tangent, from the last pad contact at slot 0
    double normalForce = 0.0;    // N: pad normal forces at slot 0

    bool active = false;
    bool inCG = false; // counted in the craft's centre of mass
    int type = physics::massType::plain;
    int id = -1;       // index in the craft
    double time = 0.0; // s: the time of the current step
    ViewManager* view = nullptr;
    BoundaryDef* boundary = nullptr;
    Random* random = nullptr;

    // Saved copy of slot 0.
    MassState saved;
    bool savedValid = false;

    double mass = 1.0;    // kg
    double gravity = 0.0; // m/s^2 along y, negative pulls down
    double radius = 1.0;  // m: contact radius and drawing size
    double balloonRadius = 0.0;

    int nThrusters = 0;
    int maxThrusters = physics::maxThrusters;
    std::vector<ThrustChannel> thrusters;
    bool relativeThrust = false; // some thruster turns with the mass's first active gyro

    int nGyros = 0;
    std::array<GyroSensor*, physics::massGyroSlots> gyros{};

    double padStiffness = 0.0; // N/m
    double padDamping = 0.0;   // N s/m
    double padFriction = physics::padFriction;
    double padSlideSpeed = physics::padSlideSpeed;
    double padViscosity = physics::padViscosity;

    double buoyancy = 0.0; // N upwards
    double maxBuoyancy = physics::balloonMaxBuoyancy;
    int buoyChannel = 0;
    double balloonMaxRadius = 1.0; // m
    int wobbleChannel = -1;        // -1: none
    double wobbleAmplitude = 0.0;
    double wobblePhase = 0.0;
    double wobbleInput = physics::wobbleNone; // rad

    // Images: slot 0 is the mass's own picture, slot 1 a balloon's.
    static constexpr int balloonSlot = 1;
    int nImages = physics::massImageSlots;
    std::array<Tarn::Image*, physics::massImageSlots> imageIds{};
    std::array<float, physics::massImageSlots> imageScales{};
    std::array<bool, physics::massImageSlots> imageSet{};
    int imageIdx = -1; // slot shown; -1 none
    bool rotateWithToy = false;

    // Eyes.
    bool hasEyes = false;
    Tarn::Image* eyeOpenImage = nullptr;
    Tarn::Image* eyeClosedImage = nullptr;
    Tarn::Image* pupilImage = nullptr;
    bool blinking = false;
    int look = 0; // eye that stays open in a blink: 0 neither, 1 the first, 2 the second
    double nextBlink = -1.0;
    double blinkLength = physics::blinkLength;
    double pupilSpeed = physics::pupilSpeed;

    // Velocity and acceleration arrows. Each arrow is a head strip (3 vertices) and a shaft
    // strip (2 vertices); the second pair draws the y arrow of a components display.
    unsigned char* vectorFlag = nullptr;
    bool velShown = false;
    float velScale = 1.0f;
    bool velComponents = false;
    std::uint32_t velColour = 0;
    bool accShown = false;
    float accScale = 1.0f;
    bool accComponents = false;
    std::uint32_t accColour = 0;
    std::array<std::unique_ptr<Tarn::TriStrip>, 2> velHead;
    std::array<std::unique_ptr<Tarn::TriStrip>, 2> velShaft;
    std::array<std::unique_ptr<Tarn::TriStrip>, 2> accHead;
    std::array<std::unique_ptr<Tarn::TriStrip>, 2> accShaft;

private:
    void drawThruster(Tarn::Graphics& g, const ThrustChannel& t, double craftAngle) const;
    void drawBalloon(Tarn::Graphics& g) const;
    void drawEyes(Tarn::Graphics& g, float bodyScale, double bodyAngle) const;
    void drawVectorDisplay(Tarn::Graphics& g, float scale, bool components, Vec2 v,
                           const std::array<std::unique_ptr<Tarn::TriStrip>, 2>& head,
                           const std::array<std::unique_ptr<Tarn::TriStrip>, 2>& shaft) const;
    bool thrusterIndexOk(int i, const char* method) const;
    void setThrustLinMap(int i, double sign, double maxThrust, double fullScaleShare, int mapType,
                         const char* method);
    void addPadContactForces(int s, const MassState& st);
    bool setUpVector(const char* method, unsigned char* flag, int red, int green, int blue,
                     float scale, bool components,
                     std::array<std::unique_ptr<Tarn::TriStrip>, 2>& head,
                     std::array<std::unique_ptr<Tarn::TriStrip>, 2>& shaft, std::uint32_t& colour);
};
