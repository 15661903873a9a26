// Espoo, world 26 (worlds/wTarzan.h): the world's tables, the level menu and its index maps, the
// set-up and second-stage set-up, the craft and its level props built in code, the interface
// loader, the milestones and the survey minder, and leaving the world. The frame (Update and the
// equation step) is in worlds/wTarzanRun.cpp.
#include "worlds/wTarzan.h"

#include "framework/Environment.h"
#include "framework/ResourceManager.h"
#include "game/Console.h"
#include "game/RunEnd.h"
#include "game/Zelvane.h"
#include "physics/BoundaryDef.h"
#include "physics/Catcher.h"
#include "physics/TinkerToy.h"
#include "toolkit/DataPlot.h"
#include "toolkit/Encoder.h"
#include "toolkit/Explosion.h"
#include "toolkit/Parabola.h"
#include "toolkit/Random.h"
#include "toolkit/Wave.h"
#include "worlds/missionFrame.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace tarzan {

namespace {

constexpr const char* kMenuTexts[kMenuElements] = {
    "1. Ahchoo",  "2. Buckaroo", "3. Vindaloo", "4. Gentoo", "5. Gentoo Paluu",
    "6. Shampoo", "7. Bugaboo",  "8. Ballyhoo", "9. Voodoo", "10. Voodoo-Paluu",
};
// Maps a menu element, counted from 0, to its event level. The two orders differ: the fifth
// element, Gentoo Paluu, is event level 9, and the eighth, Ballyhoo, is level 5. The per-level
// tables below are indexed by event level, not by menu place.
constexpr int kMenuEvents[kMenuElements] = {1, 2, 3, 4, 9, 10, 8, 5, 6, 7};
// The events whose achievement enables each element (all of them); -1 for none.
constexpr int kEnabling[kMenuElements][2] = {{-1, -1}, {2, -1},  {3, -1},  {4, -1}, {5, -1},
                                             {10, -1}, {11, -1}, {11, -1}, {6, 9},  {7, -1}};

constexpr double kCheckPlacement[4] = {0.22, 0.22, 0.6, 0.8};
constexpr double kTokenStepFirst = 0.034;
constexpr double kTokenStepSecond = 0.045;
constexpr double kMenuColumn = 0.22;
constexpr double kMenuCursor = 0.05;

// An index outside the list counts as 0, so a milestone list shorter than expected reads as "not
// achieved yet" and not as an error.
int countOf(const std::vector<int>& counts, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < counts.size()
               ? counts[static_cast<std::size_t>(index)]
               : 0;
}

} // namespace

// The place in the list is the event's number: 0 is the pilot update, 1 the crash and i + 1 the
// success of level i, which makes 27 names. kEnabling uses these numbers, so a name inserted in
// the middle would shift what unlocks each menu element.
std::vector<std::string> eventNames() {
    std::vector<std::string> names = {"UpdatePilot", "Crash"};
    for (int i = 1; i <= 25; ++i) {
        names.push_back("SuccessLvl" + std::to_string(i));
    }
    return names;
}

const std::vector<std::string>& surveyQuestions() {
    // The surveys pick questions by their place here: shortSurveyQuestions returns indices 0 to 7
    // and the full survey lists all eight. Reordering changes which questions share a short page.
    static const std::vector<std::string> questions = {
        "Did you ENJOY what you were doing?",
        "Was it INTERESTING?",
        "How hard were you CONCENTRATING?",
        "Did you feel IMMERSED in what you were doing?",
        "Was it CHALLENGING?",
        "How much were you using your SKILLS?",
        "How IMPORTANT was this activity to you?",
        "Did you feel that you were LEARNING?",
    };
    return questions;
}

int menuToEvent(int menuIndex) {
    if (menuIndex < 0 || menuIndex >= kMenuElements) {
        consoleLine("WARNING - mapTarzanMenuIdx2EventIdx: unknown menu index " +
                    std::to_string(menuIndex) + ". Using default.");
        return 1;
    }
    return kMenuEvents[menuIndex];
}

// Searches the table that menuToEvent indexes, so the two stay each other's inverse as long as no
// level is listed twice. Level 9 gives element 4; a level without an element, such as 0, gives a
// warning and element 0.
int eventToMenu(int level) {
    for (int i = 0; i < kMenuElements; ++i) {
        if (kMenuEvents[i] == level) {
            return i;
        }
    }
    consoleLine("WARNING - mapTarzanEventIdx2MenuIdx: unknown menu index " + std::to_string(level) +
                ". Using default.");
    return 0;
}

const char* menuText(int menuIndex) {
    return menuIndex >= 0 && menuIndex < kMenuElements ? kMenuTexts[menuIndex] : "";
}

// An element opens when each of its enabling events was achieved at least once; -1 entries are
// skipped. With nothing achieved, just the first element is open. Voodoo needs events 6 and 9, the
// successes of levels 5 and 8, so one of them alone leaves it closed.
std::array<bool, kMenuElements> menuEnabled(const std::vector<int>& achieved) {
    std::array<bool, kMenuElements> enabled{};
    for (int i = 0; i < kMenuElements; ++i) {
        bool on = true;
        for (const int event : kEnabling[i]) {
            if (event >= 0 && countOf(achieved, event) < 1) {
                on = false;
            }
        }
        enabled[static_cast<std::size_t>(i)] = on;
    }
    return enabled;
}

// A level not yet won gets no badge at all, not even for its tokens. A won level gets a check and
// then one badge for each set bit of its token mask.
std::vector<MenuBadge> menuBadges(const std::vector<int>& achieved,
                                  const std::function<int(int)>& tokenMask) {
    std::vector<MenuBadge> badges;
    for (int i = 0; i < kMenuElements; ++i) {
        const int level = kMenuEvents[i];
        if (countOf(achieved, successEvent(level)) < 1) {
            continue;
        }
        MenuBadge badge{i,
                        kCheckSlot,
                        kCheckPlacement[0],
                        kCheckPlacement[1],
                        kCheckPlacement[2],
                        kCheckPlacement[3]};
        badges.push_back(badge);
        // An empty tokenMask function means no tokens, so the checks can be had without a score
        // source.
        const int mask = tokenMask ? tokenMask(tokenMaskScore(level)) : 0;
        for (int j = 0; j < Badge::kTokens; ++j) {
            const int bit = 1 << j;
            if ((mask & bit) != bit || tokenScreenSlot(j) < 0) {
                continue;
            }
            // The same badge record is moved on and added again, which is why the offsets add up
            // only for tokens that are shown. With bits 1 and 4 set the tokens stand 0.034 and
            // 0.068 past the check, without a gap for the missing ones.
            badge.image = tokenScreenSlot(j);
            badge.xOffset += kTokenStepFirst;
            badge.xOffsetSelected += kTokenStepSecond;
            badges.push_back(badge);
        }
    }
    return badges;
}

mission::LevelMenu levelMenu(const std::vector<int>& achieved,
                             const std::function<int(int)>& tokenMask) {
    mission::LevelCategory levels;
    levels.heading = "Level:";
    const std::array<bool, kMenuElements> enabled = menuEnabled(achieved);
    for (int i = 0; i < kMenuElements; ++i) {
        levels.choices.push_back(
            {kMenuTexts[i], kMenuEvents[i], enabled[static_cast<std::size_t>(i)]});
    }
    levels.columnX = kMenuColumn;
    levels.cursorX = kMenuCursor;
    levels.scoreIndex = kLevelScore;
    mission::LevelMenu menu;
    menu.categories = {levels};
    menu.cursorImage = kMarkerSlot;
    menu.lengths = {mission::kIntroSeconds, mission::kOutroSeconds};
    const std::vector<MenuBadge> badges = menuBadges(achieved, tokenMask);
    // The list is captured by value because the function is called after levelMenu has returned; a
    // reference to the local list would be left dangling.
    menu.badges = [badges](Submenu& submenu) {
        for (const MenuBadge& b : badges) {
            submenu.addBadge(0, b.element, b.image, b.xOffset, b.xOffsetSelected, b.scale,
                             b.scaleSelected);
        }
    };
    return menu;
}

// ---- Per-level tables ----

