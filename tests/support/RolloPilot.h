#pragma once

// A pilot for the Rollo practice course (world 11) on a generic game pad (zeltest::FakePad),
// through the default "rolloP.txt": the right stick's y is the lift (up) and the down thruster
// (down), its x the side thrusters. From the small pad it climbs to 39 m, crosses high over the
// tiny pad (so the pad stages start counting), comes down over the big pad's centre and sets
// both feet down at walking pace; once both feet touch it lets go of the stick, so the craft can
// settle. Mass 1 carries the thrusters (100 N up, 10 N down and to each side) on 20.2 kg under
// 2 m/s^2: the wanted velocity is limited so that the thrusters can always stop in time, and the
// wanted acceleration (a damper toward it) becomes the stick through the thrust available.
#include "physics/TinkerToy.h"
#include "support/FakeJoysticks.h"
#include "worlds/wRolloP.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zeltest {

struct RolloPilot {
    static constexpr double kMass = 20.2;
    static constexpr double kGravity = 2.0;
    static constexpr double kLift = 100.0;
    static constexpr double kAux = 10.0;
    static constexpr double kCruiseY = 39.0; // mass 1: the feet clear the tiny pad's top
    // Mass 1's height standing on the big pad: the pad's top, the feet's radius and the legs.
    static constexpr double kOnBigPadY = 6.49871 + 0.4 + 2.8;
    enum class Phase { Climb, Cross, Descend, Landed };
    Phase phase = Phase::Climb;

    // Toward the target at most vmax, slow enough to stop in it with `brake` m/s^2.
    static double wantedSpeed(double error, double gain, double brake, double vmax) {
        const double size =
            std::min({gain * std::fabs(error), std::sqrt(2.0 * brake * std::fabs(error)), vmax});
        return error < 0.0 ? -size : size;
    }

    // The stick's y for a wanted vertical acceleration: lift above the weight, the down
    // thruster below it.
    static double liftStick(double ay) {
        const double force = kMass * (ay + kGravity);
        return force >= 0.0 ? force / kLift : force / kAux;
    }

    // The right stick's position (x, y, each -1 to 1, y up) for the craft as it is.
    void sticks(const TinkerToy& craft, double& sx, double& sy) {
        const MassMotion m = craft.getMassMotion(0, 1);
        const double padX = rolloP::kBigPad.x;
        switch (phase) {
        case Phase::Climb:
            if (m.y > 25.0) {
                phase = Phase::Cross;
            }
            break;
        case Phase::Cross:
            if (std::fabs(m.x - padX) < 1.5 && std::fabs(m.vx) < 0.3) {
                phase = Phase::Descend;
            }
            break;
        case Phase::Descend:
            if (craft.nLandContacts == 2) {
                phase = Phase::Landed;
            }
            break;
        case Phase::Landed:
            break;
        }
        if (phase == Phase::Landed) {
            sx = 0.0;
            sy = 0.0;
            return;
        }
        const double tx = phase == Phase::Climb ? rolloP::kStartX : padX;
        const double vx = wantedSpeed(tx - m.x, 1.0, 0.3, 3.0);
        sx = kMass * 2.0 * (vx - m.vx) / kAux;
        double vy = wantedSpeed(kCruiseY - m.y, 1.0, 1.5, 4.0);
        if (phase == Phase::Descend) {
            // Down at up to 3 m/s, the last metre at 0.4 m/s.
            vy = -std::clamp(0.8 * (m.y - kOnBigPadY), 0.4, 3.0);
        }
        sy = liftStick(3.0 * (vy - m.vy));
    }

    void steer(FakePad& pad, const TinkerToy& craft) {
        double sx = 0.0;
        double sy = 0.0;
        sticks(craft, sx, sy);
        pad.axes[FakePad::kRightX] = FakePad::reading(sx);
        pad.axes[FakePad::kRightY] = FakePad::reading(-sy);
    }
};

} // namespace zeltest
