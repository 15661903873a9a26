// World 23, the drop mission: the scene behind the craft (shaft, belts and their marks, pipes,
// lasers, blades, flowers, the data panel) and the overlay in front of it (chart, hook marker,
// halo, bridge leaves, blast, countdown clock, hint, mission-over panels, veils).
#include "framework/Graphics.h"
#include "game/Zelvane.h"
#include "toolkit/DataPlot.h"
#include "worlds/missionFrame.h"
#include "worlds/missionServices.h"
#include "worlds/wDrop.h"

#include <cmath>

namespace drop {

namespace {

constexpr const char* kFont18 = "WhiteOnBlack18";
constexpr const char* kFont26 = "WhiteOnBlack26";

// The moving marks of each belt: how many, their spacing, and where the descending and rising
// runs stand (x, and y = base - s or s + base).
struct MarkRun {
    int count;
    double spacing;
    double downX, downTop;
    double upX, upBase;
};
// In each row count times spacing equals downTop minus upBase, so the marks fill a run evenly and
// the wrap from its end to its start leaves no gap: 20 x 2.998 = 59.96 = 184.96 - 125.0. Change
// these values together.
constexpr MarkRun kMarkRuns[] = {
    {20, 2.998, -10.6, 184.96, -15.75, 125.0},
    {20, 3.0, 11.14, 50.92, 16.22, -9.08},
    {14, 41.45 / 14.0, -10.6, -114.73, -15.77, -156.18},
};

// Of the three builders this one alone takes squared, because writeLines hands that flag on for
// left-aligned text and not for the other two alignments.
TextLine left(std::string text, const char* font, float x, float y, float size,
              bool squared = false) {
    return {std::move(text), font, x, y, size, Align::Left, squared};
}
TextLine centred(std::string text, const char* font, float x, float y, float size) {
    return {std::move(text), font, x, y, size, Align::Centre, false};
}
TextLine right(std::string text, const char* font, float x, float y, float size) {
    return {std::move(text), font, x, y, size, Align::Right, false};
}

} // namespace

// Builds a gate as a pair of images, slot 36 standing still and slot 37 sliding as b runs from 0
// to 1; wDropDraw passes cycleTimer, which wDropUpdate sets back to 0 once it exceeds 1. A belt
// index past the last belt gives an empty list.
std::vector<Placement> beltBeams(int beltIndex, bool engaged, double b) {
    std::vector<Placement> beams;
    const auto gate = [&](double x, double y, double sx, double dotX, double dotSx) {
        beams.push_back({36, x, y, sx, 0.8, 0.0});
        beams.push_back({37, dotX, y, dotSx, 0.8, 0.0});
    };
    // The sliding image goes from x = 5 at b = 0 to x = 11 at b = 1, so b = 0.5 puts it at 8. The
    // gate disappears when the belt engages.
    if (beltIndex == 0 && !engaged) {
        gate(6.0, 185.0, 1.8, 5.0 + 6.0 * b, 1.8);
    }
    // The second belt stands on the other side of the shaft, so this image slides to the left,
    // from -10 to -16.
    if (beltIndex == 1 && !engaged) {
        gate(-10.0, 51.03, 2.4, -10.0 - 6.0 * b, 2.4);
    }
    // The third belt's gate already shows while the second belt is current, engaged or not, and it
    // stays until the third belt itself engages.
    if (beltIndex == 1 || (beltIndex == 2 && !engaged)) {
        gate(6.0, -114.72, 1.2, 6.0 + 6.0 * b, 1.6);
    }
    return beams;
}

int lampSlot(bool matched) {
    return matched ? 17 : 16;
}

// The marks of belt 0 show in sections 2 and 3, those of belt 1 in 4 and 5, those of belt 2 in 5
// and 6, so section 5 shows two belts at once. The range test on belt must come first because it
// guards the array index.
bool marksShown(int belt, int section) {
    constexpr int kFirst[] = {2, 4, 5};
    return belt >= 0 && belt < 3 && (section == kFirst[belt] || section == kFirst[belt] + 1);
}

// Positions are worked out from the running time on each call instead of being moved step by step,
// so no state is kept between frames. T is the time a mark needs for one belt length; retuneBelt
// renews it when the belt gets a new speed.
std::vector<Placement> beltMarks(int belt, double runTime, double T) {
    std::vector<Placement> marks;
    if (belt < 0 || belt > 2) {
        return marks;
    }
    const MarkRun& run = kMarkRuns[belt];
    const double length = kBeltLength[static_cast<std::size_t>(belt)];
    double f = 0.0;
    // A T of zero or less leaves f at 0, which holds the marks still and avoids the division.
    // Otherwise f is the part of the current round already done: a run time of 50 with T = 20
    // gives 2.5 rounds and f = 0.5.
    if (T > 0.0) {
        const double turns = runTime / T;
        f = turns - std::floor(turns);
    }
    for (int j = 0; j < run.count; ++j) {
        // One subtraction is enough to wrap, since both the mark's own offset and the shift stay
        // below one length. With a length of 60, spacing 3 and f = 0.5, mark 15 gets 45 + 30 = 75
        // and wraps to 15.
        double s = j * run.spacing + length * f;
        if (s > length) {
            s -= length;
        }
        // The same s serves both sides: it is taken from the top on the descending run and added
        // to the base on the rising run, so the two columns move in opposite directions at equal
        // speed.
        marks.push_back({18, run.downX, run.downTop - s, 1.0, 1.0, 0.0});
        marks.push_back({18, run.upX, s + run.upBase, 1.0, 1.0, 0.0});
    }
    return marks;
}

// Builds the data panel from the top down as plain lines for writeLines to draw. The hud texts are
// the ones wDropPreItf formatted, so this function formats no numbers and changes nothing in the
// mission.
std::vector<TextLine> panelTexts(const DropMission& w, const PanelFacts& facts) {
    std::vector<TextLine> lines;
    if (facts.paused) {
        lines.push_back(left("PAUSE", kFont26, 0.8f, 0.95f, 1.32f));
    }
    const auto panel = [&](std::string text, float x, float y, float size, bool squared = false) {
        lines.push_back(left(std::move(text), kFont18, x, y, size, squared));
    };
    panel("ZelCraft Data", 0.8f, 0.9f, 1.1f);
    panel("Position", 0.8f, 0.861f, 0.85f);
    panel(w.hudX.c_str(), 0.82f, 0.826f, 0.8f);
    panel(w.hudY.c_str(), 0.82f, 0.791f, 0.8f);
    panel("Velocity", 0.8f, 0.752f, 0.85f);
    panel(w.hudVx.c_str(), 0.82f, 0.717f, 0.8f);
    panel(w.hudVy.c_str(), 0.82f, 0.682f, 0.8f);
    panel("Acceleration", 0.8f, 0.643f, 0.85f);
    panel(w.hudAx.c_str(), 0.82f, 0.608f, 0.8f, true);
    panel(w.hudAy.c_str(), 0.82f, 0.573f, 0.8f, true);
    panel(w.hudMass.c_str(), 0.8f, 0.534f, 0.85f);
    // Y is the height where the pilot's own section starts. The flower lines take two rows when
    // they are shown, and the section then moves down from 0.495 to 0.421 so that it does not
    // cover them.
    float Y = 0.495f;
    if (facts.feedback && (w.level == Newbie || w.level == Trainee || w.level == Dandy)) {
        const std::string& prior = w.level == Newbie    ? w.prior.newbie
                                   : w.level == Trainee ? w.prior.trainee
                                                        : w.prior.dandy;
        panel(w.hudFlowers.c_str(), 0.8f, 0.495f, 0.85f);
        panel(prior, 0.8f, 0.46f, 0.85f);
        Y = 0.421f;
    }
    panel("Data from Pilot", 0.8f, Y - 0.01f, 1.1f);
    // The row helper holds y by reference and lowers it by 0.035 after each line, so optional rows
    // close up without gaps. With Y = 0.495 the first row stands at 0.446 and the second at 0.411.
    float y = Y - 0.049f;
    const auto row = [&](const char* text) {
        panel(text, 0.8f, y, 0.8f);
        y -= 0.035f;
    };
    for (int i = 0; i < w.displayLines; ++i) {
        row(w.hudDisplays[i].c_str());
    }
    // An empty script text must not use up a row, or the trigger lines below it would move down
    // for nothing.
    if (w.hudScript.c_str()[0] != '\0') {
        row(w.hudScript.c_str());
    }
    for (int i = 0; i < w.triggerLines; ++i) {
        row(w.hudTriggers[i].c_str());
    }
    // A dump sets displayTimer to 0 and wDropUpdate counts it up, so the note shows for four
    // seconds. It has a fixed height and does not depend on how many rows are above it.
    if (w.displayTimer < 4.0 && !w.dumpNote.empty()) {
        panel(w.dumpNote, 0.8f, 0.219f, 0.68f);
    }
    // The same test decides in wDropDrawOverlay whether the clock is drawn, so these labels and
    // the clock appear together. Keep the two conditions equal.
    if (w.level == Prodigy && w.stage >= 11) {
        constexpr float kClockY = 0.84f;
        lines.push_back(centred("Countdown", kFont18, 0.1f, kClockY + 0.14f, 0.85f));
        lines.push_back(centred("Timer", kFont18, 0.1f, kClockY + 0.11f, 0.85f));
        // With feedback on, the percentage and the earlier best stand under the clock. With it
        // off, the pilot learns just that the time has run out.
        if (facts.feedback) {
            lines.push_back(centred(w.hudTime.c_str(), kFont18, 0.1f, kClockY - 0.11f, 0.85f));
            lines.push_back(
                centred(w.prior.prodigy, kFont18, 0.1f, kClockY - 0.11f - 0.035f, 0.85f));
        } else if (!w.inTime) {
            lines.push_back(centred("Expired", kFont18, 0.1f, kClockY - 0.11f, 0.85f));
        }
    }
    return lines;
}

// A failed parse replaces the hint with the parser's error lines, so the two never share the
// screen. Controller modes other than 0 and 1 get the sentence that names the ESC key alone.
std::vector<TextLine> hintTexts(bool parseOk, int controllerMode) {
    if (!parseOk) {
        std::vector<TextLine> lines;
        for (const mission::ScreenText& t : mission::parseErrorTexts(0.4, 0.35, 0.04)) {
            lines.push_back(centred(t.text, t.font.c_str(), static_cast<float>(t.x),
                                    static_cast<float>(t.y), static_cast<float>(t.scale)));
        }
        return lines;
    }
    const char* tail = controllerMode == 0   ? " or button 10."
                       : controllerMode == 1 ? " or button START."
                                             : ".";
    return {left(std::string("To enter selection menu, press ESC key") + tail, kFont18, 0.01f,
                 0.02f, 0.7f)};
}

// Chooses badge, image position and text by level, using the score texts that completeMission has
// already stored. It must therefore be called after the mission has reached stage 99, as
// wDropDrawOverlay does.
CompletionPanel completionPanel(const DropMission& w, bool feedback) {
    CompletionPanel panel;
    std::vector<TextLine>& lines = panel.lines;
    const auto title = [&](const std::string& text, float y) {
        lines.push_back(centred(text, kFont26, 0.5f, y, 1.0f));
    };
    const auto pair = [&](const char* label, const std::string& value, float y) {
        lines.push_back(right(label, kFont18, 0.49f, y, 1.0f));
        lines.push_back(left(value, kFont18, 0.51f, y, 1.0f));
    };
    const auto notice = [&](const char* text, float y) {
        lines.push_back(centred(text, kFont18, 0.5f, y, 1.0f));
    };
    switch (w.level) {
    case Practice:
        // Assigning the whole panel also empties its lines, so in each case this must come before
        // the first title. The lines reference stays valid because it refers to the member, whose
        // contents alone are replaced.
        panel = {kPracticeBadgeSlot, 0.25f, 0.2f, {}};
        title("Practice Session Complete", 0.2f);
        notice("You may select a challenge by", 0.15f);
        notice("going to the submenu.", 0.11f);
        break;
    case Newbie:
        panel = {kBadgeSlot, 0.25f, 0.2f, {}};
        title("Newbie Mission Complete", 0.25f);
        if (feedback) {
            pair("Flowers:", w.scoreText, 0.2f);
            pair("Previous Best:", w.previousText, 0.16f);
            if (w.newBest) {
                notice("New High Score!", 0.12f);
            }
        }
        break;
    case Trainee:
    case Dandy:
        panel = {kBadgeSlot, 0.2f, 0.6f, {}};
        title(w.level == Trainee ? "Trainee Mission Complete" : "Dandy Mission Complete", 0.65f);
        if (feedback) {
            pair("Flowers:", w.scoreText, 0.6f);
            pair("Previous Best:", w.previousText, 0.56f);
            if (w.newBest) {
                notice("New High Score!", 0.52f);
            }
        }
        break;
    default:
        // When the pilot is too late no badge is assigned: the panel keeps the slot it was created
        // with, and the title becomes the sentence that tells by how many seconds the time was
        // missed.
        if (!w.tooLate) {
            panel = {kBadgeSlot, 0.25f, 0.6f, {}};
            title("Prodigy Mission Complete", 0.65f);
        } else {
            title(w.lateText, 0.65f);
        }
        if (feedback) {
            pair("Time Remaining:", w.scoreText, 0.6f);
            // After a late finish the earlier best is listed just when the stored value is above
            // -90000, so a very low value standing for no result is not shown as a score.
            if (!w.tooLate || w.storedBest > -90000.0) {
                pair("Prior Best:", w.previousText, 0.56f);
                if (w.newBest) {
                    notice("New Best Time!", 0.52f);
                }
            }
        }
        break;
    }
    return panel;
}

} // namespace drop

