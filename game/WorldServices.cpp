// The services every world shares: pilot set-up, names, resource group, fades, hand-over, the
// common part of leaving, and the controller pause switch.
#include "framework/Environment.h"
#include "framework/ResourceManager.h"
#include "game/Console.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "toolkit/DataPlot.h"

namespace {

constexpr int kClearedDisplaySlots = 4;
// The logical controller button of the worlds' own pause switch (the left shoulder).
constexpr int kPauseSwitchButton = 5;

} // namespace

void Zelvane::setUpPilotBlock(bool withSelectFlag) {
    // A world frees its block when it is left; one still here was never handed back.
    delete[] pilotItf.blocks;
    pilotItf.craftCount = 1;
    // Value-initialised: every channel, lock and flag pointer zero, so a craft never reads
    // what an earlier world left.
    pilotItf.blocks = new PilotItfBlock[1]();
    PilotItfBlock& block = pilotItf.blocks[0];
    block.writeLock = 0;
    block.readLock = 0;
    PilotItfNames& names = pilotItf.names;
    block.thrustArrowsFlag = &names.showThrustArrows;
    block.vectorsFlag = &names.showVectors;
    block.pausedFlag = &names.paused;
    block.quitFlag = &names.quitRequest;
    block.selectFlag = withSelectFlag ? &names.selectRequest : nullptr;
}

void Zelvane::initItfData() {
    setUpPilotBlock(true);
    for (int i = 0; i < kClearedDisplaySlots; ++i) {
        pilotItf.names.displays[i].kind = 0;
    }
    imageManager.reset();
    keyState.reset();
}

void Zelvane::setWorldNames(std::initializer_list<const char*> names) {
    PilotItfNames& record = pilotItf.names;
    int count = 0;
    for (const char* name : names) {
        if (count == PilotItfNames::maxNames) {
            break;
        }
        record.names[count++] = name != nullptr ? name : "";
    }
    record.nameCount = count;
}

void Zelvane::loadWorldGroup(const std::string& group, const std::string& loadingLine) {
    if (!mustLoad) {
        return;
    }
    consoleLine(loadingLine);
    Tarn::env().getResourceManager()->loadResourceGroup(group);
    mustLoad = false;
}

Fade Zelvane::firstFamilyFade() {
    return Fade{&worldState, nullptr,      &introStart,        &introLength,
                &outroStart, &outroLength, &playClock.gameTime};
}

void Zelvane::runFirstFamilyFadeOut(float clock) {
    if (worldState != 3) {
        return;
    }
    firstFamilyFade().run(clock);
    if (worldState == 4) {
        soundPlayer.stopMusic();
    }
}

Fade Zelvane::secondFamilyFade() {
    return Fade{&worldState,           &playClock.worldStateCopy,
                &playClock.introStart, &playClock.introLength,
                &playClock.outroStart, &playClock.outroLength,
                &playClock.playTime};
}

void Zelvane::leaveWorld(const Fade& fade, Leave cause, int doorWorld) {
    switch (cause) {
    case Leave::Quit:
        restartWorld = false;
        nextWorld = 0;
        selectOnEntry = false;
        break;
    case Leave::SelectionMenu:
        restartWorld = true;
        selectOnEntry = true;
        break;
    case Leave::Restart:
        break;
    case Leave::HubDoor:
        restartWorld = false;
        nextWorld = doorWorld;
        selectOnEntry = false;
        break;
    }
    fade.beginFadeOut();
}

void Zelvane::destroyWorldCommon(const std::string& group, const std::string& unloadingLine) {
    if (!restartWorld && !group.empty()) {
        Tarn::env().getResourceManager()->unloadResourceGroup(group);
        mustLoad = true;
        if (!unloadingLine.empty()) { // a world may leave without a line
            consoleLine(unloadingLine);
        }
    }
    // The crafts hold pointers to the blocks and the boundary: they go first.
    if (crafts != nullptr) {
        for (int i = 0; i < pilotItf.craftCount; ++i) {
            delete crafts[i];
        }
        delete[] crafts;
        crafts = nullptr;
    }
    delete[] pilotItf.blocks;
    pilotItf.blocks = nullptr;
    pilotItf.craftCount = 0;
    delete[] pilotItf.plots;
    pilotItf.plots = nullptr;
    pilotItf.plotCount = 0;
    boundary.clear();
    worldLive = false;
}

void Zelvane::drawFadeVeil(Tarn::Graphics& graphics, const Fade& fade) {
    if (*fade.state == 2) {
        return; // running: no veil
    }
    // A fade-in still unstamped after the world's first Update belongs to a world that holds
    // its fade-in (a failed parse): no veil may hide what it shows then.
    if (*fade.state == 1 && *fade.introStart < 0.0f && worldUpdates > 0) {
        return;
    }
    ::drawFadeVeil(graphics, fade.veilAlpha(playClock.worldClock));
}

void Zelvane::runPauseSwitch() {
    const unsigned char down = pilotItf.callbacks.pilotJoystickButton(0, kPauseSwitchButton);
    if (down != 0) {
        hubPauseButtonDown = 1;
    } else if (hubPauseButtonDown != 0) {
        hubPauseToggle = 1 - hubPauseToggle;
        hubPauseButtonDown = 0;
    }
    pilotItf.names.paused = static_cast<unsigned char>(hubPauseToggle);
}

void Zelvane::resetPauseSwitch() {
    hubPauseToggle = 0;
    hubPauseButtonDown = 0;
}
