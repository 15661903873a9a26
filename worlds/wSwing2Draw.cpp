// Swingline's control-tick texts, scene and overlay (worlds/wSwing2.h): the measurements and texts
// of the control tick, the plot's samples, the scene in depth layers by level, the text column,
// and the overlay with the gauges, the key help, the mission-complete panel and the veil.
#include "framework/Graphics.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "toolkit/DataPlot.h"
#include "worlds/wSwing2.h"

#include <cmath>

namespace swing2 {

namespace {

// Fonts are looked up by name. The drawing functions further down repeat these two names as
// literals, so a renamed font has to change there too.
constexpr const char* kSmall = "WhiteOnBlack18";
constexpr const char* kLarge = "WhiteOnBlack26";

// The levels with belts. The layer list, the text column and the key help branch on this test, so
// a new belt level added here gains all three; the drawing functions compare the level directly
// and need their own change.
bool beltLevel(int level) {
    return level == Stride || level == Glide;
}
// No level passes both this test and beltLevel, so the zapper scene and the belt scene, which
// share depth 0.2, do not meet in one layer list.
bool zapperLevel(int level) {
    return level == Slide || level == Hide || level == BonaFide;
}

} // namespace

// The shown percentage is capped. 87.46 gives "87.5%" and 99.9 gives "99.9%", while 99.95 and 103
// both give "100%". Only the text is capped: the caller keeps the true value for the plot.
std::string energyText(double percent) {
    char text[32];
    if (percent <= 99.9) {
        formatHudText(text, sizeof text, "%.1f%%", percent);
    } else {
        formatHudText(text, sizeof text, "%.0f%%", 100.0);
    }
    return text;
}

// Builds the draw list that wSwing2Draw walks. Depths do not decrease along the list, and where
// two entries share one, as FrontGears and Waves do at 0.15 or Wheels and Pellet at 0.22, only the
// list order says which is drawn first. Practice gets five layers, a zapper level six and a belt
// level ten.
std::vector<Layer> sceneLayers(int level) {
    std::vector<Layer> layers = {
        {0.02f, Layer::Backdrop}, {0.05f, Layer::Halo}, {0.08f, Layer::Lines}};
    if (beltLevel(level)) {
        layers.push_back({0.14f, Layer::BackGears});
        layers.push_back({0.15f, Layer::FrontGears});
    }
    layers.push_back({0.15f, Layer::Waves});
    if (beltLevel(level)) {
        layers.push_back({0.18f, Layer::BeltNubs});
    }
    if (zapperLevel(level)) {
        layers.push_back({0.2f, Layer::ZapperScene});
    }
    if (beltLevel(level)) {
        layers.push_back({0.2f, Layer::BeltScene});
        layers.push_back({0.22f, Layer::Wheels});
    }
    layers.push_back({0.22f, Layer::Pellet});
    return layers;
}

// Lays the column out from the top down, with y as the cursor: each block writes at y and then
// lowers it for the next one. Blocks that are left out do not move the cursor, so what follows
// closes the gap.
std::vector<ColumnText> textColumn(const ColumnFacts& f) {
    std::vector<ColumnText> texts;
    double y = 0.97;
    if (f.level == Practice) {
        const char* headings[] = {"ZelCraft Data", "Rotation Rate", "Center of Mass", "Snare"};
        // A list shorter than six gives blank rows instead of a read past its end. The index order
        // is fixed by wSwing2Draw: 0 is the rotation rate, 1 and 2 the centre position, 3 and 4
        // its velocity, 5 the snare's velocity.
        const auto value = [&f](std::size_t i) {
            return i < f.omegaAndData.size() ? f.omegaAndData[i] : std::string();
        };
        texts = {
            {headings[0], kSmall, 0.8, 0.97, 1.1},   {headings[1], kSmall, 0.8, 0.93, 0.85},
            {value(0), kSmall, 0.82, 0.895, 0.75},   {headings[2], kSmall, 0.8, 0.855, 0.85},
            {value(1), kSmall, 0.82, 0.82, 0.75},    {value(2), kSmall, 0.82, 0.785, 0.75},
            {value(3), kSmall, 0.82, 0.75, 0.75},    {value(4), kSmall, 0.82, 0.715, 0.75},
            {headings[3], kSmall, 0.8, 0.675, 0.85}, {value(5), kSmall, 0.82, 0.64, 0.75},
        };
        // The Practice table has fixed heights and its last row is at 0.64, so the pilot displays
        // start just below it. A row added to the table must lower this value as well.
        y = 0.6;
    } else {
        y = f.level == Hide || f.level == BonaFide ? 0.76 : 0.97;
        // After completion the clock and pellet lines go and y stays at its start, so the pilot
        // displays move up to the top of the column.
        if (!f.missionDone) {
            if (f.level == Slide || f.level == Hide) {
                texts.push_back({f.clock, kSmall, 0.98, y, 0.75, true});
                // On Slide with a known best time the clock is at 0.97, the best time at 0.935 and
                // the next block at 0.895; without one the next block is at 0.93.
                if (f.bestTimeKnown) {
                    y -= 0.035;
                    texts.push_back({f.prevBest, kSmall, 0.98, y, 0.75, true});
                }
                y -= 0.04;
            } else if (beltLevel(f.level) && f.pelletState == 0) {
                texts.push_back({"Pellet Ready", kSmall, 0.8, y, 1.1});
                y -= 0.04;
            }
        }
    }
    // The heading appears only when there is something under it. The list holds the armed trigger
    // values as well as the pilot's own displays.
    if (!f.displays.empty()) {
        texts.push_back({"Pilot Displays", kSmall, 0.8, y, 0.85});
        y -= 0.04;
        for (const std::string& line : f.displays) {
            texts.push_back({line, kSmall, 0.82, y, 0.75});
            y -= 0.035;
        }
    }
    return texts;
}

// Chooses the help lines by state and time. The two conditions exclude each other: the first line
// shows in state 1 or before 8 seconds, the level's own keys in state 2 after 8 seconds. At
// exactly 8.0 in state 2 neither holds and the list is empty.
std::vector<ColumnText> keyHelpLines(int level, int frameState, double runTime,
                                     const std::array<std::string, 5>& help) {
    std::vector<ColumnText> lines;
    if (frameState == 1 || runTime < 8.0) {
        lines.push_back({help[0], kSmall, 0.01, 0.015, 0.75});
    }
    if (frameState == 2 && runTime > 8.0) {
        // This is a range test on the level numbers, so it depends on the order in which the
        // levels are declared.
        if (level >= Practice && level <= Hide) {
            lines.push_back({help[1], kSmall, 0.01, 0.015, 0.75});
        }
        // Practice stacks a second line above help[1], at 0.04 over 0.015, and puts the last two
        // texts against the right edge.
        if (level == Practice) {
            lines.push_back({help[2], kSmall, 0.01, 0.04, 0.75});
            lines.push_back({help[3], kSmall, 0.99, 0.04, 0.75, true});
            lines.push_back({help[4], kSmall, 0.99, 0.015, 0.75, true});
        } else if (beltLevel(level)) {
            lines.push_back({help[2], kSmall, 0.01, 0.01, 0.75});
        }
    }
    return lines;
}

// Gives the title and the heights for the completion panel. completePanel uses the title and y,
// while the overlay takes badgeY and helpY from the same entry, so text, badge and help move
// together.
CompleteTitle completeTitle(int level) {
    switch (level) {
    case Slide:
        return {"Slide Mission Complete", 0.75, 0.85, 0.2};
    case Hide:
        return {"Hide Mission Complete", 0.75, 0.85, 0.18};
    case Stride:
        return {"Stride Mission Complete", 0.45, 0.28, 0.18};
    case Glide:
        return {"Glide Mission Complete", 0.45, 0.6, 0.18};
    case BonaFide:
        return {"Bona Fide Mission Complete", 0.68, 0.8, 0.28};
    // A level without a panel gets a default-built entry. completePanel reads the first character
    // of its title, so the default has to be an empty string that can be read.
    default:
        return {};
    }
}

// Builds the completion texts downwards from the title's height. Only Slide and Hide are timed;
// the other levels with a title get the title alone.
std::vector<ColumnText> completePanel(int level, bool bestTimeKnown, bool newBest,
                                      const std::string& timeText,
                                      const std::string& bestTimeText) {
    const CompleteTitle title = completeTitle(level);
    std::vector<ColumnText> texts;
    if (title.title[0] == '\0') {
        return texts;
    }
    double y = title.y;
    texts.push_back({title.title, kLarge, 0.5, y, 1.0});
    y -= 0.05;
    if (level == Slide || level == Hide) {
        // Labels end at 0.49 and values start at 0.51, so each pair meets around the middle of the
        // screen whatever the length of its texts.
        texts.push_back({"Completion Time:", kSmall, 0.49, y, 1.0, true});
        texts.push_back({timeText, kSmall, 0.51, y, 1.0});
        if (bestTimeKnown) {
            y -= 0.04;
            texts.push_back({"Previous Best:", kSmall, 0.49, y, 1.0, true});
            texts.push_back({bestTimeText, kSmall, 0.51, y, 1.0});
        }
        // The new-best line follows the last row written: 0.14 below the title when the previous
        // best is shown (0.05 + 0.04 + 0.05), 0.10 below it when not.
        y -= 0.05;
        if (newBest) {
            texts.push_back({"New Best Time", kLarge, 0.5, y, 1.0});
        }
    }
    return texts;
}

} // namespace swing2

