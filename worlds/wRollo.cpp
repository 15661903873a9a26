// Rollo, the balloon hall (world 8): its rules (worlds/wRollo.h) and the world's own functions of
// the game object: set-up, run step, pilot interface, scene and tear-down.
#include "worlds/wRollo.h"

#include "framework/Graphics.h"
#include "game/Console.h"
#include "game/HudText.h"
#include "game/Zelvane.h"
#include "physics/BdyChainClosed.h"
#include "physics/PhysicsConstants.h"
#include "physics/TinkerToy.h"
#include "toolkit/Rotator.h"
#include "toolkit/ViewManager.h"
#include "worlds/missionServices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace rollo {

// Runs the balloon hall in two layers: free rules that work on plain values, and the game object's
// functions that feed them. Set-up builds the interface, view, boundary, craft, springs, pictures
// and door, and leaves the world live. While the world runs, wRolloPreItf publishes sensors and
// rebuilds the panel's texts, and wRolloRunStep cleans the pilot's commands, steps the craft,
// moves the door and follows mass 1 with the view. State that outlives a call sits in
// worldValues(). The door's angle lives in its rotator, and the wall chain, the door picture and
// the wheels all read it there, so they stay in step.
const std::vector<std::string>& eventNames() {
    static const std::vector<std::string> names = {"GetBubble",
                                                   "PoppedTop",
                                                   "PoppedBot",
                                                   "CrashRoom1",
                                                   "CrashRoom2",
                                                   "CrashRoom3",
                                                   "SuccessBalancedBalloon",
                                                   "SuccessHighBalloon",
                                                   "SuccessLowBalloon",
                                                   "SuccessRetracto",
                                                   "Success2DDrone",
                                                   "SuccessAsymm"};
    return names;
}

void clampThrust(double* commands) {
    for (int i = kThrustFirst; i <= kThrustLast; ++i) {
        // A NaN from the module counts as no thrust.
        const double c = commands[i];
        // Both comparisons are false for a NaN, so it falls through to 0.0, which std::clamp would
        // not do. 1.7 becomes 1, 0.25 stays as it is and -0.3 becomes 0.
        commands[i] = c >= 1.0 ? 1.0 : (c > 0.0 ? c : 0.0);
    }
}

bool applyBalloonSwitch(unsigned char byte, unsigned char& was, double& command) {
    // Compares the raw bytes and not their truth, so a step from 1 to 2 counts as a change and
    // writes 1 again. Because a held byte returns here, another value put into the command stays
    // until the byte next changes.
    if (byte == was) {
        return false;
    }
    was = byte;
    command = byte != 0 ? 1.0 : 0.0;
    return true;
}

// Works from the differences between the two masses, so the craft's common motion drops out. The
// turn rate is the cross product of distance and relative velocity over the distance squared: with
// right at (4, 0), left at (0, 0) and right rising at 2 m/s, it is 4 * 2 / 16 = 0.5 rad/s.
Orientation orientation(const MassMotion& right, const MassMotion& left) {
    const double dx = right.x - left.x;
    const double dy = right.y - left.y;
    const double d2 = dx * dx + dy * dy;
    Orientation o;
    // The angle lies between -pi and pi, so it jumps by a full turn when the craft rolls past
    // either end.
    o.theta = std::atan2(dy, dx);
    // Masses at the same point would divide by zero; the rates then keep their defaults of 0.
    if (d2 > 0.0) {
        o.omega = ((right.vy - left.vy) * dx - (right.vx - left.vx) * dy) / d2;
        // The same form with accelerations is the exact rate of change of omega while the distance
        // between the two masses stays constant.
        o.alpha = ((right.ay - left.ay) * dx - (right.ax - left.ax) * dy) / d2;
    }
    return o;
}

PanelTexts panelTexts(const MassMotion& cg, const MassMotion& pokey, const Orientation& o,
                      bool gravityOff) {
    // The acceleration lines add a little so that a value just below zero does not show "-0.00".
    constexpr double kNudge = 0.00001;
    PanelTexts t;
    const MassMotion* sources[2] = {&cg, &pokey};
    // These point at the string arrays inside t, so the loop fills the result in place, with the
    // same four rows for the centre of mass and the pokey.
    std::string* lines[2] = {t.cg, t.pokey};
    for (int k = 0; k < 2; ++k) {
        const MassMotion& m = *sources[k];
        lines[k][0] = formatHudLine("vx: %+.2f m/s", m.vx);
        lines[k][1] = formatHudLine("vy: %+.2f m/s", m.vy);
        // The sign is always printed, so -0.000004 alone would show as "-0.00"; with the nudge it
        // is 0.000006 and shows as "+0.00". The nudge is a thousandth of the last digit shown.
        lines[k][2] = formatHudLine("ax: %+.2f m/s", m.ax + kNudge);
        lines[k][3] = formatHudLine("ay: %+.2f m/s", m.ay + kNudge);
    }
    t.theta = formatHudLine("%+.2f rad", o.theta);
    t.omega = formatHudLine("%+.2f rad/s", o.omega);
    t.alpha = formatHudLine("%+.2f rad/s", o.alpha + kNudge);
    t.gravity = gravityOff ? "Gravity: OFF" : "Gravity: ON";
    return t;
}

