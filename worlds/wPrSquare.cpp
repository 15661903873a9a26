// The practice square, worlds 3 ("prSquare") and 4 ("prHPokey"): a weightless craft floats in
// a square room while two strip charts plot its velocity and acceleration along x and y. World 3
// flies the hub's craft, world 4 a heavy one, so the same inputs show clearly slower changes.
// The thrust comes from the parse file "menu.txt" (by default the right stick and the arrow
// keys), a place to practise writing one's own. Back and Q leave for the hub, and so does a
// crash.
//
// A first-family world: its fade timing lives in the game object, timed on the play clock's
// worldClock. It loads no resource group of its own, keeps no milestones and plays no music; it
// leaves through the circle world's destroy.
#include "framework/Graphics.h"
#include "framework/ResourceManager.h"
#include "game/ScreenImage.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "toolkit/DataPlot.h"
#include "worlds/wPractice.h"

#include <iterator>
#include <string>

namespace {

constexpr int kHeavyWorld = 4;

constexpr double kDomainWidth = 20.0; // metres
constexpr double kDomainHeight = 15.0;
constexpr double kStartX = 10.0;
constexpr double kStartY = 10.0;

constexpr float kIntroLength = 0.8f; // seconds
constexpr float kOutroLength = 1.8f;

constexpr int kFirstMassSensors = 122; // x, y, vx, vy, ax, ay
constexpr int kReportedMassSensors = 128;

// The charts: 0 plots x, 1 plots y; on each, trace 3 the velocity and trace 4 the acceleration.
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
constexpr float kChartLimit = 5.0f;

// The parse file (practice::kSquareParseFile): two inputs (thrust along x and y), no discrete
// inputs, one own variable.
constexpr int kInputs = 2;
constexpr int kDiscreteInputs = 0;

constexpr float kBackgroundPixels = 968.0f;
constexpr float kBackgroundOversize = 1.2f;
constexpr float kBackgroundDepth = 0.05f;
constexpr float kPatchDepth = 0.06f;
constexpr float kChartDepth = 0.9f;

} // namespace

void Zelvane::wPrSquareInit() {
    practice::World& w = practiceWorld;
    w = practice::World{};
    const bool heavy = currentWorld == kHeavyWorld;

    setUpPilotBlock(false);
    setWorldNames({"Practice Square", "practice square", "practiceSquare", "PracticeSquare",
                   "Pract Square", "pract square", "PSquare", "pSquare"});
    delete[] pilotItf.plots;
    pilotItf.plots = new DataPlot[std::size(kCharts)];
    pilotItf.plotCount = static_cast<int>(std::size(kCharts));
    for (std::size_t i = 0; i < std::size(kCharts); ++i) {
        const ChartBox& box = kCharts[i];
        pilotItf.plots[i].init(screenWidthF, screenHeightF, kChartDepth, box.timeHorizontal, box.x0,
                               box.y0, box.x1, box.y1);
    }

    view.setDomain(kDomainWidth, kDomainHeight);
    if (!boundary.init(programFolder + "res/practSquare/boundaryPSquare.bnd")) {
        fatalError("wMenuInit: Unable to load boundary init file.");
    }
    crafts = new TinkerToy* [1] {
        new TinkerToy(&view, &pilotItf.blocks[0], &boundary, &craftSounds, &random)
    };
    const std::string craftFile = heavy ? "res/practSquare/craftHvy.ttm" : "res/menu/craft.ttm";
    if (!crafts[0]->readModelFile(programFolder + craftFile, kStartX, kStartY, 0.0)) {
        fatalError("wMenuInit: Unable to load TinkerToy init file.");
    }
    keyManager.createLogEntry(heavy ? "NewWorld,PracticeHeavyPokey" : "NewWorld,PracticeSquare");
    crafts[0]->setGravity(0.0);

    introStart = -1.0f;
    introLength = kIntroLength;
    nextWorld = 0;
    worldState = 1;
    outroLength = kOutroLength;

    w.background = Tarn::getImage("IMAGE_BG_BSQUARE");
    w.backgroundScale = kBackgroundOversize * screenWidthF / kBackgroundPixels;
    resetPauseSwitch();
    wPrSquareLoadItf();
    // Q and Back leave: weightless, the craft may float for ever without touching a wall.
    playClock.enableQuit();
    worldLive = true;
}

