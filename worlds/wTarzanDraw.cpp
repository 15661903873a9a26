// Espoo's display: the control tick's measures and texts (PreItf), the scene and the overlay.
#include "worlds/wTarzanDraw.h"

#include "framework/Graphics.h"
#include "game/HudText.h"
#include "game/Zelvane.h"
#include "physics/Catcher.h"
#include "toolkit/Encoder.h"
#include "toolkit/Explosion.h"
#include "toolkit/Parabola.h"
#include "toolkit/Wave.h"
#include "worlds/missionFrame.h"
#include "worlds/wTarzan.h"

#include <algorithm>
#include <cmath>

namespace tarzan {

// ---- The control tick ----

double energyFractionOf(double kinetic, double potential, double energyStart, bool refTaken) {
    // With no reference taken, or a starting energy of zero, the division would give infinity or
    // NaN, so the fraction reads 0 until both are in place.
    if (!refTaken || energyStart == 0.0) {
        return 0.0;
    }
    return (kinetic + potential) / energyStart;
}

// Drops the decimal above 0.999: 0.853 gives "85.3%", 0.9995 gives "100%" and 1.234 gives "123%".
// The doubled percent sign in the formats prints one.
std::string energyTextOf(double fraction) {
    HudLine line;
    if (fraction > 0.999) {
        line.format("%.0f%%", 100.0 * fraction);
    } else {
        line.format("%.1f%%", 100.0 * fraction);
    }
    return line.c_str();
}

std::string pilotDataTextOf(const std::vector<std::string>& names,
                            const std::vector<double>& values) {
    // The shortest of the two lists and 2 sets the count, so lists of unequal length are never
    // read past their end. With names A and B and values 1.5 and 2 the text is "Pilot Data: A:
    // 1.50; B: 2.00."
    const std::size_t shown = std::min<std::size_t>(std::min(names.size(), values.size()), 2);
    std::string text = "Pilot Data: ";
    for (std::size_t i = 0; i < shown; ++i) {
        HudLine piece;
        piece.format("%s: %.2f", names[i].c_str(), values[i]);
        text += (i > 0 ? "; " : "");
        text += piece.c_str();
    }
    return text + ".";
}

// The number of lines returned tells wTarzanPreItf where to put them: two go to the hint
// positions, one goes to the cry position. A score of 12.5 gives "Score:" and "12.50" in mode 2,
// and "Score: 12.50" in every other mode.
std::vector<std::string> scoreLines(int scoreMode, double score) {
    HudLine value;
    if (scoreMode == 2) {
        value.format("%.2f", score);
        return {"Score:", value.c_str()};
    }
    value.format("Score: %.2f", score);
    return {value.c_str()};
}

// ---- The scene ----

namespace {

// Sets only the slot and the place. The angle, the scales and the two flags keep their defaults,
// and wTarzanDraw chooses its draw call by those flags.
ScenePicture at(int slot, double x, double y) {
    ScenePicture p;
    p.slot = slot;
    p.x = x;
    p.y = y;
    return p;
}

// The stretched flag sends the picture to drawWithScale2, the call that takes a separate scale for
// each axis; without it the two scales would be ignored. The angle is in radians.
ScenePicture beam(int slot, double x, double y, double angle) {
    ScenePicture p = at(slot, x, y);
    p.scaleX = 1.0;
    p.scaleY = 2.0;
    p.angle = angle;
    p.stretched = true;
    return p;
}

// The levels drawn in several pieces centre them all at the middle height of the room (the
// pictures in data/tarzan/images.txt are drawn for it), so that the pieces meet without a step.
constexpr double kL4PieceY = 5.95;  // room y -20.5 to 32.4
// The middle of the two room heights: (-20.5 + 31.5) / 2 = 5.5. It has to change with them.
constexpr double kL5PieceY = 5.5;   // room y -20.5 to 31.5
constexpr double kL10PieceY = 17.5; // room y -20.5 to 55.5

// A marker rather than a picture: its place in the list says when the world's own first wave is
// drawn. wTarzanDraw tests this flag first and reads no other field of the entry.
ScenePicture zapperWave() {
    ScenePicture p;
    p.wave = true;
    return p;
}

} // namespace

// Turns the facts of one frame into a list and draws nothing itself. wTarzanDraw goes through the
// list in order at a single depth, so the order here is the drawing order.
std::vector<ScenePicture> scenePictures(const SceneFacts& f) {
    switch (f.level) {
    case 1:
        return {at(3, 19.96, 15)};
    case 2:
        return {at(5, 23.46, 15), at(56, 70.0, 15)};
    case 3:
        return {at(6, 24.28, 8.568)};
    case 4:
    case 9: {
        std::vector<ScenePicture> pictures = {at(7, 29.9461, kL4PieceY), at(9, 60.4036, kL4PieceY),
                                              at(8, 25.647, kL4PieceY)};
        // The barrier goes in after the three room pieces, so it is drawn later than they are, and
        // it has its own height instead of kL4PieceY.
        if (f.barrierShown) {
            pictures.push_back(at(10, 33.48, 8.4082));
        }
        return pictures;
    }
    case 5:
        // Slots 17 and 18 share one centre, and so do 19 and 20. Each pair is drawn in the same
        // place, one after the other.
        return {at(24, 55.89, kL5PieceY),  at(17, 11.958, kL5PieceY), at(18, 11.958, kL5PieceY),
                at(19, 44.883, kL5PieceY), at(20, 44.883, kL5PieceY), at(21, 69.726, kL5PieceY),
                at(22, 95.996, kL5PieceY), at(23, 41.256, kL5PieceY)};
    case 6:
    case 7: {
        std::vector<ScenePicture> pictures;
        // The wave and the beams are listed only while the world runs, and ahead of picture 25,
        // which is there in either case.
        if (f.running) {
            pictures.push_back(zapperWave());
            if (f.zapperA) {
                pictures.push_back(beam(26, 33.7, 12, 0.0));
                // The first picture of the pair stays put while this one moves left with the
                // phase: at a phase of 1.5 it stands at x = 32.7.
                pictures.push_back(beam(27, 34.2 - f.beamPhase, 12, 0.0));
            }
            if (f.zapperB) {
                pictures.push_back(beam(26, 24, -7, 1.5708));
                // The upright pair is turned by 1.5708, a quarter turn, and its second picture
                // moves up: at a phase of 1.5 it stands at y = -5.5.
                pictures.push_back(beam(27, 24, f.beamPhase - 7, 1.5708));
            }
        }
        pictures.push_back(at(25, 23.3484, 6.4128));
        return pictures;
    }
    case 8:
        return {at(50, 24.28, -2.635)};
    case 10: {
        std::vector<ScenePicture> pictures = {at(53, 16.19856, kL10PieceY),
                                              at(54, 66.4745, kL10PieceY),
                                              at(55, 117.5312, kL10PieceY)};
        // Here the wave comes after the room's pieces, the reverse of levels 6 and 7.
        if (f.running) {
            pictures.push_back(zapperWave());
        }
        return pictures;
    }
    default:
        return {};
    }
}

// The beam begins kLaserStart away from the origin along the angle and ends at the target. A
// picture is placed by its centre, hence the midpoint. With a start at (2, 0) and a target at (12,
// 0) the result is a midpoint of (7, 0) and a length of 10. The beam is drawn at the caller's
// angle, so that angle must point from the origin to the target for the picture to end there.
LaserBeam laserBeamOf(double originX, double originY, double angle, double targetX,
                      double targetY) {
    const double startX = originX + kLaserStart * std::cos(angle);
    const double startY = originY + kLaserStart * std::sin(angle);
    return {0.5 * (startX + targetX), 0.5 * (startY + targetY),
            std::hypot(targetX - startX, targetY - startY)};
}

// ---- The overlay ----

namespace {

// Positions are fractions of the screen, with y growing upward, so a lower line has a smaller y.
// The alignment says whether x is the text's left edge, its centre or its right edge.
HudText text(const std::string& t, double x, double y, double scale, Align align = Align::Left,
             const char* font = kSmallFont) {
    HudText h;
    h.text = t;
    h.font = font;
    h.x = x;
    h.y = y;
    h.scale = scale;
    h.align = align;
    return h;
}

enum class EnergyLayout { UpperRight, LowerLeftHigh, LowerLeft };

// Adds nothing until the energy reference is taken, since the percentage means nothing before
// that. The three short labels follow the order of the bars in WorldValues: kinetic, potential,
// total.
void energyLabels(std::vector<HudText>& out, const OverlayFacts& f, EnergyLayout layout) {
    if (!f.energyRefTaken) {
        return;
    }
    switch (layout) {
    case EnergyLayout::UpperRight:
        out.push_back(text("Energy", 0.935, 0.97, 0.75));
        out.push_back(text(f.energy, 0.935, 0.94, 0.85));
        out.push_back(text("KE", 0.645, 0.98, 0.75, Align::Right));
        out.push_back(text("PE", 0.645, 0.955, 0.75, Align::Right));
        out.push_back(text("Tot", 0.645, 0.93, 0.75, Align::Right));
        break;
    case EnergyLayout::LowerLeftHigh:
        out.push_back(text("Energy", 0.005, 0.08, 0.75));
        out.push_back(text(f.energy, 0.005, 0.05, 0.85));
        out.push_back(text("KE", 0.355, 0.09, 0.75));
        out.push_back(text("PE", 0.355, 0.065, 0.75));
        out.push_back(text("Tot", 0.355, 0.04, 0.75));
        break;
    // The same five labels as LowerLeftHigh, each 0.02 lower; a change to one layout usually
    // belongs in the other.
    case EnergyLayout::LowerLeft:
        out.push_back(text("Energy", 0.005, 0.06, 0.75));
        out.push_back(text(f.energy, 0.005, 0.03, 0.85));
        out.push_back(text("KE", 0.355, 0.07, 0.75));
        out.push_back(text("PE", 0.355, 0.045, 0.75));
        out.push_back(text("Tot", 0.355, 0.02, 0.75));
        break;
    }
}

constexpr const char* kAutoRelease = "Auto Release";

// The level's own texts: the pilot line, "Auto Release" and the energy labels.
void levelLines(std::vector<HudText>& out, const OverlayFacts& f) {
    // In the early seconds overlayTexts puts the challenge hint at a height of 0.015 in the lower
    // left corner, so the lines that start from this height move up to clear it.
    const double low = f.early ? 0.05 : 0.025;
    switch (f.level) {
    case 1: {
        // The lines stack upward from the bottom. In the early seconds the pilot line takes 0.05
        // and "Auto Release" 0.087; with no pilot line "Auto Release" drops to 0.05.
        double y = low;
        if (f.pilotLine) {
            out.push_back(text(f.pilotData, 0.01, y, 0.9));
            y += 0.037;
        }
        if (f.autoRelease) {
            out.push_back(text(kAutoRelease, 0.01, y, 1.0));
        }
        break;
    }
    case 2:
        if (f.autoRelease) {
            // Three cases: above the hint while it shows, above the pilot line at 0.02 after that,
            // and at the bottom when neither is there.
            const double y = f.early ? 0.05 : (f.pilotLine ? 0.062 : 0.02);
            out.push_back(text(kAutoRelease, 0.01, y, 1.0));
        }
        if (f.pilotLine) {
            // The pilot line keeps its height but starts at 0.4 in the early seconds, because the
            // hint then fills the left end of the same strip.
            out.push_back(text(f.pilotData, f.early ? 0.4 : 0.01, 0.02, 0.9));
        }
        break;
    case 3: {
        // This level stacks its lines downward from the top edge, in the right corner except in
        // stage 3, where they are centred. The second line moves to 0.95 only if the first is
        // present.
        const bool centred = f.stage == 3;
        const double x = centred ? 0.5 : 0.99;
        const Align align = centred ? Align::Centre : Align::Right;
        double y = 0.98;
        if (f.pilotLine) {
            out.push_back(text(f.pilotData, x, y, 0.9, align));
            y = 0.95;
        }
        if (f.autoRelease) {
            out.push_back(text(kAutoRelease, x, y, 1.0, align));
        }
        break;
    }
    case 4:
    case 9: {
        // From stage 3 on the energy labels take the lower left corner. The pilot line, which
        // lives there, is therefore shown only up to stage 2.
        energyLabels(out, f, f.stage <= 2 ? EnergyLayout::UpperRight : EnergyLayout::LowerLeftHigh);
        double y = low;
        if (f.pilotLine && f.stage <= 2) {
            out.push_back(text(f.pilotData, 0.01, y, 0.9));
            y += 0.037;
        }
        if (f.autoRelease) {
            if (f.stage < 3) {
                out.push_back(text(kAutoRelease, 0.01, y, 1.0));
            } else {
                // Lifted above the energy labels, whose highest line is at 0.09: the text stands
                // at 0.143 in the early seconds and at 0.118 later.
                out.push_back(text(kAutoRelease, 0.075, y + 0.093, 1.0));
            }
        }
        break;
    }
    case 5:
        if (f.pilotLine && f.stage < 2) {
            out.push_back(text(f.pilotData, 0.5, 0.98, 0.9, Align::Centre));
        }
        if (f.autoRelease) {
            // A height of 0.1 clears the top label of the LowerLeft layout at 0.07.
            out.push_back(text(kAutoRelease, 0.075, 0.1, 1.0));
        }
        energyLabels(out, f, EnergyLayout::LowerLeft);
        break;
    case 6:
        if (f.autoRelease) {
            out.push_back(text(kAutoRelease, 0.075, 0.1, 1.0));
        }
        energyLabels(out, f, EnergyLayout::LowerLeft);
        break;
    case 7:
        energyLabels(out, f, EnergyLayout::LowerLeft);
        break;
    case 8:
    case 10:
        if (f.autoRelease) {
            out.push_back(text(kAutoRelease, 0.05, 0.05, 1.0));
        }
        break;
    default:
        break;
    }
}

} // namespace

// Collects the texts of one frame from the facts alone, so it needs no game object or graphics.
// wTarzanDrawOverlay fills the facts and passes the result to writeTexts.
std::vector<HudText> overlayTexts(const OverlayFacts& f) {
    std::vector<HudText> out;
    levelLines(out, f);
    const int level = f.level;
    if (f.paused && level >= 1 && level <= 10) {
        // The usual place is the upper right. Levels 3, 4 and 9 can have their own lines or energy
        // labels there, so for them the word moves to the left edge.
        double x = 0.85, y = 0.95;
        if (level == 3 || level == 4 || level == 9 || level == 10) {
            x = 0.01;
        } else if (level == 5) {
            x = 0.88;
            // In level 5 the word sits at the lower right, where the early hint is also drawn, and
            // it is raised until the hint is gone.
            y = f.early ? 0.065 : 0.035;
        }
        out.push_back(text("PAUSE", x, y, 1.2, Align::Left, kLargeFont));
    }
    if (f.titleShown) {
        out.push_back(text(f.title, level < 6 ? 0.01 : 0.12, 0.97, 0.8));
    }
    // Levels 0, 6, 7 and 8 show no early hint. Level 5 has it at the right because its energy
    // labels hold the lower left.
    if (f.early) {
        if ((level >= 1 && level <= 4) || level == 9 || level == 10) {
            out.push_back(text(f.hint, 0.01, 0.015, 0.75));
        } else if (level == 5) {
            out.push_back(text(f.hint, 0.99, 0.015, 0.75, Align::Right));
        }
    }
    return out;
}

// The table is static, so the returned reference stays valid. Row 0 also serves levels outside the
// table, and its empty title tells completePanel to build nothing.
const PanelRow& panelRow(int level) {
    static const PanelRow rows[kEventLevels] = {
        {"", 0.0, 0.0, 0.0},
        {"Ahchoo Mission Complete", 0.55, 0.06, 0.65},
        {"Buckaroo Mission Complete", 0.35, 0.96, 0.45},
        {"Vindaloo Mission Complete", 0.47, 0.96, 0.57},
        {"Gentoo Mission Complete", 0.47, 0.96, 0.57},
        {"Ballyhoo Mission Complete", 0.63, 0.96, 0.73},
        {"Voodoo Mission Complete", 0.47, 0.96, 0.57},
        {"Voodoo Paluu Mission Complete", 0.47, 0.96, 0.57},
        {"Bugaboo Mission Complete", 0.6, 0.96, 0.7},
        {"Gentoo Paluu Mission Complete", 0.47, 0.96, 0.57},
        {"Shampoo Mission Complete", 0.47, 0.96, 0.57},
    };
    return rows[validLevel(level) ? level : 0];
}

Panel completePanel(const PanelFacts& f) {
    Panel panel;
    const PanelRow& row = panelRow(f.level);
    if (row.title[0] == '\0') {
        return panel;
    }
    std::vector<HudText>& t = panel.texts;
    double y = row.ty;
    t.push_back(text(row.title, 0.5, y, 1.0, Align::Centre, kLargeFont));
    y -= 0.05;
    t.push_back(text("Extra Achievements:", 0.49, y, 1.0, Align::Right));
    // Kept for the token images and the count, which join this line at the end, after the cursor
    // has moved on.
    const double ye = y;
    y -= 0.04;
    t.push_back(text("Score:", 0.49, y, 1.0, Align::Right));
    t.push_back(text(f.scoreText, 0.51, y, 1.0));
    y -= 0.04;
    t.push_back(text("Previous Best:", 0.49, y, 1.0, Align::Right));
    t.push_back(text(f.bestText, 0.51, y, 1.0));
    y -= 0.05;
    // The extra line pushes the advice below it down by 0.05; without a new best the advice closes
    // up.
    if (f.newBest) {
        t.push_back(text("New High Score", 0.5, y, 1.0, Align::Centre, kLargeFont));
        y -= 0.05;
    }
    t.push_back(text("Improve score by making", 0.5, y, 1.0, Align::Centre));
    y -= 0.04;
    t.push_back(text("springs stretch more.", 0.5, y, 1.0, Align::Centre));
    t.push_back(text(f.hint, 0.5, row.hy, 0.75, Align::Centre));

    // The token row: the check, then this run's tokens in token order, centred on 0.5.
    int n = 0;
    // Bit j of a mask stands for token j. The count must be known before the first picture is
    // placed, since it sets where the row begins.
    for (int j = 0; j < 8; ++j) {
        n += (f.runMask & (1 << j)) != 0 ? 1 : 0;
    }
    // The check and n tokens span n spacings, so starting half of that left of 0.5 centres the
    // row. With two tokens the check is one spacing left of the middle, the first token in the
    // middle and the second one spacing right.
    const double x = 0.5 - n * kRowSpacing / 2.0;
    panel.images.push_back({kCheckSlot, x, row.ry, kRowScale});
    // Counts the tokens placed, not their indices, so the row has no gaps: a mask of 5 puts token
    // 0 in place 1 and token 2 in place 2.
    int k = 0;
    for (int j = 0; j < 8; ++j) {
        if ((f.runMask & (1 << j)) != 0) {
            ++k;
            panel.images.push_back({tokenScreenSlot(j), x + k * kRowSpacing, row.ry, kRowScale});
        }
    }

    // The extra achievements: every token of this run or the record, after the line's label.
    const int m = f.runMask | f.storedMask;
    double xe = kExtraStart;
    int c = 0;
    // A token in both masks shows once: a run mask of 3 and a stored mask of 6 join to 7, which
    // gives tokens 0, 1 and 2 and a count of 3.
    for (int j = 0; j < 8; ++j) {
        if ((m & (1 << j)) != 0 && tokenScreenSlot(j) >= 0) {
            panel.images.push_back({tokenScreenSlot(j), xe, ye, kExtraScale});
            xe += kExtraSpacing;
            ++c;
        }
    }
    HudLine count;
    if (f.fullMonty) {
        count.format("(Full Monty)");
    } else {
        count.format("(%i of %i)", c, f.levelTokens);
    }
    // After the last image xe is already one spacing further, so the count follows the row. With
    // no image it starts at 0.51, in line with the values below.
    t.push_back(text(count.c_str(), c == 0 ? 0.51 : xe, ye, 1.0));
    return panel;
}

} // namespace tarzan

