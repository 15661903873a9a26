// Rollo Practice (world 11): the pad stages and the course's values (worlds/wRolloP.h), and the
// world's own functions of the game object.
#include "worlds/wRolloP.h"

#include "framework/Graphics.h"
#include "game/HudText.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "worlds/missionFrame.h"
#include "worlds/missionServices.h"

#include <algorithm>
#include <string>

namespace rolloP {

// Flies the practice course from the pilot's own functions and rewards landings on three pads.
// Each running step evaluates those functions, copies the results to the command channels, applies
// changed arrow and gravity modes, steps the craft and then judges the landing. stepPads is the
// judge: it takes the craft's figures, moves one stage at a time and answers an action, which
// wRolloPUpdate turns into sound, billboard and log entry. Stages 1 to 4 lead through the big and
// small pads, and 12 to 14 through the tiny one. The orientation rule and the panel are shared
// with the hall.
int stepPads(int stage, double& stageTime, const PadView& in, PadAction& action) {
    action = PadAction::None;
    const bool settled = in.thrust < kSettledThrust && in.maxSpeed < kSettledSpeed;
    // The tiny pad has its own speed limit, but the same limit on thrust.
    const bool settledTiny = in.thrust < kSettledThrust && in.maxSpeed < kSettledSpeedTiny;
    switch (stage) {
    case 0:
        // Mass 1 has to get beyond x = 30 and above 34 m before a landing can count, so a craft
        // that just stands on a pad scores nothing.
        return in.x1 > 30.0 && in.y1 > 34.0 ? 1 : 0;
    case 1:
        // Height tells the pads apart: below 20 m the two lower pads need two contacts, and from
        // 20 m up the tiny pad needs exactly one.
        if (in.y1 < 20.0 && in.contacts == 2) {
            // The clock starts on the frame in which the second contact appears. A bounce that
            // loses a contact starts it again, so only an unbroken touch gets past the time limit.
            if (in.contactsBefore < 2) {
                stageTime = in.now;
            }
            return in.now - stageTime > kTouchdownTime ? 2 : 1;
        }
        if (in.y1 >= 20.0 && in.contacts == 1) {
            if (in.contactsBefore < 1) {
                stageTime = in.now;
            }
            return in.now - stageTime > kTouchdownTime ? 12 : 1;
        }
        return 1;
    case 2:
        if (in.contacts < 2) {
            return 1;
        }
        if (settled) {
            // The same variable now marks the start of the quiet spell, as the touchdown time is
            // no longer needed.
            stageTime = in.now;
            action = PadAction::Anticipate;
            return 3;
        }
        return 2;
    case 3:
        // Lifting off is tested before unrest because it falls back further, to stage 1 instead of
        // 2. Both ways out stop the sound that began on entering this stage.
        if (in.contacts < 2) {
            action = PadAction::StopAnticipate;
            return 1;
        }
        if (!settled) {
            action = PadAction::StopAnticipate;
            return 2;
        }
        if (in.now - stageTime > kSettleTime) {
            // Both pads share these stages, and only here does the side of x = 30 decide which one
            // was landed on.
            action = in.x1 > 30.0 ? PadAction::CheerBig : PadAction::CheerSmall;
            return 4;
        }
        return 3;
    case 4:
        if (in.contacts < 2) {
            // Going back to stage 0 means the craft must climb again before the next landing
            // counts.
            action = PadAction::ClearBillboard;
            return 0;
        }
        return 4;
    // Stages 12 to 14 repeat 2 to 4 with one contact instead of two and the tiny pad's own limits.
    case 12:
        if (in.contacts < 1) {
            return 1;
        }
        if (settledTiny) {
            stageTime = in.now;
            action = PadAction::Anticipate;
            return 13;
        }
        return 12;
    case 13:
        if (in.contacts < 1) {
            action = PadAction::StopAnticipate;
            return 1;
        }
        if (!settledTiny) {
            action = PadAction::StopAnticipate;
            return 12;
        }
        if (in.now - stageTime > kSettleTimeTiny) {
            action = PadAction::CheerTiny;
            return 14;
        }
        return 13;
    case 14:
        if (in.contacts < 1) {
            action = PadAction::ClearBillboard;
            return 0;
        }
        return 14;
    default:
        // A stage outside the sequence is kept as it is, with no action.
        return stage;
    }
}

} // namespace rolloP