// Moves at most one state per call. Even if the rotator is already open, state 1 answers 4 first
// and reaches 2 on the next call. After that the state stays 2 until something outside sets it
// back to 1.
int stepDoor(int doorState, Rotator& rotator) {
    if (doorState == 1) {
        if (rotator.state != Rotator::kOpen) {
            rotator.open();
        }
        return 4;
    }
    // This test does not look for state 4: whatever state other than 1 comes in, an open rotator
    // turns it into 2.
    if (rotator.state == Rotator::kOpen) {
        return 2;
    }
    return doorState;
}

void drawPanel(ScreenWriter& w, Tarn::Graphics& g, const PanelTexts& t, bool paused) {
    if (paused) {
        w.setFont("WhiteOnBlack26");
        w.write(g, "PAUSE", 0.8f, 0.95f, 1.32f);
    }
    // Set again here because the pause branch leaves the larger font selected.
    w.setFont("WhiteOnBlack18");
    // Rows step down by 0.032, with 0.04 where a group begins, and end at 0.38. The practice
    // course writes its own lines from 0.33 down, so a row added here has to stay above that.
    w.write(g, "ZelCraft Data", 0.8f, 0.9f, 1.1f);
    w.write(g, t.gravity, 0.8f, 0.86f, 0.8f);
    w.write(g, "Orientation", 0.8f, 0.828f, 0.85f);
    w.write(g, "theta:", 0.82f, 0.796f, 0.8f);
    w.write(g, t.theta, 0.88f, 0.796f, 0.8f);
    w.write(g, "omega:", 0.82f, 0.764f, 0.8f);
    w.write(g, t.omega, 0.88f, 0.764f, 0.8f);
    w.write(g, "alpha:", 0.82f, 0.732f, 0.8f);
    w.write(g, t.alpha, 0.88f, 0.732f, 0.8f, true);
    w.write(g, "Center of Mass", 0.8f, 0.692f, 0.85f);
    w.write(g, t.cg[0], 0.82f, 0.66f, 0.8f);
    w.write(g, t.cg[1], 0.82f, 0.628f, 0.8f);
    w.write(g, t.cg[2], 0.82f, 0.588f, 0.8f, true);
    w.write(g, t.cg[3], 0.82f, 0.556f, 0.8f, true);
    w.write(g, "Pokey", 0.8f, 0.516f, 0.85f);
    w.write(g, t.pokey[0], 0.82f, 0.484f, 0.8f);
    w.write(g, t.pokey[1], 0.82f, 0.452f, 0.8f);
    w.write(g, t.pokey[2], 0.82f, 0.412f, 0.8f, true);
    w.write(g, t.pokey[3], 0.82f, 0.38f, 0.8f, true);
}

// The static is built on the first call and lives until the program ends, so values carry over
// from one visit to the next. wRolloInit2 resets the door state and the recorder, the first update
// resets the switch byte, and the texts stay until wRolloPreItf writes them again.
WorldValues& worldValues() {
    static WorldValues values;
    return values;
}

} // namespace rollo

// The world's own functions.