// The world's own functions.

namespace {

using swing2::state;

// Writes the texts: centred where x is 0.5 and the text is a title, right-aligned where asked,
// else from x.
void writeTexts(ScreenWriter& writer, Tarn::Graphics& g,
                const std::vector<swing2::ColumnText>& texts, bool centreHalf = false) {
    for (const swing2::ColumnText& t : texts) {
        writer.setFont(t.font);
        const float x = static_cast<float>(t.x);
        const float y = static_cast<float>(t.y);
        const float s = static_cast<float>(t.scale);
        // Right alignment is tested first, so it wins even for a text at x 0.5.
        if (t.right) {
            // The exact comparison works because 0.5 has an exact floating-point form and the
            // titles are given that literal.
            writer.writeRight(g, t.text, x, y, s);
        } else if (centreHalf && t.x == 0.5) {
            writer.writeCentered(g, t.text, x, y, s);
        } else {
            writer.write(g, t.text, x, y, s);
        }
    }
    // The small font is left selected for whatever is written next. The overlay relies on this
    // when it writes the help line under the completion panel without choosing a font.
    writer.setFont("WhiteOnBlack18");
}

// There is no range check, so r must be a valid rotator index. The callers here ask for 0 to 5 and
// 10 to 16. Angles are in radians.
double rotatorAngle(const PlayClock& clock, int r) {
    return clock.rotators[r].angle;
}

} // namespace