const std::array<LevelView, kEventLevels>& levelViews() {
    // A row gives the boundary file, the view's limits (left, right, bottom, top), its centre and
    // its zoom. Row 0 is also the view wTarzanInit sets before a level is laid out. Levels 4 and 9
    // share one room, as do 6 and 7, so a change to one belongs in its twin too.
    static const std::array<LevelView, kEventLevels> views = {{
        {"res/tarzan/boundaryTarzan.bnd", -2.8, 40, -2.0, 50, 17.0, 10.0, 0.88},
        {"res/tarzan/boundaryTarzanL1.bnd", -2.8, 40, -2.0, 50, 17.0, 10.0, 0.88},
        {"res/tarzan/boundaryTarzanL2a.bnd", -2.8, 100, -2.0, 50, 17.77, 16.88, 0.9743},
        {"res/tarzan/boundaryTarzanL3a.bnd", -2.8, 60, -20, 31.9, 17.25, 16.81, 0.98},
        {"res/tarzan/boundaryTarzanL4.bnd", -2.8, 85, -20, 31.9, 17.25, 16.81, 0.98},
        {"res/tarzan/boundaryTarzanL5.bnd", -5.0, 120, -20, 31.0, 17.25, 14.3, 0.9},
        {"res/tarzan/boundaryTarzanL6.bnd", -5.0, 60, -20, 31.0, 23.51, 6.48, 0.8407},
        {"res/tarzan/boundaryTarzanL6.bnd", -5.0, 60, -20, 31.0, 23.51, 6.48, 0.8407},
        {"res/tarzan/boundaryTarzanL8.bnd", -2.8, 60, -35, 31.9, 17.25, 16.81, 0.98},
        {"res/tarzan/boundaryTarzanL4.bnd", -2.8, 85, -20, 31.9, 17.25, 16.81, 0.98},
        {"res/tarzan/boundaryTarzanL10.bnd", -2.8, 155, -20, 55, 22.1963, 13.8749, 0.809875},
    }};
    return views;
}

// These counts size the arrays and drive the loops in wTarzanCraftHardCode, which reads levelRings
// and levelProps by them without a bounds check. A count raised here needs a matching row there.
// Encoders sit on rings 1 upward, so there may not be more encoders than rings.
const std::array<LevelCounts, kEventLevels>& levelCounts() {
    static const std::array<LevelCounts, kEventLevels> counts = {{
        // rings, nets, bars, waves, encoders, stations, extra springs, hand start, selected
        {2, 0, 0, 0, 0, 0, 0, {3, 25}, 2},
        {1, 1, 0, 0, 0, 0, 0, {3, 25}, 1},
        {2, 1, 0, 0, 0, 0, 0, {3, 25}, 2},
        {3, 1, 0, 0, 0, 0, 0, {3, 25}, 2},
        {3, 1, 0, 0, 0, 0, 0, {3, 25}, 2},
        {6, 1, 0, 0, 0, 0, 0, {2.75, 25}, 2},
        {3, 1, 0, 1, 0, 0, 0, {2.75, 21}, 2},
        {3, 1, 0, 1, 3, 0, 0, {2.75, 21}, 2},
        {4, 1, 0, 0, 0, 0, 0, {3, 25}, 2},
        {3, 1, 0, 0, 0, 2, 0, {3, 25}, 2},
        {5, 1, 1, 1, 0, 4, 1, {3, 21.5}, 2},
    }};
    return counts;
}

// The hand is mass 0 and the rings follow, so level 10 with five rings has 6 masses.
int massCountOf(int level) {
    return 1 + levelCounts()[static_cast<std::size_t>(level)].rings;
}

// A net takes two springs and the extra ones come after them: level 10 has 2 * 1 + 1 = 3.
int springCountOf(int level) {
    const LevelCounts& c = levelCounts()[static_cast<std::size_t>(level)];
    return 2 * c.nets + c.extraSprings;
}

// One for the hand's rod, two slots for each ring and one for each bar: level 10 has 1 + 10 + 1 =
// 12. The builder reaches the same number as masses + rings + bars, so both must change together.
int constraintCountOf(int level) {
    const LevelCounts& c = levelCounts()[static_cast<std::size_t>(level)];
    return 1 + 2 * c.rings + c.bars;
}

const std::array<std::vector<RingRow>, kEventLevels>& levelRings() {
    // Shared by levels 3, 4 and 9, so moving a ring here moves it in all three; voodoo serves 6
    // and 7. A row's first ring becomes mass 1, and the second value, where given, is the catch
    // radius.
    static const std::vector<RingRow> gentoo = {{{7, 10}}, {{25, 14.9}}, {{39, 2}, 6.0}};
    static const std::vector<RingRow> voodoo = {{{7.5, 10}}, {{30, 12}}, {{24, -3}}};
    static const std::array<std::vector<RingRow>, kEventLevels> rings = {{
        {{{7, 10}}, {{20, 14}}},
        {{{7, 10}}},
        {{{7, 10}}, {{23, 17}}},
        gentoo,
        gentoo,
        {{{7.5, 10}}, {{30, 12}}, {{24, -3}}, {{50, 16}}, {{50.55, -5}}, {{67, 8}}},
        voodoo,
        voodoo,
        {{{7, 10}}, {{35.63, -2.97}, 6.0}, {{6.99, -9.44}}, {{7.5, -23.84}, 6.0}},
        gentoo,
        {{{6, 10}}, {{30, 4}}, {{66, 23}}, {{72.3, -0.6}}, {{117, -1}}},
    }};
    return rings;
}

const std::array<NetRow, kEventLevels>& levelNets() {
    // The number of nets comes from levelCounts. Each net the builder makes for a level is given
    // this row's single pair of anchors, so two nets in a level would lie on top of each other.
    static const std::array<NetRow, kEventLevels> nets = {{
        {false, {}, {}, false},
        {true, {25, 5}, {33.5, 11.5}, false},
        {true, {36, 7}, {44, 9}, true},
        {true, {2.75, -4.16}, {15.94, -11.21}, true},
        {true, {65.9, 3.6}, {61.3, -7.7}, true},
        {true, {110.2, -1.2}, {105.7, -7.2}, true},
        {true, {36.9, -5.72}, {41.125, 0.91}, true},
        {true, {36.9, -5.72}, {41.125, 0.91}, true},
        {true, {36.26, -30.68}, {44.22, -22.41}, true},
        {true, {65.9, 3.6}, {61.3, -7.7}, true},
        {true, {132.5, 26.5}, {135.8, 26}, true},
    }};
    return nets;
}

const std::array<std::vector<TokenRow>, kEventLevels>& levelTokens() {
    // The first number is the token's index, the same kind of index whose bit menuBadges tests in
    // the mask. A row ending in false is still placed, then switched off by the builder.
    static const std::array<std::vector<TokenRow>, kEventLevels> tokens = {{
        {},
        {{0, {33.18, 8}, true}, {5, {6.3, 19.43}, true}},
        {{3, {31.93, 20.18}, true}, {6, {12.54, 17.19}, true}},
        {{1, {17.64, 2.15}, true}, {4, {45.04, 8.28}, true}, {7, {12.15, 7.77}, false}},
        {{0, {54.33, 5.44}, true}, {5, {25, 20.5}, true}, {6, {29.83, 11.84}, false}},
        {{2, {44.4, 16.2}, true},
         {3, {56.1, -4.7}, true},
         {4, {26.9, 4.56}, true},
         {5, {55.58, 6.14}, true}},
        {{1, {24.55, 10.45}, true}, {2, {18.97, -0.35}, true}},
        {},
        {{3, {21.72, -0.266}, true},
         {4, {41.91, 9.62}, true},
         {5, {4.21, -4.61}, true},
         {6, {13.47, -4.52}, false}},
        {},
        {{1, {56.37, 21.06}, true}, {4, {79.82, -0.75}, true}, {7, {70.46, 12}, true}},
    }};
    return tokens;
}

const std::array<LevelTexts, kEventLevels>& levelTexts() {
    // The rows go by event level while the titles count by menu place, so row 5 reads "Level 8". A
    // label gives board, text, position, scale and font. A cycle gives board, first and last label
    // and a duration, and its numbers count that board's own labels from 1, in the order they are
    // listed.
    static const std::array<LevelTexts, kEventLevels> texts = {{
        {"", {}, {}, false},
        {"Level 1: Ahchoo.", {{1, "READY", {21.87, 25.26}, 1.0, 1}}, {}, false},
        {"Level 2: Buckaroo.", {{1, "Relay", {42.55, 21.8}, 1.0, 1}}, {}, false},
        {"Level 3: Vindaloo.",
         {{1, "Long", {26.52, -10.01}, 0.9, 1}, {1, "Toss", {26.52, -11.8}, 0.9, 1}},
         {},
         false},
        {"Level 4: Gentoo.", {{1, "Now what?", {60.25, 16.39}, 1.0, 1}}, {}, false},
        {"Level 8: Ballyhoo.",
         {{1, "Ballyhoo", {36.4, 21.7}, 1.0, 1}, {2, "Hail Mary.", {85.15, -4.57}, 1.0, 1}},
         {},
         true},
        {"Level 9: Voodoo.",
         {{1, "Level 9:", {42.86, 12.17}, 1.0, 1}, {1, "Voodoo", {42.86, 9.87}, 1.0, 1}},
         {},
         false},
        {"Level 10: Voodoo-Paluu.",
         {{1, "Level 10:", {42.86, 12.17}, 1.1, 0}, {1, "Voodoo-Paluu", {42.86, 9.87}, 1.1, 0}},
         {},
         false},
        {"Level 7: Bugaboo.",
         {{1, "Bugaboo", {33.41, 20.74}, 1.0, 1}, {2, "Baby GAP", {23.83, -31.1}, 1.0, 1}},
         {},
         true},
        {"Level 5: Gentoo Paluu.", {{1, "Now what?", {60.25, 16.39}, 1.0, 1}}, {}, false},
        {"Level 6: Shampoo.",
         {{1, "Shampoo", {33.78, 17.92}, 1.0, 1},
          {1, "Lots of Bubbles", {33.78, 17.92}, 1.0, 1},
          {2, "Link ring out", {101.76, 26.14}, 1.0, 1},
          {2, "of reach?", {101.76, 24.54}, 1.0, 1},
          {2, "Ride the slide.", {101.76, 25.34}, 1.0, 1},
          {2, "", {101.76, 25.34}, 1.0, 1}},
         {{1, 1, 1, 1.2}, {1, 2, 2, 1.7}, {2, 1, 2, 1.5}, {2, 3, 3, 1.5}, {2, 4, 4, 0.7}},
         true},
    }};
    return texts;
}