// ---- The world's own functions ----

using tarzan::worldValues;

namespace {

// The font is a setting of the shared writer, not of a call. It is set for each text and put back
// to the small font at the end, so one large text does not affect what is written later.
void writeTexts(Zelvane& game, Tarn::Graphics& g, const std::vector<tarzan::HudText>& texts) {
    ScreenWriter& writer = game.screenWriter;
    for (const tarzan::HudText& t : texts) {
        writer.setFont(t.font);
        const float x = static_cast<float>(t.x);
        const float y = static_cast<float>(t.y);
        const float s = static_cast<float>(t.scale);
        switch (t.align) {
        case tarzan::Align::Left:
            writer.write(g, t.text, x, y, s);
            break;
        case tarzan::Align::Centre:
            writer.writeCentered(g, t.text, x, y, s);
            break;
        case tarzan::Align::Right:
            writer.writeRight(g, t.text, x, y, s);
            break;
        }
    }
    writer.setFont(tarzan::kSmallFont);
}

// Play time must be strictly below this, so at exactly 8.0 the hint disappears and the lower texts
// drop back.
constexpr double kEarlySeconds = 8.0;
constexpr int kCryFont = 1; // "WhiteOnBlack26"
constexpr int kCentred = 0; // billboard alignment
// The board text keeps its own size at this zoom and scales in proportion: a zoom of 0.45 halves
// it, 1.8 doubles it.
constexpr double kBillboardReferenceZoom = 0.9;

} // namespace