namespace rolloP {

// Kept apart from the hall's values of the same name. It outlives a visit, so wRolloPInit has to
// reset the stage, the gravity flags and the arrow modes.
WorldValues& worldValues() {
    static WorldValues values;
    return values;
}

// Lays the values out in blocks of six: centre of mass at 0 to 5, left at 6 to 11, right at 12 to
// 17, then the pokey's position at 18 and 19. The left mass's vy, for example, lands at 6 + 3 = 9.
void gatherValues(const MassMotion& cg, const MassMotion& left, const MassMotion& right,
                  const MassMotion& pokey, double values[kVariableCount]) {
    const MassMotion* full[3] = {&cg, &left, &right};
    for (int k = 0; k < 3; ++k) {
        const MassMotion& m = *full[k];
        const double six[6] = {m.x, m.y, m.vx, m.vy, m.ax, m.ay};
        std::copy(six, six + 6, values + 6 * k);
    }
    values[18] = pokey.x;
    values[19] = pokey.y;
}

void commandsFromResults(const double results[5], double* commands) {
    // Results 1 and 2 change places, and so do 3 and 4: command 1 takes result 2, and command 3
    // takes result 4.
    constexpr int kFrom[5] = {0, 2, 1, 4, 3};
    for (int c = 0; c < 5; ++c) {
        commands[c] = results[kFrom[c]];
    }
}

} // namespace rolloP

// The world's own functions.

namespace {

using rolloP::worldValues;

constexpr double kGravity = -2.0;
constexpr double kIntroZoom = 5.0;
// 5.0 - 3.4 = 1.6, the run zoom, so the intro ends where the run begins. Changing one of the three
// means changing another.
constexpr double kIntroZoomDrop = 3.4;
constexpr double kRunZoom = 1.6;
constexpr double kRedLights[6][2] = {{13.95, 10.05}, {23.05, 10.05}, {46.95, 6.05},
                                     {64.05, 6.05},  {34.15, 33.25}, {30.25, 33.25}};

// The arrows of an integer mode: bit 0 the velocity arrow, bit 1 the acceleration arrow.
void showMassArrows(TinkerToy& craft, int mass, int mode) {
    craft.switchDisplayVelVector(mass, (mode & 1) != 0);
    craft.switchDisplayAccVector(mass, (mode & 2) != 0);
}

} // namespace