// Level 0 and levels outside the tables get no hint. The ending depends on the gamepad type: 0 and
// 1 name a button, and any other value ends the sentence after ESC.
std::string levelHint(int level, int gamepadType) {
    if (level < 1 || level >= kEventLevels) {
        return "";
    }
    std::string hint = "To change challenge, press ESC";
    if (gamepadType == 0) {
        hint += " or button 10.";
    } else if (gamepadType == 1) {
        hint += " or START button.";
    } else {
        hint += ".";
    }
    return hint;
}

const std::array<CryRow, kEventLevels>& levelCries() {
    // A row holds the cry's board and the score mode, then positions each preceded by a flag; the
    // two hints share one. The builder copies a position only when its flag is set, so a cleared
    // flag leaves the earlier value and does not mean (0, 0).
    static const std::array<CryRow, kEventLevels> cries = {{
        {1, 1, false, {}, false, {}, false, {}, {}, false, {}},
        {1, 1, true, {21.87, 25.26}, false, {}, false, {}, {}, false, {}},
        {1, 2, true, {42.55, 21.8}, false, {}, true, {42.55, 23.07}, {42.55, 21}, false, {}},
        {1, 2, true, {26.52, -10.9}, false, {}, true, {26.52, -10.01}, {26.52, -11.8}, false, {}},
        {1, 2, true, {60.25, 16.39}, false, {}, true, {60.25, 17.43}, {60.25, 15.34}, false, {}},
        {2,
         1,
         true,
         {85.15, -4.57},
         true,
         {36.4, 21.7},
         true,
         {85.15, -4.57},
         {85.15, -4.57},
         false,
         {}},
        {1,
         2,
         true,
         {42.86, 11},
         true,
         {42.86, 12.7},
         true,
         {42.86, 12.17},
         {42.86, 9.87},
         true,
         {42.86, 9.45}},
        {1,
         2,
         true,
         {42.86, 11},
         true,
         {42.86, 12.7},
         true,
         {42.86, 12.17},
         {42.86, 9.87},
         true,
         {42.86, 9.45}},
        {2,
         2,
         true,
         {23.83, -31.1},
         true,
         {33.41, 20.74},
         true,
         {23.83, -30.1},
         {23.83, -32.1},
         false,
         {}},
        {1, 2, true, {60.25, 16.39}, false, {}, true, {60.25, 17.43}, {60.25, 15.34}, false, {}},
        {2,
         1,
         true,
         {33.78, 17.92},
         true,
         {101.76, 25.34},
         true,
         {33.78, 17.92},
         {33.78, 17.92},
         false,
         {}},
    }};
    return cries;
}

const std::array<EnergyRow, kEventLevels>& levelEnergy() {
    // Moves the two lower bars left so they line up with the kinetic bar: 0.7 - 0.05 = 0.65 and
    // 0.98 - 0.05 = 0.93, the same span as the top box.
    constexpr double inset = 0.05;
    constexpr EnergyRow none{false, 0.0, false, 0.0, {}, {}, {}};
    constexpr EnergyRow upperRight{true,
                                   -7.7,
                                   true,
                                   inset,
                                   {0.65, 0.93, 0.97, 0.99},
                                   {0.7 - inset, 0.98 - inset, 0.945, 0.965},
                                   {0.7 - inset, 0.98 - inset, 0.92, 0.94}};
    constexpr EnergyRow lowerLeft{true,
                                  -7.2,
                                  true,
                                  0.0,
                                  {0.07, 0.35, 0.06, 0.08},
                                  {0.07, 0.35, 0.035, 0.055},
                                  {0.07, 0.35, 0.01, 0.03}};
    // Level 10 keeps the boxes and the reference height of the upper right layout, but its bars
    // start hidden.
    EnergyRow shampoo = upperRight;
    shampoo.barsShown = false;
    static const std::array<EnergyRow, kEventLevels> energy = {{none, none, none, none, upperRight,
                                                                lowerLeft, lowerLeft, lowerLeft,
                                                                none, upperRight, shampoo}};
    return energy;
}

const std::array<PropsRow, kEventLevels>& levelProps() {
    // Stations name a ring by its mass number, so {1, 0.6} in level 9 sits on the first ring, not
    // the second. Levels 6 and 7 share this wave.
    static const WaveRow voodooWave{{25.654, 3.085}, {27.696, 6.199}};
    static const std::array<PropsRow, kEventLevels> props = {{
        {false, {}, {}, {}},
        {false, {}, {}, {}},
        {false, {}, {}, {}},
        {false, {}, {}, {}},
        {false, {}, {}, {}},
        {false, {}, {}, {}},
        {false, {voodooWave}, {}, {}},
        {false, {voodooWave}, {}, {}},
        {false, {}, {}, {}},
        {true, {}, {}, {{1, 0.6}, {2, 1.4}}},
        {true,
         {{{114.4, -8}, {114.4, 8}}},
         {{{66, 12}, {120, 12}}},
         {{2, 1.4}, {3, 0.6}, {4, 1.4}, {5, 0.6}}},
    }};
    return props;
}

// ---- Survey minder ----

MinderOutcome minderDecision(const MinderFacts& f) {
    using mission::SurveyAsked;
    // Decides from the facts alone, without touching the game, so wTarzanSurveyMinder does the
    // drawing of u, the saving and the asking. The tests run in order and the first that fits
    // returns, which makes their order part of the rule.
    MinderOutcome out;
    out.tally = f.tally;
    const int e = std::abs(f.event);
    const int t = f.secondsSinceSurvey;
    if (f.event == kCrashEvent) {
        // The tally packs two crash counts: thousands, cleared by a survey or a success, and the
        // rest, cleared by a success. Adding 1001 raises both. From 5005 it becomes 6006, which
        // meets the limit of 6; if the time and the draw also agree, a short survey is asked and 6
        // remains.
        out.tally = f.tally + 1001;
        out.tallyChanged = true;
        if (out.tally / 1000 >= 6 && t > 300 && f.u < 0.3) {
            out.tally %= 1000;
            out.survey = SurveyAsked::Short;
            return out;
        }
        out.line = "No Survey";
        return out;
    }
    // Events 0 and -1 leave the tally as it was, with tallyChanged still false, so nothing is
    // written.
    if (e <= 1) {
        return out;
    }
    // The crashes since the last success are read before the tally is cleared, because the
    // condition for a negative event further down still needs them.
    const int b = f.tally % 1000;
    out.tally = 0;
    out.tallyChanged = true;
    if (e == 2 && !f.fullMonty) {
        out.line = "No survey";
        return out;
    }
    // The first time an event comes without a survey on record, a full one follows in about 85 of
    // 100 cases. Both outcomes return, so the shorter conditions below apply to events surveyed
    // before.
    if (!f.surveyedAtEvent) {
        if (f.u < 0.85) {
            out.survey = SurveyAsked::Full;
        }
        return out;
    }
    if (f.fullMontyNew) {
        if (f.u < 0.85) {
            out.line = "Full Monty Condition";
            out.survey = SurveyAsked::Full;
        }
        return out;
    }
    // A negative event needs at least four crashes since the last success and more than 30 seconds
    // since a survey. The one draw u serves each test: a u of 0.2 passes here but fails the 0.1
    // limit below.
    if (f.event < 0 && t > 30 && b > 3 && f.u < 0.3) {
        out.line = "New Badge Condition";
        out.survey = SurveyAsked::Short;
        return out;
    }
    if (t > 500 && f.u < 0.1) {
        out.survey = SurveyAsked::Short;
        return out;
    }
    out.line = "No survey";
    return out;
}

// Splits the eight questions into pages of three, three and two; the third page has room for the
// work-or-play question. Any k other than 1, 2 or 3 gives the last pair of questions without it.
std::vector<int> shortSurveyQuestions(int k, bool& workOrPlay) {
    workOrPlay = k == 3;
    switch (k) {
    case 1:
        return {0, 1, 2};
    case 2:
        return {3, 4, 5};
    default:
        return {6, 7};
    }
}

