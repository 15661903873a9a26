// World 10, the sandbox: the pilot module's simulation (initSimItf, updateSimItf) describes and
// moves a craft of its own in an 80 m by 60 m room, and the world draws it from the exchange
// buffers, shows the module's result and display labels and plays a cheer or a random sound when
// the result changes. Its post-tick step is shared with the free flights, worlds 5 and 7.
//
// The buffers' layout (pilots/PilotItfCallbacks.h) has room for 32 masses, 64 sticks, 32
// thrusters and 20 textures; counts beyond are clamped at entry, so nothing reads or draws past
// them. A module without the simulation leaves the room empty, with the camera on all of it.
#include "worlds/wScratch.h"

#include "framework/Graphics.h"
#include "framework/ResourceManager.h"
#include "game/Console.h"
#include "game/Zelvane.h"
#include "toolkit/DataPlot.h"
#include "toolkit/WorldImage.h"
#include "worlds/missionServices.h"

#include <cmath>
#include <string>

namespace {

using namespace scratch;

// The strip charts the module may feed; the world never draws them.
struct ChartBox {
    bool timeHorizontal;
    float x0, y0, x1, y1;
};
constexpr ChartBox kCharts[] = {
    {false, 0.87f, 0.17f, 0.99f, 0.4f},
    {true, 0.8f, 0.01f, 0.99f, 0.15f},
};
constexpr float kChartDepth = 0.9f;

// Image widths the scales assume, in pixels.
constexpr double kMassPixels = 64.0;
constexpr double kBalloonPixels = 128.0;
constexpr double kStickPixels = 64.0;
constexpr double kSpringPixels = 128.0;
constexpr double kThrusterPixels = 64.0;

constexpr const char* kMassImages[] = {"IMAGE_WOR", "IMAGE_WRB", "IMAGE_WBR",
                                       "IMAGE_WGR", "IMAGE_WPR", "IMAGE_BUBBLE1"};
constexpr int kBalloonKind = PILOT_SIM_MASS_BALLOON;
constexpr const char* kStickImages[] = {"IMAGE_RODR", "IMAGE_RODB",    "IMAGE_RODG",   "IMAGE_RODO",
                                        "IMAGE_RODP", "IMAGE_SPRINGC", "IMAGE_SPRINGW"};
constexpr const char* kFlameImages[] = {"IMAGE_FLAMEG", "IMAGE_FLAMEW"};

// Depths of the scene's layers.
constexpr float kStickDepth = 0.25f;
constexpr float kThrusterDepth = 0.29f;
constexpr float kTextureDepth = 0.3f;
constexpr float kMassDepth = 0.31f;
constexpr float kTextDepth = 0.35f;

// The nozzle sits a little inside the thrust's base point; the flame starts a quarter of the
// nozzle's width past it and reaches half its throttled length beyond (the image is centred).
constexpr double kNozzleInset = 0.06;
constexpr double kFlameStart = 0.25;

const mission::PilotPanel kPanel{0.8, 0.95, 1.1, 0.8, 0.91, 0.8, 0.035};

// The image of a kind in a table, null for a kind outside it.
template <std::size_t N> const char* imageOf(const char* const (&table)[N], int kind) {
    return kind >= 0 && kind < static_cast<int>(N) ? table[kind] : nullptr;
}

// A count kept within 0 and the capacity, with a line for one outside.
int clampCount(int reported, int capacity, const char* parts) {
    if (reported < 0) {
        consoleLine(std::string("wScratchUsrInit: negative number of ") + parts + " (" +
                    std::to_string(reported) + "); using none");
        return 0;
    }
    if (reported > capacity) {
        consoleLine(std::string("wScratchUsrInit: too many ") + parts + " (" +
                    std::to_string(reported) + "); using the first " + std::to_string(capacity));
        return capacity;
    }
    return reported;
}

const char* resultText(int result) {
    switch (result) {
    case 1:
    case 2:
        return "Success!";
    case 3:
        return "Missed.";
    default:
        return nullptr;
    }
}

} // namespace

