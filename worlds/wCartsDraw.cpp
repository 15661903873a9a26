// World 18, the cart world, drawn: the strip chart, the track scene whose carriage, wheels and
// lights follow the anchors, the billboard, the blade and the burst, the pilot's panel and the
// score (Draw); the falling flower, the mission-complete screen and the veil (DrawOverlay).
#include "framework/Graphics.h"
#include "game/HudText.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "toolkit/DataPlot.h"
#include "worlds/missionServices.h"
#include "worlds/wCarts.h"

namespace {

using namespace carts;

constexpr const char* kSmallFont = "WhiteOnBlack18";
constexpr const char* kLargeFont = "WhiteOnBlack26";

// The scene's slots.
constexpr int kTrackSlot = 0;
// These numbers must agree with the slot column of kScene in the cart rules, where slot 2 holds
// the truss picture; changing one side alone draws the wrong image.
constexpr int kTrussSlot = 2;
constexpr int kGroundSlot = 3;
constexpr int kBoardSlot = 4;
constexpr int kLeftWallSlot = 5;
constexpr int kRightWallSlot = 6;
constexpr int kWheelSlot = 7;
constexpr int kRedLightSlot = 8;
constexpr int kLampSlot = 9;
constexpr int kBackdropSlot = 10;

// The carriage's big wheels turn as it rolls: 4.5 m of wheel, so the turn is -(m - 30) / 4.5.
constexpr double kCarriageWheelY = -6.88;
// Negative, so the wheels turn against the sign of the travel: with the carriage 4.5 m right of
// kCartX, drawScene gets 4.5 / -4.5 = -1.0.
constexpr double kCarriageWheelRoll = -4.5;
constexpr double kAnchorLightOffset = 22.89;
// The sign board and the lamp stand on the rail (its top at y -0.7): their pictures' centres
// lie 5.8 m and 6.3 m above the feet of their posts.
constexpr double kBoardX = 23.5;
constexpr double kBoardY = 5.05;
constexpr double kLampX = 35.5;
constexpr double kLampY = 5.55;

const mission::PilotPanel kPanel{0.79, 0.65, 1.1, 0.81, 0.61, 0.8};

// Left-aligned texts at screen fractions.
void writeTexts(Zelvane& game, Tarn::Graphics& g, const std::vector<mission::ScreenText>& texts) {
    for (const mission::ScreenText& t : texts) {
        // The writer is shared and keeps its font, so each text sets its own before it is written.
        game.screenWriter.setFont(t.font);
        game.screenWriter.write(g, t.text, static_cast<float>(t.x), static_cast<float>(t.y),
                                static_cast<float>(t.scale));
    }
}

} // namespace

std::vector<mission::ScreenText> carts::completeTexts(const CartMission& w) {
    std::vector<mission::ScreenText> texts;
    texts.push_back({"Mission Complete.", kLargeFont, 0.5, 0.66, 1.0});
    if (w.showPerformance) {
        texts.push_back(
            {formatHudLine("Performance Score = %.0f", w.score), kSmallFont, 0.5, 0.61, 1.0});
        texts.push_back({w.newBest ? std::string("A New Personal Best!!")
                                   : formatHudLine("Best Performance Score = %.0f", w.bestAtEntry),
                         kSmallFont, 0.5, 0.57, 1.0});
    }
    // Without the score rows the pass line moves up into the place of the first of them, 0.61
    // instead of 0.53, so no gap is left.
    texts.push_back({w.passLine, kSmallFont, 0.5, w.showPerformance ? 0.53 : 0.61, 1.0});
    return texts;
}

void Zelvane::wCartsDraw(Tarn::Graphics& g) {
    DataPlot* plot = pilotItf.plots;
    if (plot != nullptr) {
        plot->draw(g);
    }
    // A survey page takes the place of the whole scene; the chart above has been drawn by then and
    // stays.
    if (mission::drawSurveyPage(*this, g, nullptr)) {
        return;
    }
    const MassMotion driver = crafts[0]->getMassMotion(0, kDriver);
    drawScene(*this, g, cartMission, driver.x, kBladeHeight);
}

