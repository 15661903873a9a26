// World 13, the landing mission, drawn: the scene behind the craft (backdrop, roof, base
// pictures, arm, propeller, bomb, wheels, boards, the data panel) and the overlay after it
// (chart, spark, bridge leaves, explosion, the mission-complete screen, the hint, the veils).
#include "framework/Graphics.h"
#include "game/MissionText.h"
#include "game/Zelvane.h"
#include "toolkit/DataPlot.h"
#include "worlds/missionFrame.h"
#include "worlds/wFFallS11.h"

namespace {

using namespace landing;

// The three force rows of the data panel and the force figures of the completion screen appear
// only while the key manager's feedback code equals this.
constexpr int kFeedbackShown = 6;

// Writes a text left-aligned; the fonts stay as selected.
void text(Zelvane& game, Tarn::Graphics& g, const std::string& s, float x, float y, float size) {
    game.screenWriter.write(g, s, x, y, size);
}

// Computes nothing: the rows print strings that wFFallS11PreItf formats and the peak line
// wFFallS11Update builds, so a new reading has to be formatted there first.
void drawPanel(Zelvane& game, Tarn::Graphics& g) {
    LandingMission& w = game.landingMission;
    game.screenWriter.setFont("WhiteOnBlack18");
    PanelWriter panel(g, game.screenWriter, 0.9f);
    panel.row("ZelCraft Data", 0.8f, PanelWriter::kHeading);
    panel.row("Position", 0.8f, PanelWriter::kLabel);
    panel.row(w.hudX.c_str(), 0.82f, PanelWriter::kLine);
    panel.row(w.hudY.c_str(), 0.82f, PanelWriter::kLine);
    panel.row("Velocity", 0.8f, PanelWriter::kLabel);
    panel.row(w.hudVx.c_str(), 0.82f, PanelWriter::kLine);
    panel.row(w.hudVy.c_str(), 0.82f, PanelWriter::kLine);
    panel.row("Acceleration", 0.8f, PanelWriter::kLabel);
    panel.row(w.hudAx.c_str(), 0.82f, PanelWriter::kLine, true);
    panel.row(w.hudAy.c_str(), 0.82f, PanelWriter::kLine, true);
    panel.row(w.hudMass.c_str(), 0.8f, PanelWriter::kLabel);
    // Force rows need both conditions: measuring has begun near the pad and the feedback code
    // allows it. Under any other code the measuring goes on unseen.
    if (w.measureForce && game.keyManager.getFeedbackCode() == kFeedbackShown) {
        panel.row(w.hudLandForce.c_str(), 0.8f, PanelWriter::kLabel);
        panel.row(w.peakLine, 0.8f, PanelWriter::kLabel);
        panel.row(w.bestLine, 0.8f, PanelWriter::kLabel);
    }
    panel.row("Data from Pilot", 0.8f, PanelWriter::kHeading);
    for (int i = 0; i < w.displayLines; ++i) {
        panel.row(w.hudDisplays[i].c_str(), 0.8f, PanelWriter::kLine);
    }
    panel.row(w.hudScript.c_str(), 0.8f, PanelWriter::kLine);
    // Trigger lines give way as soon as measuring starts, even when the feedback code keeps the
    // force rows hidden.
    if (!w.measureForce) {
        for (int i = 0; i < w.triggerLines; ++i) {
            panel.row(w.hudTriggers[i].c_str(), 0.8f, PanelWriter::kLine);
        }
    }
}

// Shows what stage 15 of the rules settled: the peak text, the new-best flag and whether the pass
// code file was written. It must not be drawn before that stage has run.
void drawMissionComplete(Zelvane& game, Tarn::Graphics& g) {
    LandingMission& w = game.landingMission;
    ScreenWriter& writer = game.screenWriter;
    writer.setFont("WhiteOnBlack26");
    writer.writeCentered(g, "Mission Complete", 0.5f, 0.55f, 1.0f);
    writer.setFont("WhiteOnBlack18");
    writer.writeRight(g, "Pass Code File:", 0.49f, 0.5f, 1.0f);
    text(game, g, w.passCodeWritten ? "passFreeFall.txt" : "not written", 0.51f, 0.5f, 1.0f);
    if (game.keyManager.getFeedbackCode() == kFeedbackShown) {
        writer.writeRight(g, "Maximum Landing Force:", 0.49f, 0.46f, 1.0f);
        text(game, g, w.peakText, 0.51f, 0.46f, 1.0f);
        text(game, g, rating(w.peakForce), 0.51f, 0.42f, 1.0f);
        // y follows the lowest line written on the right, so the prior-best row lands 0.05 under
        // it: at 0.37 normally, at 0.33 when the new-best line is present.
        float y = 0.42f;
        if (w.newBest) {
            text(game, g, "A New Best!", 0.51f, 0.38f, 1.0f);
            y = 0.38f;
        }
        writer.writeRight(g, "Prior Best Landing Force:", 0.49f, y - 0.05f, 1.0f);
        // This string is not touched when stage 15 overwrites the stored best, so it still gives
        // the earlier figure beside a new one.
        text(game, g, w.priorBest, 0.51f, y - 0.05f, 1.0f);
    }
    game.imageManager.drawOnScreen(g, 15, 0.5, 0.65, 1.0, 1.0, 0.0);
}

} // namespace