void Zelvane::wPrSquareLoadItf() {
    simpleItf.clear();
    simpleItf.setVars(1, "None");
    simpleItf.pilotItf = &pilotItf;
    simpleItf.keyState = &keyState;
    parseOk = simpleItf.parse(practice::kSquareParseFile, kInputs, kDiscreteInputs, true);
}

bool Zelvane::wPrSquarePreItf(double step) {
    (void)step;
    PilotItfBlock& block = pilotItf.blocks[0];
    const MassMotion m = crafts[0]->getMassMotion(0, 0);
    const double motion[] = {m.x, m.y, m.vx, m.vy, m.ax, m.ay};
    for (int i = 0; i < 6; ++i) {
        block.sensors[kFirstMassSensors + i] = motion[i];
        block.sensors[kReportedMassSensors + i] = motion[i];
    }
    for (int c = 0; c < pilotItf.plotCount; ++c) {
        pilotItf.plots[c].setFixedLimits(kVelocityTrace, -kChartLimit, kChartLimit, true);
        pilotItf.plots[c].setFixedLimits(kAccelerationTrace, -kChartLimit, kChartLimit, true);
    }
    if (hubPauseToggle == 0) {
        const auto t = static_cast<float>(playClock.gameTime);
        pilotItf.plots[0].input(kVelocityTrace, t, static_cast<float>(m.vx));
        pilotItf.plots[0].input(kAccelerationTrace, t, static_cast<float>(m.ax));
        pilotItf.plots[1].input(kVelocityTrace, t, static_cast<float>(m.vy));
        pilotItf.plots[1].input(kAccelerationTrace, t, static_cast<float>(m.ay));
    }
    const PilotItfCallbacks& pad = pilotItf.callbacks;
    if (pad.pilotJoystickBack(0) != 0 && pilotItf.names.quitRequest == 0) {
        pad.pilotRequestQuit();
    }
    return false;
}

void Zelvane::wPrSquareUpdate(double step) {
    runPauseSwitch();
    const Fade fade = firstFamilyFade();
    if (worldState == 1) {
        fade.run(playClock.worldClock);
    }
    if (worldState == 2) {
        // The retired evaluation only says so on the console; the thrust is the two inputs of
        // the parse file, evaluated over the one variable "None" (0), or none without the file.
        simpleItf.eval(nullptr, nullptr);
        double thrust[kInputs] = {0.0, 0.0};
        if (parseOk) {
            const SimpleVarVals none; // null arrays: "None" reads 0
            simpleItf.eval(none, thrust, nullptr, true);
        }
        PilotItfBlock& block = pilotItf.blocks[0];
        block.commands[0] = thrust[0];
        block.commands[1] = thrust[1];
        const bool intact = crafts[0]->step(step, playClock.gameTime);
        if (!intact || pilotItf.names.quitRequest != 0) {
            fade.beginFadeOut();
        }
    }
    if (worldState == 3) {
        fade.run(playClock.worldClock);
    }
}

void Zelvane::wPrSquareDraw(Tarn::Graphics& graphics) {
    const practice::World& w = practiceWorld;
    const float depth = graphics.getZ();
    graphics.setZ(kBackgroundDepth);
    drawScreenImage(graphics, w.background, halfScreenWidth, halfScreenHeight, w.backgroundScale,
                    0.0);
    graphics.setZ(kPatchDepth);
    boundary.drawPatches(graphics);
    graphics.setZ(depth);
}

void Zelvane::wPrSquareDrawOverlay(Tarn::Graphics& graphics) {
    const float depth = graphics.getZ();
    graphics.setZ(kChartDepth);
    for (int c = 0; c < pilotItf.plotCount; ++c) {
        pilotItf.plots[c].draw(graphics);
    }
    graphics.setZ(depth);
    drawFadeVeil(graphics, firstFamilyFade());
}