namespace {

using rollo::worldValues;

// One row of the picture table that wRolloInit2 passes to the image manager. The slot is the
// number the draw calls use, so changing it here means changing it in wRolloDraw too.
struct SceneImage {
    int slot;
    const char* id;
    double metres;
    double pixels;
};
// A picture may fill more than one slot: the wheel has slots 14 and 15 because each gets its own
// axis, and the rail has 16 and 17 because the two uses differ in size.
const SceneImage kSceneImages[] = {
    {0, "IMAGE_BG_ROLLOSKEL", 83.94, 1098}, {1, "IMAGE_BG_FF_LPAD", 17, 304},
    {2, "IMAGE_BG_FF_BBLPAD", 17, 304},     {3, "IMAGE_BG_FF_REDLIGHT", 4, 118},
    {4, "IMAGE_BG_ROLLOA", 83.94, 1098},    {5, "IMAGE_BG_ROLLOB", 83.94, 1098},
    {6, "IMAGE_BG_ROLLOC", 83.94, 1098},    {7, "IMAGE_BG_ROLLOD", 83.94, 1098},
    {8, "IMAGE_BG_ROLLOE", 83.94, 1098},    {9, "IMAGE_ORBCYAN", 3, 64},
    {10, "IMAGE_ORBMAGENTAR", 3, 64},       {11, "IMAGE_CG_SYMBOLGW", 1.5, 48},
    {12, "IMAGE_BG_GRAY_12BY8", 360, 12},   {13, "IMAGE_BG_FF_ROOFP", 58.139, 761},
    {14, "IMAGE_WHEEL1_GB", 6, 160},        {15, "IMAGE_WHEEL1_GB", 6, 160},
    {16, "IMAGE_RAILY", 20, 512},           {17, "IMAGE_RAILY", 25, 512},
    {18, "IMAGE_EXITSIGN", 6, 63},
};

constexpr int kDoorSlot = 13;
constexpr int kWheelSlotA = 14;
constexpr int kWheelSlotB = 15;
constexpr double kOrbCyanFirstX = 200.0;
constexpr double kOrbCyanPitch = 4.0;
constexpr double kOrbCyanY = 50.0;
// With the pitch of 4 m the fourteen orbs stand at x = 200, 204 and so on up to 252.
constexpr int kOrbCyanCount = 14;
constexpr double kOrbMagenta[3][2] = {{321.0, 198.5}, {316.95, 198.5}, {312.9, 198.5}};

// The nine springs: kind, ends (a second mass, or a point), stiffness, damping and picture.
struct SpringSpec {
    int first;
    int second; // -1: to the point
    double x;
    double y;
    double k;
    double c;
    const char* image;
    int pixelLength;
    int pixelWidth;
    double widthMetres;
};
// Until the shared pictures of the coiled spring and the yellow helix land in the common group,
// the hall's own copies stand in for them.
constexpr const char* kSpringImage = "IMAGE_SPRINGC";
constexpr const char* kHelixImage = "IMAGE_HELIXTUBEGP";
// The row's index is the spring's number, and x and y count only where second is -1. Row 1 ties
// mass 8 to the point (269.14, 44.85) with stiffness 15 and damping 1. The six helix rows make one
// string between two fixed points: (145.8, 46), then masses 23, 24, 22, 25 and 26, then (170.1,
// 42).
const SpringSpec kSprings[8] = {
    {13, 21, 0, 0, 15, 2, "IMAGE_BUNGEESMM", 16, 4, 0.4},
    {8, -1, 269.14, 44.85, 15, 1, kSpringImage, 128, 32, 1.0},
    {22, 24, 0, 0, 10, 3, kHelixImage, 128, 16, 0.7},
    {23, 24, 0, 0, 10, 3, kHelixImage, 128, 16, 0.7},
    {22, 25, 0, 0, 10, 3, kHelixImage, 128, 16, 0.7},
    {25, 26, 0, 0, 10, 3, kHelixImage, 128, 16, 0.7},
    {23, -1, 145.8, 46, 10, 3, kHelixImage, 128, 16, 0.7},
    {26, -1, 170.1, 42, 10, 3, kHelixImage, 128, 16, 0.7},
};
// One more than kSprings holds: spring 8 gets a picture but no ends.
constexpr int kSpringCount = 9;
constexpr const char* kUnattachedSpringImage = "IMAGE_HSPRINGY";

// Sets the number of springs first, then goes through the table row by row. It reads which masses
// exist and are active, so the craft must have been read before this runs.
void attachSprings(TinkerToy& craft) {
    const auto valid = [&craft](int m) { return m >= 0 && m < craft.nMasses; };
    craft.setNumberOfSprings(kSpringCount);
    for (int s = 0; s < 8; ++s) {
        const SpringSpec& spec = kSprings[s];
        // The range test stands before each activity test, so checkMassActive is not asked about
        // an index the craft lacks. A second end of -1 passes, since a fixed point needs no mass.
        const bool active =
            valid(spec.first) && craft.checkMassActive(spec.first) &&
            (spec.second < 0 || (valid(spec.second) && craft.checkMassActive(spec.second)));
        // An index out of range is reported, while an inactive mass just leaves the spring
        // unattached. In both cases the picture below is still set.
        if (!valid(spec.first) || (spec.second >= 0 && !valid(spec.second))) {
            consoleLine("TinkerToy::attachSpring: mass index out of range.");
        } else if (active) {
            if (spec.second >= 0) {
                craft.attachSpring(s, spec.first, spec.second, spec.k, spec.c);
            } else {
                craft.attachSpring(s, spec.first, spec.x, spec.y, spec.k, spec.c);
            }
        }
        craft.setSpringImg(s, spec.image, spec.pixelLength, spec.pixelWidth, false,
                           spec.widthMetres);
    }
    craft.setSpringImg(8, kUnattachedSpringImage, 70, 32, false, 0.7);
}

// The hall's fixed walls drawn from chain 0 itself, in screen pixels through the view: the rock
// outside the hall filled, and the faces, a band kFaceDepth deep on the rock side of every
// segment, green on landing floors and grey elsewhere. The five wall pictures the scene places
// cover about a third of the hall, so without these most of the walls the pokey must not touch
// would not show.
constexpr double kFaceDepth = 0.6; // m
constexpr std::uint32_t kRock = 0xFF2C3036;
constexpr std::uint32_t kLandingFace = 0xFF4FC06A;
constexpr std::uint32_t kRockFace = 0xFF9AA0AA;

// A quad from its left and right edges' ends at the slab's bottom (b) and top (t), in metres.
void fillTrapezoid(Tarn::Graphics& g, const ViewManager& view, double y0, double y1, double leftB,
                   double leftT, double rightB, double rightT) {
    // The corners go top left, top right, bottom left, bottom right, so the second pair runs the
    // same way as the first and not back around the outline. drawWalls fills its quads in the same
    // pattern. An edge pair that meets at one end gives a triangle.
    const float corners[8] = {
        static_cast<float>(view.screenX(leftT)),  static_cast<float>(view.screenY(y1)),
        static_cast<float>(view.screenX(rightT)), static_cast<float>(view.screenY(y1)),
        static_cast<float>(view.screenX(leftB)),  static_cast<float>(view.screenY(y0)),
        static_cast<float>(view.screenX(rightB)), static_cast<float>(view.screenY(y0))};
    g.fillQuad(corners);
}

// The rock: the domain less the chain's inside, in horizontal slabs between the vertices'
// heights. Within a slab the edges that cross it are straight and never cross each other, so,
// taken from left to right, the inside lies between the first and second, the third and fourth,
// and so on, and the rock in the gaps.
void drawRock(Tarn::Graphics& g, const BdyChainClosed& chain, const ViewManager& view, double width,
              double height) {
    const auto n = static_cast<std::size_t>(chain.nVertices);
    // The domain's floor and ceiling are levels too, so the slabs cover its full height even where
    // the chain does not reach.
    std::vector<double> levels = {0.0, height};
    for (std::size_t i = 0; i < n; ++i) {
        // Clamping keeps a vertex outside the domain from adding a slab beyond its edge.
        levels.push_back(std::clamp(chain.y[i], 0.0, height));
    }
    std::sort(levels.begin(), levels.end());
    // Several vertices often share one height; without this step they would give slabs of no
    // height.
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    g.setColor(kRock);
    struct Crossing {
        double bottom, top;
    };
    std::vector<Crossing> crossings;
    for (std::size_t k = 0; k + 1 < levels.size(); ++k) {
        const double y0 = levels[k];
        const double y1 = levels[k + 1];
        // No vertex lies strictly between two neighbouring levels, so at the middle height an edge
        // either spans the whole slab or misses it, and no test falls exactly on a vertex.
        const double mid = (y0 + y1) / 2.0;
        crossings.clear();
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = i + 1 == n ? 0 : i + 1;
            const double ya = chain.y[i];
            const double yb = chain.y[j];
            // Both ends on the same side of the middle means no crossing. This also drops level
            // edges, so yb - ya cannot be zero in the division below.
            if ((ya < mid) == (yb < mid)) {
                continue;
            }
            const auto xAt = [&](double y) {
                return chain.x[i] + (chain.x[j] - chain.x[i]) * (y - ya) / (yb - ya);
            };
            crossings.push_back({xAt(y0), xAt(y1)});
        }
        // The sum of both ends is twice the x at middle height. Two edges that meet at a vertex
        // are equal at the top or the bottom of the slab, so sorting by one end alone could leave
        // them in the wrong order.
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) {
            return a.bottom + a.top < b.bottom + b.top;
        });
        // Starts at the domain's left side and fills the gaps between inside spans. With crossings
        // at 10 and 50 the first pass fills 0 to 10 and the second 50 to the full width. With no
        // crossing, one quad fills the whole slab.
        Crossing left{0.0, 0.0};
        for (std::size_t c = 0; c <= crossings.size(); c += 2) {
            const Crossing right = c < crossings.size() ? crossings[c] : Crossing{width, width};
            fillTrapezoid(g, view, y0, y1, left.bottom, left.top, right.bottom, right.top);
            if (c + 1 < crossings.size()) {
                left = crossings[c + 1];
            }
        }
    }
}

