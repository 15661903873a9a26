// The menu hub, world 0: the game enters it first and comes back to it after most worlds. The
// pilot flies a small weightless craft about a 20 x 15 m room; the room's trigger patches are
// doors. A door the craft has stayed in for the door's own timer leads to the world its event
// integer names, after a fade-out; a door shows the badge of the best completion level recorded
// for its world. Around the doors: a background with four spinning propellers, the hub's song,
// its milestone file, the craft's motion handed to the pilot module at every control tick, and
// the end of the program on the quit request.
//
// A first-family world: its fade timing lives in the game object, timed on the play clock's
// worldClock, with gameTime as its run time. It loads no resource group of its own.
#include "framework/Environment.h"
#include "framework/Graphics.h"
#include "framework/ResourceManager.h"
#include "game/Console.h"
#include "game/ScreenImage.h"
#include "game/StartReads.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "toolkit/DataPlot.h"

#include <iterator>
#include <string>

namespace {

// World index to door patch, for the worlds that have a door.
struct Door {
    int world;
    int patch;
};
constexpr Door kDoors[] = {{8, 5}, {16, 1}, {19, 2}, {20, 3}, {22, 4}};
// The doors the hub opens; a boundary needs patches up to the highest of them.
constexpr int kOpenDoors[] = {0, 1, 3, 4};
constexpr int kDoorPatchesNeeded = 5;

constexpr double kDomainWidth = 20.0; // metres
constexpr double kDomainHeight = 15.0;
constexpr double kCraftStartX = 8.0;
constexpr double kCraftStartY = 7.0;

constexpr float kIntroLength = 0.8f; // seconds
constexpr float kOutroLength = 1.0f;

constexpr const char* kSong = "Island_AM";
constexpr float kSongVolume = 0.35f;

constexpr double kAngleWrapAbove = 6.3;
constexpr double kAngleWrap = 6.2831852;

// The cursor of the menus: image slot 0, 0.05 of the screen width for a 64-pixel image.
constexpr int kMarkerSlot = 0;
constexpr double kMarkerFraction = 0.05;
constexpr double kMarkerPixels = 64.0;

// The background is 1200 pixels wide; the propellers' scales are given for a 968-pixel window.
constexpr float kBackgroundPixels = 1200.0f;
constexpr float kPropellerReferenceWidth = 968.0f;
struct PropellerPlace {
    double x; // world point, metres
    double y;
    float scale;
    float spin;
    const char* image;
};
constexpr PropellerPlace kPropellers[Zelvane::kHubPropellers] = {
    {1.24, 10.33, 0.55f, -3.0f, "IMAGE_PROP"},
    {13.39, 14.15, 0.26f, -5.0f, "IMAGE_PROP"},
    {15.89, 14.3, 0.17f, -2.0f, "IMAGE_PROP"},
    {17.82, 14.45, 0.18f, 2.5f, "IMAGE_PROP_BLUR"},
};

// Drawing depths.
constexpr float kBackgroundDepth = 0.05f;
constexpr float kPatchDepth = 0.06f;
constexpr float kLabelDepth = 0.35f;
constexpr float kLabelSize = 0.9f;
// A label sits this many enlarged half-heights below its door's centre.
constexpr double kLabelDrop = 1.15;

// The strip charts, fed and never drawn.
constexpr float kChartDepth = 0.9f;
struct ChartBox {
    bool timeHorizontal;
    float x0, y0, x1, y1;
};
constexpr ChartBox kCharts[] = {
    {false, 0.85f, 0.17f, 0.98f, 0.6f},
    {true, 0.6f, 0.02f, 0.98f, 0.15f},
};
constexpr int kVelocityTrace = 3;
constexpr int kAccelerationTrace = 4;

// The sensor half of the block.
constexpr int kFirstMassSensors = 122; // x, y, vx, vy, ax, ay
constexpr int kReportedMassSensors = 128;
constexpr int kSelectedPointSensor = 68; // and 69
constexpr int kTimeSensor = 255;
constexpr int kKeyFlagSensors = 59; // Space, Left, Right, Down, Up
constexpr KeyState::Key kFlaggedKeys[] = {KeyState::Space, KeyState::Left, KeyState::Right,
                                          KeyState::Down, KeyState::Up};

} // namespace