// Loads the hall's resource group, as the two worlds share it, and wRolloPDestroy gives back the
// same group. The interface is loaded before the log entry, which quotes its time tag and counts.
void Zelvane::wRolloPInit() {
    rolloP::WorldValues& world = worldValues();
    initItfData();
    setWorldNames({"RolloPractice", "rolloPractice", "Rollo Practice"});
    loadWorldGroup(rollo::kGroup, "Loading Rollo resources");

    view.setDomain(rolloP::kDomainWidth, rolloP::kDomainHeight);
    view.clampTop = true;
    view.topMax = rolloP::kDomainHeight;
    view.clampBottom = true;
    view.bottomMin = 0.0;
    view.clampLeft = true;
    view.leftMin = 0.0;
    view.clampRight = true;
    view.rightMax = rolloP::kDomainWidth;
    view.placeFOV(kIntroZoom, rolloP::kStartX, rolloP::kStartY, 0.5, 0.5);

    mission::readBoundary(*this, rolloP::kBoundaryPath,
                          "wRolloPInit: Unable to load boundary init file.");
    TinkerToy& craft =
        mission::readCraft(*this, rolloP::kCraftPath, rolloP::kStartX, rolloP::kStartY, 0.0,
                           "wRolloPInit: Unable to load TinkerToy init file.");
    craft.setGravity(kGravity);
    pilotItf.blocks[0].sensors[rollo::kMassSensor] = craft.bodyMassInitial[0];
    mission::writeFrameDefaults(*this, {2.0f, 1.0f});

    imageManager.setImage(0, "IMAGE_BG_ROPR_BKGD", 80.0, 800.0);
    imageManager.setImage(1, "IMAGE_BG_FF_LPAD", 17.0, 304.0);
    imageManager.setImage(2, "IMAGE_BG_FF_BBLPAD", 17.0, 304.0);
    // Besides its 17 m picture each pad slot gets width 1 of 9 m and width 2 of 4 m;
    // wRolloPDrawOverlay picks between them for its three pads.
    for (const int slot : {1, 2}) {
        imageManager.setWidth(slot, 1, 9.0, 304.0);
        imageManager.setWidth(slot, 2, 4.0, 304.0);
    }
    imageManager.setImage(3, "IMAGE_BG_FF_REDLIGHT", 4.0, 118.0);

    wRolloPLoadItf();

    for (const int m : {0, 4, 5}) {
        craft.displayMassVel(m, 1.5);
        craft.displayMassAcc(m, 1.5);
        craft.switchDisplayVelVector(m, false);
        craft.switchDisplayAccVector(m, false);
    }
    craft.cgVelShown = true;
    craft.cgAccShown = true;

    world.landingStage = 0;
    world.stageTime = 0.0;
    billboards[0].reset();
    world.gravityOnAgain = false;
    world.gravityOff = false;
    // These have to match what is shown now: 3 sets both bits for the centre of mass, whose two
    // arrows were just switched on, and the rest are off. wRolloPEvalItf acts only on a
    // difference, so a wrong start value would leave an arrow out of step.
    const int modes[5] = {3, 0, 0, 0, 0};
    std::copy(modes, modes + 5, world.arrowModes);
    keyManager.createLogEntry("NewWorld,RolloPractice,parseTag," +
                              std::to_string(simpleItf.timeTag) + ",nFuncs," +
                              std::to_string(simpleItf.pilotFunctionCount()) + ",nDisplays," +
                              std::to_string(simpleItf.nDisplays));
    worldLive = true;
}

void Zelvane::wRolloPLoadItf() {
    mission::Interface itf;
    itf.parseFile = rolloP::kParseFile;
    itf.constantNames = {"g", "m", "thMaxMain", "thMaxAux"};
    itf.constantValues = {2, 20.2, 100, 10};
    itf.sections.push_back(
        {mission::InterfaceSection::Main, rolloP::kVariables, rolloP::kVariableCount});
    itf.maxDisplays = 4;
    // Five inputs and five discrete ones match the arrays of results and modes in wRolloPEvalItf.
    itf.inputs = 5;
    itf.discreteInputs = 5;
    itf.customFirst = true;
    itf.failureLine.clear();
    mission::loadInterface(*this, itf);
}

bool Zelvane::wRolloPPreItf(double step) {
    (void)step;
    rolloP::WorldValues& world = worldValues();
    pilotItf.blocks[0].sensors[rollo::kTimeSensor] = playClock.playTime;
    if (crafts == nullptr) {
        return false;
    }
    TinkerToy& craft = *crafts[0];
    MassMotion cg;
    craft.getCGDat(0, cg.x, cg.y, cg.vx, cg.vy, cg.ax, cg.ay);
    MassMotion masses[6];
    for (int i = 0; i < 6; ++i) {
        masses[i] = craft.getMassMotion(0, i);
    }
    // The displays are worked out before the loop below reads their values, and only when the
    // pilot's file could be parsed.
    if (parseOk) {
        simpleItf.evalDisplays();
    }
    const rollo::Orientation o = rollo::orientation(masses[2], masses[3]);
    world.texts = rollo::panelTexts(cg, masses[0], o, world.gravityOff);
    // Goes through all the lines and empties the spare ones, so that no text from an earlier set
    // of displays stays behind.
    for (int d = 0; d < kHudLines; ++d) {
        hudLines[d] = d < simpleItf.nDisplays
                          ? formatHudLine("%s: %.2f", simpleItf.getDisplayName(d).c_str(),
                                          simpleItf.getDisplayVal(d))
                          : std::string();
    }
    return false;
}