// Defaulted here, where the included headers make the held classes complete; destroying a
// unique_ptr member needs the full type.
WorldValues::WorldValues() = default;
WorldValues::~WorldValues() = default;

WorldValues& worldValues() {
    // One instance serves the whole program, so its values carry over from one visit to the next
    // unless Init or the builder resets them.
    static WorldValues values;
    return values;
}

} // namespace tarzan

// ---- The world's own functions ----

using tarzan::worldValues;

namespace {

// The Init image slots: screen images (slot, id, fraction, pixels) and world images (slot, id,
// metres, pixels).
struct SlotImage {
    int slot;
    const char* id;
    double size;
    double pixels;
    bool screen;
};
// The flake pictures are registered twice, once as a fraction of the screen and once at 1 m in the
// world, under different slots. The numbers must also stay clear of kSceneImages, which is loaded
// later into the same image manager and would replace a shared slot.
constexpr SlotImage kInitImages[] = {
    {28, "IMAGE_MARKER_O", 0.05, 64, true}, {29, "IMAGE_PCHECK2", 0.05, 150, true},
    {30, "IMAGE_FLAKE1O", 0.05, 150, true}, {31, "IMAGE_FLAKE1R", 0.05, 150, true},
    {32, "IMAGE_FLAKE1G", 0.05, 150, true}, {33, "IMAGE_FLAKE1B", 0.05, 150, true},
    {34, "IMAGE_FLAKE1O", 1.0, 150, false}, {35, "IMAGE_FLAKE1R", 1.0, 150, false},
    {36, "IMAGE_FLAKE1G", 1.0, 150, false}, {37, "IMAGE_FLAKE1B", 1.0, 150, false},
    {38, "IMAGE_FLAKE2O", 0.05, 150, true}, {39, "IMAGE_FLAKE2R", 0.05, 150, true},
    {40, "IMAGE_FLAKE2G", 0.05, 150, true}, {41, "IMAGE_FLAKE2B", 0.05, 150, true},
    {42, "IMAGE_FLAKE2O", 1.0, 150, false}, {43, "IMAGE_FLAKE2R", 1.0, 150, false},
    {44, "IMAGE_FLAKE2G", 1.0, 150, false}, {45, "IMAGE_FLAKE2B", 1.0, 150, false},
};
// The background pieces share this width and pixel count, about 0.076 m to the pixel, so
// neighbouring pieces keep one scale.
constexpr double kWide = 83.94;
constexpr double kWidePixels = 1098;
// The second stage's world images (slots 11 and 12 and the screen images 13 to 16 apart).
constexpr SlotImage kSceneImages[] = {
    {0, "IMAGE_LINKRINGIG", 2.0, 152, false},
    {1, "IMAGE_CROSSHAIRSR", 1.5, 52, false},
    {2, "IMAGE_DOTR", 0.2, 16, false},
    {3, "IMAGE_BG_TARZAN_L1", kWide, kWidePixels, false},
    {4, "IMAGE_BG_GRAY_8BY8", 200, 8, false},
    {5, "IMAGE_BG_TARZAN_L2", kWide, kWidePixels, false},
    {6, "IMAGE_BG_TARZAN_L3", kWide, kWidePixels, false},
    {7, "IMAGE_BG_TARZAN_L4a", kWide, kWidePixels, false},
    {8, "IMAGE_BG_TARZAN_L4b", kWide, kWidePixels, false},
    {9, "IMAGE_BG_TARZAN_L4c", kWide, kWidePixels, false},
    {10, "IMAGE_BG_TARZAN_L4d", kWide, kWidePixels, false},
    {17, "IMAGE_BG_TARZAN_L5a", kWide, kWidePixels, false},
    {18, "IMAGE_BG_TARZAN_L5b", kWide, kWidePixels, false},
    {19, "IMAGE_BG_TARZAN_L5c", kWide, kWidePixels, false},
    {20, "IMAGE_BG_TARZAN_L5d", kWide, kWidePixels, false},
    {21, "IMAGE_BG_TARZAN_L5e", kWide, kWidePixels, false},
    {22, "IMAGE_BG_TARZAN_L5f", kWide, kWidePixels, false},
    {23, "IMAGE_BG_TARZAN_L5g", kWide, kWidePixels, false},
    {24, "IMAGE_BG_TARZAN_L5h", kWide, kWidePixels, false},
    {25, "IMAGE_BG_TARZAN_L6", kWide, kWidePixels, false},
    {26, "IMAGE_BEAMO", 8, 256, false},
    {27, "IMAGE_BEAMODOT", 8, 256, false},
    {46, "IMAGE_STARW", 1.0, 50, false},
    {47, "IMAGE_ENCODERG", 2.5, 150, false},
    {48, "IMAGE_ENCODERSTATOROFFR", 2.5, 150, false},
    {49, "IMAGE_ENCODERSTATORONR", 2.5, 150, false},
    {50, "IMAGE_BG_TARZAN_L8", kWide, kWidePixels, false},
    {51, "IMAGE_BUBBLE1", 1.0, 128, false},
    {52, "IMAGE_BG_ZIPLINE_SHORT", 1.0, 32, false},
    {53, "IMAGE_BG_TARZAN_L10a", kWide, kWidePixels, false},
    {54, "IMAGE_BG_TARZAN_L10b", kWide, kWidePixels, false},
    {55, "IMAGE_BG_TARZAN_L10c", kWide, kWidePixels, false},
    {56, "IMAGE_BG_TARZAN_L2b", kWide, kWidePixels, false},
};
constexpr const char* kBarImages[] = {"IMAGE_BAR_O", "IMAGE_BAR_R", "IMAGE_BAR_G",
                                      "IMAGE_MARKER_R"};
constexpr const char* kDotImages[] = {"IMAGE_DOTR", "IMAGE_DOTY", "IMAGE_DOTO",
                                      "IMAGE_DOTG", "IMAGE_DOTP", "IMAGE_DOTB"};
constexpr const char* kResultNames = "xNow,yNow,vxNow,vyNow";
// Three spellings of the four results, each group in the order of kResultNames.
constexpr const char* kResultAliases = "xnow,ynow,vxnow,vynow,xN,yN,vxN,vyN,xn,yn,vxn,vyn";
constexpr const char* kContextVars[3] = {
    "xP,yP,vxP,vyP,xp,Xp,XP,yp,Yp,YP,vxp,Vxp,VxP,vyp,Vyp,VyP",
    "xB,yB,r,theta,thetaDot,xb,Xb,yb,Yb,R,Theta,thetadot,ThetaDot",
    ("xB,yB,r1,r2,theta1,theta2,theta1Dot,theta2Dot,xb,Xb,yb,Yb,R1,R2,thetaDot1,thetadot1,"
     "theta1dot,thetaDot2,thetadot2,theta2dot"),
};
// The number of names in each list above, kept by hand: a name added to a list means raising its
// count here.
constexpr int kContextVarCounts[3] = {16, 13, 20};
// What the equations see as m and M. The craft is built with kHandMass and kRingMass, so a change
// here does not change how it moves.
constexpr double kPlayerMass = 3.0;

// The builder's fatal path: the records that wait written (those lost named), its message, a
// wait for a key (the end of the input counts as one), and the end (endRunFatally).
[[noreturn]] void invalidLevel(Zelvane& game, int level) {
    endRunFatally(
        &game.keyManager,
        {"wTarzanCraftHardCode: ERROR: eventLevel (" + std::to_string(level) + ") not valid"},
        waitForKey, &game.mileStone);
}

void setTokenImages(Zelvane& game, Badge& badge) {
    std::array<int, Badge::kTokens> world{};
    std::array<int, Badge::kTokens> screen{};
    for (int j = 0; j < Badge::kTokens; ++j) {
        world[static_cast<std::size_t>(j)] = tarzan::tokenWorldSlot(j);
        screen[static_cast<std::size_t>(j)] = tarzan::tokenScreenSlot(j);
    }
    badge.initTools(&game.imageManager, world, screen);
}

// The limits are written before the view is placed, so the placing is done under the new level's
// limits and not the last level's.
void placeView(ViewManager& view, const tarzan::LevelView& v, double x, double y, double zoom) {
    view.clampLeft = true;
    view.leftMin = v.left;
    view.clampRight = true;
    view.rightMax = v.right;
    view.clampBottom = true;
    view.bottomMin = v.bottom;
    view.clampTop = true;
    view.topMax = v.top;
    view.placeFOV(zoom, x, y, 0.5, 0.5);
}

} // namespace