void Zelvane::wMenuEnter() {
    for (int w = 0; w < kHubWorlds; ++w) {
        doorOfWorld[w] = -1;
        bestBadge[w] = 0;
    }
    for (const Door& door : kDoors) {
        doorOfWorld[door.world] = door.patch;
    }

    setUpPilotBlock(true);
    setWorldNames({"menu", "Menu"});
    delete[] pilotItf.plots;
    pilotItf.plots = new DataPlot[std::size(kCharts)];
    pilotItf.plotCount = static_cast<int>(std::size(kCharts));
    for (std::size_t i = 0; i < std::size(kCharts); ++i) {
        const ChartBox& box = kCharts[i];
        pilotItf.plots[i].init(screenWidthF, screenHeightF, kChartDepth, box.timeHorizontal, box.x0,
                               box.y0, box.x1, box.y1);
    }

    wMenuInitMileStone();

    view.setDomain(kDomainWidth, kDomainHeight);
    if (!boundary.init(programFolder + "res/menu/boundary.bnd")) {
        fatalError("wMenuInit: Unable to load boundary init file.");
    }
    // The hub opens doors 0, 1, 3 and 4: a room without them cannot be played.
    if (boundary.nPatches < kDoorPatchesNeeded) {
        fatalError("wMenuInit: Unable to load boundary init file.");
    }
    for (BdyPatch& patch : boundary.patches) {
        // A patch without images says so and keeps what it has.
        patch.setImageIdx(0);
    }
    imageManager.setScreenImage(kMarkerSlot, "IMAGE_MARKER_O", kMarkerFraction, kMarkerPixels);

    locRecorder.setUp(&view, mouse, nullptr);

    introStart = -1.0f;
    introLength = kIntroLength;
    nextWorld = currentWorld;
    outroLength = kOutroLength;
    worldState = 1;
    playClock.enableQuit();
    propAngle = 0.0;
    resetPauseSwitch();
    worldLive = true;
    wMenuInit();
}

void Zelvane::wMenuInitMileStone() {
    MileStone::WorldProgress progress;
    progress.milestones = {"Crash"};
    progress.fileName = kHubFile;
    mileStone.enterWorld(progress);
}

void Zelvane::wMenuInit() {
    const int records = mileStone.getCompletionCount();
    consoleLine("**********  nComplete = " + std::to_string(records));

    // Badges only rise: a record below the best one shown changes nothing.
    for (int r = 0; r < records; ++r) {
        const int world = mileStone.getCompletionIdx(r);
        const int level = mileStone.getCompletionLevel(r);
        if (world < 0 || world >= kHubWorlds) {
            consoleLine("Zelvane::wMenuInit: completion index (" + std::to_string(world) +
                        ") out of range.");
            continue;
        }
        if (level < 1 || level > 3 || level <= bestBadge[world]) {
            continue;
        }
        bestBadge[world] = level;
        const int door = doorOfWorld[world];
        // A door the room does not have counts as no door.
        if (door >= 0 && door < boundary.nPatches) {
            // A door without a picture for the level says so and keeps its picture.
            boundary.patches[static_cast<std::size_t>(door)].setImageIdx(level);
        }
    }

    for (int door : kOpenDoors) {
        boundary.patches[static_cast<std::size_t>(door)].active = true;
    }
    // The hub is entered first: every later world evaluates its equations with these.
    simpleItf.setFolders(programFolder, dataFolder);
    simpleItf.keyState = &keyState;

    crafts = new TinkerToy* [1] {
        new TinkerToy(&view, &pilotItf.blocks[0], &boundary, &craftSounds, &random)
    };
    if (!crafts[0]->readModelFile(programFolder + "res/menu/craft.ttm", kCraftStartX, kCraftStartY,
                                  0.0)) {
        fatalError("wMenuInit: Unable to load TinkerToy init file.");
    }
    crafts[0]->setGravity(0.0);

    introStart = -1.0f;
    introLength = kIntroLength;
    outroLength = kOutroLength;
    nextWorld = currentWorld;
    worldState = 1;

    hubBackground = Tarn::getImage("IMAGE_BG_MENU");
    const float widthScale = screenWidthF / kPropellerReferenceWidth;
    for (int i = 0; i < kHubPropellers; ++i) {
        const PropellerPlace& place = kPropellers[i];
        HubPropeller& propeller = hubPropellers[i];
        propeller.image = Tarn::getImage(place.image);
        propeller.x = static_cast<float>(view.screenX(place.x));
        propeller.y = static_cast<float>(view.screenY(place.y));
        propeller.scale = place.scale * widthScale;
        propeller.spin = place.spin;
    }

    resetPauseSwitch();
    propAngle = 0.0;
    worldLive = true;
}

bool Zelvane::wMenuPreItf(double step) {
    (void)step;
    PilotItfBlock& block = pilotItf.blocks[0];
    const MassMotion m = crafts[0]->getMassMotion(0, 0);
    const double motion[] = {m.x, m.y, m.vx, m.vy, m.ax, m.ay};
    for (int i = 0; i < 6; ++i) {
        block.sensors[kFirstMassSensors + i] = motion[i];
        block.sensors[kReportedMassSensors + i] = motion[i];
    }
    block.sensors[kSelectedPointSensor] = locRecorder.selectedX;
    block.sensors[kSelectedPointSensor + 1] = locRecorder.selectedY;
    const double time = playClock.gameTime;
    block.sensors[kTimeSensor] = time;
    for (std::size_t k = 0; k < std::size(kFlaggedKeys); ++k) {
        block.sensorFlags[kKeyFlagSensors + k] = keyState.held(kFlaggedKeys[k]) ? 1 : 0;
    }
    if (hubPauseToggle == 0) {
        const auto t = static_cast<float>(time);
        pilotItf.plots[0].input(kVelocityTrace, t, static_cast<float>(m.vx));
        pilotItf.plots[0].input(kAccelerationTrace, t, static_cast<float>(m.ax));
        pilotItf.plots[1].input(kVelocityTrace, t, static_cast<float>(m.vy));
        pilotItf.plots[1].input(kAccelerationTrace, t, static_cast<float>(m.ay));
    }
    locRecorder.update();
    return true;
}