// Refreshes the measurements, texts and plot samples kept in the shared World, which the two
// drawing functions then only read and show. It returns false on every path.
bool Zelvane::wSwing2PreItf(double step) {
    (void)step;
    using namespace swing2;
    World& w = state();
    // When any of these fails, the texts, counts and energy values keep what the last full tick
    // wrote.
    if (!w.sensorsLive || w.menuActive || worldState != 2 || crafts == nullptr) {
        return false;
    }
    TinkerToy& craft = *crafts[0];
    craft.getBodyEnergy(0, w.kinetic, w.potential);
    // The bars show fractions of the start energy, so a zero start energy must be kept out of the
    // division. With a start of 50, kinetic 20 and potential 40, the bars get 0.4, 0.8 and,
    // clamped from 1.2, 1.0.
    if (w.showEnergyBars && w.startEnergy != 0.0) {
        // The order is kinetic, potential, total. The KE, PE and Tot labels in the overlay follow
        // it from top to bottom.
        const double values[3] = {w.kinetic, w.potential, w.kinetic + w.potential};
        for (int g = 0; g < 3; ++g) {
            BarGraph& bar = *w.energyBars[static_cast<std::size_t>(g)];
            bar.value = std::min(std::max(values[g] / w.startEnergy, 0.0), 1.0);
            bar.update();
        }
    }
    // Until the start energy is measured the percentage has no reference: it reads 100.
    w.energyPercent = w.energyTracking && w.startEnergy != 0.0
                          ? (w.kinetic + w.potential) * 100.0 / w.startEnergy
                          : 100.0;

    MassMotion m[3];
    for (int i = 0; i < 3; ++i) {
        craft.getMassDat(0, i, m[i].x, m[i].y, m[i].vx, m[i].vy, m[i].ax, m[i].ay);
    }
    double cx = 0, cy = 0, cvx = 0, cvy = 0, cax = 0, cay = 0;
    craft.getCGDat(0, cx, cy, cvx, cvy, cax, cay);
    // The rotation rate is taken along the line from mass 0 to mass 2. Mass 1 lies outside this
    // calculation and serves as the snare.
    const double dx = m[2].x - m[0].x;
    const double dy = m[2].y - m[0].y;
    const double d2 = dx * dx + dy * dy;
    // The cross product of separation and relative velocity over the squared distance gives the
    // angular rate; motion common to both masses cancels. With dx 2, dy 0 and a relative vy of 3
    // it is 2 * 3 / 4 = 1.5 rad/s. Coinciding masses have no direction, so the rate is then 0.
    w.omega = d2 > 0.0 ? (dx * (m[2].vy - m[0].vy) - dy * (m[2].vx - m[0].vx)) / d2 : 0.0;

    w.cgXText.format("xPos: %.2f m", cx);
    w.cgYText.format("yPos: %.2f m", cy);
    w.cgVxText.format("xVel: %.2f m/s", cvx);
    w.cgVyText.format("yVel: %.2f m/s", cvy);
    w.omegaText.format("omega: %.2f rad/s", w.omega);
    w.snareVxText.format("xVel: %.2f m/s", m[1].vx);
    const double runTime = playClock.playTime;
    // The clock shows dashes before stage 1 and again once the mission is done; the completion
    // panel shows its own time text.
    if (w.stage >= 1 && !w.missionDone) {
        w.clockText.format("Time: %.2f sec", runTime);
    } else {
        w.clockText.format("Time: --.-- sec");
    }
    // Formatted whether or not a best time exists; textColumn leaves it out until bestTimeKnown is
    // set.
    w.prevBestText.format("Previous Best: %.2f sec", w.bestTime);
    // The energy text ends in a percent sign, so it goes in as an argument. Used as the format
    // itself, that sign would be read as the start of a conversion.
    w.energyLine.format("%s", energyText(w.energyPercent).c_str());

    // Both counts are cleared before the parse test, so after a failed parse the drawing code
    // finds no lines and the old texts stay hidden.
    w.displayCount = 0;
    w.triggerCount = 0;
    if (parseOk) {
        // The pilot's count is cut to the number of text slots, and a negative count becomes 0
        // when it is stored below.
        const int displays = std::min(simpleItf.nDisplays, static_cast<int>(w.displayTexts.size()));
        for (int i = 0; i < displays; ++i) {
            w.displayTexts[static_cast<std::size_t>(i)].format(
                "%s: %.2f", simpleItf.getDisplayName(i).c_str(), simpleItf.getDisplayVal(i));
        }
        w.displayCount = std::max(displays, 0);
        std::string names[SimpleItf::maxTriggerDisplays];
        double values[SimpleItf::maxTriggerDisplays] = {};
        // The returned count indexes names, values and triggerTexts alike, so it must fit the size
        // of each.
        w.triggerCount = simpleItf.getArmedTriggerDisplays(names, values);
        for (int i = 0; i < w.triggerCount; ++i) {
            w.triggerTexts[static_cast<std::size_t>(i)].format("%s: %.2f", names[i].c_str(),
                                                               values[i]);
        }
    }

    const bool plotted = w.level == Practice || w.level == Hide || w.level == BonaFide;
    // Samples are added only from stage 2 on and not while paused. The overlay may already draw
    // the plot at stage 1, before it has any samples from here.
    if (plotted && pilotItf.plots != nullptr && pilotItf.names.paused == 0 && w.stage > 1) {
        DataPlot& plot = pilotItf.plots[0];
        const float t = static_cast<float>(runTime);
        plot.input(3, t, static_cast<float>(cvx));
        plot.input(0, t, static_cast<float>(m[1].vx));
        plot.input(5, t, static_cast<float>(w.omega));
        // No energy sample before the reference exists.
        if (w.energyTracking) {
            plot.input(2, t, static_cast<float>(w.energyPercent));
        }
    }
    return false;
}