// First of two stages. It loads what the menu and the level both need, then either shows the menu,
// after which wTarzanLevelSelect starts the second stage, or goes straight on to wTarzanInit2 with
// the stored level.
void Zelvane::wTarzanInit() {
    using namespace tarzan;
    WorldValues& w = worldValues();
    consoleLine("Entering wTarzanInit");
    initItfData();
    setWorldNames({"Tarzan", "tarzan"});
    loadWorldGroup(kGroup, "Loading Tarzan resources");

    // Must come before the interface is loaded, which passes this value to the equations as g and
    // G.
    w.tarzanGravity = kGravity;
    wTarzanLoadItf();

    wTarzanInitMileStone(); // counts the play, stamps the time tags and writes the file
    // The stored level can be read only after the milestones were entered above. The scores given
    // there start the level at 1.
    w.tarzanLevel = mileStone.getLocIScore(kLevelScore);
    w.energyBarsShown = false;
    w.secondStageRan = false;

    for (auto& bar : w.bars) {
        bar = std::make_unique<BarGraph>();
        bar->screenDim(screenWidthF, screenHeightF, &imageManager);
        bar->frameShown = true;
        // The bars' boxes are wide and thin: they fill from the left.
        bar->vertical = false;
    }
    w.itfValues = std::make_unique<SimpleVarVals>();

    view.setDomain(40.0, 50.0);
    placeView(view, levelViews()[0], 17.0, 10.0, 0.88);

    for (const SlotImage& image : kInitImages) {
        if (image.screen) {
            imageManager.setScreenImage(image.slot, image.id, image.size, image.pixels);
        } else {
            imageManager.setImage(image.slot, image.id, image.size, image.pixels);
        }
    }
    w.tokenBadge = std::make_unique<Badge>();
    setTokenImages(*this, *w.tokenBadge);

    w.levelMenu = std::make_unique<mission::LevelMenuState>();
    w.tarzanMenuActive = false;
    if (selectOnEntry) {
        w.tarzanMenuActive = true;
        // The menu's tables look achievements up by event number, so the list keeps the
        // milestones' own order.
        std::vector<int> achieved;
        for (const MileStone::Milestone& milestone : mileStone.getMilestones()) {
            achieved.push_back(milestone.achieved);
        }
        // The flag is put back afterwards, so it keeps its value whatever the menu set-up does to
        // it. The cursor then starts on the stored level, translated to its menu element.
        const bool keepSelect = selectOnEntry;
        mission::setUpLevelMenu(*this, *w.levelMenu, levelMenu(achieved, [this](int score) {
            return mileStone.getLocIScore(score);
        }));
        selectOnEntry = keepSelect;
        w.levelMenu->menu.selectElement(0, mapTarzanEventIdx2MenuIdx());
    }

    mission::writeFrameDefaults(*this);
    w.tarzanScore = 0.0;
    w.tarzanBest = 0.0;
    w.parabolaShown = false;
    w.aimButtonLatch = false;
    w.parabolaButtonLatch = false;
    w.padUpLatch = w.padDownLatch = w.padLeftLatch = w.padRightLatch = false;
    w.missionFinished = false;
    w.missionLogged = false;
    w.pilotReleasing = false;
    w.zapperA = false;
    w.zapperB = false;
    w.energyOn = false;
    w.energyRefTaken = false;
    w.tarzanNewBest = false;
    w.fullMonty = false;
    w.fullMontyNew = false;
    w.tickIndex = 0;

    worldLive = true;
    consoleLine("About to leave wTarzanInit");
    if (!w.tarzanMenuActive) {
        wTarzanInit2();
    }
}

int Zelvane::mapTarzanMenuIdx2EventIdx(int menuIndex) {
    return tarzan::menuToEvent(menuIndex);
}

int Zelvane::mapTarzanEventIdx2MenuIdx() {
    return tarzan::eventToMenu(worldValues().tarzanLevel);
}

// Runs the world while the menu shows, until a choice is made or the player quits.
void Zelvane::wTarzanLevelSelect(double step) {
    tarzan::WorldValues& w = worldValues();
    if (worldState == 1) {
        secondFamilyFade().setState(2); // no fade-in while the menu shows
    }
    if (worldState == 2 && w.levelMenu) {
        Submenu& menu = w.levelMenu->menu;
        if (menu.update(step)) {
            w.tarzanLevel = menu.getSelectedIdx(0);
            // The choice is saved before the second stage, so the next entry starts from it. The
            // interface must be loaded again before wTarzanInit2, which logs the parsed text and
            // its time tag.
            mileStone.setLocIScore(tarzan::kLevelScore, w.tarzanLevel);
            mileStone.writeLocData();
            w.levelMenu->active = false;
            w.tarzanMenuActive = false;
            // The file as it is now: it may have been saved while the menu showed.
            wTarzanLoadItf();
            wTarzanInit2();
            return;
        }
        // A selection-menu request does nothing while the menu shows.
        if (pilotItf.names.quitRequest != 0) {
            // With both flags cleared this is a real exit: wTarzanDestroy then unloads the
            // resources, which a restart would keep.
            restartWorld = false;
            selectOnEntry = false;
            mission::enterFadeOut(*this);
        }
    }
    mission::runFadeOut(*this);
}

// Second stage: lays out the chosen level from its view, boundary and images, builds the craft,
// then starts the log entry. It runs on each entry without a menu, or once the menu has given a
// level.
void Zelvane::wTarzanInit2() {
    using namespace tarzan;
    WorldValues& w = worldValues();
    const int level = w.tarzanLevel;
    if (!validLevel(level)) {
        invalidLevel(*this, level);
    }
    const LevelView& v = levelViews()[static_cast<std::size_t>(level)];
    w.viewX = v.centreX;
    w.viewY = v.centreY;
    w.viewZoom = v.zoom;
    if (level >= 1) {
        w.tarzanStage = -1;
    }
    w.viewMoveMode = 0;
    if (level >= 2) {
        w.viewMoveTime = 0.5;
    }
    placeView(view, v, w.viewX, w.viewY, w.viewZoom);

    mission::readBoundary(*this, v.boundary, "wTarzanInit: Unable to load boundary init file.");

    for (const SlotImage& image : kSceneImages) {
        imageManager.setImage(image.slot, image.id, image.size, image.pixels);
    }
    // The same two levels get their laser origin in the builder's switch; another level with a
    // laser needs both places changed.
    if (level == 4 || level == 9) {
        imageManager.setImage(kZapperSlot, "IMAGE_LASERZAPPER", 40.0, 1098.0);
        imageManager.setTypeRotateFixedAxis(kZapperSlot, kLaserOrigin.x, kLaserOrigin.y,
                                            kLaserOffset, 0.0);
        imageManager.setImage(kLaserSlot, "IMAGE_REDLASER", 1.0, 128.0);
    }
    // Four pictures go into consecutive slots. The builder hands the first three to the kinetic,
    // potential and total bars by adding 0, 1 and 2 to the same base.
    for (int i = 0; i < 4; ++i) {
        imageManager.setScreenImageXY(kKineticBarSlot + i, kBarImages[i], 1.0, 64.0, 1.0, 64.0);
    }
    for (std::size_t i = 0; i < w.dots.size(); ++i) {
        w.dots[i] = Tarn::getImage(kDotImages[i]);
    }

    wTarzanCraftHardCode();
    // Set after the builder has returned; wTarzanDestroy releases the builder's objects only when
    // this is on, so leaving from the menu skips them.
    w.secondStageRan = true;

    w.explosions.clear();
    for (int i = 0; i < 8; ++i) {
        w.explosions.push_back(std::make_unique<Explosion>());
    }
    w.tokenBadge->initTwinkle(&random);

    mission::writeFrameDefaults(*this);

    locRecorder.setUp(&view, mouse, &keyState);

    const bool tagChanged = mileStone.setParseTimeTag(kUpdatePilotEvent, simpleItf.timeTag);
    mileStone.writeLocData();

    keyManager.createLogEntryStart(kWorld, level, 0, true);
    // The parsed text is logged only when its time tag differs from the stored one, so replaying
    // with an unchanged file does not add the same text, or its parse error, again.
    if (tagChanged) {
        int mask = 0;
        keyManager.checkFileToLog(simpleItf.parsedText(), mask);
        keyManager.createLogEntryParseCode(simpleItf.timeTag, simpleItf.parsedText(), 1, &mask);
        if (!parseOk) {
            keyManager.createLogEntryParseError();
        }
    }
    tarzanWorldSetUp = 0;
    worldLive = true;
}