// Computes the energy figures and texts once per control tick and leaves them in WorldValues,
// where wTarzanDrawOverlay picks them up. It returns false on every path.
bool Zelvane::wTarzanPreItf(double step) {
    (void)step;
    using namespace tarzan;
    WorldValues& w = worldValues();
    // The code below reads element 0 of the hand and mass arrays, so it must not run before set-up
    // has filled them.
    if (w.tarzanMenuActive || w.handVx.empty() || w.massY.empty()) {
        return false;
    }
    // Energies are per unit of mass, which cancels in the fraction as long as energyStart is taken
    // the same way. At speed 4, 3 above the reference height and gravity 4 they are 8 and 12; with
    // a start of 25 the fraction is 0.8, shown as "80.0%". Below the reference height the
    // potential part is negative.
    const double vx = w.handVx[0], vy = w.handVy[0];
    const double kinetic = 0.5 * (vx * vx + vy * vy);
    const double potential = (w.massY[0] - w.energyRefHeight) * w.tarzanGravity;
    w.energyFraction = energyFractionOf(kinetic, potential, w.energyStart, w.energyRefTaken);
    // The divisions here bypass energyFractionOf, so its two conditions are repeated. The order of
    // the values must match that of w.bars.
    if (w.energyBarsShown && w.energyRefTaken && w.energyStart != 0.0) {
        const double values[3] = {kinetic / w.energyStart, potential / w.energyStart,
                                  w.energyFraction};
        for (int b = 0; b < 3; ++b) {
            if (w.bars[b]) {
                w.bars[b]->value = values[b];
                w.bars[b]->update();
            }
        }
    }
    w.energyText = energyTextOf(w.energyFraction);

    // Runs on each tick between reaching the goal and the end of the mission, so the board is
    // reset before the lines are added again. The clamp keeps the board number inside the array.
    if (w.goalReached && !w.missionFinished) {
        Billboard& board = billboards[std::clamp(w.cryBillboard, 0, kBillboards - 1)];
        board.reset();
        const std::vector<std::string> lines = scoreLines(w.scoreMode, w.tarzanScore);
        if (lines.size() == 2) {
            board.addToMessage(lines[0], kCryFont, kCentred, w.hint1X, w.hint1Y, 1.0);
            board.addToMessage(lines[1], kCryFont, kCentred, w.hint2X, w.hint2Y, 1.0);
        } else {
            board.addToMessage(lines[0], kCryFont, kCentred, w.cryX, w.cryY, 1.0);
        }
    }

    // With no displays the old text stays in place, but the overlay then leaves the pilot line
    // out.
    const int displays = simpleItf.nDisplays;
    if (displays > 0) {
        std::vector<std::string> names;
        std::vector<double> values;
        for (int i = 0; i < std::min(displays, 2); ++i) {
            names.push_back(simpleItf.getDisplayName(i));
            values.push_back(simpleItf.getDisplayVal(i));
        }
        w.pilotDataText = pilotDataTextOf(names, values);
    }
    return false;
}