// Everything that rides on the carriage is placed from one value, m, while the blade comes in as
// an argument. The graphics depth is changed for each layer and put back at the end.
void carts::drawScene(Zelvane& game, Tarn::Graphics& g, const CartMission& w, double bladeX,
                      double bladeY) {
    const float depth = g.getZ();
    TinkerToy& craft = *game.crafts[0];
    double leftX = 0.0;
    double rightX = 0.0;
    double y = 0.0;
    craft.getPositionTracked(0, leftX, y);
    craft.getPositionTracked(1, rightX, y);
    // The anchors start at x 10 and 50, so m starts at 30. The y from the trackers is not used,
    // because the carriage pictures have fixed heights.
    const double m = 0.5 * (leftX + rightX);
    ImageManager& images = game.imageManager;

    g.setZ(0.06f);
    images.draw(g, kBackdropSlot, 0, kCartX, 11.5, 0.0);
    g.setZ(0.08f);
    images.draw(g, kTrackSlot, 0, kCartX, 0.0, 0.0);
    g.setZ(0.18f);
    const double roll = (m - kCartX) / kCarriageWheelRoll;
    // The four wheels share one roll, so they turn together at 5 m and 15 m on either side of the
    // midpoint.
    for (double dx : {-5.0, 5.0, -15.0, 15.0}) {
        images.draw(g, kWheelSlot, 0, m + dx, kCarriageWheelY, roll);
    }
    images.draw(g, kRedLightSlot, 0, m - kAnchorLightOffset, -4.46, 0.0);
    images.draw(g, kRedLightSlot, 0, m + kAnchorLightOffset, -4.46, 0.0);
    images.draw(g, kBoardSlot, 0, kBoardX, kBoardY, 0.0);
    images.draw(g, kLampSlot, 0, kLampX, kLampY, 0.0);
    g.setZ(0.2f);
    images.draw(g, kTrussSlot, 0, m, -4.47934, 0.0);
    images.draw(g, kGroundSlot, 0, kCartX, -10.72, 0.0);
    images.draw(g, kLeftWallSlot, 0, 0.8, 16.65, 0.0);
    images.draw(g, kRightWallSlot, 0, 59.2, 16.65, 0.0);
    game.billboards[0].draw(g, game.playClock.playTime, game.screenWriter);
    g.setZ(0.22f);
    images.draw(g, kRedLightSlot, 0, m, -3.53, 0.0);
    g.setZ(0.26f);
    // The spin serves as both scale factors, so the blade grows from nothing to full size while
    // spinBlade raises it from 0 to 1.
    if (w.blade.out) {
        images.drawWithScale2(g, kBladeSlot, bladeX, bladeY, w.blade.spin, w.blade.spin,
                              -w.blade.angle);
    }
    if (w.explosion != nullptr && w.explosion->running) {
        w.explosion->draw(g);
    }
    g.setZ(0.35f);
    if (w.pilotLines > 0) {
        writeTexts(game, g, mission::pilotPanelTexts(game, kPanel));
    }
    if (w.showPerformance && w.texts != nullptr) {
        game.screenWriter.setFont(kSmallFont);
        game.screenWriter.write(g, w.texts[0], 0.3f, 0.94f, 0.9f);
        // A best of 1 or less counts as no earlier result, and its text is left out.
        if (w.bestAtEntry > 1.0) {
            game.screenWriter.write(g, w.texts[1], 0.5f, 0.94f, 0.9f);
        }
    }
    g.setZ(depth);
}

void Zelvane::wCartsDrawOverlay(Tarn::Graphics& g) {
    drawOverlay(*this, g, cartMission);
}

// The flower and the completion screen give way to a survey, but the veil is drawn in either case,
// after the caller's depth has been restored.
void carts::drawOverlay(Zelvane& game, Tarn::Graphics& g, const CartMission& w) {
    const float depth = g.getZ();
    if (!game.surveyActive()) {
        if (w.flowerFalling && game.worldState >= 2) {
            g.setZ(0.65f);
            game.imageManager.draw(g, w.flower.slot, 0, w.flower.x, w.flower.y, w.flower.angle);
        }
        // Only level 2 ends with this screen; a completed level 1 draws nothing here.
        if (w.complete && w.level == 2) {
            g.setZ(0.9f);
            mission::drawTexts(game, g, completeTexts(w));
        }
    }
    g.setZ(depth);
    mission::drawMissionVeil(game, g, false);
}