// Copies the level's table rows into the arrays of WorldValues, then builds the craft from those
// arrays. One numbering runs through it: mass 0 is the hand and mass j is ring j, so ring arrays
// have an entry 0 that belongs to the hand.
void Zelvane::wTarzanCraftHardCode() {
    using namespace tarzan;
    WorldValues& w = worldValues();
    PilotItfBlock& block = pilotItf.blocks[0];
    block.commands[kBuoyancyReal] = 0.0;
    block.commands[kWobbleReal] = kWobbleStart;
    w.balloonWobbleFed = false;
    w.aimValid = false;
    w.goalReached = false;
    w.armUp = w.armDown = w.armLeft = w.armRight = false;
    w.releaseButtonLatch = false;
    w.waveCount = w.encoderCount = w.barCount = w.extraSpringCount = w.bubbleCount = 0;

    const int level = w.tarzanLevel;
    // The check comes before the level indexes any table; the failing path does not return.
    if (!validLevel(level)) {
        invalidLevel(*this, level);
    }
    const std::size_t L = static_cast<std::size_t>(level);
    const LevelCounts& counts = levelCounts()[L];
    w.handCount = 1;
    w.ringCount = counts.rings;
    w.netCount = counts.nets;
    w.barCount = counts.bars;
    w.waveCount = counts.waves;
    w.encoderCount = counts.encoders;
    w.bubbleCount = counts.stations;
    w.extraSpringCount = counts.extraSprings;
    // Same sums as massCountOf and springCountOf, written out on the stored counts.
    w.massCount = w.handCount + w.ringCount;
    w.springCount = 2 * w.netCount + w.extraSpringCount;

    // The arrays with their start values.
    const std::size_t hands = static_cast<std::size_t>(w.handCount);
    const std::size_t masses = static_cast<std::size_t>(w.massCount);
    w.handActive.assign(hands, 0);
    w.handFlying.assign(hands, 0);
    w.handHold.assign(hands, -1);
    w.handBalloon.assign(hands, 0);
    w.handBuoyancyFactor.assign(hands, 1.0);
    w.handBalloonRadius.assign(hands, 1.0);
    for (auto* values : {&w.handVx, &w.handVy, &w.handAx, &w.handAy, &w.releaseX, &w.releaseVx}) {
        values->assign(hands, 0.0);
    }
    w.massCatchable.assign(masses, 0);
    w.ringInside.assign(hands, std::vector<unsigned char>(masses, 0));
    w.massKg.assign(masses, 1.0);
    w.massRadius.assign(masses, 0.5);
    w.massX.assign(masses, 0.0);
    w.massY.assign(masses, 0.0);
    w.ringCatchBox.assign(masses, 0.0);
    w.ringCatchRadiusSq.assign(masses, 0.0);
    w.ringCatchKind.assign(masses, 0);
    w.nets.clear();
    for (int n = 0; n < w.netCount; ++n) {
        w.nets.push_back(std::make_unique<Catcher>());
    }
    w.netPrevSide.assign(static_cast<std::size_t>(w.netCount), 0.0);
    w.netInSpan.assign(static_cast<std::size_t>(w.netCount), 0);
    consoleLine("nSprings = " + std::to_string(w.springCount));
    w.waves.clear();
    for (int i = 0; i < w.waveCount; ++i) {
        auto wave = std::make_unique<Wave>();
        wave->initTools(&view);
        wave->shown = true;
        w.waves.push_back(std::move(wave));
    }
    w.encoders.clear();
    for (int i = 0; i < w.encoderCount; ++i) {
        w.encoders.push_back(std::make_unique<Encoder>());
    }
    const std::size_t stations = static_cast<std::size_t>(w.bubbleCount);
    w.bubbleX.assign(stations, 0.0);
    w.bubbleY.assign(stations, 0.0);
    w.bubbleSize.assign(stations, 0.0);
    const std::size_t bars = static_cast<std::size_t>(w.barCount);
    for (auto* values :
         {&w.barStartX, &w.barStartY, &w.barEndX, &w.barEndY, &w.barDirX, &w.barDirY}) {
        values->assign(bars, 0.0);
    }
    w.barPrevSide.assign(bars, kUnset);
    w.barChannel.assign(bars, kBarByte);
    w.barMass.assign(bars, 0);

    Billboard& board1 = billboards[1];
    Billboard& board2 = billboards[2];
    // Labels are appended to the boards, so without the reset those of an earlier level would stay
    // and shift the label numbers the cycles use.
    board1.reset();
    board2.reset();
    w.cryBillboard = 1;
    w.scoreMode = 1;
    w.billboardsFollowView = false;
    w.levelTitle = "";
    w.titleShown = true;
    w.selectedRing = -1;

    // The level's block: the hand.
    w.massKg[0] = kHandMass;
    w.massRadius[0] = kHandRadius;
    w.handActive[0] = 1;
    w.handFlying[0] = 1;
    const PropsRow& props = levelProps()[L];
    if (props.balloonHand) {
        w.handBalloon[0] = 1;
        w.handBalloonRadius[0] = kBalloonRadius;
        w.handBuoyancyFactor[0] = 1.0;
    }
    w.massX[0] = counts.handStart.x;
    w.massY[0] = counts.handStart.y;
    // The rings; the stations take their ring's position.
    const std::vector<RingRow>& rings = levelRings()[L];
    for (int i = 0; i < w.ringCount; ++i) {
        const std::size_t j = static_cast<std::size_t>(i + 1);
        const RingRow& ring = rings[static_cast<std::size_t>(i)];
        w.massKg[j] = kRingMass;
        w.massRadius[j] = kRingRadius;
        w.massCatchable[j] = 1;
        w.ringCatchKind[j] = -1;
        w.ringCatchBox[j] = ring.catchRadius;
        // Stored squared so the catch test can compare squared distances without a root; a radius
        // of 6 becomes 36.
        w.ringCatchRadiusSq[j] = ring.catchRadius * ring.catchRadius;
        w.massX[j] = ring.at.x;
        w.massY[j] = ring.at.y;
    }
    for (std::size_t s = 0; s < stations; ++s) {
        const StationRow& station = props.stations[s];
        // Reads the positions filled by the ring loop, so it has to run after it. In level 9 the
        // first station lands on ring 1 at (7, 10).
        w.bubbleX[s] = w.massX[static_cast<std::size_t>(station.ring)];
        w.bubbleY[s] = w.massY[static_cast<std::size_t>(station.ring)];
        w.bubbleSize[s] = station.size;
    }
    // The bar.
    for (std::size_t k = 0; k < bars; ++k) {
        w.barStartX[k] = props.bars[k].from.x;
        w.barStartY[k] = props.bars[k].from.y;
        w.barEndX[k] = props.bars[k].to.x;
        w.barEndY[k] = props.bars[k].to.y;
        w.barChannel[k] = kBarByte;
        w.barMass[k] = 0;
    }
    // The net.
    const NetRow& netRow = levelNets()[L];
    w.netAnchorDots = netRow.anchorDots;
    for (auto& net : w.nets) {
        net->setEndPoints(netRow.anchor1.x, netRow.anchor1.y, netRow.anchor2.x, netRow.anchor2.y);
        net->setSpringInfo("IMAGE_SPRINGR", 128, 32, true, 8.0, 0.8, 1.2);
    }
    // The energy reference and the bar-graph boxes.
    const EnergyRow& energy = levelEnergy()[L];
    // A level without a layout leaves the boxes as they are, and its bars stay hidden as
    // wTarzanInit set them.
    if (energy.laidOut) {
        w.energyRefHeight = energy.refHeight;
        w.energyBarsShown = energy.barsShown;
        w.barInset = energy.inset;
        const Box boxes[3] = {energy.kinetic, energy.potential, energy.total};
        for (int b = 0; b < 3; ++b) {
            BarGraph& bar = *w.bars[b];
            bar.setLocFrac(boxes[b].x0, boxes[b].x1, boxes[b].y0, boxes[b].y1);
            bar.setLims(0.0, 1.0);
            bar.setBarImageIdx(kKineticBarSlot + b);
        }
    }
    // The waves.
    for (std::size_t i = 0; i < w.waves.size(); ++i) {
        Wave& wave = *w.waves[i];
        const WaveRow& row = props.waves[i];
        wave.setDomain(row.from.x, row.from.y, row.to.x, row.to.y, kWaveWidth);
        for (int m = 0; m < 3; ++m) {
            wave.setFourierMode(m + 1, kWaveFrequencies[m], kWaveDisplacements[m], 0.0);
        }
    }
    // The level-logic start values: every level starts from cleared switches and remembered
    // values, then takes its own.
    w.barrierShown = false;
    w.laserOriginX = w.laserOriginY = 0.0;
    w.zapOn = w.laserBeam = false;
    w.holdingRing1 = w.pumpArmed = w.bungeeArmed = false;
    w.ring2Effect = w.ring3Effect = w.ring4Effect = w.ring5Effect = false;
    w.ring2State = w.ring3State = w.ring4State = w.ring5State = w.pumpState = w.bungeeState = 0;
    for (bool& pending : w.fireworkPending) {
        pending = false;
    }
    for (double& value : w.remembered) {
        value = kUnset;
    }
    w.coachSet = w.coachGo = w.coachHint = w.coachLast = false;
    w.levelSwitch = false;
    w.beamPhase = 0.0;
    // Runs after the general reset above, so a case only has to give what differs from it. Values
    // a level needs at the start belong here and not earlier, where the reset would wipe them.
    switch (level) {
    case 4:
    case 9:
        w.zapOn = false;
        w.holdingRing1 = w.pumpArmed = w.ring2Effect = w.ring3Effect = false;
        for (bool& pending : w.fireworkPending) {
            pending = false;
        }
        w.ring2State = w.ring3State = w.pumpState = 0;
        w.remembered[0] = w.remembered[1] = kUnset;
        if (level == 9) {
            w.remembered[2] = w.remembered[3] = -10.1;
        }
        w.laserOriginX = kLaserOrigin.x;
        w.laserOriginY = kLaserOrigin.y;
        w.barrierShown = true;
        break;
    case 1:
        w.coachSet = w.coachGo = w.coachHint = w.coachLast = false;
        w.barrierShown = false;
        break;
    case 5:
    case 8:
        w.levelSwitch = false;
        break;
    case 6:
    case 7:
        w.remembered[0] = -1.0;
        // wTarzanInit switches both off; of the levels built here, 6 and 7 are the ones that turn
        // them on.
        w.zapperA = true;
        w.zapperB = true;
        w.beamPhase = 0.0;
        break;
    case 10:
        w.ring2Effect = w.ring3Effect = w.bungeeArmed = false;
        w.remembered[4] = w.remembered[5] = 0.0;
        w.remembered[6] = w.remembered[7] = kUnset;
        break;
    default:
        break;
    }
    // The cry, score and hint positions.
    const CryRow& cry = levelCries()[L];
    w.cryBillboard = cry.cryBoard;
    w.scoreMode = cry.scoreMode;
    if (cry.hasCry) {
        w.cryX = cry.cry.x;
        w.cryY = cry.cry.y;
    }
    if (cry.hasCry2) {
        w.cry2X = cry.cry2.x;
        w.cry2Y = cry.cry2.y;
    }
    if (cry.hasHints) {
        w.hint1X = cry.hint1.x;
        w.hint1Y = cry.hint1.y;
        w.hint2X = cry.hint2.x;
        w.hint2Y = cry.hint2.y;
    }
    if (cry.hasCry3) {
        w.cry3X = cry.cry3.x;
        w.cry3Y = cry.cry3.y;
    }
    // The billboard labels.
    const LevelTexts& texts = levelTexts()[L];
    // Board 2 is chosen by the number 2 and anything else goes to board 1. The labels must go in
    // before the cycles, in table order, since a cycle names its labels by number.
    for (const LabelRow& label : texts.labels) {
        Billboard& board = label.board == 2 ? board2 : board1;
        board.addToMessage(label.text, label.font, 0, label.at.x, label.at.y, label.scale);
    }
    for (const CycleRow& stage : texts.cycles) {
        Billboard& board = stage.board == 2 ? board2 : board1;
        board.addToCycle(stage.first, stage.last, stage.duration);
    }
    // A level that does not follow the view leaves the boards untied, so an earlier level's (or
    // world's) link to the zoom does not carry over into its texts.
    for (Billboard* board : {&board1, &board2}) {
        board->screenCoordinates = 0;
        board->view = texts.followView ? &view : nullptr;
        board->baseZoom = texts.followView ? 0.9 : 1.0;
        board->scaleWithZoom = texts.followView;
    }
    w.billboardsFollowView = texts.followView;
    w.tarzanBest = mileStone.getLocDScore(level);
    // The tokens.
    for (const TokenRow& token : levelTokens()[L]) {
        const double v = level == 10 ? static_cast<double>(random.floatRange(-1.0f, 1.0f))
                                     : 2.0 * static_cast<double>(random.uniform()) - 1.0;
        // Pushes the draw away from zero so that a token always turns at a size of at least 1, in
        // either direction: 0.3 becomes 1.3, -0.3 becomes -1.3 and exactly 0 becomes -1.
        const double rate = v > 0.0 ? v + 1.0 : v - 1.0;
        w.tokenBadge->setToken(token.j, token.at.x, token.at.y, kTokenRadius, rate);
        // The token is given its place first and switched off after, so it keeps a position
        // although it starts inactive.
        if (!token.active) {
            w.tokenBadge->tokens[static_cast<std::size_t>(token.j)].active = false;
        }
    }
    w.levelTitle = texts.title;
    w.levelHint = tarzan::levelHint(level, gamepadType);
    w.selectedRing = counts.selectedRing;
    // The encoders, on rings 1 to 3.
    for (int k = 0; k < w.encoderCount; ++k) {
        Encoder& encoder = *w.encoders[static_cast<std::size_t>(k)];
        const std::size_t ring = static_cast<std::size_t>(k + 1);
        encoder.setImages(&imageManager);
        encoder.setReference(w.massX[ring], w.massY[ring], 0.0, 0.0, 0.0, 0.0);
        encoder.selected = false;
        encoder.setArm(12.0, 0.963, 1.0);
    }

    // The craft.
    TinkerToy& craft = mission::makeCraft(*this);
    // From here the order is fixed by the craft: the number of masses, the masses themselves, the
    // body made of them, and then the end of the definition. Springs and constraints refer to the
    // finished masses.
    w.activeHand = 0;
    craft.setNumberOfMasses(w.massCount);
    const double handRadius = w.massRadius[0];
    craft.defineMass(0, "IMAGE_POKEY", true, w.massKg[0], w.massX[0], w.massY[0], handRadius, 64.0,
                     2.0 * handRadius);
    if (w.handBalloon[0] != 0) {
        // With a factor of 1 the force equals the hand's weight, its mass times gravity, so the
        // balloon's scale follows a change of either.
        craft.setBalloonParams(0, "IMAGE_BUBBLE1", kBuoyancyReal,
                               w.handBuoyancyFactor[0] * w.massKg[0] * w.tarzanGravity,
                               w.handBalloonRadius[0], 128.0);
        craft.setBalloonWobbleDat(0, kWobbleReal, 0.05,
                                  6.28 * static_cast<double>(random.uniform()));
        w.balloonWobbleFed = true;
    }
    for (int j = 1; j <= w.ringCount; ++j) {
        const std::size_t m = static_cast<std::size_t>(j);
        craft.defineMass(j, "IMAGE_WRB", false, w.massKg[m], w.massX[m], w.massY[m],
                         w.massRadius[m], 64.0, 2.0 * w.massRadius[m]);
        craft.setMassAuxImage(j, "IMAGE_WBR", 64.0, 2.0 * w.massRadius[m]);
        // The chosen ring shows its second picture, which was set just above. It is also the first
        // target, and the recorder starts with it as both last and selected point.
        if (j == w.selectedRing) {
            craft.setMassImageIdx(j, TinkerToy::auxImageSlot);
            w.targetX = w.massX[m];
            w.targetY = w.massY[m];
            locRecorder.lastX = locRecorder.selectedX = w.targetX;
            locRecorder.lastY = locRecorder.selectedY = w.targetY;
        }
    }
    // One body spans all the masses; the last index is inclusive, hence the minus 1.
    const int first[] = {0};
    const int last[] = {w.massCount - 1};
    craft.defineBodies(1, first, last);
    craft.finishDefinition();

    // Records which rings the hand is already inside at the start. A distance equal to the radius
    // counts as outside. In level 3 the hand at (3, 25) is 36 and 23 m from ring 3, 1825 squared
    // against 36, so it starts outside. The hand itself is excluded.
    for (int h = 0; h < w.handCount; ++h) {
        const std::size_t hh = static_cast<std::size_t>(h);
        for (int j = 0; j < w.massCount; ++j) {
            const std::size_t m = static_cast<std::size_t>(j);
            const double dx = w.massX[m] - w.massX[hh];
            const double dy = w.massY[m] - w.massY[hh];
            w.ringInside[hh][m] =
                j != h && w.massCatchable[m] != 0 && dx * dx + dy * dy < w.ringCatchRadiusSq[m] ? 1
                                                                                                : 0;
        }
    }

    if (w.springCount > 0) {
        craft.setNumberOfSprings(w.springCount);
        // The nets own the first two springs each and are set up further down; this loop gives a
        // picture to the extra ones after them. In level 10 that is spring 2 alone, which is
        // attached at the very end.
        for (int s = 2 * w.netCount; s < w.springCount; ++s) {
            craft.setSpringImg(s, "IMAGE_SPRINGC", 128, 32, true, 1.0);
        }
    }

    // Room for the hand's rod at 0, the ring slots from 1 and the bars after them. The rod is
    // defined between the hand and ring 1 but starts inactive, since the hand holds nothing yet.
    craft.setNumberOfConstraints(w.massCount + w.ringCount + w.barCount, 0);
    craft.setConstraintConstLength(0, 0, 1);
    craft.setConstraintImage(0, "IMAGE_RODB", 64, 28);
    craft.deactivateConstraint(0);
    w.handHold[0] = -1;
    for (int i = 0; i < w.ringCount; ++i) {
        // Two slots at right angles (1.5708 is a quarter turn in radians) together hold a ring
        // still in x and y. The third ring, i = 2, takes constraints 5 and 6 on mass 3. One
        // command byte switches them all.
        craft.setConstraintSlotSwitched(1 + 2 * i, 1 + i, 0.0, kRingByte);
        craft.setConstraintSlotSwitched(2 + 2 * i, 1 + i, 1.5708, kRingByte);
    }
    for (int k = 0; k < w.barCount; ++k) {
        const std::size_t b = static_cast<std::size_t>(k);
        const double dx = w.barEndX[b] - w.barStartX[b];
        const double dy = w.barEndY[b] - w.barStartY[b];
        const double length = std::sqrt(dx * dx + dy * dy);
        const double angle = std::atan2(dy, dx);
        // Divided by the squared length so that the dot product with an offset from the bar's
        // start gives the fraction along it. The bar of level 10 is 54 m long, so the x part is 1
        // / 54, and a point 27 m along gives 0.5. Start and end must differ, or this divides by
        // zero.
        w.barDirX[b] = dx / (length * length);
        w.barDirY[b] = dy / (length * length);
        w.barPrevSide[b] = kUnset;
        std::ostringstream line;
        line << "Slot Data " << k << "   center = " << 0.5 * (w.barStartX[b] + w.barEndX[b]) << ", "
             << 0.5 * (w.barStartY[b] + w.barEndY[b]) << ";  angle = " << angle
             << "; length = " << length;
        consoleLine(line.str());
        // The bars follow the ring slots: in level 10 the bar is number 1 + 10 + 0 = 11, the last
        // of 12. Its byte is cleared below, so the slot starts switched off.
        craft.setConstraintSlotSwitched(1 + 2 * w.ringCount + k, w.barMass[b], angle,
                                        w.barChannel[b]);
        block.commandFlags[w.barChannel[b]] = 0;
    }

    craft.setGravity(-w.tarzanGravity);
    block.sensors[kMassSensor] = kMassSensorValue;
    // Closes the ring slots from the start, so the rings do not fall under the gravity just set.
    block.commandFlags[kRingByte] = 1;

    // Net k takes springs 2k and 2k + 1 and the craft's address. The springs must therefore have
    // been counted out already, and the nets must not outlive the craft.
    for (int k = 0; k < w.netCount; ++k) {
        w.nets[static_cast<std::size_t>(k)]->initialize(2 * k, 2 * k + 1, &craft);
        w.netInSpan[static_cast<std::size_t>(k)] = 0;
    }
    w.parabola = std::make_unique<Parabola>();
    w.parabola->initTools(&view);
    if (level == 10) {
        craft.attachSpringFaux(2, 100.0, 12.0, 100.0, 7.0);
    }
}