void Zelvane::wRolloPEvalItf() {
    rolloP::WorldValues& world = worldValues();
    TinkerToy& craft = *crafts[0];
    MassMotion cg;
    craft.getCGDat(0, cg.x, cg.y, cg.vx, cg.vy, cg.ax, cg.ay);
    double variables[rolloP::kVariableCount] = {};
    // Left and right are masses 4 and 5 here, while the panel's level line uses 3 and 2.
    rolloP::gatherValues(cg, craft.getMassMotion(0, 4), craft.getMassMotion(0, 5),
                         craft.getMassMotion(0, 0), variables);

    double results[5] = {};
    int modes[5] = {};
    if (parseOk) {
        simpleItf.eval(results, modes); // the retired form: only its line
    }
    SimpleVarVals values;
    // All four groups see the same array. It is local to this call, so these pointers must not be
    // kept beyond it.
    values.inpVals = variables;
    values.funcVals = variables;
    values.trigVals = variables;
    values.dispVals = variables;
    mission::equationStep(*this, values, results, modes, true);
    rolloP::commandsFromResults(results, pilotItf.blocks[0].commands);

    for (int r = 0; r < 5; ++r) {
        // Only a change is acted on. Without this test a gravity entry would go to the log on each
        // step.
        if (modes[r] == world.arrowModes[r]) {
            continue;
        }
        world.arrowModes[r] = modes[r];
        switch (r) {
        case 0:
            craft.cgVelShown = (modes[r] & 1) != 0;
            craft.cgAccShown = (modes[r] & 2) != 0;
            break;
        case 1:
            showMassArrows(craft, 4, modes[r]);
            break;
        case 2:
            showMassArrows(craft, 5, modes[r]);
            break;
        case 3:
            showMassArrows(craft, 0, modes[r]);
            break;
        default:
            world.gravityOff = modes[r] != 0;
            if (world.gravityOff) {
                craft.setGravity(0.0);
                keyManager.createLogEntry("Event,GravityOff");
            } else {
                craft.setGravity(kGravity);
                keyManager.createLogEntry("Event,GravityOn");
                // Stays set for the rest of the visit, and from then on wRolloPUpdate no longer
                // judges landings.
                world.gravityOnAgain = true;
            }
            break;
        }
    }
}

void Zelvane::wRolloPUpdate(double step) {
    rolloP::WorldValues& world = worldValues();
    if (mission::surveyHolds(*this)) {
        return;
    }
    const mission::FrameHooks hooks;
    if (worldState == 1 && !mission::runFadeIn(*this, hooks)) {
        const PlayClock& clock = playClock;
        const double f = clock.introLength > 0.0f
                             ? (clock.worldClock - clock.introStart) / clock.introLength
                             : 1.0;
        // The zoom runs from 5 down to 1.6 and passes 3.3 halfway.
        view.placeFOV(kIntroZoom - kIntroZoomDrop * f, rolloP::kStartX, rolloP::kStartY, 0.5, 0.5);
        return;
    }
    if (worldState == 2) {
        // Comes before the craft's step, so that the step works with this frame's commands and
        // gravity.
        wRolloPEvalItf();
        TinkerToy& craft = *crafts[0];
        const bool intact = craft.step(step, playClock.playTime);
        const MassMotion m1 = craft.getMassMotion(0, 1);
        view.placeFOV(kRunZoom, m1.x, m1.y, 0.5, 0.5);
        if (!world.gravityOnAgain) {
            rolloP::PadView in;
            in.x1 = m1.x;
            in.y1 = m1.y;
            in.contacts = craft.nLandContacts;
            // The count from the step before lets stepPads find the very frame of the touchdown.
            in.contactsBefore = craft.nLandContactsPrev;
            in.thrust = craft.thrustSum;
            in.maxSpeed = craft.getBodyMaxSpeed(0);
            in.now = playClock.playTime;
            rolloP::PadAction action = rolloP::PadAction::None;
            world.landingStage = rolloP::stepPads(world.landingStage, world.stageTime, in, action);
            switch (action) {
            case rolloP::PadAction::Anticipate:
                soundPlayer.play("Anticipation", 1.0f);
                break;
            case rolloP::PadAction::StopAnticipate:
                soundPlayer.stop("Anticipation");
                break;
            case rolloP::PadAction::CheerBig:
            case rolloP::PadAction::CheerSmall:
            case rolloP::PadAction::CheerTiny: {
                const bool tiny = action == rolloP::PadAction::CheerTiny;
                soundPlayer.play("Cheer", 1.0f);
                billboards[0].reset();
                // The board is placed above mass 1 as it stands at the cheer, 15 m up or 10 m on
                // the tiny pad, and stays there until it is cleared.
                billboards[0].addToMessage("Bravo!", 0, 0, m1.x, m1.y + (tiny ? 10.0 : 15.0), 1.4);
                keyManager.createLogEntry(action == rolloP::PadAction::CheerBig ? "Event,LandBigPad"
                                          : tiny ? "Event,LandTinyPad"
                                                 : "Event,LandSmallPad");
                break;
            }
            case rolloP::PadAction::ClearBillboard:
                billboards[0].reset();
                break;
            case rolloP::PadAction::None:
                break;
            }
        }
        mission::endRunningStep(*this, mission::FrameRules{}, intact, hooks);
    }
    if (worldState == 3) {
        mission::runFadeOut(*this);
    }
}

