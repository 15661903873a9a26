// Espoo's level stages (coaching texts, tokens, bar layouts, the laser's aim, view moves) and
// its scripted effects (lasers, fireworks, pumps, zapper switches, the bungee, the stations).
#include "worlds/wTarzanStages.h"

#include "game/Console.h"
#include "game/Zelvane.h"
#include "physics/BoundaryDef.h"
#include "physics/PilotItfBlock.h"
#include "physics/TinkerToy.h"
#include "toolkit/Badge.h"
#include "toolkit/BarGraph.h"
#include "toolkit/Billboard.h"
#include "toolkit/Encoder.h"
#include "toolkit/Explosion.h"
#include "toolkit/Wave.h"
#include "worlds/missionFrame.h"
#include "worlds/wTarzan.h"
#include "worlds/wTarzanRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarzan {

namespace {

// The font numbers index the fonts named beside them. kSmall is passed wherever a text is too long
// for kLarge at the chosen scale, as in "Going. Going. Going. Going.".
constexpr int kSmall = 0; // "WhiteOnBlack18"
constexpr int kLarge = 1; // "WhiteOnBlack26"
constexpr int kCentred = 0;
constexpr double kStill = 0.08; // a hand slower than this is still

// ---- Building the table ----

struct RowMaker {
    StageRow row;
    RowMaker(int level, int from, StageEvent event, int index, int to) {
        row.level = level;
        row.from = from;
        row.event = event;
        row.index = index;
        row.to = to;
    }
    // Sets moves along with the target. applyRow looks at moves before it touches the view, so a
    // row without this call leaves the view, and a move already under way, as it is.
    RowMaker& view(double x, double y, double zoom) {
        row.moves = true;
        row.viewX = x;
        row.viewY = y;
        row.viewZoom = zoom;
        return *this;
    }
    // Bits accumulate, so calling this twice on a row joins the two sets of acts instead of
    // replacing the first.
    RowMaker& acts(unsigned a) {
        row.acts |= a;
        return *this;
    }
    RowMaker& board(int k) {
        row.board = k;
        return *this;
    }
    // The order of the calls matters: show() refers to lines by their place in this sequence,
    // counted from 1. dy shifts the text from its spot, so that two lines can share a spot without
    // covering each other.
    RowMaker& line(const char* text, Spot spot, double scale, double dy = 0.0, int font = kLarge) {
        row.lines.push_back({text, spot, dy, scale, font});
        return *this;
    }
    RowMaker& show(int first, int last, double duration) {
        row.shows.push_back({first, last, duration});
        return *this;
    }
    RowMaker& place(double x, double y) {
        row.placeX = x;
        row.placeY = y;
        return *this;
    }
};

using E = StageEvent;

// The order of the rows is part of the rules, because matchStage takes the first row that fits.
// Rows of one level and stage must therefore run from the special case to the general one. Stage
// -1 is where each level's first ring catch starts from.
std::vector<StageRow> buildTable() {
    std::vector<RowMaker> r;
    // 1. Ahchoo.
    r.emplace_back(1, -1, E::Ring, 1, 1);
    r.emplace_back(1, 1, E::Flies, 0, 2).acts(kClearTitle);
    // 2. Buckaroo.
    r.emplace_back(2, -1, E::Ring, 1, 1);
    r.emplace_back(2, 1, E::Ring, 2, 2)
        .view(26, 15, 0.88)
        .line("Final", Spot::Hint1, 1.1)
        .line("Toss", Spot::Hint2, 1.1);
    // A row may lead back to its own stage. This one then matches in every frame of the flight, so
    // its acts must be harmless when repeated, as clearing a flag is.
    r.emplace_back(2, 1, E::Flies, 0, 1).acts(kClearTitle);
    r.emplace_back(2, 2, E::Ring, 1, 1)
        .view(19.5, 15, 0.88)
        .line("Come", Spot::Hint1, 1.1)
        .line("Back", Spot::Hint2, 1.1);
    // 3. Vindaloo.
    r.emplace_back(3, -1, E::Ring, 1, 1);
    r.emplace_back(3, 1, E::Ring, 2, 2).view(27.3, 16.09, 0.86).acts(kToken7);
    r.emplace_back(3, 1, E::Flies, 0, 1).acts(kClearTitle);
    r.emplace_back(3, 2, E::Ring, 1, 1).view(17.25, 16.81, 0.98);
    r.emplace_back(3, 2, E::Ring, 3, 3).view(24.9, 4.39, 0.81);
    r.emplace_back(3, 3, E::Ring, 2, 2).view(27.3, 16.09, 0.86);
    // 4. Gentoo and 9. Gentoo Paluu.
    for (int level : {4, 9}) {
        // The two levels share their stages and differ only in their effects. holdingRing1 is set
        // here and on the way back from ring 2, and is cleared on reaching ring 2, so that the
        // pump runs only while ring 1 is held.
        r.emplace_back(level, -1, E::Ring, 1, 1).acts(kSetHoldingRing1);
        r.emplace_back(level, 1, E::Ring, 2, 2)
            .view(27.3, 14.09, 0.86)
            .acts(kArmPump | kArmRing2 | kClearHoldingRing1);
        r.emplace_back(level, 2, E::Ring, 1, 1).view(17.25, 16.81, 0.98).acts(kSetHoldingRing1);
        r.emplace_back(level, 2, E::Ring, 3, 3)
            .view(48.03, 5.77, 0.94)
            .acts(kArmRing3 | kToken6 | kBarsLowerLeft);
        r.emplace_back(level, 3, E::Ring, 2, 2)
            .view(27.3, 14.09, 0.86)
            .acts(kArmRing2 | kBarsUpperRight);
    }
    // 5. Ballyhoo.
    const auto high = [](RowMaker& m) -> RowMaker& { return m.view(31.77, 10.08, 0.8195); };
    const auto low = [](RowMaker& m) -> RowMaker& { return m.view(31.49, 3.47, 0.8195); };
    const auto start = [](RowMaker& m) -> RowMaker& { return m.view(21.09, 6.63, 0.874); };
    const auto far = [](RowMaker& m) -> RowMaker& { return m.view(53.18, 6.62, 0.8195); };
    const auto near = [](RowMaker& m) -> RowMaker& { return m.view(49.77, 4.96, 0.7681); };
    const auto last = [](RowMaker& m) -> RowMaker& { return m.view(86.58, 4.99, 0.766); };
    start(r.emplace_back(5, -1, E::Ring, 1, 1)).line("Two roads diverge...", Spot::Cry2, 0.8);
    high(r.emplace_back(5, 1, E::Ring, 2, 2)).line("The HIGH road.", Spot::Cry2, 0.95);
    low(r.emplace_back(5, 1, E::Ring, 3, 3)).line("The LOW road.", Spot::Cry2, 0.95);
    // Must stand before the Flies row below: a flying hand beyond x 35.6 and y 12.1 fits both, and
    // the first match wins. Stage 0 has rows for rings 3 and 5 only, so a catch of another ring
    // from there changes no stage.
    r.emplace_back(5, 1, E::Place, 0, 0).place(35.6, 12.1).view(36.34, 2.82, 0.874);
    r.emplace_back(5, 1, E::Flies, 0, 1).acts(kClearTitle);
    low(r.emplace_back(5, 0, E::Ring, 3, 3));
    near(r.emplace_back(5, 0, E::Ring, 5, 5));
    start(r.emplace_back(5, 2, E::Ring, 1, 1));
    low(r.emplace_back(5, 2, E::Ring, 3, 3)).line("Switcheroo", Spot::Cry2, 0.95);
    far(r.emplace_back(5, 2, E::Ring, 4, 4)).acts(kMojo);
    near(r.emplace_back(5, 2, E::Ring, 5, 5));
    start(r.emplace_back(5, 3, E::Ring, 1, 1));
    high(r.emplace_back(5, 3, E::Ring, 2, 2)).line("Switcheroo", Spot::Cry2, 0.95);
    near(r.emplace_back(5, 3, E::Ring, 5, 5)).acts(kMojo);
    high(r.emplace_back(5, 4, E::Ring, 2, 2));
    // Arms the "Going..." text, which stageExtras shows once when the hand next flies at stage 6.
    // Both roads into ring 6 arm it, and both rows out of it clear board 2, where that text
    // stands.
    last(r.emplace_back(5, 4, E::Ring, 6, 6)).acts(kArmGoing);
    low(r.emplace_back(5, 5, E::Ring, 3, 3));
    last(r.emplace_back(5, 5, E::Ring, 6, 6)).acts(kArmGoing);
    far(r.emplace_back(5, 6, E::Ring, 4, 4)).acts(kClearBoard2);
    near(r.emplace_back(5, 6, E::Ring, 5, 5)).acts(kClearBoard2);
    // 6. Voodoo and 7. Voodoo-Paluu.
    r.emplace_back(6, -1, E::Ring, 1, 1)
        .view(23.51, 6.48, 0.8407)
        .line("Careful.", Spot::Cry, 1.0)
        .line("It will", Spot::Hint1, 1.0)
        .line("ZAP you.", Spot::Hint2, 1.0)
        .show(1, 1, 1.4)
        .show(2, 3, 1.6);
    r.emplace_back(7, -1, E::Ring, 1, 1)
        .view(23.51, 6.48, 0.8407)
        .line("This time...", Spot::Cry, 1.0)
        .line("Do it with", Spot::Hint1, 0.95)
        .line("ENCODERS.", Spot::Hint2, 1.0)
        .show(1, 1, 1.4)
        .show(2, 3, 1.6);
    for (int ring : {2, 3}) {
        r.emplace_back(6, 1, E::Ring, ring, ring)
            .line("Around the", Spot::Hint1, 0.9)
            .line("HORN", Spot::Hint2, 1.0);
        r.emplace_back(7, 1, E::Ring, ring, ring)
            .line("Navigate Like", Spot::Hint1, 1.0, 0.0, kSmall)
            .line("a Polar Bear", Spot::Hint2, 1.1, 0.0, kSmall);
    }
    for (int level : {6, 7}) {
        r.emplace_back(level, 1, E::Flies, 0, 1).acts(kClearTitle);
        r.emplace_back(level, 2, E::Ring, 1, 1);
        r.emplace_back(level, 2, E::Ring, 3, 3);
        r.emplace_back(level, 3, E::Ring, 1, 1);
        r.emplace_back(level, 3, E::Ring, 2, 2);
    }
    // 8. Bugaboo.
    r.emplace_back(8, -1, E::Ring, 1, 1)
        .acts(kClearTitle)
        .line("Shoot the", Spot::Cry2, 0.9, 1.0)
        .line("GAP!", Spot::Cry2, 1.1, -1.0);
    r.emplace_back(8, 1, E::Ring, 2, 2)
        .view(25, 5.44, 0.921)
        .line("Good Job!", Spot::Cry2, 1.0)
        .line("Do it again.", Spot::Cry2, 0.9)
        .show(1, 1, 1.5)
        .show(2, 2, 2.0);
    r.emplace_back(8, 2, E::Ring, 3, 3).view(17.224, -14, 0.972).acts(kClearBoard1);
    r.emplace_back(8, 3, E::Ring, 4, 4).view(22.373, -15.832, 0.8181);
    // 10. Shampoo.
    r.emplace_back(10, -1, E::Ring, 1, 1).acts(kSetHoldingRing1);
    r.emplace_back(10, 1, E::Ring, 2, 2)
        .view(47.8949, 13.7308, 0.802708)
        .acts(kArmRing2)
        .line("Shoot the GAP.", Spot::Cry, 1.0);
    r.emplace_back(10, 2, E::Ring, 3, 3)
        .view(83.6522, 12.5457, 0.812693)
        .acts(kArmRing3)
        .line("Nice.", Spot::Cry, 1.2);
    r.emplace_back(10, 2, E::Ring, 1, 1).acts(kSetHoldingRing1);
    r.emplace_back(10, 3, E::Ring, 2, 2).acts(kArmRing2);
    // Bar 0 is held as -1, and stage 100 stands for hanging on it. Board 2 is cleared before the
    // "Too Far!" test writes to it, so only a catch beyond x 100.5 leaves a text there.
    r.emplace_back(10, 3, E::Bar, 0, 100).acts(kArmBungee | kClearBoard2 | kTooFar);
    r.emplace_back(10, 100, E::Ring, 4, 4)
        .view(94.5377, 12.1978, 0.690704)
        .acts(kArmRing4)
        .board(2)
        .line("The zapper will", Spot::Cry2, 1.0, 0.8)
        .line("KILL you.", Spot::Cry2, 1.0, -0.8)
        .line("So...", Spot::Cry2, 1.0)
        .line("Stick the landing.", Spot::Cry2, 1.0)
        .line("", Spot::Cry2, 1.0)
        .show(1, 2, 1.2)
        .show(3, 3, 0.8)
        .show(4, 4, 1.4)
        .show(5, 5, 0.4);
    // Coming back to the bar from ring 4 arms the bungee afresh, which puts its state back to 0 so
    // that it can attach again.
    r.emplace_back(10, 4, E::Bar, 0, 100).acts(kArmBungee);
    r.emplace_back(10, 4, E::Ring, 5, 5).view(117.12, 12.7235, 0.690704).acts(kArmRing5);

    std::vector<StageRow> rows;
    rows.reserve(r.size());
    for (RowMaker& m : r) {
        // The makers are local and are dropped after this loop, so their rows, with their vectors
        // of lines and shows, are moved instead of copied.
        rows.push_back(std::move(m.row));
    }
    return rows;
}

void spotOf(const WorldValues& w, Spot spot, double& x, double& y) {
    switch (spot) {
    case Spot::Hint1:
        x = w.hint1X, y = w.hint1Y;
        return;
    case Spot::Hint2:
        x = w.hint2X, y = w.hint2Y;
        return;
    case Spot::Cry:
        x = w.cryX, y = w.cryY;
        return;
    case Spot::Cry2:
        x = w.cry2X, y = w.cry2Y;
        return;
    case Spot::Cry3:
        x = w.cry3X, y = w.cry3Y;
        return;
    }
}

// The board cleared and given the lines and their stages.
void showLines(const WorldValues& w, Billboard& board, const std::vector<StageLine>& lines,
               const std::vector<StageShow>& shows) {
    board.reset();
    for (const StageLine& line : lines) {
        double x = 0.0, y = 0.0;
        spotOf(w, line.spot, x, y);
        board.addToMessage(line.text, line.font, kCentred, x, y + line.dy, line.scale);
    }
    for (const StageShow& show : shows) {
        board.addToCycle(show.first, show.last, show.duration);
    }
}

void say(Billboard& board, const char* text, double x, double y, double scale, int font = kLarge) {
    board.reset();
    board.addToMessage(text, font, kCentred, x, y, scale);
}

// The board for the cries is a setting of the world, clamped to 0 to 2 before it is used as an
// index.
int cryBoard(const WorldValues& w) {
    return std::clamp(w.cryBillboard, 0, 2);
}

// A bar that does not exist is skipped, while the others keep their own box by index. The ticks
// are updated after the box is set because they follow the bar's place.
void layOutBars(WorldValues& w, bool lowerLeft) {
    const std::vector<BarBox> boxes = barLayout(lowerLeft, w.barInset);
    for (std::size_t b = 0; b < 3; ++b) {
        if (w.bars[b]) {
            w.bars[b]->setLocFrac(boxes[b].x0, boxes[b].x1, boxes[b].y0, boxes[b].y1);
            w.bars[b]->updateTicks();
        }
    }
}

bool levelHasToken(const WorldValues& w, int j) {
    // The level is checked before it indexes the token table. Without a badge the answer is also
    // false, which is what lets activateToken use the badge without a test of its own.
    if (!w.tokenBadge || !validLevel(w.tarzanLevel)) {
        return false;
    }
    for (const TokenRow& token : levelTokens()[static_cast<std::size_t>(w.tarzanLevel)]) {
        if (token.j == j) {
            return true;
        }
    }
    return false;
}

// A token that the level's table does not list is ignored, so a row or an effect shared by several
// levels can ask for one without checking the level.
void activateToken(WorldValues& w, int j) {
    if (levelHasToken(w, j)) {
        w.tokenBadge->activateToken(j);
    }
}

// Carries out one matched row. The order counts: the stage changes first, boards are cleared
// before anything is written on them, and the row's own lines come before the mojo text. The flags
// set here stay in WorldValues, where stageExtras and updateEffects pick them up.
void applyRow(WorldValues& w, const StageRow& row, const HandNow& hand, LevelPort& port) {
    w.tarzanStage = row.to;
    if (row.moves) {
        w.viewTargetX = row.viewX;
        w.viewTargetY = row.viewY;
        w.viewTargetZoom = row.viewZoom;
        // Mode 1 only asks for a move. moveView takes the starting point from the current view, so
        // a new target during a move bends the path from where the view is, without a jump.
        w.viewMoveMode = 1;
    }
    const unsigned a = row.acts;
    if ((a & kClearTitle) != 0) {
        w.titleShown = false;
    }
    if ((a & kSetHoldingRing1) != 0) {
        w.holdingRing1 = true;
    }
    if ((a & kClearHoldingRing1) != 0) {
        w.holdingRing1 = false;
    }
    if ((a & kArmPump) != 0) {
        w.pumpArmed = true;
    }
    if ((a & kArmRing2) != 0) {
        // The effect flag and its state belong together: the flag lets the effect run, and state 0
        // makes it start from its first step instead of where an earlier visit left it.
        w.ring2Effect = true;
        w.ring2State = 0;
    }
    if ((a & kArmRing3) != 0) {
        w.ring3Effect = true;
        w.ring3State = 0;
    }
    if ((a & kArmRing4) != 0) {
        w.ring4Effect = true;
        w.ring4State = 0;
    }
    if ((a & kArmRing5) != 0) {
        w.ring5Effect = true;
        w.ring5State = 0;
    }
    if ((a & kArmBungee) != 0) {
        w.bungeeArmed = true;
        w.bungeeState = 0;
    }
    if ((a & kToken7) != 0) {
        activateToken(w, 7);
    }
    if ((a & kToken6) != 0) {
        activateToken(w, 6);
    }
    if ((a & kBarsLowerLeft) != 0) {
        layOutBars(w, true);
    }
    if ((a & kBarsUpperRight) != 0) {
        layOutBars(w, false);
    }
    if ((a & kArmGoing) != 0) {
        w.goingArmed = true;
    }
    if ((a & kClearBoard1) != 0) {
        port.board(1).reset();
    }
    if ((a & kClearBoard2) != 0) {
        port.board(2).reset();
    }
    if ((a & kTooFar) != 0 && hand.x > 100.5) {
        port.playMumbleShort(1.0);
        say(port.board(2), "Too Far!", w.cry2X, w.cry2Y, 1.0);
    }
    // A row without lines leaves the board alone, so an earlier text stays unless the row also has
    // a clearing act.
    if (!row.lines.empty()) {
        showLines(w, port.board(row.board), row.lines, row.shows);
    }
    if ((a & kMojo) != 0) {
        Billboard& board = port.board(1);
        board.reset();
        const double u = port.uniform();
        // The choice of words depends on the energy at the moment of the catch, taken from the
        // same hand record that matched the row.
        const MojoText mojo = mojoText(energyFractionOf(w, hand), u);
        showLines(w, board, mojo.lines, mojo.shows);
    }
}

// The rules of every frame besides the table.
void stageExtras(WorldValues& w, const HandNow& hand, LevelPort& port) {
    const int level = w.tarzanLevel;
    const int stage = w.tarzanStage;
    if (level == 4 || level == 9) {
        if (stage == 1) {
            if (hand.flying) {
                w.holdingRing1 = false;
                w.titleShown = false;
            } else if (hand.hold == 1) {
                w.holdingRing1 = true;
            }
        } else if (stage == 2 && hand.flying) {
            w.ring2Effect = false;
            // Forgets the last vy, so that the first frame after the effect is armed again only
            // records a value and cannot be taken for a turning point.
            w.remembered[0] = kUnset;
        } else if (stage == 3) {
            // The effect flag doubles as a once-only latch: the first flying frame shouts and
            // clears it, and later frames of the same flight do nothing.
            if (hand.flying && w.ring3Effect) {
                static const char* const whoops[] = {"Weeeee.", "Yoweee.", "Flyyyy.", "Whoooosh."};
                const int k = std::clamp(port.intRange(0, 3), 0, 3);
                say(port.board(cryBoard(w)), whoops[k], w.cryX, w.cryY, 1.0);
                w.ring3Effect = false;
                w.remembered[1] = kUnset;
            } else if (!hand.flying && !w.ring3Effect) {
                w.ring3Effect = true;
                // A hand back on ring 3 without a change of stage starts at 10. The count then
                // goes on to 11 and up and never meets 2 or 3 to 5, so the laser, the fireworks
                // and the "Use it" words are not repeated.
                w.ring3State = 10;
                port.board(cryBoard(w)).reset();
            }
        }
    }
    if (level == 5 && stage == 6 && w.goingArmed && hand.flying) {
        w.goingArmed = false;
        Billboard& board = port.board(2);
        board.reset();
        board.addToMessage("Going...", kLarge, kCentred, w.cryX, w.cryY, 1.0);
        board.addToMessage("Going. Going...", kLarge, kCentred, w.cryX, w.cryY, 0.9);
        board.addToMessage("Going. Going. Going..", kSmall, kCentred, w.cryX, w.cryY, 1.05);
        board.addToMessage("Going. Going. Going. Going.", kSmall, kCentred, w.cryX, w.cryY, 0.8);
        // All four texts lie on the same spot, so each gets its own turn of 1.0 in the cycle.
        for (int k = 1; k <= 4; ++k) {
            board.addToCycle(k, k, 1.0);
        }
    }
    if (level == 10 && hand.flying) {
        w.holdingRing1 = false;
        if (stage == 2) {
            w.ring2Effect = false;
            port.board(1).reset();
        } else if (stage == 3) {
            w.ring3Effect = false;
        } else if (stage == 100 && w.bungeeArmed) {
            w.bungeeArmed = false;
            // Only state 1 means that the real spring is attached. In state 0 nothing has been
            // attached yet, and in state 2 the spring was either skipped or replaced by one that
            // is only drawn.
            if (w.bungeeState == 1) {
                port.detachBungee();
            }
        } else if (stage == 4) {
            w.ring4Effect = false;
        } else if (stage == 5 && w.ring5Effect) {
            w.ring5Effect = false;
            say(port.board(2), "Going!", w.cry2X, w.cry2Y, 1.0);
        }
    }
    if (level == 7) {
        // All encoders are deselected first and then at most one is selected again, so a flying
        // hand, a bar or a ring without an encoder leaves none selected. Rings count from 1 and
        // encoders from 0, so ring 2 drives encoder 1.
        for (const auto& encoder : w.encoders) {
            encoder->selected = false;
        }
        if (!hand.flying && hand.hold >= 1 &&
            static_cast<std::size_t>(hand.hold) <= w.encoders.size()) {
            Encoder& encoder = *w.encoders[static_cast<std::size_t>(hand.hold - 1)];
            encoder.selected = true;
            encoder.update(hand.x, hand.y, hand.vx, hand.vy, hand.ax, hand.ay);
        }
    }
}

// Levels 4 and 9: the laser aims at the hand, at a point between the hand and ring 2, or at the
// barrier; while it is on the beam runs from 2.8 m out of the zapper to the target.
void aimLaser(WorldValues& w, const HandNow& hand) {
    double tx = hand.x, ty = hand.y;
    if (w.tarzanStage == 2 && w.massX.size() > 2) {
        tx = 0.25 * w.massX[2] + 0.75 * hand.x;
        ty = 0.25 * w.massY[2] + 0.75 * hand.y;
    } else if (w.tarzanStage == 3) {
        tx = 36.58;
        ty = 9.83;
    }
    w.laserTargetX = tx;
    w.laserTargetY = ty;
    w.laserAngle = std::atan2(ty - w.laserOriginY, tx - w.laserOriginX);
    if (w.zapOn) {
        // The beam starts 2.8 m out along the aim. Its middle and length are derived from that
        // start and the target, so together with the angle they describe the whole segment.
        const double sx = w.laserOriginX + 2.8 * std::cos(w.laserAngle);
        const double sy = w.laserOriginY + 2.8 * std::sin(w.laserAngle);
        w.laserMidX = 0.5 * (sx + tx);
        w.laserMidY = 0.5 * (sy + ty);
        w.laserLength = std::hypot(tx - sx, ty - sy);
    }
}

// Runs a view move in three modes: 1 asked for, 2 moving, 0 at rest. Mode 1 records the start and
// falls straight into the mode 2 part below, where the elapsed time is then 0, so the first frame
// of a move still shows the old view.
void moveView(WorldValues& w, double t, LevelPort& port) {
    if (w.viewMoveMode == 1) {
        w.moveStartX = w.viewX;
        w.moveStartY = w.viewY;
        w.moveStartZoom = w.viewZoom;
        w.moveDeltaX = w.viewTargetX - w.viewX;
        w.moveDeltaY = w.viewTargetY - w.viewY;
        w.moveDeltaZoom = w.viewTargetZoom - w.viewZoom;
        w.moveStartTime = t;
        port.placeView(w.viewZoom, w.viewX, w.viewY);
        w.viewMoveMode = 2;
    }
    if (w.viewMoveMode == 2) {
        const double s = t - w.moveStartTime;
        // Linear in time: from x 10 to 20 with a move time of 2, the view is at 12.5 after 0.5. A
        // move time of 0 goes to the other branch at once, so there is no division by zero, and
        // that branch sets the exact target.
        if (s < w.viewMoveTime) {
            const double f = s / w.viewMoveTime;
            w.viewX = w.moveStartX + f * w.moveDeltaX;
            w.viewY = w.moveStartY + f * w.moveDeltaY;
            w.viewZoom = w.moveStartZoom + f * w.moveDeltaZoom;
        } else {
            w.viewX = w.viewTargetX;
            w.viewY = w.viewTargetY;
            w.viewZoom = w.viewTargetZoom;
            w.viewMoveMode = 0;
        }
        port.placeView(w.viewZoom, w.viewX, w.viewY);
    }
}

// Levels may have fewer bubbles than the effects name, so an index outside the list is ignored.
void setBubble(WorldValues& w, int k, double size) {
    if (k >= 0 && static_cast<std::size_t>(k) < w.bubbleSize.size()) {
        w.bubbleSize[static_cast<std::size_t>(k)] = size;
    }
}

// A ramp of the balloon level with its bubble marker growing (deflation) or shrinking
// (inflation); at its end the level is exactly 1 or 0 and the sound stops. Answers true at the
// end.
bool runRamp(WorldValues& w, const Moment& m, LevelPort& port, double length, bool up, int bubble,
             const char* sound) {
    // The ramps share the one effectStart, so a second ramp started during the first would restart
    // its clock. The states of the effects have to keep them apart.
    const double s = m.t - w.effectStart;
    if (s < length) {
        port.balloon() = ramp(s, length, up);
        // With length 0.4 and s 0.1, inflation gives a level of 0.25 and a bubble of 1.2, and
        // deflation a level of 0.75 and a bubble of 0.8. The size moves between 1.4 and 0.6.
        setBubble(w, bubble, up ? 1.4 - 0.8 * s / length : 0.6 + 0.8 * s / length);
        return false;
    }
    port.balloon() = up ? 1.0 : 0.0;
    port.stop(sound);
    return true;
}

// Only sets the clock and the sound. The caller must also advance its state, since runRamp is
// called from the next state on and is what moves the level and stops the sound.
void startRamp(WorldValues& w, const Moment& m, LevelPort& port, const char* sound) {
    w.effectStart = m.t;
    port.play(sound, 1.0);
}

// Only starts the beam. It ends when a later frame finds more than zapTime gone by, either in
// effectsGentoo for ring 2 or in ring3LaserAndFireworks.
void fireLaser(WorldValues& w, const Moment& m, LevelPort& port, double zapTime) {
    w.zapTime = zapTime;
    w.zapStart = m.t;
    w.zapOn = true;
    port.play("Laser", 0.5);
}

// Levels 4 and 9: the laser on ring 3 with its fireworks, and the end of a laser.
void ring3LaserAndFireworks(WorldValues& w, const HandNow& hand, const Moment& m, LevelPort& port) {
    if (w.ring3Effect) {
        const double prev = w.remembered[1];
        // Counts a turn when vx changes from right to left while the hand is falling, which
        // happens once per clockwise round at its rightmost point. The second turn fires the
        // laser, and turns 3 to 5 bring the words, so state 4 gives index 1, "Use it!".
        if (prev > kUnset && prev > 0.0 && hand.vx < 0.0 && hand.vy < 0.0) {
            ++w.ring3State;
            if (w.ring3State == 2) {
                fireLaser(w, m, port, 0.2);
                for (int k = 0; k < 3; ++k) {
                    w.fireworkTime[k] = m.t;
                    w.fireworkPending[k] = true;
                }
            } else if (w.ring3State >= 3 && w.ring3State <= 5) {
                static const char* const useIt[] = {"Use it.", "Use it!", "USE IT!!"};
                static const double scales[] = {0.9, 1.0, 1.1};
                const int k = w.ring3State - 3;
                say(port.board(cryBoard(w)), useIt[k], w.cryX, w.cryY, scales[k]);
            }
        }
        w.remembered[1] = hand.vx;
    }
    // Ends any laser still on, including one fired at ring 2 whose effect was switched off because
    // the hand flew before the beam was over.
    if (w.zapOn && m.t - w.zapStart > w.zapTime) {
        w.zapOn = false;
    }
    static const Burst bursts[3] = {
        {0.4, 6.0, 0.5, 0.1, 16.0}, {0.4, 8.0, 0.7, 0.1, 16.0}, {0.4, 9.0, 0.7, 0.1, 16.0}};
    static const double at[3][2] = {{34.7, 9.5}, {31.4, 8.7}, {31.7, 7.0}};
    static const double after[3] = {0.05, 0.15, 0.2};
    static const int dots[3] = {kDotY, kDotR, kDotB};
    static const char* const sounds[3] = {"FireworkB", "FireworkB", "FireworkC"};
    // Looks only at the first pending burst and then leaves the loop, so they go off in order and
    // at most one per frame. The delays all count from the shot: 0.05, 0.15 and 0.2. After a long
    // frame the late ones follow in the next frames.
    for (int k = 0; k < 3; ++k) {
        if (!w.fireworkPending[k]) {
            continue;
        }
        if (m.t - w.fireworkTime[k] > after[k]) {
            w.fireworkPending[k] = false;
            port.burst(k, dots[k], bursts[k], at[k][0], at[k][1], m.t);
            port.play(sounds[k], 1.0);
            // The last burst is the one that opens the way: the barrier's boundary chain goes
            // inactive together with its picture, so that the hand is not stopped by something no
            // longer drawn.
            if (k == 2) {
                port.chainOff(1);
                w.barrierShown = false;
                say(port.board(cryBoard(w)), "Ooooh!", w.cryX, w.cryY, 1.0);
            }
        }
        break;
    }
}

// Levels 6 and 7: the zapper is gone: its wave and its barrier, and the level's words.
void zapperGone(WorldValues& w, LevelPort& port, bool afterA) {
    if (!w.waves.empty()) {
        w.waves[0]->shown = false;
    }
    port.chainOff(1);
    if (w.tarzanLevel == 6) {
        showLines(w, port.board(1),
                  {{"Ding", Spot::Hint1, 0.0, 1.0, kLarge},
                   {"Dong", Spot::Hint2, 0.0, 1.0, kLarge},
                   {"The", Spot::Cry2, 0.0, 0.85, kLarge},
                   {"ZAPPER's", Spot::Cry, 0.0, 1.0, kLarge},
                   {"gone.", Spot::Cry3, 0.0, 0.9, kLarge}},
                  {{1, 2, 1.5}, {3, 5, 2.0}});
    } else {
        showLines(w, port.board(1),
                  {{afterA ? "Flash of " : "Flash of", Spot::Hint1, 0.0, 1.0, kLarge},
                   {"Brilliance", Spot::Hint2, 0.0, 1.0, kLarge}},
                  {});
    }
}

} // namespace

