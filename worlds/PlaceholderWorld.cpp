// The placeholder world: a first-family world that keeps the world contract (pilot record,
// names, fades, hand-over, leaving) and shows its registry name and "not built yet". Every
// registry row now holds its own world; tests file this one into a free slot to exercise the
// contract without a world's own rules.
#include "framework/Environment.h"
#include "game/Zelvane.h"
#include "worlds/WorldNames.h"

namespace {

constexpr float kFadeSeconds = 0.5f;
constexpr float kTextSize = 1.0f;

} // namespace

void Zelvane::placeholderInit() {
    // All five flag pointers, whichever family the world it stands for belongs to.
    setUpPilotBlock(true);
    setWorldNames({worldRegistryName(currentWorld)});
    // No resource group of its own.
    const Fade fade = firstFamilyFade();
    fade.setState(1);
    introStart = -1.0f;
    introLength = kFadeSeconds;
    outroLength = kFadeSeconds;
    nextWorld = 0;
    playClock.enableQuit();
    selectOnEntry = false;
    worldLive = true;
}

bool Zelvane::placeholderPreItf(double step) {
    (void)step;
    return false;
}

void Zelvane::placeholderUpdate(double step) {
    (void)step;
    const Fade fade = firstFamilyFade();
    fade.run(playClock.worldClock);
    if (worldState == 2 && pilotItf.names.quitRequest != 0) {
        if (currentWorld == 0) {
            Tarn::env().stop(); // the hub's quit ends the program
        } else {
            leaveWorld(fade, Leave::Quit);
        }
    }
}

void Zelvane::placeholderDraw(Tarn::Graphics& graphics) {
    screenWriter.writeCentered(graphics, worldRegistryName(currentWorld), 0.5f, 0.55f, kTextSize);
    screenWriter.writeCentered(graphics, "not built yet", 0.5f, 0.45f, kTextSize);
}

void Zelvane::placeholderDrawOverlay(Tarn::Graphics& graphics) {
    drawFadeVeil(graphics, firstFamilyFade());
}

void Zelvane::placeholderDestroy() {
    destroyWorldCommon("", "");
}