// Draws the world layer by layer at rising depths, from the backdrop at 0.1 to the billboards at
// 0.3. The menu or a survey page takes the place of the whole scene, and both return before the
// depth is touched.
void Zelvane::wTarzanDraw(Tarn::Graphics& g) {
    using namespace tarzan;
    WorldValues& w = worldValues();
    if (w.tarzanMenuActive) {
        if (w.levelMenu) {
            w.levelMenu->menu.draw(g, playClock, gamepadType);
        }
        return;
    }
    if (mission::drawSurveyPage(*this, g, nullptr)) {
        return;
    }
    const float depth = g.getZ();
    const bool running = worldState == 2;

    g.setZ(0.1f);
    imageManager.draw(g, 4, 0, 80.0, 15.0, 0.0);

    g.setZ(0.15f);
    SceneFacts scene;
    scene.level = w.tarzanLevel;
    scene.running = running;
    scene.barrierShown = w.barrierShown;
    scene.zapperA = w.zapperA;
    scene.zapperB = w.zapperB;
    scene.beamPhase = w.beamPhase;
    for (const ScenePicture& p : scenePictures(scene)) {
        if (p.wave) {
            // The marker is listed by level number alone, so a level whose wave has not been
            // created must be skipped here.
            if (!w.waves.empty() && w.waves[0]) {
                w.waves[0]->draw(g);
            }
        } else if (p.stretched) {
            imageManager.drawWithScale2(g, p.slot, p.x, p.y, p.scaleX, p.scaleY, p.angle);
        } else {
            imageManager.draw(g, p.slot, 0, p.x, p.y, p.angle);
        }
    }

    g.setZ(0.17f);
    // The tokens leave the scene when the mission is finished; the completion panel then shows the
    // earned ones.
    if (!w.missionFinished && w.tokenBadge) {
        w.tokenBadge->drawTokens(g);
    }

    g.setZ(0.2f);
    if (w.netAnchorDots) {
        for (const auto& net : w.nets) {
            imageManager.draw(g, 2, 0, net->x1, net->y1, 0.0);
            imageManager.draw(g, 2, 0, net->x2, net->y2, 0.0);
        }
    }
    for (const auto& encoder : w.encoders) {
        encoder->draw(g);
    }
    // The zapper's slots are filled only in these two levels.
    if (w.tarzanLevel == 4 || w.tarzanLevel == 9) {
        if (w.zapOn) {
            // The beam's length becomes the picture's scale along x, which stretches it from the
            // start point to the target; the width is fixed at 10.
            const LaserBeam beam = laserBeamOf(w.laserOriginX, w.laserOriginY, w.laserAngle,
                                               w.laserTargetX, w.laserTargetY);
            imageManager.drawWithScale2(g, kLaserSlot, beam.midX, beam.midY, beam.length, 10.0,
                                        w.laserAngle);
        }
        // Drawn whether the beam is on or not, and after it. The call passes only the angle, no
        // position.
        imageManager.drawFixedAxisRotation(g, kZapperSlot, w.laserAngle);
    }

    g.setZ(0.26f);
    for (const auto& explosion : w.explosions) {
        explosion->draw(g);
    }

    g.setZ(0.3f);
    // The boards' time stays at 0 until the world runs, so their cycles do not advance before play
    // begins.
    const double t = running ? playClock.playTime : 0.0;
    for (int b : {1, 2}) {
        Billboard& board = billboards[b];
        // Only a level that follows the view scales its boards; every other one draws them at
        // the texts' own sizes.
        board.textScale =
            w.billboardsFollowView && board.view != nullptr
                ? static_cast<float>(static_cast<float>(view.zoom) / kBillboardReferenceZoom)
                : 1.0f;
        board.draw(g, t, screenWriter);
    }
    // The caller's depth comes back before the boundary patches, so they are drawn at that depth
    // and not at the billboards' 0.3.
    g.setZ(depth);
    boundary.drawPatches(g);
}