// Called on entry and again after a menu choice, so it clears the old interface first. The names,
// constants and variables are declared before the parse, which needs them to read the file.
// parseOk carries the result to the rest of the game.
void Zelvane::wTarzanLoadItf() {
    tarzan::WorldValues& w = worldValues();
    SimpleItf& itf = simpleItf;
    itf.clear();
    itf.initContexts(3, kResultNames, true);
    itf.setCtxResultAliases(kResultAliases);
    itf.setActiveCtx(0);
    const std::string names[4] = {"g", "G", "m", "M"};
    const double values[4] = {w.tarzanGravity, w.tarzanGravity, kPlayerMass, kPlayerMass};
    itf.setFuncConsts(4, names, values);
    itf.setDispConsts(4, names, values);
    itf.setPblaConsts(names, values);
    // The three contexts get the same four constants as the functions and displays, but each has
    // its own variable list.
    for (int c = 0; c < 3; ++c) {
        itf.setCtxConsts(c, 4, names, values);
    }
    for (int c = 0; c < 3; ++c) {
        itf.setCtxVars(c, kContextVarCounts[c], kContextVars[c]);
    }
    itf.setFuncVars(2, "B,b");
    itf.setPblaVars("B,b");
    itf.setDispVars(2, "B,b");
    itf.maxDisplays = 2;
    itf.pilotItf = &pilotItf;
    itf.keyState = &keyState;
    parseOk = itf.parse(tarzan::kParseFile, 0, 0, true);
    consoleLine(parseOk ? "Simple Espoo interface successfully loaded."
                        : "Unable to load interface.");
}

