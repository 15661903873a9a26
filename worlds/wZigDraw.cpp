// World 16, Zig, drawn: the course's scene with its dials, lights and billboard (level 0) or the
// flowers' scene with the blade and the burst (levels 1 and 2), the heads-up lines and the pilot's
// panel (Draw); the strip chart, the flowers, the texts of a won level and the veil
// (DrawOverlay).
#include "framework/Graphics.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "toolkit/DataPlot.h"
#include "worlds/missionServices.h"
#include "worlds/wZig.h"

namespace {

using namespace zig;

constexpr const char* kSmallFont = "WhiteOnBlack18";
// paramShown compares the kind held in display slot 8 with this second 8, so the two equal numbers
// mean different things and change independently.
constexpr int kParamDisplay = 8;
constexpr int kParamKind = 8;

// The scene's slots.
constexpr int kTrackSlot = 0;
// These numbers index the table in worlds/wZigRules.cpp, so both must change together: slot 24
// here has to be the blade's row there. The flower pictures have no constants because each flower
// carries its own slot number.
constexpr int kLeftGearSlot = 1;
constexpr int kRightGearSlot = 2;
constexpr int kBoardSlot = 3;
constexpr int kTargetSlot = 4;
constexpr int kLeftWallSlot = 5;
constexpr int kRightWallSlot = 6;
constexpr int kTrussSlot = 7;
constexpr int kTrussFlipSlot = 8;
constexpr int kLightSlot = 9;
constexpr int kLightFlipSlot = 10;
constexpr int kRedLightSlot = 11;
constexpr int kRedLightFlipSlot = 12;
constexpr int kTopLightSlot = 13;
constexpr int kBackdropSlot = 14;
constexpr int kLampSlot = 15;
constexpr int kLeftNeedleSlot = 16;
constexpr int kRightNeedleSlot = 17;
constexpr int kBladeSlot = 24;

// Given for the right side; the left light uses the same value with its sign turned.
constexpr double kSideLightX = 25.423;
constexpr double kSideLightY = 2.11;

// The parts both scenes share: the backdrop (leaving the depth at 0.08 for what the scene draws
// under the track), the track with the two lamps by the board, and the walls with the billboard.
void drawBackdrop(Zelvane& game, Tarn::Graphics& g) {
    g.setZ(0.06f);
    game.imageManager.draw(g, kBackdropSlot, 0, 0.0, 12.0, 0.0);
    g.setZ(0.08f);
}

// Sets no depth of its own, so it draws at the 0.08 that drawBackdrop leaves and has to be called
// after it.
void drawTrack(Zelvane& game, Tarn::Graphics& g) {
    ImageManager& images = game.imageManager;
    images.draw(g, kTrackSlot, 0, 0.0, 0.0, 0.0);
    images.draw(g, kLampSlot, 0, -13.69, 35.94, 0.0);
    images.draw(g, kLampSlot, 0, -13.69, 29.99, 0.0);
}

// Leaves the depth at 0.2, which the course's needles then rely on.
void drawWalls(Zelvane& game, Tarn::Graphics& g) {
    ImageManager& images = game.imageManager;
    g.setZ(0.2f);
    images.draw(g, kLeftWallSlot, 0, -29.2, 20.76, 0.0);
    images.draw(g, kRightWallSlot, 0, 29.2, 20.76, 0.0);
    game.billboards[0].draw(g, game.playClock.playTime, game.screenWriter);
}

bool paramShown(const Zelvane& game) {
    return game.pilotItf.names.displays[kParamDisplay].kind == kParamKind;
}

} // namespace

void Zelvane::wZigDraw(Tarn::Graphics& g) {
    const ZigMission& w = zigMission;
    // Until the entry's first Update the mission record is not ready to show, so nothing is drawn
    // and the depth is not touched.
    if (!w.drawing) {
        return;
    }
    // A true result means the survey page takes the place of the scene for this frame.
    if (mission::drawSurveyPage(*this, g, nullptr)) {
        return;
    }
    // Both scene methods raise the depth step by step and return without resetting it, one of them
    // early, so it is saved and put back here.
    const float depth = g.getZ();
    if (w.level == 0) {
        wZigDrawCourse(g);
    } else {
        wZigDrawScene(g);
    }
    g.setZ(depth);
}