void drawWalls(Tarn::Graphics& g, const BdyChainClosed& chain, const ViewManager& view) {
    const auto n = static_cast<std::size_t>(chain.nVertices);
    // Segment i starts at vertex i and the last one closes back to vertex 0, so n entries are
    // needed in each array. If one of these is shorter, no walls are drawn at all.
    if (chain.x.size() < n || chain.normalX.size() < n || chain.segmentTerrain.size() < n) {
        return;
    }
    // The rock goes first because the faces lie on top of its edge.
    drawRock(g, chain, view, rollo::kDomainWidth, rollo::kDomainHeight);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = i + 1 == n ? 0 : i + 1;
        // The normal points into the hall; the band lies behind the face.
        const double dx = -chain.normalX[i] * kFaceDepth;
        const double dy = -chain.normalY[i] * kFaceDepth;
        const float corners[8] = {static_cast<float>(view.screenX(chain.x[i])),
                                  static_cast<float>(view.screenY(chain.y[i])),
                                  static_cast<float>(view.screenX(chain.x[j])),
                                  static_cast<float>(view.screenY(chain.y[j])),
                                  static_cast<float>(view.screenX(chain.x[i] + dx)),
                                  static_cast<float>(view.screenY(chain.y[i] + dy)),
                                  static_cast<float>(view.screenX(chain.x[j] + dx)),
                                  static_cast<float>(view.screenY(chain.y[j] + dy))};
        // The terrain is a set of bits, so a landing floor stays green when it carries other flags
        // as well.
        const bool landing = (chain.segmentTerrain[i] & physics::terrain::landing) != 0;
        g.setColor(landing ? kLandingFace : kRockFace);
        g.fillQuad(corners);
    }
    // Puts the colour back to opaque white, so that later drawing does not take on the last face's
    // colour.
    g.setColor(0xFFFFFFFF);
}

} // namespace