void Zelvane::wRolloPDraw(Tarn::Graphics& g) {
    if (mission::drawSurveyPage(*this, g, nullptr)) {
        return;
    }
    const rolloP::WorldValues& world = worldValues();
    const float depth = g.getZ();
    // The backdrop is opaque and fills the box: drawn under the red lights, so that they show at
    // the pads' ends.
    g.setZ(0.02f);
    imageManager.draw(g, 0, 0, 40.0, 30.0, 0.0);
    g.setZ(0.03f);
    for (const auto& light : kRedLights) {
        imageManager.draw(g, 3, 0, light[0], light[1], 0.0);
    }
    g.setZ(0.2f);
    billboards[0].draw(g, playClock.playTime, screenWriter);

    g.setZ(0.35f);
    if (!parseOk) {
        mission::drawTexts(*this, g, mission::parseErrorTexts(0.4, 0.35, 0.04));
    }
    rollo::drawPanel(screenWriter, g, world.texts, pilotItf.names.paused != 0);
    ScreenWriter& w = screenWriter;
    w.setFont("WhiteOnBlack18");
    w.write(g, "Data from Pilot", 0.8f, 0.33f, 1.1f);
    // Both limits are needed, as the pilot may have fewer displays than there are lines. The first
    // line stands at 0.29 and the fourth at 0.29 - 0.096 = 0.194.
    for (int d = 0; d < simpleItf.nDisplays && d < kHudLines; ++d) {
        w.write(g, hudLines[d], 0.8f, 0.29f - 0.032f * static_cast<float>(d), 0.8f);
    }
    g.setZ(depth);
    boundary.drawPatches(g);
}

void Zelvane::wRolloPDrawOverlay(Tarn::Graphics& g) {
    if (mission::surveyHolds(*this)) {
        return;
    }
    const float depth = g.getZ();
    g.setZ(0.9f);
    // The number after the slot is the width: 1 gives the small pad 9 m, 0 the big pad 17 m and 2
    // the tiny pad 4 m. The veil comes after the pads so that it covers them too.
    imageManager.draw(g, 1, 1, rolloP::kSmallPad.x, rolloP::kSmallPad.y, 0.0);
    imageManager.draw(g, 1, 0, rolloP::kBigPad.x, rolloP::kBigPad.y, 0.0);
    imageManager.draw(g, 1, 2, rolloP::kTinyPad.x, rolloP::kTinyPad.y, 0.0);
    mission::drawMissionVeil(*this, g, true);
    g.setZ(depth);
}

void Zelvane::wRolloPDestroy() {
    mission::destroyMission(*this, rollo::kGroup, "Unloading Rollo resources");
}