double HandNow::speed() const {
    return std::hypot(vx, vy);
}

const std::vector<StageRow>& stageTable() {
    // Built at the first call and constant afterwards, so the row pointers that matchStage hands
    // out stay valid for the rest of the run.
    static const std::vector<StageRow> table = buildTable();
    return table;
}

// Answers the first row in table order whose level, stage and event fit, or null when nothing
// changes. Ring and Bar need a holding hand, Flies a flying one, and Place looks at the position
// alone, whether the hand holds or flies.
const StageRow* matchStage(int level, int stage, const HandNow& hand, int ringCount) {
    for (const StageRow& row : stageTable()) {
        if (row.level != level || row.from != stage) {
            continue;
        }
        bool match = false;
        switch (row.event) {
        case StageEvent::Ring:
            // A row for a ring beyond the world's ring count never matches, even if the hold
            // number says so.
            match = !hand.flying && hand.hold == row.index && row.index <= ringCount;
            break;
        case StageEvent::Bar:
            // Bars share the hold number with the rings as negative values: bar 0 is -1, bar 1 is
            // -2.
            match = !hand.flying && hand.hold == -1 - row.index;
            break;
        case StageEvent::Flies:
            match = hand.flying;
            break;
        case StageEvent::Place:
            match = hand.x > row.placeX && hand.y > row.placeY;
            break;
        }
        if (match) {
            return &row;
        }
    }
    return nullptr;
}

