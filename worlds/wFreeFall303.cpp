// Worlds 5 and 7, the free flights "freeFall303" and "freeFall303B": the docking mission's scene,
// craft, camera, pause switch and fades (worlds/wFFall.cpp) with no mission. The pilot module
// flies for as long as it likes; a quit or a destroyed craft returns to the hub. World 7 gives the
// pilot noisy heights and none of the masses' velocities.
#include "game/Console.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "worlds/missionServices.h"
#include "worlds/wFFall.h"

#include <string>

namespace {

constexpr int kNoisyWorld = 7;
constexpr double kNoise = 0.2; // m, the spread of the noise added to world 7's heights
constexpr double kRunTimeAtEntry = -100.0;

} // namespace

void Zelvane::wFreeFall303Init() {
    setUpPilotBlock(false);
    if (currentWorld == kNoisyWorld) {
        setWorldNames({"free fall303B", "Free Fall303B", "Free-Fall303B", "free-fall303B",
                       "FreeFall303B", "freeFall303B"});
    } else {
        setWorldNames({"free fall303", "Free Fall303", "Free-Fall303", "free-fall303",
                       "FreeFall303", "freeFall303"});
    }
    // World 1's set-up; the craft is not fragile, the target is the pad throughout.
    wFFallSetUp();
    freeFall.stages.targetY = freefall::kPadLevel;
    pilotDisplayCount = 0;
    playClock.gameTime = kRunTimeAtEntry;
    keyManager.createLogEntry("NewWorld,FreeFall");
    worldLive = true;
}

bool Zelvane::wFreeFall303PreItf(double step) {
    (void)step;
    const bool noisy = currentWorld == kNoisyWorld;
    FreeFallMission& w = freeFall;
    TinkerToy& craft = *crafts[0];
    double* in = pilotItf.blocks[0].sensors;

    in[255] = playClock.gameTime;
    // Positions always; velocities except in world 7 (what it leaves out reads 0).
    const auto write = [noisy, in](int first, const MassMotion& m) {
        in[first] = m.x;
        in[first + 1] = m.y;
        if (!noisy) {
            in[first + 2] = m.vx;
            in[first + 3] = m.vy;
        }
    };
    MassMotion m0;
    craft.getMassDat(0, 0, m0.x, m0.y, m0.vx, m0.vy, m0.ax, m0.ay);
    write(128, m0);
    MassMotion m1;
    craft.getMassDat(0, 1, m1.x, m1.y, m1.vx, m1.vy, m1.ax, m1.ay);
    write(134, m1);
    MassMotion cg;
    craft.getCGDat(0, cg.x, cg.y, cg.vx, cg.vy, cg.ax, cg.ay);
    write(122, cg);
    in[64] = m1.x - freefall::kTargetX;
    in[65] = m1.y - freefall::kPadLevel;
    in[66] = cg.vx;
    in[67] = cg.vy;
    if (noisy) {
        for (const int index : {129, 135, 123, 65}) {
            in[index] += static_cast<double>(static_cast<float>(kNoise) * random.gaussDev());
        }
    }
    mission::publishKeys(*this);
    freefall::formatReadouts(w, in, cg, craft.time);

    const PilotItfCallbacks& callbacks = pilotItf.callbacks;
    if (callbacks.pilotJoystickBack(0) != 0 && pilotItf.names.quitRequest == 0) {
        callbacks.pilotRequestQuit();
        keyManager.createLogEntry("Event,UserShutdown,auxInts0,0\n");
        return false;
    }
    return true;
}

void Zelvane::wFreeFall303Update(double step) {
    wFFallRun(step, false);
}

void Zelvane::wFreeFall303Draw(Tarn::Graphics& graphics) {
    // The module's labelled slots, counted after each control tick, place the panel and are
    // listed wherever they are among slots 0 to 3.
    freefall::PanelLayout panel;
    panel.displayCount = pilotDisplayCount;
    panel.labelSlots = freefall::kMaxDisplays;
    panel.distanceShown = false;
    wFFallDrawScene(graphics, panel);
}

void Zelvane::wFreeFall303DrawOverlay(Tarn::Graphics& graphics) {
    wFFallDrawOverlay(graphics);
}

void Zelvane::wFreeFall303Destroy() {
    destroyWorldCommon("", "");
}