// Prepares what does not depend on the craft, then hands over to wRolloInit2, which reads the
// boundary and the craft and uses the resources and the view set up here.
void Zelvane::wRolloInit() {
    initItfData();
    setWorldNames({"Rollo", "rollo"});
    wRolloLoadItf();
    wRolloInitMileStone();
    PilotItfBlock& block = pilotItf.blocks[0];
    block.sensorInts[0] = rollo::kLevel;
    block.sensorInts[1] = rollo::kCraftNumber;
    loadWorldGroup(rollo::kGroup, "Loading Rollo resources");

    // The four limits keep the view inside the hall. The top one holds for the intro only:
    // wRolloRunStep lowers it.
    view.setDomain(rollo::kDomainWidth, rollo::kDomainHeight);
    view.clampTop = true;
    view.topMax = rollo::kDomainHeight;
    view.clampBottom = true;
    view.bottomMin = 0.0;
    view.clampLeft = true;
    view.leftMin = 0.0;
    view.clampRight = true;
    view.rightMax = rollo::kDomainWidth;
    view.placeFOV(rollo::kIntroZoom, rollo::kStartX, rollo::kStartY, 0.5, 0.5);

    imageManager.setScreenImage(26, "IMAGE_MARKER_O", 0.05, 64.0);
    imageManager.setScreenImage(27, "IMAGE_PCHECK2", 0.05, 150.0);
    imageManager.setScreenImage(28, "IMAGE_PCIRCLE", 0.05, 150.0);

    mission::writeFrameDefaults(*this, {2.0f, 1.0f});
    selectOnEntry = false;
    worldLive = true;
    wRolloInit2();
}

// The order matters: the craft is read before it is moved, weighed and given springs, and the
// pictures are set before their axes and widths.
void Zelvane::wRolloInit2() {
    rollo::WorldValues& world = worldValues();
    mission::readBoundary(*this, rollo::kBoundaryPath,
                          "wRolloInit: Unable to load boundary init file.");
    TinkerToy& craft = mission::readCraft(*this, rollo::kCraftPath, 18.5, 13.46, 0.0,
                                          "wRolloInit: Unable to load TinkerToy init file.");
    consoleLine("===========> " + std::to_string(rollo::kLevel));
    // The craft is read in at another place and then moved so that mass 1 stands at the start
    // point. The intro zoom is centred there and the run view follows mass 1, so the picture does
    // not jump when the run begins.
    craft.shiftMassRangeTo(1, 0, 7, rollo::kStartX, rollo::kStartY);
    craft.setGravity(rollo::kGravity);
    // Written once here; wRolloPreItf does not refresh it.
    pilotItf.blocks[0].sensors[rollo::kMassSensor] = craft.bodyMassInitial[0];
    mission::writeFrameDefaults(*this, {2.0f, 1.0f});

    for (const SceneImage& image : kSceneImages) {
        imageManager.setImage(image.slot, image.id, image.metres, image.pixels);
    }
    for (const int slot : {1, 2}) {
        imageManager.setWidth(slot, 1, 9.0, 304.0);
        imageManager.setWidth(slot, 2, 4.0, 304.0);
    }
    // The same pivot as the door's wall chain gets in wRolloRunStep. If the two differed, the
    // craft would hit a door that is not where it is drawn.
    imageManager.setTypeRotateFixedAxis(kDoorSlot, rollo::kDoorPivotX, rollo::kDoorPivotY, -0.802,
                                        1.452);
    imageManager.setTypeRotateFixedAxis(kWheelSlotA, 23.55, 13.53, 0.0, 0.0);
    imageManager.setTypeRotateFixedAxis(kWheelSlotB, 14.32, 16.1, 0.0, 0.0);

    Rotator& door = playClock.rotators[rollo::kDoorRotator];
    // Opening through 1.8 rad at 0.2 rad/s takes nine seconds.
    door.setTypeOpenClose(0, 0.0, rollo::kDoorOpen, rollo::kDoorRate, rollo::kDoorRate);
    door.active = true;
    // State 1 is a request, so the door starts to open on the first running step.
    world.doorState = 1;

    wRolloInitExtras();

    // The recorder outlives a visit, so what an earlier one may have left open is closed before it
    // is set up again.
    world.recorder.close();
    world.recorder.setUp(&view, mouse, nullptr);

    pilotItf.blocks[0].commandFlags[0] = 1;
    pilotItf.blocks[0].commandFlags[1] = 0;
    keyManager.createLogEntryStart(rollo::kWorld, rollo::kCraftNumber, rollo::kLevel, true);
    worldLive = true;
}

