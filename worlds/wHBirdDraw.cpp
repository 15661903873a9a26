// World 22, the humming-bird world, drawn: the grey backdrop, the billboards and the walls, the
// blade and the burst, the pilot's panel and the score (Draw); the landing pad, the falling
// flower, the mission-complete screen and the veil (DrawOverlay).
#include "framework/Graphics.h"
#include "game/Zelvane.h"
#include "worlds/missionServices.h"
#include "worlds/wHBird.h"

namespace {

using namespace hbird;

constexpr int kFlipBoardSlot = 3;
constexpr int kBoardSlot = 4;
constexpr int kLeftWallSlot = 5;
constexpr int kRightWallSlot = 6;
constexpr int kFloorSlot = 12;

// The room stands on its floor (y -9.03): the floor picture's top edge is there, the sign boards'
// posts stand on it left and right of the landing pad, and each wall is drawn twice, one picture
// (34.7 m tall) above the other, so that it reaches down to the floor.
constexpr double kFloorY = -11.03;
constexpr double kBoardY = -3.18;
constexpr double kBoardX = 14.0;
constexpr double kFlipBoardX = 86.0;
constexpr double kWallY[] = {16.65, -17.85};

const mission::PilotPanel kPanel{0.79, 0.65, 1.1, 0.81, 0.61, 0.8};

// Left-aligned texts at screen fractions.
void writeTexts(Zelvane& game, Tarn::Graphics& g, const std::vector<mission::ScreenText>& texts) {
    for (const mission::ScreenText& t : texts) {
        game.screenWriter.setFont(t.font);
        game.screenWriter.write(g, t.text, static_cast<float>(t.x), static_cast<float>(t.y),
                                static_cast<float>(t.scale));
    }
}

} // namespace

void Zelvane::wHBirdDraw(Tarn::Graphics& g) {
    HBirdMission& w = hbirdMission;
    if (mission::drawSurveyPage(*this, g, nullptr)) {
        return;
    }
    const float depth = g.getZ();
    ImageManager& images = imageManager;
    g.setZ(0.06f);
    images.draw(g, kBackdropSlot, 0, 30.0, 26.5, 0.0);
    g.setZ(0.1f);
    images.draw(g, kBoardSlot, 0, kBoardX, kBoardY, 0.0);
    images.draw(g, kFlipBoardSlot, 0, kFlipBoardX, kBoardY, 0.0);
    g.setZ(0.2f);
    images.draw(g, kFloorSlot, 0, 50.0, kFloorY, 0.0);
    for (double y : kWallY) {
        images.draw(g, kLeftWallSlot, 0, 0.8, y, 0.0);
        images.draw(g, kRightWallSlot, 0, 99.2, y, 0.0);
    }
    billboards[0].draw(g, playClock.playTime, screenWriter);
    billboards[1].draw(g, playClock.playTime, screenWriter);
    g.setZ(0.26f);
    if (w.whirling) {
        images.drawWithScale2(g, kBladeSlot, w.tipX, w.tipY, w.whirlLevel, w.whirlLevel,
                              -w.bladeAngle);
    }
    if (w.explosion != nullptr && w.explosion->running) {
        w.explosion->draw(g);
    }
    boundary.drawPatches(g);
    g.setZ(0.35f);
    writeTexts(*this, g, headsUpTexts(mission::pilotPanelTexts(*this, kPanel), w));
    g.setZ(depth);
}

void Zelvane::wHBirdDrawOverlay(Tarn::Graphics& g) {
    HBirdMission& w = hbirdMission;
    const float depth = g.getZ();
    g.setZ(0.62f);
    imageManager.draw(g, kPadSlot, 0, 30.0, -9.921, 0.0);
    if (w.flowerShown) {
        g.setZ(0.65f);
        imageManager.draw(g, w.flowerSlot, 0, w.flowerX, w.flowerY, w.flowerSpin);
    }
    if (w.complete) {
        g.setZ(0.9f);
        mission::drawTexts(*this, g, completeTexts(w));
    }
    g.setZ(depth);
    mission::drawMissionVeil(*this, g, false);
}