double energyFractionOf(const WorldValues& w, const HandNow& hand) {
    // Without a usable reference the answer is 0 and not a division by zero. The callers then
    // treat the hand as low on energy: mojoText takes its lower branch, and the pump's test for
    // less than 0.9 holds.
    if (!w.energyRefTaken || w.energyStart == 0.0) {
        return 0.0;
    }
    return energyPerMass(hand.y, hand.vx, hand.vy, w.energyRefHeight, w.tarzanGravity) /
           w.energyStart;
}

// Picks the words from the energy share and a uniform u, so that the choice can be tested without
// a game. Above 0.7, u splits into about equal thirds: below 0.33 "MOJO!", below 0.67 "OOMPH!",
// otherwise the sentence that grows word by word. A share of exactly 0.7 counts as low.
MojoText mojoText(double fraction, double u) {
    MojoText m;
    const auto line = [&m](const char* text, double scale) {
        m.lines.push_back({text, Spot::Cry2, 0.0, scale, kLarge});
    };
    if (fraction > 0.7) {
        if (u < 0.67) {
            line("Don't lose your", 0.85);
            line(u < 0.33 ? "MOJO!" : "OOMPH!", 0.95);
            m.shows = {{1, 1, 1.4}, {2, 2, 1.9}};
        } else {
            for (const char* text : {"You", "You can", "You can do", "You can do it!"}) {
                line(text, 0.9);
            }
            m.shows = {{1, 1, 0.7}, {2, 2, 0.7}, {3, 3, 0.7}, {4, 4, 1.0}};
        }
    } else if (u < 0.5) {
        line("Where did your", 0.85);
        line("MOJO", 1.0);
        line("go?", 0.9);
        m.shows = {{1, 1, 0.9}, {2, 2, 1.3}, {3, 3, 0.9}};
    } else {
        line("Oomph deficient?", 0.9);
    }
    return m;
}