// Draws one of three things: the menu, the survey page, or the scene with its text column. The
// scene is drawn first, layer by layer, then the level's extras, and the texts last.
void Zelvane::wSwing2Draw(Tarn::Graphics& g) {
    using namespace swing2;
    World& w = state();
    if (w.menuActive) {
        if (w.menu) {
            w.menu->menu.draw(g, playClock, gamepadType);
        }
        return;
    }
    if (mission::drawSurveyPage(*this, g, nullptr)) {
        return;
    }
    ImageManager& images = imageManager;
    double sx = 0, sy = 0, svx = 0, svy = 0, sax = 0, say = 0;
    // Mass 1 is the snare; its position places the grab image in the Lines layer.
    if (crafts != nullptr) {
        crafts[0]->getMassDat(0, 1, sx, sy, svx, svy, sax, say);
    }
    const int level = w.level;
    for (const Layer& layer : sceneLayers(level)) {
        g.setZ(layer.depth);
        switch (layer.what) {
        case Layer::Backdrop:
            images.draw(g, 15, 0, 215.15, 75.5, 0.0);
            break;
        case Layer::Halo:
            if (w.haloShown && w.halo) {
                w.halo->draw(g);
            }
            break;
        case Layer::Lines:
            for (double x : {20.0, 118.0, 216.0, 314.0, 412.0}) {
                images.draw(g, 16, 0, x, kLineY, 0.0);
            }
            if (w.grabHeld) {
                images.draw(g, 17, 0, sx, sy, 0.0);
            }
            break;
        case Layer::BackGears:
            images.drawFixedAxisRotation(g, 20, rotatorAngle(playClock, 10));
            images.drawFixedAxisRotation(g, 22, rotatorAngle(playClock, 12));
            images.drawFixedAxisRotation(g, 24, rotatorAngle(playClock, 15));
            // Turns against image 24 by using the same rotator with the sign reversed.
            images.drawFixedAxisRotation(g, 66, -rotatorAngle(playClock, 15));
            if (w.pelletState == 2) {
                images.draw(g, 28, 0, w.pellet.x, 26.3, 0.0);
            }
            break;
        // The braces give the lights table its own scope; without them the later case labels would
        // jump past its initialisation, which does not compile.
        case Layer::FrontGears: {
            images.drawFixedAxisRotation(g, 19, rotatorAngle(playClock, 11));
            images.drawFixedAxisRotation(g, 21, rotatorAngle(playClock, 13));
            images.drawFixedAxisRotation(g, 23, rotatorAngle(playClock, 14));
            images.drawFixedAxisRotation(g, 25, rotatorAngle(playClock, 16));
            const double lights[7][2] = {{21.27, 48.32}, {307.71, 31.3},  {274.85, 31.63},
                                         {186.83, 45.8}, {392.97, 28.71}, {394.37, 49.52},
                                         {29.43, 35.02}};
            for (const auto& at : lights) {
                images.draw(g, 30, 0, at[0], at[1], 0.0);
            }
            break;
        }
        case Layer::Waves:
            for (const auto& wave : w.waves) {
                if (wave->initialized && wave->shown) {
                    wave->draw(g);
                }
            }
            // Both marks go through the same code, as copies paired with their shown flags.
            for (const auto& [shown, mark] : {std::pair{w.rightMarkShown, w.rightMark},
                                              std::pair{w.leftMarkShown, w.leftMark}}) {
                if (!shown) {
                    continue;
                }
                images.drawWithScale2(g, 55, mark.x, mark.y, mark.scaleX, mark.scaleY, mark.angle);
                // The second image slides along the mark's own direction by blinkPhase: at angle 0
                // it moves only in x, at a quarter turn only in y.
                images.drawWithScale2(g, 56, mark.x + w.blinkPhase * std::cos(mark.angle),
                                      mark.y + w.blinkPhase * std::sin(mark.angle), mark.scaleX,
                                      mark.scaleY, mark.angle);
            }
            break;
        case Layer::BeltNubs:
            for (int k = 0; k < 3; ++k) {
                const Belt& belt = w.belts[static_cast<std::size_t>(k)];
                // Belts 0, 1 and 2 follow rotators 1, 3 and 5. Halving the angle and dividing by
                // pi turns radians into turns, so one full turn carries a nub along the whole
                // belt.
                const double phase = rotatorAngle(playClock, 1 + 2 * k) * 0.5 / 3.14159265;
                for (int j = 0; j < belt.nubs; ++j) {
                    double u = static_cast<double>(j) / belt.nubs + phase;
                    // Nubs that pass the end start again at the beginning. With 4 nubs and a phase
                    // of 0.5, nub 3 is at 0.75 + 0.5 = 1.25 and wraps to 0.25. The single
                    // subtraction relies on the angle staying between 0 and one full turn.
                    if (u > 1.0) {
                        u -= 1.0;
                    }
                    images.draw(g, 18, 0, belt.startX + belt.length * u, 9.45, 0.0);
                }
            }
            break;
        case Layer::ZapperScene:
            images.draw(g, 54, 0, 148.104, 39.414, 0.0);
            break;
        case Layer::BeltScene:
            images.draw(g, 0, 0, 147.0, 88.48, 0.0);
            images.draw(g, 1, 0, 292.21, 44.653, 0.0);
            images.draw(g, 2, 0, 414.33, 25.8, 0.0);
            images.draw(g, 3, 0, 5.34, 28.07, 0.0);
            images.draw(g, 65, 0, 0.656, 5.356, 0.0);
            images.draw(g, 4, 0, 83.94, 5.5, 0.0);
            images.draw(g, 4, 0, 359.02, 5.5, 0.0);
            images.draw(g, 5, 0, 220.45, 5.5, 0.0);
            break;
        case Layer::Wheels:
            // The integer division groups the wheels in threes: slots 6 to 8 use rotator 0, 9 to
            // 11 rotator 2, and 12 to 14 rotator 4.
            for (int slot = 6; slot <= 14; ++slot) {
                images.drawFixedAxisRotation(g, slot,
                                             rotatorAngle(playClock, 2 * ((slot - 6) / 3)));
            }
            break;
        case Layer::Pellet:
            if (w.pelletState > 0) {
                images.draw(g, 26, 0, w.pellet.x, w.pellet.y, 0.0);
            }
            break;
        }
    }

    const double runTime = playClock.playTime;
    if (level == Stride || level == Glide) {
        Billboard& title = billboards[6];
        // A title placed in the world scales its text with the zoom, so twice the base zoom gives
        // scale 2; one placed in screen coordinates keeps scale 1.
        title.textScale =
            title.screenCoordinates == 0 ? static_cast<float>(view.zoom / title.baseZoom) : 1.0f;
        // The title is drawn before the other billboards. No new depth is set here, so this starts
        // at the 0.22 of the Pellet layer, the last in every list.
        for (int b : {6, 0, 1, 2, 3, 4, 5, 7, 8}) {
            billboards[b].draw(g, runTime, screenWriter);
        }
        g.setZ(0.26f);
        for (const Drop& drop : w.drops) {
            if (drop.active) {
                images.draw(g, drop.slot, 0, drop.x, drop.y, drop.angle);
            }
        }
        if (w.powder && w.powder->initialized) {
            w.powder->draw(g);
        }
        if (level == Stride) {
            images.draw(g, 63, 0, 435.82, 38.62, -1.5708);
        } else {
            images.draw(g, 63, 0, -21.68, 36.77, -1.5708);
        }
        // Three turns for each turn of rotator 4. As the factor is whole, an angle that wraps by a
        // full turn does not make the image jump.
        images.drawFixedAxisRotation(g, 64, 3.0 * rotatorAngle(playClock, 4));
    }
    if (level == Slide || level == Hide || level == BonaFide) {
        Billboard& title = billboards[1];
        title.textScale = static_cast<float>(view.zoom / 5.0);
        title.draw(g, runTime, screenWriter);
        // The beam is one image stretched to laserLength about the midpoint. Image 57 below uses
        // the same angle, so the two stay in line, and it is drawn even with the laser off.
        if (w.laserOn) {
            images.drawWithScale2(g, 58, w.laserMid.x, w.laserMid.y, w.laserLength, 10.0,
                                  w.laserAngle);
        }
        images.drawFixedAxisRotation(g, 57, w.laserAngle);
    }
    if ((level == Practice || level == BonaFide) && w.tracer) {
        w.tracer->draw(g);
    }
    boundary.drawPatches(g);

    g.setZ(0.72f);
    if (pilotItf.names.paused != 0) {
        const Point at = level == Practice                                      ? Point{0.63, 0.75}
                         : level == Slide || level == Hide || level == BonaFide ? Point{0.035, 0.87}
                         : level == Stride || level == Glide                    ? Point{0.035, 0.84}
                                                                                : Point{0.035, 0.9};
        screenWriter.setFont("WhiteOnBlack26");
        screenWriter.write(g, "PAUSE", static_cast<float>(at.x), static_cast<float>(at.y), 1.32f);
    }
    screenWriter.setFont("WhiteOnBlack18");
    ColumnFacts facts;
    facts.level = level;
    facts.missionDone = w.missionDone;
    facts.bestTimeKnown = w.bestTimeKnown;
    facts.pelletState = w.pelletState;
    // This order is the one textColumn indexes by position; swapping two entries would put values
    // under the wrong headings.
    facts.omegaAndData = {w.omegaText.c_str(), w.cgXText.c_str(),  w.cgYText.c_str(),
                          w.cgVxText.c_str(),  w.cgVyText.c_str(), w.snareVxText.c_str()};
    facts.clock = w.clockText.c_str();
    facts.prevBest = w.prevBestText.c_str();
    // Displays come first and armed triggers after them, in one list under one heading.
    for (int i = 0; i < w.displayCount; ++i) {
        facts.displays.emplace_back(w.displayTexts[static_cast<std::size_t>(i)].c_str());
    }
    for (int i = 0; i < w.triggerCount; ++i) {
        facts.displays.emplace_back(w.triggerTexts[static_cast<std::size_t>(i)].c_str());
    }
    writeTexts(screenWriter, g, textColumn(facts));
    if (!parseOk) {
        mission::drawTexts(*this, g, mission::parseErrorTexts(0.4, 0.35, 0.04));
        // Puts the small font back, since the error texts may have selected another one.
        screenWriter.setFont("WhiteOnBlack18");
    }
}