void Zelvane::wScratchInit() {
    setUpPilotBlock(false);
    setWorldNames({"scratch", "Scratch"});
    loadWorldGroup(kGroup, "Loading Scratch resources");

    delete[] pilotItf.plots;
    pilotItf.plots = new DataPlot[std::size(kCharts)];
    pilotItf.plotCount = static_cast<int>(std::size(kCharts));
    for (std::size_t i = 0; i < std::size(kCharts); ++i) {
        const ChartBox& box = kCharts[i];
        pilotItf.plots[i].init(screenWidthF, screenHeightF, kChartDepth, box.timeHorizontal, box.x0,
                               box.y0, box.x1, box.y1);
    }

    // The module's camera places the view itself; these limits are kept for the record.
    view.setDomain(kRoomWidth, kRoomHeight);
    view.clampTop = true;
    view.topMax = kRoomHeight;
    view.clampBottom = true;
    view.bottomMin = 0.0;
    view.clampLeft = true;
    view.leftMin = 0.0;
    view.clampRight = true;
    view.rightMax = kRoomWidth;

    if (!boundary.init(programFolder + kBoundaryPath)) {
        fatalError("wScratchInit: Unable to load boundary init file.");
    }

    introStart = -1.0f;
    nextWorld = 0;
    worldState = 1;
    introLength = kIntroSeconds;
    outroLength = kOutroSeconds;

    wScratchUsrInit();

    pilotDisplayCount = 0;
    playClock.enablePauseAndQuit(kPauseButton);
    worldLive = true;
}

void Zelvane::wScratchUsrInit() {
    World& w = scratchWorld;
    w = World{};
    w.simInts.assign(PILOT_SIM_INTS, 0);
    w.simReals.assign(PILOT_SIM_REALS, 0.0);
    w.simState.assign(PILOT_SIM_STATE, 0.0);
    // Until the module writes its camera, the whole room shows.
    w.simState[PILOT_SIM_CAMERA_X] = kRoomWidth / 2.0;
    w.simState[PILOT_SIM_CAMERA_Y] = kRoomHeight / 2.0;
    w.simState[PILOT_SIM_CAMERA_WIDTH] = kRoomWidth;
    w.nozzle = Tarn::getImage("IMAGE_NOZZLE");

    // Only the module found under the second name is asked for the simulation, and a lone entry
    // point is never called.
    w.simulated = pilotItf.initSimItf != nullptr && pilotItf.updateSimItf != nullptr;
    if (!w.simulated) {
        consoleLine("wScratchInit: pilot module has no simulation entry points.");
        return;
    }
    PilotItfBlock& block = pilotItf.blocks[0];
    pilotItf.initSimItf(w.simInts.data(), w.simReals.data(), w.simState.data(), block.commands,
                        block.commandInts, block.commandFlags, block.sensors);
    const int* ints = w.simInts.data();
    const double* reals = w.simReals.data();

    w.masses = clampCount(ints[PILOT_SIM_MASS_COUNT], kMaxMasses, "masses");
    w.sticks = clampCount(ints[PILOT_SIM_STICK_COUNT], kMaxSticks, "sticks");
    w.thrusters = clampCount(ints[PILOT_SIM_THRUSTER_COUNT], kMaxThrusters, "thrusters");
    w.textures = clampCount(ints[PILOT_SIM_TEXTURE_COUNT], kMaxTextures, "textures");

    for (int i = 0; i < w.masses; ++i) {
        const int kind = ints[PILOT_SIM_MASS_KIND + i];
        Part& part = w.massParts[static_cast<std::size_t>(i)];
        const double pixels = kind == kBalloonKind ? kBalloonPixels : kMassPixels;
        part.scaleY = view.getNomObjScale(2.0 * reals[PILOT_SIM_MASS_RADIUS + i], pixels);
        part.scaleX = part.scaleY;
        const char* id = imageOf(kMassImages, kind);
        if (id == nullptr) {
            fatalError("Zelvane::wScratchUsrInit: Mass type out of range");
        }
        part.image = Tarn::getImage(id);
    }
    for (int j = 0; j < w.sticks; ++j) {
        const int kind = ints[PILOT_SIM_STICK_KIND + j];
        Part& part = w.stickParts[static_cast<std::size_t>(j)];
        part.scaleY =
            view.getNomObjScale(2.0 * reals[PILOT_SIM_STICK_HALF_WIDTH + j], kStickPixels);
        part.spring = kind == PILOT_SIM_STICK_SPRINGC || kind == PILOT_SIM_STICK_SPRINGW;
        const char* id = imageOf(kStickImages, kind);
        if (id == nullptr) {
            fatalError("Zelvane::wScratchUsrInit: Undefined stick index");
        }
        part.image = Tarn::getImage(id);
    }
    for (int k = 0; k < w.thrusters; ++k) {
        const int kind = ints[PILOT_SIM_THRUSTER_KIND + k];
        const double* size = reals + PILOT_SIM_THRUSTER_SIZE + 3 * k;
        Part& part = w.thrusterParts[static_cast<std::size_t>(k)];
        part.scaleY = view.getNomObjScale(size[1], kThrusterPixels);
        part.scaleX = view.getNomObjScale(size[2], kThrusterPixels);
        const char* id = imageOf(kFlameImages, kind);
        if (id == nullptr) {
            fatalError("Zelvane::wScratchUsrInit: Undefined thruster index");
        }
        part.image = Tarn::getImage(id);
    }
    for (int t = 0; t < w.textures; ++t) {
        const int* texture = ints + PILOT_SIM_TEXTURE + 3 * t;
        const double* size = reals + PILOT_SIM_TEXTURE_SIZE + 2 * t;
        Part& part = w.textureParts[static_cast<std::size_t>(t)];
        part.scaleX = view.getNomObjScale(size[0], texture[1]);
        part.scaleY = view.getNomObjScale(size[1], texture[2]);
        if (texture[0] < 0 || texture[0] >= kTextureImages) {
            fatalError("Zelvane::wScratchUsrInit: Undefined texture index");
        }
        part.image = Tarn::getImage("IMAGE_SCRATCHTEX" + std::to_string(texture[0]));
    }
}