// Boxes as fractions of the view, from the top bar down. The inset d moves them towards the middle
// from either side: with d 0.05 the left boxes span 0.07 to 0.35 and the right ones 0.65 to 0.93.
// The width stays 0.28.
std::vector<BarBox> barLayout(bool lowerLeft, double d) {
    if (lowerLeft) {
        return {{d + 0.02, d + 0.3, 0.08, 0.1},
                {d + 0.02, d + 0.3, 0.055, 0.075},
                {d + 0.02, d + 0.3, 0.03, 0.05}};
    }
    return {{0.7 - d, 0.98 - d, 0.97, 0.99},
            {0.7 - d, 0.98 - d, 0.945, 0.965},
            {0.7 - d, 0.98 - d, 0.92, 0.94}};
}

bool crossed(double previous, double now, double level) {
    // An unset previous value never counts as a crossing. Written as a negation so that a NaN is
    // refused as well.
    if (!(previous > kUnset)) {
        return false;
    }
    // A value equal to the level counts as above it, so each passage is reported once: from 29.9
    // to 30.0 with level 30 is a crossing, and from 30.0 to 30.1 is not. Both directions count.
    return (previous < level) != (now < level);
}

// Does not clamp: the caller must keep s between 0 and length and length above 0. runRamp ensures
// the upper end by calling it only while s is below length.
double ramp(double s, double length, bool up) {
    const double f = s / length;
    return up ? f : 1.0 - f;
}