void Zelvane::wZigDrawCourse(Tarn::Graphics& g) {
    const ZigMission& w = zigMission;
    const Course& course = w.course;
    ImageManager& images = imageManager;
    const bool running = worldState == 2;
    drawBackdrop(*this, g);
    // The lights over the track's picture, which covers the whole scene at the same depth.
    drawTrack(*this, g);
    // The top light replaces the side lights from the last crossing until the win. A failed stop
    // sets the crossings to 0, which brings the side lights back.
    if (running && course.inStopPhase() && !course.stopped) {
        images.draw(g, kTopLightSlot, 0, 0.0, 13.9, 0.0);
    }
    if (running && !course.inStopPhase()) {
        const bool right = course.side > 0;
        // The light stands on the side still to be reached and turns red once that side's dial has
        // run down. With side -1 and tooSlow false this gives slot 9, drawn at x = -25.423.
        const int slot = course.tooSlow ? (right ? kRedLightFlipSlot : kRedLightSlot)
                                        : (right ? kLightFlipSlot : kLightSlot);
        images.draw(g, slot, 0, right ? kSideLightX : -kSideLightX, kSideLightY, 0.0);
    }
    // This lamp pair goes out just for the stop phase and is lit again once the course is won.
    // Unlike the lights above, it does not depend on the running state.
    if (!course.inStopPhase() || course.stopped) {
        images.draw(g, kLampSlot, 0, -0.62, 27.2, 0.0);
        images.draw(g, kLampSlot, 0, 0.62, 27.2, 0.0);
    }
    const Rotator& left = playClock.rotators[0];
    const Rotator& right = playClock.rotators[1];
    g.setZ(0.14f);
    // The gears turn against their needles at twice the angle: a dial at 6.28 rad puts its gear at
    // -12.56.
    images.drawFixedAxisRotation(g, kLeftGearSlot, -2.0 * left.angle);
    images.drawFixedAxisRotation(g, kRightGearSlot, -2.0 * right.angle);
    g.setZ(0.18f);
    images.draw(g, kBoardSlot, 0, -21.0, 30.5, 0.0);
    images.draw(g, kTrussSlot, 0, -17.24, 18.074, 0.0);
    images.draw(g, kTrussFlipSlot, 0, 17.24, 18.074, 0.0);
    images.draw(g, kTargetSlot, 0, 0.0, -6.0, 0.0);
    drawWalls(*this, g);
    // The needles come after drawWalls to be drawn at its depth of 0.2; placed before it, they
    // would lie at 0.18 with the board and trusses.
    images.drawFixedAxisRotation(g, kLeftNeedleSlot, left.angle);
    images.drawFixedAxisRotation(g, kRightNeedleSlot, right.angle);
    g.setZ(0.35f);
    // The lines are indexed below, so an entry without a text array ends here with the picture
    // complete.
    if (w.texts == nullptr) {
        return;
    }
    screenWriter.setFont(kSmallFont);
    if (paramShown(*this)) {
        screenWriter.write(g, w.texts[kParamLine], 0.65f, 0.82f, 0.8f);
    }
    // This is the clock while the course runs; the final time is a separate text that
    // completeTexts supplies after the win.
    if (w.showTimer && running) {
        screenWriter.write(g, w.texts[kTimeLine], 0.28f, 0.94f, 0.8f);
    }
}