// Sets the starting values for the balloons, the arrows and the two text boards. It uses crafts[0]
// without a test, so it has to come after the craft is read.
void Zelvane::wRolloInitExtras() {
    TinkerToy& craft = *crafts[0];
    double* commands = pilotItf.blocks[0].commands;
    commands[rollo::kBalloonCommand] = 0.0;
    commands[rollo::kBubbleCommand] = 0.4;
    commands[102] = 0.0;

    craft.setBalloonWobbleDat(22, 105, 0.07, 0.0);
    // Masses 6 and 7 share channel 106 but each takes its own random number, so the two need not
    // move alike.
    craft.setBalloonWobbleDat(6, 106, 0.05, 6.28 * random.uniform());
    craft.setBalloonWobbleDat(7, 106, 0.05, 6.28 * random.uniform());
    commands[105] = -12.0;
    commands[106] = -12.0;
    const double rates[2] = {3.0, 5.0};
    for (int i = 0; i < 2; ++i) {
        Rotator& r = playClock.rotators[55 + i];
        r.type = Rotator::kContinuous;
        r.rate = rates[i];
        r.wrap = true;
        r.active = true;
    }

    // The arrows are made and at once switched off; making them here leaves them ready for
    // switching on.
    for (const int m : {0, 4, 5}) {
        craft.displayMassVel(m, 1.5);
        craft.displayMassAcc(m, 1.5);
        craft.switchDisplayVelVector(m, false);
        craft.switchDisplayAccVector(m, false);
    }
    // The centre-of-mass arrows stay on where the craft file made them.
    attachSprings(craft);
    // Both balloons get the same limit, the mass of body 0 as it stands at set-up.
    const double bodyMass = craft.bodyMass[0];
    craft.setBalloonMaxBuoyancy(6, bodyMass);
    craft.setBalloonMaxBuoyancy(7, bodyMass);

    Billboard& board = billboards[0];
    board.reset();
    board.addToMessage("Let's Roll", 0, 0, 63.7, 20.1, 1.0);
    // This board is drawn with drawScaled and not draw, so it is given the view and a base zoom to
    // scale by.
    Billboard& second = billboards[1];
    second.reset();
    second.view = &view;
    second.baseZoom = 2.8;
    second.scaleWithZoom = true;
    second.addToMessage("Practice.", 0, 0, 189.28, 125.5, 0.8);
    second.addToMessage("Practice!", 0, 0, 189.28, 121.8, 0.9);
}

void Zelvane::wRolloLoadItf() {
    mission::Interface itf;
    itf.constantNames = {"g",
                         "m",
                         "thMaxMain",
                         "thMaxAux",
                         "maxMainThrust",
                         "MaxMainThrust",
                         "maxmainthrust",
                         "maxAuxThrust",
                         "MaxAuxThrust",
                         "maxauxthrust"};
    // Values pair with the names above by position, so both lists must grow together. The thrust
    // limits repeat under several spellings: 100 for main and 10 for auxiliary. g is given as a
    // size, 2, while the craft gets -2.
    itf.constantValues = {2, 20.2, 100, 10, 100, 100, 100, 10, 10, 10};
    const char* variables = "xG,yG,vGx,vGy,aGx,aGy,xL,yL,vLx,vLy,aLx,aLy,xR,yR,vRx,vRy,aRx,aRy,"
                            "xP,yP";
    for (const auto kind :
         {mission::InterfaceSection::Main, mission::InterfaceSection::Functions,
          mission::InterfaceSection::Triggers, mission::InterfaceSection::Displays}) {
        // The 20 must match the number of names in the list: six each for G, L and R, and two for
        // P.
        itf.sections.push_back({kind, variables, 20});
    }
    itf.maxDisplays = 4;
    itf.failureLine.clear();
    // No parse file: the interface is prepared, nothing is read.
    mission::prepareInterface(*this, itf);
    parseOk = false;
}