void takeTokenOut(WorldValues& w, int j) {
    if (w.tokenBadge && j >= 0 && j < Badge::kTokens) {
        w.tokenBadge->tokens[static_cast<std::size_t>(j)].active = false;
    }
}

// One frame of the stages. At most one row is applied, so two changes of stage need two frames.
// The extras and the laser's aim then use the new stage, and the view comes last so that a move
// asked for by the row begins in this same frame.
void updateStages(WorldValues& w, const HandNow& hand, const Moment& m, LevelPort& port) {
    if (w.tarzanStage == -1) {
        w.goingArmed = false;
    }
    if (const StageRow* row = matchStage(w.tarzanLevel, w.tarzanStage, hand, w.ringCount)) {
        applyRow(w, *row, hand, port);
    }
    stageExtras(w, hand, port);
    if (w.tarzanLevel == 4 || w.tarzanLevel == 9) {
        aimLaser(w, hand);
    }
    moveView(w, m.t, port);
}

// Coaches the first level in steps: SET in the second half of the fade-in, GO after it, the hints
// once a hand holds something, and the dots at the next flight. Each step has its own flag, and
// the else-if chain takes at most one step per frame.
void effectsAhchoo(WorldValues& w, const HandNow& hand, const Moment& m, LevelPort& port) {
    constexpr double x = 21.87;
    if (m.fadingIn) {
        if (!w.coachSet && m.fadeElapsed > 0.5 * m.fadeLength) {
            say(port.board(1), "SET", x, 25.26, 1.0);
            w.coachSet = true;
        }
        return;
    }
    if (!w.coachGo) {
        say(port.board(1), "GO", x, 25.26, 1.0);
        w.coachGo = true;
    } else if (!w.coachHint) {
        if (!hand.flying) {
            Billboard& board = port.board(1);
            board.reset();
            board.addToMessage("Aim for the gap", kSmall, kCentred, x, 26.1, 1.1);
            board.addToMessage("between the towers", kSmall, kCentred, x, 24.5, 1.1);
            board.addToMessage("Release: SPACE key", kSmall, kCentred, x, 26.1, 1.1);
            board.addToMessage(m.gamepadType == 0 ? "or Button 8" : "or Button RT", kSmall,
                               kCentred, x, 24.5, 1.1);
            board.addToCycle(1, 2, 1.5);
            board.addToCycle(3, 4, 2.0);
            w.coachHint = true;
        }
    } else if (!w.coachLast && hand.flying) {
        say(port.board(1), "........", x, 25.25, 1.0);
        w.coachLast = true;
    }
}