bool Zelvane::wScratchPreItf(double step) {
    (void)step;
    PilotItfBlock& block = pilotItf.blocks[0];

    const int result = block.commandInts[kResultInt];
    if (result == 1 && lastSimResult != 1) {
        soundPlayer.play("Cheer", 1.0f);
    }
    if (result == 4 && lastSimResult != 4) {
        soundPlayer.playRandomRollover(1.0f);
    }
    lastSimResult = result;

    // The same key bytes in both halves: T, S and A at 49 to 51, nothing at 52 to 58, then
    // Space and the arrows.
    for (unsigned char* flags : {block.commandFlags, block.sensorFlags}) {
        flags[49] = keyState.held(KeyState::T) ? 1 : 0;
        flags[50] = keyState.held(KeyState::S) ? 1 : 0;
        flags[51] = keyState.held(KeyState::A) ? 1 : 0;
        for (int i = 52; i <= 58; ++i) {
            flags[i] = 0;
        }
        mission::writeHeldKeys(keyState, flags);
    }

    // The module's own update waits while Back or Q is held, until the play clock has raised
    // the quit request they ask for.
    if (pilotItf.names.quitRequest != 0) {
        return true;
    }
    return pilotItf.callbacks.pilotJoystickBack(0) == 0 && !keyState.held(KeyState::Q);
}

void Zelvane::wScratchPostItf(double step) {
    (void)step;
    pilotDisplayCount = mission::pilotDisplayCount(*this);
}

void Zelvane::wScratchUpdate(double step) {
    const float clock = playClock.worldClock;
    const Fade fade = firstFamilyFade();
    if (worldState == 1) {
        fade.run(clock); // the run time starts at 0 with the running state
    }
    if (worldState == 2) {
        if (scratchWorld.simulated) {
            pilotItf.updateSimItf(step, playClock.gameTime);
        }
        if (pilotItf.names.quitRequest != 0) {
            leaveWorld(fade, Leave::Quit);
        }
        return;
    }
    runFirstFamilyFadeOut(clock);
}

