#pragma once

// Espoo's display (worlds/wTarzanDraw.cpp): what the control tick measures and writes, the scene
// pictures of each level and the overlay's texts and panel. The per-level tables are data: the
// functions here answer what is drawn where from plain facts, and the world's Draw and
// DrawOverlay draw what they answer.

#include <string>
#include <vector>

namespace tarzan {

constexpr const char* kSmallFont = "WhiteOnBlack18";
constexpr const char* kLargeFont = "WhiteOnBlack26";

// ---- The control tick ----

// The hand's energy per unit mass over the reference energy; 0 until the reference is taken
// (and while it is exactly 0), so nothing is divided before there is something to divide by.
double energyFractionOf(double kinetic, double potential, double energyStart, bool refTaken);
// The fraction in percent: "%.0f%%" above 0.999, else "%.1f%%" (31 characters at most).
std::string energyTextOf(double fraction);
// "Pilot Data: " with the first display's "name: value", "; " and the second's when there are
// two or more, then "."; each "name: value" piece is cut to 31 characters.
std::string pilotDataTextOf(const std::vector<std::string>& names,
                            const std::vector<double>& values);
// The score on the cry billboard while the net holds the hand: "Score: %.2f" (score mode 1), or
// "Score:" and "%.2f" (score mode 2).
std::vector<std::string> scoreLines(int scoreMode, double score);

// ---- The scene ----

// One picture of a level's scene: an image slot at a world point with its two scales and its
// turn, or (wave set) the level's zapper wave.
struct ScenePicture {
    int slot = 0;
    double x = 0.0, y = 0.0;
    double scaleX = 1.0, scaleY = 1.0;
    double angle = 0.0;
    bool stretched = false; // drawn with both scales (else with the slot's own size)
    bool wave = false;
};
struct SceneFacts {
    int level = 0;
    bool running = false;
    bool barrierShown = false;
    bool zapperA = false;
    bool zapperB = false;
    double beamPhase = 0.0;
};
// The level's scene pictures in drawing order.
std::vector<ScenePicture> scenePictures(const SceneFacts& facts);

// The red laser of levels 4 and 9: it starts 2.8 m from the zapper's pivot along the laser's
// angle and ends at the target; drawn at its middle, stretched to its length.
struct LaserBeam {
    double midX = 0.0, midY = 0.0, length = 0.0;
};
constexpr double kLaserStart = 2.8;
LaserBeam laserBeamOf(double originX, double originY, double angle, double targetX, double targetY);

// ---- The overlay ----

enum class Align { Left, Centre, Right };
// A line of the overlay at screen fractions (x from the left, y from the bottom).
struct HudText {
    std::string text;
    const char* font = kSmallFont;
    double x = 0.0, y = 0.0;
    double scale = 1.0;
    Align align = Align::Left;
};

// What the overlay's texts depend on.
struct OverlayFacts {
    int level = 0;
    int stage = -1;         // tarzanStage
    bool early = true;      // run time below 8 s
    bool pilotLine = false; // the pilot shows displays and the goal is not reached
    bool autoRelease = false;
    bool energyRefTaken = false;
    bool paused = false;
    bool titleShown = false;
    std::string pilotData, energy, title, hint;
};
// The level's heads-up texts (pilot line, "Auto Release", energy labels), then "PAUSE", the
// title and the hint, in drawing order.
std::vector<HudText> overlayTexts(const OverlayFacts& facts);

// The mission-complete panel's heights per event level: the title at ty, the hint line at hy,
// the token row at ry. Level 0 has no panel (empty title).
struct PanelRow {
    const char* title;
    double ty, hy, ry;
};
const PanelRow& panelRow(int level);

struct PanelFacts {
    int level = 0;
    std::string scoreText, bestText, hint;
    bool newBest = false;
    int runMask = 0;     // the tokens earned in this run
    int storedMask = 0;  // the tokens of the level's record
    int levelTokens = 0; // the level's token count
    bool fullMonty = false;
};
// An image of the panel: a screen slot at screen fractions, both scales the same.
struct PanelImage {
    int slot = 0;
    double x = 0.0, y = 0.0, scale = 1.0;
};
struct Panel {
    std::vector<HudText> texts;
    std::vector<PanelImage> images;
};
constexpr double kRowScale = 1.6;
constexpr double kRowSpacing = 0.095;
constexpr double kExtraScale = 0.72;
constexpr double kExtraStart = 0.528;
constexpr double kExtraSpacing = 0.04275;
Panel completePanel(const PanelFacts& facts);

} // namespace tarzan