void effectsGentoo(WorldValues& w, const HandNow& hand, const Moment& m, LevelPort& port) {
    if (w.ring2Effect) {
        const double prev = w.remembered[0];
        // A change of vy from falling to rising marks the low point of a swing. The seventh one
        // after arming fires the laser; later ones count past 7, so it fires once for each arrival
        // at ring 2.
        if (prev > kUnset && prev < 0.0 && hand.vy > 0.0) {
            ++w.ring2State;
            if (w.ring2State == 7) {
                fireLaser(w, m, port, 0.15);
            }
        }
        w.remembered[0] = hand.vy;
        // This test has to come before ring3LaserAndFireworks, which also ends a laser that has
        // run out but without the burst and the release that belong to ring 2.
        if (w.zapOn && m.t - w.zapStart > w.zapTime) {
            w.zapOn = false;
            double rx = hand.x, ry = hand.y;
            if (w.massX.size() > 2) {
                rx = w.massX[2];
                ry = w.massY[2];
            }
            port.burst(0, kDotO, {0.2, 8.0, 0.8, 0.1, 16.0}, 0.25 * rx + 0.75 * hand.x,
                       0.25 * ry + 0.75 * hand.y, m.t);
            port.play("FireworkB", 1.0);
            if (!hand.flying) {
                // Changes the craft and the world's record, while the hand passed in stays the
                // snapshot of this frame and still reads as holding. The next frame's record shows
                // the flight, and stageExtras then switches the ring 2 effect off.
                port.letGo(hand);
            }
        }
    }
    ring3LaserAndFireworks(w, hand, m, port);
}

void effectsGentooPaluu(WorldValues& w, const HandNow& hand, const Moment& m, LevelPort& port) {
    if (w.ring2Effect) {
        if (w.ring2State == 0) {
            const double prev = w.remembered[0];
            // Inflation starts at the first low point below y 15 after arming. The level is set to
            // 0 first because the ramp rises from there, which avoids a jump if it had been left
            // at 1.
            if (hand.y < 15.0 && prev > kUnset && prev < 0.0 && hand.vy > 0.0) {
                port.balloon() = 0.0;
                startRamp(w, m, port, "Inflate1");
                w.ring2State = 1;
            }
            w.remembered[0] = hand.vy;
        } else if (w.ring2State == 1 && runRamp(w, m, port, 0.4, true, 1, "Inflate1")) {
            w.ring2State = 2;
        }
    }
    // The pump works on ring 1 in a cycle: state 0 waits for the first deflation, then 2 and 4
    // wait for an angle while 3 and 5 run the ramps, and 5 leads back to 2. The ramps shorten from
    // 0.4 to 0.2 after the first.
    if (w.holdingRing1 && w.pumpArmed) {
        // One memory slot serves two quantities: the hand's height in state 0 and its angle in
        // states 2 and 4. The height left behind is near 14.8, above any angle, so the first frame
        // of state 2 cannot fire and only stores the angle.
        double& prev = w.remembered[2];
        // The angle of the hand about the point (7, 10), from -pi to pi: 0 is straight to the
        // right and about 1.57 straight up.
        const double a = std::atan2(hand.y - 10.0, hand.x - 7.0);
        switch (w.pumpState) {
        case 0:
            if (hand.x < 7.0) {
                if (prev > -10.0 && crossed(prev, hand.y, 14.8)) {
                    port.balloon() = 1.0;
                    startRamp(w, m, port, "Deflate");
                    w.pumpState = 1;
                }
                prev = hand.y;
            } else {
                // Any value at or below -10 marks that the hand was not on the left side. A hand
                // that comes back there must first store a height, so passing 14.8 on the right
                // half never counts.
                prev = -10.1;
            }
            break;
        case 1:
            if (runRamp(w, m, port, 0.4, false, 0, "Deflate")) {
                w.pumpState = 2;
            }
            break;
        case 2:
            // Needs the hand just above the horizontal and its angle growing, so it is turning
            // anticlockwise. Once the energy share reaches 0.9 the state stays here, so the pump
            // adds no more energy than it needs until the share falls again.
            if (energyFractionOf(w, hand) < 0.9 && a >= 0.05 && a <= 0.1 && a > prev) {
                port.balloon() = 0.0;
                startRamp(w, m, port, "Inflate1");
                w.pumpState = 3;
            }
            prev = a;
            break;
        case 3:
            if (runRamp(w, m, port, 0.2, true, 0, "Inflate1")) {
                w.pumpState = 4;
            }
            break;
        case 4:
            // The matching window just past the top, again only while turning anticlockwise. The
            // previous angle comes from state 2 and is at most 0.1, so even the first frame here
            // can pass the comparison.
            if (a >= 1.57 && a <= 1.62 && a > prev) {
                port.balloon() = 1.0;
                startRamp(w, m, port, "Deflate");
                w.pumpState = 5;
            }
            prev = a;
            break;
        case 5:
            if (runRamp(w, m, port, 0.2, false, 0, "Deflate")) {
                w.pumpState = 2;
            }
            break;
        default:
            break;
        }
    }
    ring3LaserAndFireworks(w, hand, m, port);
}