void Zelvane::wScratchDraw(Tarn::Graphics& graphics) {
    const World& w = scratchWorld;
    const double* state = w.simState.data();
    const double* reals = w.simReals.data();
    const float depth = graphics.getZ();

    // A camera outside the room, or without width, is refused with the view's own line and the
    // view stays where it was.
    view.adjustFOVw(state[PILOT_SIM_CAMERA_WIDTH], state[PILOT_SIM_CAMERA_X],
                    state[PILOT_SIM_CAMERA_Y]);
    boundary.drawPatches(graphics);

    // Sticks stretch their image between their ends.
    graphics.setZ(kStickDepth);
    for (int j = 0; j < w.sticks; ++j) {
        const double* ends = state + PILOT_SIM_STICK_ENDS + 4 * j;
        const Part& part = w.stickParts[static_cast<std::size_t>(j)];
        const double dx = ends[2] - ends[0];
        const double dy = ends[3] - ends[1];
        const double length = std::sqrt(dx * dx + dy * dy);
        const double along =
            view.getNomObjScale(length, part.spring ? kSpringPixels : kStickPixels);
        drawWorldImage(graphics, view, part.image, along, part.scaleY, std::atan2(dy, dx),
                       0.5 * (ends[0] + ends[2]), 0.5 * (ends[1] + ends[3]));
    }

    // Thrusters: the flame grows along the thrust with the throttle, the nozzle at its base.
    graphics.setZ(kThrusterDepth);
    for (int k = 0; k < w.thrusters; ++k) {
        const double* thruster = state + PILOT_SIM_THRUSTER_STATE + 4 * k;
        const double* size = reals + PILOT_SIM_THRUSTER_SIZE + 3 * k;
        const Part& part = w.thrusterParts[static_cast<std::size_t>(k)];
        const double x = thruster[0];
        const double y = thruster[1];
        const double angle = thruster[2];
        const double throttle = thruster[3];
        const double nozzleAt = size[0] - kNozzleInset * size[1];
        const double flameAt = nozzleAt + kFlameStart * size[1] + 0.5 * throttle * size[2];
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        drawWorldImage(graphics, view, part.image, throttle * part.scaleX, 2.0 * part.scaleY, angle,
                       x + flameAt * c, y + flameAt * s);
        drawWorldImage(graphics, view, w.nozzle, part.scaleY, part.scaleY, angle, x + nozzleAt * c,
                       y + nozzleAt * s);
    }

    graphics.setZ(kTextureDepth);
    for (int t = 0; t < w.textures; ++t) {
        const double* texture = state + PILOT_SIM_TEXTURE_STATE + 3 * t;
        const Part& part = w.textureParts[static_cast<std::size_t>(t)];
        drawWorldImage(graphics, view, part.image, part.scaleX, part.scaleY, texture[2], texture[0],
                       texture[1]);
    }

    graphics.setZ(kMassDepth);
    for (int i = 0; i < w.masses; ++i) {
        const Part& part = w.massParts[static_cast<std::size_t>(i)];
        drawWorldImage(graphics, view, part.image, part.scaleX, part.scaleY, 0.0,
                       state[PILOT_SIM_MASS_POSITION + 2 * i],
                       state[PILOT_SIM_MASS_POSITION + 2 * i + 1]);
    }

    graphics.setZ(kTextDepth);
    if (pilotDisplayCount > 0) {
        mission::writeLeftAligned(*this, graphics, mission::pilotPanelTexts(*this, kPanel));
    }
    screenWriter.setFont("WhiteOnBlack26");
    if (const char* text = resultText(pilotItf.blocks[0].commandInts[kResultInt])) {
        screenWriter.writeCentered(graphics, text, 0.5f, 0.65f, 1.0f);
    }
    screenWriter.setFont("WhiteOnBlack18");
    graphics.setZ(depth);
}

void Zelvane::wScratchDestroy() {
    destroyWorldCommon(kGroup, "Unloading Scratch resources");
    scratchWorld = World{};
}