void Zelvane::wTarzanDrawOverlay(Tarn::Graphics& g) {
    using namespace tarzan;
    WorldValues& w = worldValues();
    if (w.tarzanMenuActive || surveyActive()) {
        return;
    }
    const float depth = g.getZ();
    const bool running = worldState == 2;
    const int level = w.tarzanLevel;
    // A negative hand number turns into a huge unsigned one and fails the size checks below, so
    // handKnown covers that case as well.
    const std::size_t h = static_cast<std::size_t>(w.activeHand);
    const bool handKnown = h < w.handFlying.size() && h < w.massX.size();
    const bool flying = handKnown && w.handFlying[h] != 0;

    g.setZ(0.6f);
    if (running && !w.goalReached && w.parabolaShown && w.parabola && handKnown) {
        // On a ring the guide curve follows the hand's present place and speed, showing what a
        // release now would give. In flight it uses the values stored at release, so the curve
        // stays still while the hand moves.
        const double x = flying ? w.releaseX[h] : w.massX[h];
        const double vx = flying ? w.releaseVx[h] : w.handVx[h];
        w.parabola->draw(g, x, vx);
    }

    g.setZ(0.65f);
    // The held ring gets no catch circle. In flight the value is -1, which matches no mass, so
    // each catchable one is circled.
    const int held = handKnown && !flying ? w.handHold[h] : -1;
    for (int j = 0; j < w.massCount; ++j) {
        const std::size_t m = static_cast<std::size_t>(j);
        if (m < w.massCatchable.size() && w.massCatchable[m] != 0 && j != held) {
            imageManager.drawWithScale2(g, kRingCircleSlot, w.massX[m], w.massY[m],
                                        w.ringCatchBox[m], w.ringCatchBox[m], 0.0);
        }
    }
    for (std::size_t k = 0; k < w.bubbleX.size(); ++k) {
        imageManager.drawWithScale2(g, 51, w.bubbleX[k], w.bubbleY[k], 2.0 * w.bubbleSize[k],
                                    2.0 * w.bubbleSize[k], 0.0);
    }
    if (w.energyBarsShown && w.energyRefTaken) {
        for (auto& bar : w.bars) {
            if (bar) {
                bar->draw(g);
            }
        }
    }

    OverlayFacts facts;
    facts.level = level;
    facts.stage = w.tarzanStage;
    facts.early = playClock.playTime < kEarlySeconds;
    facts.pilotLine = simpleItf.nDisplays > 0 && !w.goalReached;
    facts.autoRelease = w.pilotReleasing;
    facts.energyRefTaken = w.energyRefTaken;
    facts.paused = pilotItf.names.paused != 0;
    facts.titleShown = w.titleShown;
    facts.pilotData = w.pilotDataText;
    facts.energy = w.energyText;
    facts.title = w.levelTitle;
    facts.hint = w.levelHint;
    writeTexts(*this, g, overlayTexts(facts));

    if (w.missionFinished) {
        PanelFacts panel;
        panel.level = level;
        panel.scoreText = w.scoreText;
        panel.bestText = w.bestText;
        panel.hint = w.levelHint;
        panel.newBest = w.tarzanNewBest;
        // Without a badge object the run counts as having no tokens.
        panel.runMask = w.tokenBadge ? w.tokenBadge->earnedMask : 0;
        // The level is checked first so that a number outside the table never becomes an index
        // into the stored scores.
        panel.storedMask = validLevel(level) ? mileStone.getLocIScore(tokenMaskScore(level)) : 0;
        panel.levelTokens = w.tokenBadge ? w.tokenBadge->tokenCount : 0;
        panel.fullMonty = w.fullMonty;
        const Panel drawn = completePanel(panel);
        writeTexts(*this, g, drawn.texts);
        for (const PanelImage& image : drawn.images) {
            imageManager.drawOnScreen(g, image.slot, image.x, image.y, image.scale, image.scale,
                                      0.0);
        }
    } else {
        // The crosshairs show only until the mission is finished; the panel replaces them.
        imageManager.draw(g, kCrosshairsSlot, 0, w.targetX, w.targetY, 0.0);
    }

    if (!parseOk) {
        mission::drawTexts(*this, g, mission::parseErrorTexts());
        screenWriter.setFont(kSmallFont);
    } else {
        // With a failed parse the fade-in is never stamped; no veil covers the texts then.
        mission::drawMissionVeil(*this, g, false);
    }
    // Gives the caller its depth back, after the texts and the veil have been drawn at 0.65.
    g.setZ(depth);
}