void Zelvane::wTarzanInitMileStone() {
    MileStone::WorldProgress progress;
    progress.milestones = tarzan::eventNames();
    progress.intScores.assign(tarzan::kIntScores, 0);
    // The score list starts at 0, but the level has to begin at 1, the first level on the menu.
    progress.intScores[tarzan::kLevelScore] = 1;
    progress.realScores.assign(tarzan::kRealScores, 0.0);
    progress.fileName = tarzan::kMilestoneFile;
    progress.surveyQuestions = tarzan::surveyQuestions();
    progress.surveyMinder = [this](MileStone&, int event) { wTarzanSurveyMinder(event); };
    mileStone.enterWorld(progress);
}

// Collects the facts, lets minderDecision judge them, then saves the tally, prints the line and
// starts the survey. The sign of an event matters to the decision, while the milestones and the
// survey are looked up by its absolute value.
void Zelvane::wTarzanSurveyMinder(int event) {
    using namespace tarzan;
    const WorldValues& w = worldValues();
    MinderFacts facts;
    facts.event = event;
    facts.secondsSinceSurvey = MileStone::timeTag() - mileStone.getLocLastSurvey();
    // Drawn before the return for event 0, so each call takes a number from the generator, even
    // one that decides nothing.
    facts.u = static_cast<double>(random.uniform());
    if (event == 0) {
        return;
    }
    const int e = std::abs(event);
    facts.tally = mileStone.getLocIScore(kCrashTallyScore);
    const auto& milestones = mileStone.getMilestones();
    // The range test comes first, so an event beyond the list counts as never surveyed and does
    // not read past its end.
    facts.surveyedAtEvent = e < static_cast<int>(milestones.size()) &&
                            milestones[static_cast<std::size_t>(e)].surveys > 0;
    facts.fullMonty = w.fullMonty;
    facts.fullMontyNew = w.fullMontyNew;
    const MinderOutcome out = minderDecision(facts);
    // Saved at once, since the crash count has to survive leaving the world for the next decision
    // to add to it.
    if (out.tallyChanged) {
        mileStone.setLocIScore(kCrashTallyScore, out.tally);
        mileStone.writeLocData();
    }
    if (!out.line.empty()) {
        consoleLine(out.line);
    }
    if (out.survey == mission::SurveyAsked::Short) {
        bool workOrPlay = false;
        // One of the three question pages is drawn at random; the function sets workOrPlay when
        // the page has that question.
        const std::vector<int> questions = shortSurveyQuestions(random.intRange(1, 3), workOrPlay);
        (void)random.intRange(0, 1); // the pages' extra draw, which no page uses
        mileStone.startSurvey(e, questions, workOrPlay, MileStone::kShortSurvey);
    } else if (out.survey == mission::SurveyAsked::Full) {
        (void)random.intRange(0, 1);
        mileStone.startSurvey(e, {0, 1, 2, 3, 4, 5, 6, 7}, true, MileStone::kFullSurvey);
    }
}

void Zelvane::wTarzanDestroy() {
    tarzan::WorldValues& w = worldValues();
    consoleLine("Entering wTarzanDestroy");
    // A restart keeps the resource group in memory. On a real exit it is unloaded, and mustLoad
    // records that it has to be loaded again.
    if (!restartWorld) {
        Tarn::env().getResourceManager()->unloadResourceGroup(tarzan::kGroup);
        mustLoad = true;
        consoleLine("Unloading Tarzan resources");
    }
    if (w.secondStageRan) {
        // What the craft builder made; the catchers, waves and encoders go before the craft
        // they were handed.
        w.nets.clear();
        w.waves.clear();
        w.encoders.clear();
        w.parabola.reset();
        for (auto* bytes :
             {&w.handActive, &w.handFlying, &w.handBalloon, &w.massCatchable, &w.netInSpan}) {
            // clear alone keeps the capacity, so the request to shrink follows to give the memory
            // back.
            bytes->clear();
            bytes->shrink_to_fit();
        }
        w.ringInside.clear();
        w.ringInside.shrink_to_fit();
        w.explosions.clear();
        w.secondStageRan = false;
    }
    // The craft (it points into the block) and its list, then the block with the craft count 0;
    // freed whatever ran, since Init made the block.
    if (crafts != nullptr) {
        // The loop needs the craft count, which is therefore set to 0 only after the crafts are
        // gone.
        for (int i = 0; i < pilotItf.craftCount; ++i) {
            delete crafts[i];
        }
        delete[] crafts;
        crafts = nullptr;
    }
    delete[] pilotItf.blocks;
    pilotItf.blocks = nullptr;
    pilotItf.craftCount = 0;
    delete[] pilotItf.plots;
    pilotItf.plots = nullptr;
    pilotItf.plotCount = 0;
    w.tokenBadge.reset();
    w.levelMenu.reset();
    w.tarzanMenuActive = false;
    for (auto& bar : w.bars) {
        bar.reset();
    }
    w.itfValues.reset();
    consoleLine("Lag");
    boundary.clear();
    consoleLine("Bag");
    if (locRecorder.isFileOpen()) {
        locRecorder.close();
    }
    soundPlayer.stopAll();
    worldLive = false;
    consoleLine("Leaving wTarzanDestroy");
}