namespace {

// The font is set again for each line because one list may mix both fonts, as the completion panel
// does with its title and its pairs.
void writeLines(Zelvane& game, Tarn::Graphics& g, const std::vector<drop::TextLine>& lines) {
    ScreenWriter& writer = game.screenWriter;
    for (const drop::TextLine& line : lines) {
        writer.setFont(line.font);
        switch (line.align) {
        case drop::Align::Left:
            writer.write(g, line.text, line.x, line.y, line.size, line.squared);
            break;
        case drop::Align::Right:
            writer.writeRight(g, line.text, line.x, line.y, line.size);
            break;
        case drop::Align::Centre:
            writer.writeCentered(g, line.text, line.x, line.y, line.size);
            break;
        }
    }
}

void place(ImageManager& images, Tarn::Graphics& g, const std::vector<drop::Placement>& all) {
    for (const drop::Placement& p : all) {
        images.drawWithScale2(g, p.slot, p.x, p.y, p.scaleX, p.scaleY, p.angle);
    }
}

bool feedbackShown(Zelvane& game) {
    return game.keyManager.getFeedbackCode() == drop::kFeedbackShown;
}

} // namespace

// Draws the scene in layers, setting a depth before each group and giving the caller's depth back
// before the boundary patches. It changes no mission state. The level menu or a survey page takes
// the place of the whole scene.
void Zelvane::wDropDraw(Tarn::Graphics& g) {
    using namespace drop;
    DropMission& w = *dropMission;
    if (w.menu.active) {
        w.menu.menu.draw(g, playClock, gamepadType);
        return;
    }
    const float depth = g.getZ();
    if (mission::drawSurveyPage(*this, g, nullptr)) {
        return;
    }
    const Rotator* r = playClock.rotators;
    const int k = w.beltIndex;
    // beltIndex becomes 3 after the last belt has been left, so it has to be checked before it is
    // used as an index into beltEngaged.
    const bool engaged = k >= 0 && k < 3 && w.beltEngaged[static_cast<std::size_t>(k)];
    const bool slot =
        w.section == 5 && (w.level == Trainee || w.level == Prodigy || w.level == Dandy);
    g.setZ(0.05f);
    imageManager.draw(g, 1, 0, 0.0, 200.0, 0.0);
    imageManager.draw(g, 1, 0, 0.0, -100.0, 0.0);

    g.setZ(0.15f);
    imageManager.drawFixedAxisRotation(g, 4, -3.0 * r[2].angle);
    place(imageManager, g, beltBeams(k, engaged, w.cycleTimer));

    g.setZ(0.18f);
    const double gears[3][4] = {{-14.81, 186.6, -7.56, 202.42},
                                {15.58, 52.62, 6.41, 68.33},
                                {-15.52, -113.36, -6.48, -97.32}};
    // Rotators 4 to 6 belong to belts 0 to 2. The gears turn against their rotator, while the
    // wheels further down turn with it at twice its angle.
    for (std::size_t b = 0; b < 3; ++b) {
        imageManager.draw(g, 11, 0, gears[b][0], gears[b][1], -r[4 + b].angle);
        imageManager.draw(g, lampSlot(w.beltMatchedMark[b]), 0, gears[b][2], gears[b][3], 0.0);
    }
    // The pose is renewed by stepBelt while a belt is engaged; at other times it may still hold
    // the values of the belt before, so it must not be drawn.
    if (engaged) {
        imageManager.draw(g, 19, 0, w.pose.nubX, w.pose.nubY, w.pose.nubAngle);
    }
    if (w.level == Practice || w.level == Newbie) {
        imageManager.draw(g, 34, 0, 2.75, -32.75, 0.0);
    }
    if (slot) {
        imageManager.draw(g, 40, 0, -17.455, -23.722, 0.0);
        imageManager.draw(g, 40, 0, 17.446, -34.312, 3.1415926);
    }
    for (const PowderPath& path : w.powder) {
        path.draw(g);
    }

    g.setZ(0.2f);
    imageManager.draw(g, 0, 0, 0.3, 289.728, 0.0);
    imageManager.draw(g, 13, 0, 0.3, 117.3, 0.0);
    imageManager.draw(g, 14, 0, 0.3, -11.44, 0.0);
    imageManager.draw(g, 15, 0, 0.3, -145.175, 0.0);
    if (engaged) {
        imageManager.draw(g, 20, 0, w.pose.returnX, w.pose.G, 0.0);
    }
    for (int b = 0; b < 3; ++b) {
        if (marksShown(b, w.section)) {
            place(imageManager, g,
                  beltMarks(b, playClock.playTime, w.beltTime[static_cast<std::size_t>(b)]));
        }
    }

    g.setZ(0.24f);
    imageManager.draw(g, 32, 0, -28.5, 92.33, 0.0);
    imageManager.draw(g, 32, 0, -28.5, -16.26, 0.0);
    imageManager.draw(g, 33, 0, 26.0, -153.61, 0.0);
    if (slot) {
        // A beam is one image stretched to beamLength and turned about its middle, which is why
        // runLasers stores a centre. The two laser heads below are drawn whether or not they fire,
        // turned by the same angles.
        for (std::size_t l = 0; l < 2; ++l) {
            if (w.laserZapping[l]) {
                imageManager.drawWithScale2(g, 41, w.beamCentre[l].x, w.beamCentre[l].y,
                                            w.beamLength[l], 10.0, w.beamAngle[l]);
            }
        }
        imageManager.drawFixedAxisRotation(g, 38, w.beamAngle[0]);
        imageManager.drawFixedAxisRotation(g, 39, w.beamAngle[1]);
    }

    g.setZ(0.26f);
    const double blades = -4.0 * r[0].angle;
    imageManager.draw(g, 35, 0, -15.0, 92.36, blades);
    imageManager.draw(g, 35, 0, -15.0, -16.21, blades);
    imageManager.draw(g, 35, 0, 12.5, -153.5, blades);

    g.setZ(0.3f);
    imageManager.drawFixedAxisRotation(g, 2, r[2].angle);
    imageManager.drawFixedAxisRotation(g, 3, -3.0 * r[0].angle);
    // Image 8 is there until the blast at stage 11, and not at all when the mission starts on the
    // bridge.
    if (w.stage < 11 && w.start == Top) {
        imageManager.draw(g, 8, 0, 0.0, 242.84, 0.0);
    }
    const double w4 = 2.0 * r[4].angle;
    const double w5 = 2.0 * r[5].angle;
    const double w6 = 2.0 * r[6].angle;
    imageManager.draw(g, 10, 0, -13.21, 184.96, w4);
    imageManager.draw(g, 10, 0, -13.21, 125.0, w4);
    imageManager.draw(g, 9, 0, -13.21, 154.97, w4);
    imageManager.draw(g, 10, 0, 13.68, 50.92, w5);
    imageManager.draw(g, 10, 0, 13.68, -9.08, w5);
    imageManager.draw(g, 9, 0, 13.68, 19.24, w5);
    imageManager.draw(g, 10, 0, -13.23, -114.73, w6);
    imageManager.draw(g, 10, 0, -13.23, -156.18, w6);
    for (int b = 0; b < 10; ++b) {
        billboards[b].draw(g, playClock.playTime, screenWriter);
    }

    g.setZ(0.32f);
    // Flowers in state 0 are free places in the ring. State 1 is the flight outwards and state 2
    // the fall, and each state has its own image.
    for (const Flower& f : w.flowers) {
        if (f.state == 1 || f.state == 2) {
            imageManager.draw(g, f.state == 1 ? f.flyingSlot : f.fallingSlot, 0, f.x, f.y, f.angle);
        }
    }
    // Explosion 0 is the bridge blast, which the overlay draws in front of the craft, so this loop
    // starts at 1.
    for (std::size_t e = 1; e < w.explosions.size(); ++e) {
        if (w.explosions[e].running) {
            w.explosions[e].draw(g);
        }
    }

    g.setZ(0.35f);
    PanelFacts facts;
    facts.paused = pilotItf.names.paused != 0;
    facts.feedback = feedbackShown(*this);
    facts.runTime = playClock.playTime;
    writeLines(*this, g, panelTexts(w, facts));

    g.setZ(depth);
    boundary.drawPatches(g);
}