void effectsVoodoo(WorldValues& w, const HandNow& hand, const Moment& /*m*/, LevelPort& port) {
    double& prev = w.remembered[0];
    if (hand.flying) {
        // The two switches keep different coordinates in the same slot, y on ring 2 and x on ring
        // 3. The -1 written in flight fails their test for a value above 0, so the first frame on
        // a ring only records.
        prev = -1.0;
        return;
    }
    if (w.zapperA && hand.hold == 2) {
        // The switch lies to the right of x 30 at height 12 and is hit in either direction. The
        // first switch hit only changes the wave's envelope, and the second calls zapperGone. Each
        // works once because its flag is cleared.
        if (prev > 0.0 && hand.x > 30.0 && crossed(prev, hand.y, 12.0)) {
            port.play("Zap", 1.0);
            w.zapperA = false;
            if (w.zapperB) {
                if (!w.waves.empty()) {
                    w.waves[0]->envelopeMode = 1;
                }
                if (w.tarzanLevel == 6) {
                    takeTokenOut(w, 2);
                }
            } else {
                zapperGone(w, port, true);
            }
        }
        prev = hand.y;
    } else if (w.zapperB && hand.hold == 3) {
        if (prev > 0.0 && hand.y < -3.0 && crossed(prev, hand.x, 24.0)) {
            port.play("Zap", 1.0);
            w.zapperB = false;
            if (w.zapperA) {
                if (!w.waves.empty()) {
                    w.waves[0]->envelopeMode = -1;
                }
                if (w.tarzanLevel == 6) {
                    takeTokenOut(w, 1);
                }
            } else {
                zapperGone(w, port, false);
            }
        }
        prev = hand.x;
    }
}

void effectsBugaboo(WorldValues& w, const HandNow& hand, const Moment& /*m*/, LevelPort& /*port*/) {
    // Happens once, when the hand first drops below -11.5: token 5 goes out and token 6 comes in.
    // levelSwitch keeps later frames from doing it again.
    if (!w.levelSwitch && hand.y < -11.5) {
        w.levelSwitch = true;
        takeTokenOut(w, 5);
        activateToken(w, 6);
    }
}

void effectsShampoo(WorldValues& w, const HandNow& hand, const Moment& m, LevelPort& port) {
    // The zapper kills a flying hand in its zone while its wave is on.
    if (!w.waves.empty() && w.waves[0]->shown && hand.flying && hand.massActive &&
        std::fabs(hand.y) < 8.0 && hand.x > 112.2) {
        // Deactivates the hand's mass, so massActive is false in the next frame's record and the
        // same hand is not killed twice. The stations are skipped for this frame.
        port.killHand(hand.x, hand.y);
        return;
    }
    // At most one station runs per frame, the first in this chain whose flag is set. That is why
    // stageExtras must clear a station's flag when the hand flies off it: a flag left on would
    // block all the stations after it.
    if (!w.holdingRing1) {
        if (w.ring2Effect) {
            // Each station is an arc of the swing: here the hand must pass x 30 while below y 4.
            // State 2 means done, and only arming the effect again puts it back to 0.
            if (w.ring2State == 0 && hand.y < 4.0 && crossed(w.remembered[4], hand.x, 30.0)) {
                startRamp(w, m, port, "Inflate1");
                w.ring2State = 1;
            } else if (w.ring2State == 1 && runRamp(w, m, port, 0.45, true, 0, "Inflate1")) {
                w.ring2State = 2;
            }
        } else if (w.ring3Effect) {
            if (w.ring3State == 0 && hand.y > 23.0 && crossed(w.remembered[5], hand.x, 66.0)) {
                startRamp(w, m, port, "Deflate");
                w.ring3State = 1;
            } else if (w.ring3State == 1 && runRamp(w, m, port, 0.45, false, 1, "Deflate")) {
                w.ring3State = 2;
            }
        } else if (w.bungeeArmed) {
            if (w.bungeeState == 0 && hand.x > 100.0) {
                // The bungee attaches only if the hand is seen between x 100 and 100.1, that is,
                // just as it passes the anchor. A hand first seen farther out goes straight to
                // state 2 and swings without it.
                if (hand.x < 100.1) {
                    port.attachBungee(100.0, 7.0, 15.0, 0.0);
                    char line[64];
                    std::snprintf(line, sizeof line, "Bungee vx = %f", hand.vx);
                    port.print(line);
                    const double u = port.uniform();
                    if (u < 0.4 && hand.vx > 4.0) {
                        port.playGleeLong(1.0);
                    }
                    w.bungeeState = 1;
                } else {
                    w.bungeeState = 2;
                }
            } else if (w.bungeeState == 1 && hand.x < 100.0) {
                // When the hand comes back past the anchor, the working spring gives way to one
                // that is only drawn, hanging from y 12 to y 7, so the bungee brakes the outward
                // swing without pulling on the return.
                port.drawnOnlyBungee(100.0, 12.0, 100.0, 7.0);
                w.bungeeState = 2;
            }
        } else if (w.ring4Effect) {
            if (w.ring4State == 0 && hand.y < -0.6 && crossed(w.remembered[6], hand.x, 72.3)) {
                startRamp(w, m, port, "Inflate1");
                w.ring4State = 1;
            } else if (w.ring4State == 1 && runRamp(w, m, port, 0.45, true, 2, "Inflate1")) {
                w.ring4State = 2;
            }
        }
    }
    // Each station's crossing looks at the hand's x of the frame before.
    w.remembered[4] = w.remembered[5] = w.remembered[6] = hand.x;

    if (w.ring5Effect) {
        switch (w.ring5State) {
        case 0:
            w.effectStart = m.t;
            // State 55 is a single step between 0 and 1 that judges the landing by the hand's
            // speed. effectStart was set at the arrival, so the wait of 6.0 in state 1 includes
            // it.
            w.ring5State = 55;
            break;
        case 55:
            if (hand.speed() > kStill) {
                say(port.board(2), "A little too fast...", w.cry2X, w.cry2Y, 1.0);
            } else if (port.floatRange(0.0, 1.0) < 0.5) {
                port.playGleeLong(1.0);
                say(port.board(2), "Wait for it...", w.cry2X, w.cry2Y, 1.0);
            }
            w.ring5State = 1;
            break;
        case 1:
            port.board(2).reset();
            if (m.t - w.effectStart > 6.0) {
                w.effectStart = m.t;
                port.play("Deflate", 1.0);
                w.ring5State = 2;
                // The reward for a still hand: with the wave hidden, the kill test at the top of
                // this function no longer applies. A hand moving at kStill or faster gets the
                // deflation but keeps the zapper on.
                if (hand.speed() < kStill) {
                    port.play("Zap", 1.0);
                    if (!w.waves.empty()) {
                        w.waves[0]->shown = false;
                    }
                }
            }
            break;
        case 2:
            if (runRamp(w, m, port, 0.3, false, 3, "Deflate")) {
                w.ring5State = 3;
                // Stands in for a previous x to the left of 117, so the first check in state 3 has
                // something to compare with.
                w.remembered[7] = 100.0;
            }
            break;
        case 3:
            if (hand.y < -1.0 && crossed(w.remembered[7], hand.x, 117.0)) {
                startRamp(w, m, port, "Inflate2");
                w.ring5State = 4;
            }
            w.remembered[7] = hand.x;
            break;
        case 4:
            if (runRamp(w, m, port, 0.3, true, 3, "Inflate2")) {
                w.ring5State = 5;
                say(port.board(2), "One more toss...", w.cry2X, w.cry2Y, 1.0);
            }
            break;
        default:
            break;
        }
    }
}