void Zelvane::wFFallS11Draw(Tarn::Graphics& g) {
    LandingMission& w = landingMission;
    // The menu and the survey each replace the whole scene. Both return before the depth is
    // changed, so they have nothing to restore.
    if (w.menuShowing) {
        w.menu->draw(g, playClock, gamepadType);
        return;
    }
    if (surveyActive()) {
        mileStone.drawSurvey(g, &screenWriter);
        return;
    }
    const float depth = g.getZ();
    const Rotator* r = playClock.rotators;
    const double roof = r[10].angle;
    g.setZ(0.05f);
    imageManager.draw(g, 1, 0, 0.0, 200.0, 0.0);
    g.setZ(0.15f);
    // Image 4 turns three times as far as the arm and the other way: an arm angle of 0.5 gives
    // -1.5.
    imageManager.drawFixedAxisRotation(g, 4, -3.0 * r[2].angle);
    imageManager.drawFixedAxisRotation(g, 9, roof);
    g.setZ(0.2f);
    imageManager.draw(g, 13, 0, 0.0, 283.252, 0.0);
    imageManager.draw(g, 14, 0, 0.0, 83.0344, 0.0);
    g.setZ(0.3f);
    imageManager.drawFixedAxisRotation(g, 2, r[2].angle);
    imageManager.drawFixedAxisRotation(g, 3, -3.0 * r[0].angle);
    // This picture goes when stage 11 opens the bridge. A start on the bridge begins at phase 10
    // with the leaves already open, so it is left out there from the beginning.
    if (w.start == Top && playClock.phase < 11) {
        imageManager.draw(g, 8, 0, 0.0, 242.84, 0.0);
    }
    imageManager.draw(g, 10, 0, 10.1, 20.35, 0.0);
    // The pair turns in opposite directions, geared to the roof: at the roof angle 1.24 they stand
    // at about -10.74 and 10.74.
    imageManager.drawFixedAxisRotation(g, 11, -8.66 * roof);
    imageManager.drawFixedAxisRotation(g, 12, 8.66 * roof);
    billboards[0].draw(g, playClock.playTime, screenWriter);
    billboards[1].draw(g, playClock.playTime, screenWriter);
    g.setZ(0.35f);
    if (playClock.phase == 3) {
        imageManager.draw(g, 5, 0, -13.59, 324.55, 0.0);
    }
    if (!parseOk) {
        drawParseErrorText(g, screenWriter, {0.4f, 0.35f, 0.31f, 0.27f});
    }
    if (pilotItf.names.paused != 0) {
        screenWriter.setFont("WhiteOnBlack26");
        screenWriter.write(g, "PAUSE", 0.8f, 0.95f, 1.32f);
    }
    drawPanel(*this, g);
    // The caller's depth comes back before the patches are drawn, so they use that depth and not
    // the panel's 0.35.
    g.setZ(depth);
    boundary.drawPatches(g);
}

// Skips under the same two conditions that make wFFallS11Draw replace the scene, so nothing is
// laid over the menu or a survey.
void Zelvane::wFFallS11DrawOverlay(Tarn::Graphics& g) {
    LandingMission& w = landingMission;
    if (w.menuShowing || surveyActive()) {
        return;
    }
    const float depth = g.getZ();
    if (pilotItf.plots != nullptr) {
        pilotItf.plots[0].draw(g);
    }
    const int stage = playClock.phase;
    // The range matches the spark's life in the rules: it rides on the craft up to stage 7, drops
    // in 8, sinks in 9 and is stopped on entering 10.
    if (stage >= 4 && stage <= 9) {
        g.setZ(0.6f);
        w.sparkler->draw(g);
    }
    g.setZ(0.65f);
    // One rotator drives both leaves with opposite signs, so they swing apart symmetrically.
    const double leaves = playClock.rotators[7].angle;
    imageManager.drawFixedAxisRotation(g, 6, -leaves);
    imageManager.drawFixedAxisRotation(g, 7, leaves);
    if (w.explosion->running) {
        w.explosion->draw(g);
    }
    if (stage == 16) {
        g.setZ(0.9f);
        drawMissionComplete(*this, g);
    }
    // The intro sets playTime back to 0 as it ends, so the hint gets 15 seconds of play time
    // counted from the start of the flight.
    if (playClock.playTime < 15.0) {
        g.setZ(0.75f);
        screenWriter.setFont("WhiteOnBlack18");
        const char* tail = gamepadType == 0   ? " or button 10."
                           : gamepadType == 1 ? " or button START."
                                              : ".";
        screenWriter.write(g, std::string("To change starting location, press ESC key") + tail,
                           0.01f, 0.02f, 0.7f);
    }
    g.setZ(depth);
    // The mission veil: in over 0.8 s of the intro, out over the outro.
    mission::drawMissionVeil(*this, g, false);
}