// Draws what lies in front of the craft, under the same menu and survey conditions as wDropDraw,
// so that both halves of the picture vanish together.
void Zelvane::wDropDrawOverlay(Tarn::Graphics& g) {
    using namespace drop;
    DropMission& w = *dropMission;
    if (w.menu.active || surveyActive()) {
        return;
    }
    // The depth is left as the last draw set it: every draw below sets the depth it needs.
    if (pilotItf.plots != nullptr) {
        pilotItf.plots[0].draw(g);
    }
    g.setZ(0.6f);
    if (w.onCourse) {
        imageManager.draw(g, 21, 0, w.hook.x, w.hook.y, 0.0);
    }
    if (w.haloBuilt) {
        w.halo.draw(g);
    }
    // runBridge puts out the sparkler on entering stage 10, and this range ends just before that.
    if (w.stage >= 4 && w.stage <= 9) {
        w.sparkler.draw(g);
    }

    g.setZ(0.65f);
    if (w.twinkle.lit) {
        w.twinkle.draw(g);
    }
    // One rotator drives both leaves with opposite signs, so they open as mirror images.
    const double leaves = playClock.rotators[7].angle;
    imageManager.drawFixedAxisRotation(g, 6, -leaves);
    imageManager.drawFixedAxisRotation(g, 7, leaves);
    if (w.explosions[0].running) {
        w.explosions[0].draw(g);
    }
    if (w.level == Prodigy && w.stage >= 11) {
        w.clock.draw(g);
    }

    g.setZ(0.75f);
    writeLines(*this, g, hintTexts(parseOk, gamepadType));

    if (w.stage == 99) {
        g.setZ(0.9f);
        const CompletionPanel panel = completionPanel(w, feedbackShown(*this));
        // A negative slot means a panel without a badge; its text is written all the same.
        if (panel.slot >= 0) {
            imageManager.drawOnScreen(g, panel.slot, panel.imageX, panel.imageY, 2.0, 2.0, 0.0);
        }
        writeLines(*this, g, panel.lines);
    }
    mission::drawMissionVeil(*this, g, false);
}