void Zelvane::wRolloInitMileStone() {
    MileStone::WorldProgress progress;
    progress.milestones = rollo::eventNames();
    progress.intScores = {0, 0};
    progress.fileName = rollo::kMilestoneFile;
    mileStone.enterWorld(progress);
}

// Runs the parts that need no craft first, so the clock, recorder and keys go on even when there
// is none. It then fills the pilot's sensors and the texts that wRolloDraw shows later.
bool Zelvane::wRolloPreItf(double step) {
    (void)step;
    rollo::WorldValues& world = worldValues();
    PilotItfBlock& block = pilotItf.blocks[0];
    double* in = block.sensors;
    in[rollo::kTimeSensor] = playClock.playTime;
    world.recorder.update();
    mission::publishKeys(*this);
    if (crafts == nullptr) {
        return true;
    }
    TinkerToy& craft = *crafts[0];
    MassMotion cg;
    craft.getCGDat(0, cg.x, cg.y, cg.vx, cg.vy, cg.ax, cg.ay);
    const double cgValues[6] = {cg.x, cg.y, cg.vx, cg.vy, cg.ax, cg.ay};
    // Fills sensors 122 to 127, directly after the three orientation sensors at 119 to 121.
    std::copy(cgValues, cgValues + 6, in + rollo::kCGSensor);
    MassMotion masses[6];
    for (int i = 0; i < 6; ++i) {
        masses[i] = craft.getMassMotion(0, i);
    }
    const rollo::Orientation o = rollo::orientation(masses[2], masses[3]);
    in[rollo::kThetaSensor] = o.theta;
    in[rollo::kThetaSensor + 1] = o.omega;
    // The pilot reads zero here; the computed angular acceleration goes only to the panel's text.
    in[rollo::kThetaSensor + 2] = 0.0;
    world.texts = rollo::panelTexts(cg, masses[0], o, false);
    return true;
}

void Zelvane::wRolloEvalItf() {
    wRolloApplyPilotOutputs();
}

// Changes the command block in place, so it has to run before craft.step in the same step.
void Zelvane::wRolloApplyPilotOutputs() {
    rollo::WorldValues& world = worldValues();
    PilotItfBlock& block = pilotItf.blocks[0];
    rollo::clampThrust(block.commands);
    rollo::applyBalloonSwitch(block.commandFlags[rollo::kBalloonSwitch], world.balloonSwitchWas,
                              block.commands[rollo::kBalloonCommand]);
}

// The states are tested one after another without else, so when one ends in this call and moves
// worldState on, the next can start in the same call.
void Zelvane::wRolloUpdate(double step) {
    rollo::WorldValues& world = worldValues();
    if (mission::surveyHolds(*this)) {
        return;
    }
    mission::FrameHooks hooks;
    hooks.firstUpdate = [this, &world] {
        PilotItfBlock& block = pilotItf.blocks[0];
        // The end of a fill is left out, so this clears commands 0 to 6, and the next line sets 53
        // to 56.
        std::fill(block.commands, block.commands + 7, 0.0);
        std::fill(block.commands + 53, block.commands + 57, -1.0);
        block.commandFlags[rollo::kBalloonSwitch] = 0;
        // Cleared together with the byte itself. A remembered 1 beside a cleared byte would look
        // like a change and rewrite the balloons' command.
        world.balloonSwitchWas = 0;
        for (const KeyState::Key key : {KeyState::A, KeyState::B}) {
            keyState.bytes[static_cast<std::size_t>(key)] = 0;
            keyState.bytes[static_cast<std::size_t>(KeyState::kArmedOffset + key)] = 1;
        }
    };
    hooks.quitWrites = [this] {
        keyManager.writeLogEntries();
        mileStone.writeLocData();
    };
    if (worldState == 1 && !mission::runFadeIn(*this, hooks)) {
        const PlayClock& clock = playClock;
        // The share of the intro that has passed; an intro of no length counts as finished and so
        // avoids dividing by zero.
        const double f = clock.introLength > 0.0f
                             ? (clock.worldClock - clock.introStart) / clock.introLength
                             : 1.0;
        // The zoom falls from 7 to 4, which is kRunZoom, so the run takes over without a jump.
        // Halfway through it is 5.5.
        view.placeFOV(rollo::kIntroZoom - 3.0 * f, rollo::kStartX, rollo::kStartY, 0.5, 0.5);
        return;
    }
    if (worldState == 2) {
        const bool intact = wRolloRunStep(step);
        mission::endRunningStep(*this, mission::FrameRules{}, intact, hooks);
    }
    if (worldState == 3 && mission::runFadeOut(*this)) {
        soundPlayer.stopAll();
    }
}