// Levels 2, 3 and 5 have no scripted effects and fall to the default. Levels 6 and 7 share one
// function that tells them apart by the level number.
void updateEffects(WorldValues& w, const HandNow& hand, const Moment& m, LevelPort& port) {
    switch (w.tarzanLevel) {
    case 1:
        effectsAhchoo(w, hand, m, port);
        break;
    case 4:
        effectsGentoo(w, hand, m, port);
        break;
    case 9:
        effectsGentooPaluu(w, hand, m, port);
        break;
    case 6:
    case 7:
        effectsVoodoo(w, hand, m, port);
        break;
    case 8:
        effectsBugaboo(w, hand, m, port);
        break;
    case 10:
        effectsShampoo(w, hand, m, port);
        break;
    default:
        break;
    }
}

} // namespace tarzan

// ---- On the game object ----

namespace {

using tarzan::WorldValues;

// The rules above reach the game only through this port, so they can run against another
// implementation of LevelPort. It holds references and no state of its own, and is made anew on
// the stack for each update.
class GamePort final : public tarzan::LevelPort {
public:
    GamePort(Zelvane& game, WorldValues& w) : game_(game), w_(w) {}
    Billboard& board(int k) override {
        // A board number out of range lands on the nearest existing board, so the reference is
        // always to a real one.
        return game_.billboards[std::clamp(k, 0, Zelvane::kBillboards - 1)];
    }
    void play(const std::string& name, double volume) override {
        game_.soundPlayer.play(name, static_cast<float>(volume));
    }
    void stop(const std::string& name) override { game_.soundPlayer.stop(name); }
    void playGleeLong(double volume) override {
        game_.soundPlayer.playRandomGleeLong(static_cast<float>(volume));
    }
    void playMumbleShort(double volume) override {
        game_.soundPlayer.playRandomMumbleShort(static_cast<float>(volume));
    }
    double uniform() override { return static_cast<double>(game_.random.uniform()); }
    int intRange(int a, int b) override { return game_.random.intRange(a, b); }
    double floatRange(double a, double b) override {
        return static_cast<double>(
            game_.random.floatRange(static_cast<float>(a), static_cast<float>(b)));
    }
    void placeView(double zoom, double x, double y) override {
        game_.view.placeFOV(zoom, x, y, 0.5, 0.5);
    }
    void burst(int k, int dot, const tarzan::Burst& b, double x, double y, double t) override {
        // A world with fewer explosions than the effects ask for leaves the extra bursts out. The
        // slot is set up again at each burst, so a second burst in the same slot replaces the
        // first.
        if (k < 0 || static_cast<std::size_t>(k) >= w_.explosions.size()) {
            return;
        }
        Explosion& e = *w_.explosions[static_cast<std::size_t>(k)];
        e.initAtRest(tarzan::kBurstParticles, w_.dots[static_cast<std::size_t>(dot)], &game_.view,
                     &game_.random, b.startRadius, b.endRadius, b.lifetime, b.particleRadius,
                     b.imagePixels, x, y, tarzan::kBurstGravity);
        e.start(t);
    }
    void letGo(const tarzan::HandNow& hand) override {
        // The active hand's number serves as the index of its grip rod too, which is how
        // releaseHand finds the constraint to deactivate.
        tarzan::releaseHand(w_, *game_.crafts[0], game_.pilotItf.blocks[0], w_.activeHand, hand.x,
                            hand.vx);
    }
    void chainOff(int chain) override {
        if (chain >= 0 && static_cast<std::size_t>(chain) < game_.boundary.chains.size()) {
            game_.boundary.chains[static_cast<std::size_t>(chain)].active = false;
        }
    }
    void attachBungee(double x, double y, double stiffness, double damping) override {
        game_.crafts[0]->attachSpring(kBungee, w_.activeHand, x, y, stiffness, damping);
    }
    void drawnOnlyBungee(double x1, double y1, double x2, double y2) override {
        game_.crafts[0]->attachSpringFaux(kBungee, x1, y1, x2, y2);
    }
    void detachBungee() override { game_.crafts[0]->detachSpring(kBungee); }
    void killHand(double x, double y) override {
        // The mass goes inactive before anything else, then the crash is logged and added to the
        // record, which is written out before the fade-out begins.
        game_.crafts[0]->deactivateMass(w_.activeHand);
        game_.soundPlayer.playRandomDeath(1.0f);
        game_.keyManager.createLogEntryCoords(1, true, x, y, 0.0);
        game_.mileStone.addLocAchievement(tarzan::kCrashEvent);
        game_.mileStone.writeLocData();
        game_.mileStone.surveyMinder(tarzan::kCrashEvent);
        mission::enterFadeOut(game_);
    }
    void print(const std::string& line) override { consoleLine(line); }
    // A reference to the command itself, so assigning to it drives the balloon of craft 0
    // directly, and reading it gives whatever was last commanded.
    double& balloon() override { return game_.pilotItf.blocks[0].commands[tarzan::kBuoyancyReal]; }

private:
    static constexpr int kBungee = 2; // the craft's extra spring
    Zelvane& game_;
    WorldValues& w_;
};

// The active hand from the craft and the frame's record.
tarzan::HandNow handNow(Zelvane& game, const WorldValues& w) {
    tarzan::HandNow hand;
    const int h = w.activeHand;
    TinkerToy& craft = *game.crafts[0];
    craft.getMassDat(0, h, hand.x, hand.y, hand.vx, hand.vy, hand.ax, hand.ay);
    const std::size_t hh = static_cast<std::size_t>(h);
    if (hh < w.handFlying.size()) {
        hand.flying = w.handFlying[hh] != 0;
        hand.hold = w.handHold[hh];
    }
    if (h < craft.nMasses) {
        hand.massActive = craft.masses[hh].active;
    }
    return hand;
}

tarzan::Moment momentOf(const Zelvane& game) {
    tarzan::Moment m;
    m.t = game.playClock.playTime;
    // World state 1 is the intro's fade-in. Its progress is measured on the world clock, while t
    // is the play time that the ramps, lasers and view moves count in.
    m.fadingIn = game.worldState == 1;
    m.fadeElapsed = static_cast<double>(game.playClock.worldClock - game.playClock.introStart);
    m.fadeLength = static_cast<double>(game.playClock.introLength);
    m.gamepadType = game.gamepadType;
    return m;
}

bool craftReady(const Zelvane& game) {
    // The order of the tests matters: the array and the count are checked before the first craft
    // is read. Both updates do nothing until this holds, since handNow and the port use craft 0
    // without a test.
    return game.crafts != nullptr && game.pilotItf.craftCount > 0 && game.crafts[0] != nullptr;
}

} // namespace

void Zelvane::wTarzanUpdateStages() {
    if (!craftReady(*this)) {
        return;
    }
    WorldValues& w = tarzan::worldValues();
    GamePort port(*this, w);
    tarzan::updateStages(w, handNow(*this, w), momentOf(*this), port);
}

// Takes its own fresh record of the hand, so it sees a release or a catch made since the stage
// update. The two updates share only WorldValues, where the stages arm the effects that run here.
void Zelvane::wTarzanUpdateEffects() {
    if (!craftReady(*this)) {
        return;
    }
    WorldValues& w = tarzan::worldValues();
    GamePort port(*this, w);
    tarzan::updateEffects(w, handNow(*this, w), momentOf(*this), port);
}