void Zelvane::wMenuUpdate(double step) {
    propAngle += step;
    if (propAngle > kAngleWrapAbove) {
        propAngle -= kAngleWrap;
    }
    runPauseSwitch();

    const Fade fade = firstFamilyFade();
    if (worldState == 1) {
        if (introStart < 0.0f) {
            locRecorder.selectedX = kCraftStartX;
            locRecorder.selectedY = kCraftStartY;
            locRecorder.lastX = kCraftStartX;
            locRecorder.lastY = kCraftStartY;
            introStart = playClock.worldClock;
            soundPlayer.loopMusic(kSong, kSongVolume, true);
            consoleLine("-----> gamepadType = " + std::to_string(gamepadType));
        }
        // Running from the same update on once the fade-in is over, gameTime from 0.
        fade.run(playClock.worldClock);
    }

    if (worldState == 2) {
        TinkerToy& craft = *crafts[0];
        const bool intact = craft.step(step, playClock.gameTime);
        bool doorCompleted = false;
        if (intact) {
            // Doors in index order: the last completed one decides.
            for (const BdyPatch& patch : boundary.patches) {
                if (patch.complete) {
                    nextWorld = patch.eventFlag;
                    selectOnEntry = false;
                    doorCompleted = true;
                }
            }
            lastCraftX = craft.masses[0].x;
            lastCraftY = craft.masses[0].y;
        }
        if (!intact || doorCompleted) {
            fade.beginFadeOut();
            soundPlayer.fadeMusic(outroLength);
            if (nextWorld != currentWorld) {
                const int target = nextWorld;
                keyManager.createLogEntryMission(0, nullptr, 1, &target, 0, nullptr, false);
            } else {
                // The craft broke up: the hub fades and enters itself again.
                keyManager.createLogEntryCoords(0, false, lastCraftX, lastCraftY, 0.0);
            }
        }
        if (pilotItf.names.quitRequest != 0) {
            // In the hub the quit request ends the program, without a fade.
            Tarn::env().stop();
            writeExitEntry();
        }
        if (pilotItf.names.selectRequest != 0) {
            selectOnEntry = true;
            restartWorld = true;
            fade.beginFadeOut();
        }
    }

    if (worldState == 3) {
        fade.run(playClock.worldClock);
        if (worldState == 4) {
            soundPlayer.stopMusic();
            keyManager.writeLogEntries();
        }
    }
}

void Zelvane::wMenuDraw(Tarn::Graphics& graphics) {
    const float depth = graphics.getZ();
    graphics.setZ(kBackgroundDepth);
    drawScreenImage(graphics, hubBackground, halfScreenWidth, halfScreenHeight,
                    screenWidthF / kBackgroundPixels, 0.0);
    for (const HubPropeller& propeller : hubPropellers) {
        drawScreenImage(graphics, propeller.image, propeller.x, propeller.y, propeller.scale,
                        propeller.spin * propAngle);
    }
    graphics.setZ(kPatchDepth);
    boundary.drawPatches(graphics);
    graphics.setZ(depth);

    drawFadeVeil(graphics, firstFamilyFade());

    // The label of a door the craft is in, below the door's enlarged appearance.
    graphics.setZ(kLabelDepth);
    for (const BdyPatch& patch : boundary.patches) {
        if (!patch.active || patch.normalSize || patch.label == "NULL") {
            continue;
        }
        const double h =
            patch.shapeType == BdyPatch::circle ? patch.compositeRadius : patch.compositeHeight;
        const double fx = (patch.centerX - view.left) / view.fovWidth;
        const double fy = 1.0 - (view.top - (patch.centerY - kLabelDrop * h)) / view.fovHeight;
        screenWriter.writeCentered(graphics, patch.label, static_cast<float>(fx),
                                   static_cast<float>(fy), kLabelSize);
    }
    graphics.setZ(depth);
}

void Zelvane::wMenuDrawOverlay(Tarn::Graphics& graphics) {
    // Once more, over the crafts drawn since the scene.
    drawFadeVeil(graphics, firstFamilyFade());
}

void Zelvane::wMenuDestroy() {
    // No resource group to unload.
    destroyWorldCommon("", "");
}