bool Zelvane::wRolloRunStep(double step) {
    rollo::WorldValues& world = worldValues();
    // Set on each running step because set-up left the limit at the full height of 236.76 for the
    // intro.
    view.clampTop = true;
    view.topMax = rollo::kRunTopLimit;
    wRolloEvalItf();
    TinkerToy& craft = *crafts[0];
    const bool intact = craft.step(step, playClock.playTime);
    // Read after the step, so the view follows where mass 1 is now and not where it was a frame
    // ago.
    const MassMotion pilot = craft.getMassMotion(0, 1);

    Rotator& door = playClock.rotators[rollo::kDoorRotator];
    world.doorState = rollo::stepDoor(world.doorState, door);
    // The door's chain is turned after the craft has moved, so the craft meets the new angle on
    // the next step. A boundary without chain 1 is passed over.
    if (boundary.chains.size() > static_cast<std::size_t>(rollo::kDoorChain)) {
        boundary.chains[rollo::kDoorChain].setDynamicRef(rollo::kDoorPivotX, rollo::kDoorPivotY,
                                                         door.angle);
    }
    view.placeFOV(rollo::kRunZoom, pilot.x, pilot.y, 0.5, 0.5);
    return intact;
}

void Zelvane::wRolloDraw(Tarn::Graphics& g) {
    if (mission::drawSurveyPage(*this, g, nullptr)) {
        return;
    }
    const rollo::WorldValues& world = worldValues();
    // Kept so that the depth can be put back before the boundary's patches are drawn.
    const float depth = g.getZ();
    const double doorAngle = playClock.rotators[rollo::kDoorRotator].angle;
    const double runTime = playClock.playTime;

    g.setZ(0.02f);
    imageManager.draw(g, 12, 0, 177.5, 118.5, 0.0);
    g.setZ(0.18f);
    imageManager.draw(g, 3, 0, 118.05, 49.29, 0.0);
    imageManager.draw(g, 3, 0, 146.37, 49.29, 0.0);
    imageManager.draw(g, 3, 0, 257.2, 91.8, 0.0);
    imageManager.drawFixedAxisRotation(g, kDoorSlot, doorAngle);
    for (int i = 0; i < 5; ++i) {
        // The pieces stand 20 m apart, the size given for slot 16, so they join into one rail.
        imageManager.draw(g, 16, 0, 275.0 + 20.0 * i, 47.91, 0.0);
    }
    // 1.5708 rad is a quarter turn, which sets this rail at a right angle to the row above.
    imageManager.draw(g, 17, 0, 321.0, 188.0, 1.5708);
    g.setZ(0.2f);
    imageManager.draw(g, 4, 0, 16.19, 118.38, 0.0);
    imageManager.draw(g, 8, 0, 234.6, 127.69, 0.0);
    imageManager.draw(g, 6, 0, 82.69, 206.44, 0.0);
    imageManager.draw(g, 5, 0, 94.54, 77.53, 0.0);
    imageManager.draw(g, 7, 0, 255.2, 28.77, 0.0);
    g.setZ(0.21f);
    if (!boundary.chains.empty()) {
        // Only chain 0 is drawn this way; the door is chain 1 and has its own picture.
        drawWalls(g, boundary.chains[0], view);
    }
    g.setZ(0.3f);
    for (int i = 0; i < kOrbCyanCount; ++i) {
        imageManager.draw(g, 9, 0, kOrbCyanFirstX + kOrbCyanPitch * i, kOrbCyanY, 0.0);
    }
    for (const auto& orb : kOrbMagenta) {
        imageManager.draw(g, 10, 0, orb[0], orb[1], 0.0);
    }
    // The wheels turn in opposite directions. At the door's full 1.8 rad each has turned 8.66 *
    // 1.8 = 15.6 rad, about two and a half turns.
    imageManager.drawFixedAxisRotation(g, kWheelSlotA, rollo::kWheelRatio * doorAngle);
    imageManager.drawFixedAxisRotation(g, kWheelSlotB, -rollo::kWheelRatio * doorAngle);
    g.setZ(0.32f);
    imageManager.draw(g, 18, 0, 347.7, 77.8, 0.0);
    billboards[0].draw(g, runTime, screenWriter);
    billboards[1].drawScaled(g, runTime, screenWriter);

    g.setZ(0.35f);
    rollo::drawPanel(screenWriter, g, world.texts, pilotItf.names.paused != 0);

    g.setZ(depth);
    boundary.drawPatches(g);
}

void Zelvane::wRolloDrawOverlay(Tarn::Graphics& g) {
    const float depth = g.getZ();
    mission::drawMissionVeil(*this, g, true);
    g.setZ(depth);
}

// The recorder sits in a static that tear-down does not destroy, so it has to be closed by hand
// here.
void Zelvane::wRolloDestroy() {
    mission::destroyMission(*this, rollo::kGroup, "Unloading Rollo resources",
                            [] { worldValues().recorder.close(); });
}