// Draws the gauges and panels at their own depth, apart from the scene. With the menu or the
// survey open it draws nothing.
void Zelvane::wSwing2DrawOverlay(Tarn::Graphics& g) {
    using namespace swing2;
    World& w = state();
    if (w.menuActive || surveyActive()) {
        return;
    }
    g.setZ(0.65f);
    const int level = w.level;
    const double runTime = playClock.playTime;
    if (level == BonaFide) {
        imageManager.draw(g, 67, 0, 173.221, 6.474, 0.0);
    }
    const bool plotted = level == Practice || level == Hide || level == BonaFide;
    // The plot needs a started run of more than 1.5 seconds and disappears on completion.
    if (!w.missionDone && plotted && w.stage > 0 && runTime > 1.5 && pilotItf.plots != nullptr) {
        pilotItf.plots[0].draw(g);
    }
    if (w.twinkle.lit) {
        w.twinkle.draw(g);
    }
    if (w.showEnergyBars) {
        for (auto& bar : w.energyBars) {
            bar->draw(g);
        }
        const bool practice = level == Practice;
        // The energy texts sit lower on Practice. The percentage is 1.6 * 0.025 = 0.04 under its
        // heading: 0.73 under 0.77 there, 0.94 under 0.98 elsewhere.
        const double x = practice ? 0.41 : 0.36;
        const double y0 = practice ? 0.77 : 0.98;
        const double step = 0.025;
        writeTexts(screenWriter, g,
                   {{"Energy", "WhiteOnBlack18", x, y0, 0.75},
                    {w.energyLine.c_str(), "WhiteOnBlack18", x, y0 - 1.6 * step, 0.85},
                    {"KE", "WhiteOnBlack18", 0.03, y0, 0.75, true},
                    {"PE", "WhiteOnBlack18", 0.03, y0 - step, 0.75, true},
                    {"Tot", "WhiteOnBlack18", 0.03, y0 - 2.0 * step, 0.75, true}});
    }
    writeTexts(screenWriter, g, keyHelpLines(level, worldState, runTime, w.keyHelp));
    // Another range test that depends on the order of the level numbers.
    if (w.missionDone && level >= Slide && level <= BonaFide) {
        // The final true turns on centring for texts at x 0.5; the timing rows at 0.49 and 0.51
        // keep their side alignment.
        writeTexts(screenWriter, g,
                   completePanel(level, w.bestTimeKnown, w.newBest, w.timeText, w.bestTimeText),
                   true);
        const CompleteTitle title = completeTitle(level);
        imageManager.drawOnScreen(g, 40, 0.5, title.badgeY, 1.6, 1.6, 0.0);
        screenWriter.writeCentered(g, w.keyHelp[0], 0.5f, static_cast<float>(title.helpY), 0.75f);
    }
    // With a failed parse the fade-in never starts and no veil covers the parse-error texts.
    if (parseOk) {
        mission::drawMissionVeil(*this, g, true);
    }
}