// Levels 1 and 2 leave out the dials, gears, trusses and course lights, and add the blade, the
// burst and the pilot's panel. The flowers themselves wait for the overlay.
void Zelvane::wZigDrawScene(Tarn::Graphics& g) {
    const ZigMission& w = zigMission;
    ImageManager& images = imageManager;
    drawBackdrop(*this, g);
    drawTrack(*this, g);
    g.setZ(0.18f);
    images.draw(g, kBoardSlot, 0, -21.0, 30.5, 0.0);
    images.draw(g, kTargetSlot, 0, 0.0, -6.0, 0.0);
    drawWalls(*this, g);
    g.setZ(0.26f);
    // The blade follows the driver mass in x but keeps the fixed height of 3.4 m. Its spin is
    // passed as both scale factors, so it grows evenly: at 0.5 it is half size each way.
    if (w.blade.out) {
        const MassMotion driver = crafts[0]->getMassMotion(0, kDriver);
        images.drawWithScale2(g, kBladeSlot, driver.x, kBladeTipY, w.blade.spin, w.blade.spin,
                              -w.blade.angle);
    }
    // The pointer may be empty, so it is tested before the running flag.
    if (w.explosion != nullptr && w.explosion->running) {
        w.explosion->draw(g);
    }
    g.setZ(0.35f);
    screenWriter.setFont(kSmallFont);
    // The panel moves down to make room for the parameter line: with that line its two heights are
    // 0.78 and 0.74, without it 0.82 and 0.78.
    double y = 0.82;
    if (paramShown(*this) && w.texts != nullptr) {
        screenWriter.write(g, w.texts[kParamLine], 0.72f, 0.82f, 0.8f);
        y = 0.78;
    }
    if (w.pilotLines > 0) {
        const mission::PilotPanel panel{0.72, y, 1.1, 0.72, y - 0.04, 0.8};
        for (const mission::ScreenText& t : mission::pilotPanelTexts(*this, panel)) {
            // Each panel text names its own font, so the small font set above does not carry over.
            screenWriter.setFont(t.font);
            screenWriter.write(g, t.text, static_cast<float>(t.x), static_cast<float>(t.y),
                               static_cast<float>(t.scale));
        }
    }
}

void Zelvane::wZigDrawOverlay(Tarn::Graphics& g) {
    const ZigMission& w = zigMission;
    if (!w.drawing) {
        return;
    }
    const float depth = g.getZ();
    if (pilotItf.plots != nullptr) {
        pilotItf.plots[0].draw(g);
    }
    // Level 0 has no flowers to draw.
    if (w.level != 0) {
        wZigDrawMarkers(g);
    }
    // The course's stopped flag marks the win at the flower levels too, which is why completeTexts
    // has a case for level 2.
    if (w.stopped()) {
        // Higher than the flowers' 0.65, so the result texts are not set at the same depth as the
        // markers.
        g.setZ(0.9f);
        for (const OverlayText& t : completeTexts(w)) {
            screenWriter.setFont(t.text.font);
            const auto x = static_cast<float>(t.text.x);
            const auto y = static_cast<float>(t.text.y);
            const auto scale = static_cast<float>(t.text.scale);
            if (t.align < 0) {
                screenWriter.writeRight(g, t.text.text, x, y, scale);
            } else if (t.align > 0) {
                screenWriter.write(g, t.text.text, x, y, scale);
            } else {
                screenWriter.writeCentered(g, t.text.text, x, y, scale);
            }
        }
    }
    // The depth goes back to the caller's value before the veil, so the veil does not inherit 0.65
    // or 0.9 from the steps above.
    g.setZ(depth);
    mission::drawMissionVeil(*this, g, false);
}

void Zelvane::wZigDrawMarkers(Tarn::Graphics& g) {
    const ZigMission& w = zigMission;
    g.setZ(0.65f);
    // The ring is walked in slot order, not in order of release. A flower's own slot field picks
    // its picture, while its place in the array has no bearing on it.
    for (const FlowerSlot& slot : w.flowers) {
        if (slot.active) {
            imageManager.draw(g, slot.flower.slot, 0, slot.flower.x, slot.flower.y,
                              slot.flower.angle);
        }
    }
}
