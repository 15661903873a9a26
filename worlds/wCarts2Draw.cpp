// World 19, the two-cart world, drawn: the strip chart, the track scene whose carriage follows
// the anchor, the billboard, the blade and the burst, the chart's file label and the pilot's
// panel (Draw); the falling flower and the veil (DrawOverlay).
#include "framework/Graphics.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "toolkit/DataPlot.h"
#include "worlds/missionServices.h"
#include "worlds/wCarts2.h"

namespace {

using namespace carts2;

// The scene's slots.
constexpr int kTrackSlot = 0;
constexpr int kAnchorSlot = 1;
constexpr int kTrussSlot = 2;
constexpr int kGroundSlot = 3;
constexpr int kBoardSlot = 4;
constexpr int kLeftWallSlot = 5;
constexpr int kRightWallSlot = 6;
constexpr int kWheelSlot = 7;
constexpr int kLampSlot = 9;
constexpr int kBackdropSlot = 10;

// The carriage under the track follows the anchor t: its wheels at t - 25 plus these, turned
// by (t - 25) / -3.5 as they roll (3.5 m of wheel).
constexpr double kCarriageWheels[] = {28.92, 40.89, 48.83, 60.91};
constexpr double kCarriageWheelY = -6.127;
constexpr double kCarriageWheelRoll = -3.5;
// The sign board and the lamp stand on the rail (its top at y -0.7): their pictures' centres
// lie 7.42 m and 8.83 m above the feet of their posts.
constexpr double kBoardX = 38.4;
constexpr double kBoardY = 6.67;
constexpr double kLampX = 64.01;
constexpr double kLampY = 8.08;

const mission::PilotPanel kPanel{0.79, 0.65, 1.1, 0.81, 0.61, 0.8};

} // namespace

void Zelvane::wCarts2Draw(Tarn::Graphics& g) {
    const CartMission& w = carts2Mission.cart;
    DataPlot* plot = pilotItf.plots;
    if (plot != nullptr) {
        plot->draw(g);
    }
    if (mission::drawSurveyPage(*this, g, nullptr)) {
        return;
    }
    const float depth = g.getZ();
    const TinkerToy& craft = *crafts[0];
    double t = 0.0;
    double y = 0.0;
    craft.getPositionTracked(0, t, y);
    const double carriage = t - kAnchorX0;
    ImageManager& images = imageManager;

    g.setZ(0.06f);
    images.draw(g, kBackdropSlot, 0, kViewX, 24.0, 0.0);
    g.setZ(0.08f);
    images.draw(g, kTrackSlot, 0, 30.0, 0.0, 0.0);
    images.draw(g, kTrackSlot, 0, 80.0, 0.0, 0.0);
    g.setZ(0.18f);
    for (double dx : kCarriageWheels) {
        images.draw(g, kWheelSlot, 0, carriage + dx, kCarriageWheelY,
                    carriage / kCarriageWheelRoll);
    }
    images.draw(g, kBoardSlot, 0, kBoardX, kBoardY, 0.0);
    images.draw(g, kLampSlot, 0, kLampX, kLampY, 0.0);
    g.setZ(0.2f);
    images.draw(g, kAnchorSlot, 0, t, kAnchorY, 0.0);
    images.draw(g, kTrussSlot, 0, carriage + 45.87, -4.16, 0.0);
    images.draw(g, kGroundSlot, 0, kViewX, -13.0, 0.0);
    images.draw(g, kLeftWallSlot, 0, 2.0, 37.0, 0.0);
    images.draw(g, kRightWallSlot, 0, 98.0, 37.0, 0.0);
    billboards[0].draw(g, playClock.playTime, screenWriter);
    g.setZ(0.26f);
    if (w.blade.out) {
        const MassMotion driver = craft.getMassMotion(0, kDriver);
        images.drawWithScale2(g, carts::kBladeSlot, driver.x, carts::kBladeHeight, w.blade.spin,
                              w.blade.spin, -w.blade.angle);
    }
    if (w.explosion != nullptr && w.explosion->running) {
        w.explosion->draw(g);
    }
    g.setZ(0.35f);
    if (plot != nullptr) {
        screenWriter.setFont("WhiteOnBlack18");
        plot->drawLabelCentred(g, screenWriter, playClock.playTime, 0.5f, 0.83f, 0.8f);
    }
    if (w.pilotLines > 0) {
        mission::writeLeftAligned(*this, g, mission::pilotPanelTexts(*this, kPanel));
    }
    g.setZ(depth);
}

void Zelvane::wCarts2DrawOverlay(Tarn::Graphics& g) {
    const CartMission& w = carts2Mission.cart;
    const float depth = g.getZ();
    if (!surveyActive() && w.flowerFalling && worldState >= 2) {
        g.setZ(0.65f);
        imageManager.draw(g, w.flower.slot, 0, w.flower.x, w.flower.y, w.flower.angle);
    }
    g.setZ(depth);
    mission::drawMissionVeil(*this, g, false);
}
