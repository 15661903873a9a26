#pragma once

#include "physics/PhysicsConstants.h"
#include "physics/TTMass.h"
#include "physics/Vec2.h"

#include <array>

namespace Tarn {
class Graphics;
class Image;
} // namespace Tarn

class BdyGrip;
class ViewManager;
struct GyroSensor;

// One holonomic constraint of a craft between one or two masses: a rigid rod, a servo actuator
// whose length follows a command, a one-way muscle, or a slot that holds a mass on a line (fixed
// where it was made, or through a grip of the world while the pilot's switch holds it).
//
// Each constraint supplies one row of the craft's solver: its Jacobian entries jac[0] (first
// mass) and jac[1] (second mass), its position error c, its rate error cDot and the
// velocity-product term quadTerm of its second derivative, so that
//   C'' = jac[0] . a_A + jac[1] . a_B + quadTerm.
// The craft's step assembles the rows into the solver and applies the forces lambda jac.
//
// Servos and muscles carry an actuator coordinate q with its own state slots and derivative
// slots, integrated by the step with the masses: q'' = -damping q' - stiffness (q - u).
class TTConstraint {
public:
    enum Type { unset = -1, rod = 1, fixedSlot = 2, switchedSlot = 3, servo = 4, muscle = 5 };

    // The actuator coordinate and its rate at one slot.
    struct ActuatorRate {
        double qDot = 0.0;
        double qDDot = 0.0;
    };

    // Set-up; each refuses with "TTConstraint::<operation>: ..." and changes nothing unless said.
    // A rod of the masses' present distance.
    void setTypeConstLength(TTMass* a, TTMass* b);
    // A servo between lMin and lMax (lMin < lMax) driven by command real `channel`; its length
    // follows L = (lMin + lMax)/2 + q (lMax - lMin)/2. It starts at q matching the present
    // distance, which must lie between the two lengths.
    void setTypeVarLength(TTMass* a, TTMass* b, int channel, double lMin, double lMax,
                          double stiffness, double damping);
    // A muscle: like a servo, but its length L = lMax - q (lMax - lMin) only shortens with the
    // size of the command, whatever its sign.
    void setTypeMuscleLength(TTMass* a, TTMass* b, int channel, double lMin, double lMax,
                             double stiffness, double damping);
    // A slot through the mass along the angle. A switch channel of 0 or more makes a switched
    // slot, idle until the pilot's switch byte closes it on a grip; a negative channel makes a
    // fixed slot that holds the mass on the line through where it is now.
    void setTypeFixedSlot(TTMass* m, double angle, int switchChannel);
    // Breakable: the step breaks it beyond |tension| pulling or |compression| pushing (N).
    void setMaxForceAbsolute(double tension, double compression);
    // A rod that acts can carry one gyro; it becomes active with the rod's present angle.
    void addGyroSensor(GyroSensor* gyro);
    // Picture stretched along the constraint; nothing while the type is unset.
    void setImage(Tarn::Image* image, int lengthPixels, int widthPixels);
    // A rod, servo or muscle set up afresh between two other masses (rest length and q from
    // their present distance); the next step gives the craft an impulse for the change.
    void reassign(TTMass* a, TTMass* b);

    // Acts: the flag, and for a rod, servo or muscle also both masses active.
    bool isActive() const {
        // One without a type (a reassignment refused) has no row to give.
        if (!active || type == unset) {
            return false;
        }
        if (type == rod || type == servo || type == muscle) {
            return massA != nullptr && massB != nullptr && massA->active && massB->active;
        }
        return true;
    }
    // The pilot's switch byte of a switched slot; answers whether the slot's state changed.
    // Closing takes the first grip that accepts the mass; opening lets go of the grip.
    bool setSwitch(unsigned char value);
    // The row terms at state slot s (0 or 1); a rod, servo or muscle that has lost a mass, or a
    // slot that is off, stops acting.
    void evalConstraint(int s);
    void evalSlotConstraint(int s);
    // The picture stretched from mass A to mass B (zoom times its length scale times the
    // masses' distance over the rest length, by its width), turned along the constraint and
    // centred between them, at the depth in force. Only a rod, servo or muscle that acts draws.
    void draw(Tarn::Graphics& g) const;
    // Servo and muscle: derivative slot k (0..3) of the actuator coordinate from slot s.
    void calcActuatorRates(int s, int k);
    // The masses of the row in order (index 0 or 1); another index prints a message and gives
    // none (-1 for the index).
    TTMass* getMass(int i) const;
    int getIdMass(int i) const;
    // The target length and its first two time derivatives at slot s (servo and muscle).
    void targetLength(int s, double& l, double& lDot, double& lDDot) const;

    // Actuator state: slot 0, the stage slot, and derivative slots k1..k4.
    double q = 0.0;
    double qDot = 0.0;
    double qStage = 0.0;
    double qDotStage = 0.0;
    std::array<ActuatorRate, 4> k{};
    double travel = 0.0;                         // accumulated |change of q|
    double maxTravel = physics::unlimitedTravel; // beyond it the actuator gets no command

    std::array<Vec2, 2> jac{}; // Jacobian entries of the first and the second mass
    bool active = false;
    int type = unset;
    int id = -1; // index in the craft; the key of a switched slot in its grip
    int nMassIds = 0;
    ViewManager* view = nullptr;
    TTMass* massA = nullptr;
    TTMass* massB = nullptr; // none for slots

    double lengthSq = 0.0; // rest length squared (m^2)
    double length = 0.0;   // rest length (m), the distance when set up
    double quadTerm = 0.0;
    double slotCos = 1.0; // slot direction
    double slotSin = 0.0;
    double fixedX = 0.0; // point a fixed slot holds its line through
    double fixedY = 0.0;
    double c = 0.0;    // position error
    double cDot = 0.0; // rate error

    double lMin = 0.0;
    double lMax = 0.0;
    double lMid = 0.0;
    double halfRange = 0.0; // servo: (lMax - lMin)/2; muscle: lMax - lMin
    double stiffness = 0.0;
    double damping = 0.0;
    int channel = -1;
    bool commanded = false; // the step reads u from command real `channel`
    double u = 0.0;         // actuator command, [-1, 1]
    bool dynamic = false;   // has the actuator coordinate
    bool changed = false;   // the next step gives the craft an impulse for a change of shape

    bool switched = false;
    bool switchState = false;
    int switchChannel = -1;
    BdyGrip* grip = nullptr;

    bool hasGyro = false;
    GyroSensor* gyro = nullptr;

    bool breakable = false;
    double maxTension = 0.0;     // N
    double maxCompression = 0.0; // N
    double force = 0.0;          // N: + tension, - compression, from the last k1 pass

    Tarn::Image* image = nullptr;
    int imageLengthPixels = 0;
    int imageWidthPixels = 0;
    double imageWidth = 0.0; // m
    float imageWidthScale = 1.0f;
    float imageLengthScale = 1.0f;

private:
    bool varLengthSetUp(TTMass* a, TTMass* b, int newChannel, double newLMin, double newLMax,
                        double newStiffness, double newDamping);
    void evalLengthConstraint(int s);
    void stopActing();
    void updateImageScales();
};
