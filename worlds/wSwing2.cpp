// Swingline, world 12 (worlds/wSwing2.h): the level table and menu, the views, the design values,
// the interface loader, the milestones and the survey minder, and the world's set-up on the
// mission frame: Init with its level submenu, the level step, the second-stage init and Destroy.
#include "worlds/wSwing2.h"

#include "framework/Environment.h"
#include "framework/ResourceManager.h"
#include "game/Console.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "toolkit/DataPlot.h"
#include "toolkit/Random.h"

#include <algorithm>
#include <cmath>

namespace swing2 {

namespace {

// The range is tested before the index, so -1 or an event past the end of a short or empty list
// counts as not achieved instead of reading outside the vector.
bool achieved(const std::vector<int>& counts, int event) {
    return event >= 0 && static_cast<std::size_t>(event) < counts.size() &&
           counts[static_cast<std::size_t>(event)] > 0;
}

// The same guard as in achieved, but it gives the count itself; an event outside the list reads as
// 0. The survey minder sums surveys through it.
int countOf(const std::vector<int>& counts, int event) {
    return event >= 0 && static_cast<std::size_t>(event) < counts.size()
               ? counts[static_cast<std::size_t>(event)]
               : 0;
}

struct LevelRow {
    const char* text;
    int enabledBy; // the event that enables it, -1 always
    const char* boundary;
};
// The row index is the level number, so the rows must stay in level order. Glide and Bona Fide
// both open on SuccessLvl3, so Bona Fide doesn't wait for a success in Glide.
constexpr LevelRow kLevelRows[kLevels] = {
    {"0. Practice", -1, "res/brachiate/boundarySwing.bnd"},
    {"1. Slide", -1, "res/brachiate/boundarySwingEly.bnd"},
    {"2. Hide", SuccessLvl1, "res/brachiate/boundarySwingEly.bnd"},
    {"3. Stride", SuccessLvl2, "res/brachiate/boundarySwing3.bnd"},
    {"4. Glide", SuccessLvl3, "res/brachiate/boundarySwing4.bnd"},
    {"5. Bona Fide", SuccessLvl3, "res/brachiate/boundarySwing5.bnd"},
};

} // namespace

bool isLevel(int level) {
    return level >= 0 && level < kLevels;
}

// The position in this list is the event number under which the milestone record keeps its counts:
// 0 is PracticeWork, 1 to 12 are the SuccessLvl names, 13 is HideLvlCrash and 23 is UpdatePilot.
// Inserting or moving a name shifts the later ones away from the event constants. The list is
// built once, at the first call.
const std::vector<std::string>& eventNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n = {"PracticeWork"};
        for (int i = 1; i <= 12; ++i) {
            n.push_back("SuccessLvl" + std::to_string(i));
        }
        for (const char* name :
             {"HideLvlCrash", "HideLvlTimeZap", "HideLvlLowErgZap", "MatchLvlDeathBelt2",
              "MatchLvlDeathBelt3", "FullLvlDeathDeadEnd", "FullLvlDeathBelt2bOr3b",
              "FullLvlDeathBelt1", "IPendLvlDeathObstacle", "IPendLvlDeathOther", "UpdatePilot"}) {
            n.emplace_back(name);
        }
        return n;
    }();
    return names;
}

// A level outside the table takes row 0. The level comes from a saved score, so this keeps a stray
// value from indexing past the rows.
const char* boundaryFile(int level) {
    return kLevelRows[isLevel(level) ? level : 0].boundary;
}

bool levelEnabled(int level, const std::vector<int>& counts) {
    if (!isLevel(level)) {
        return false;
    }
    // The row names the success that opens the level: for level 3 it is SuccessLvl2, so Stride is
    // enabled once that count is above 0. A negative entry skips the counts altogether.
    const int by = kLevelRows[level].enabledBy;
    return by < 0 || achieved(counts, by);
}

// The level number doubles as an event number here: level 0 looks up PracticeWork and level 3
// looks up SuccessLvl3. The result -1 means no badge, and levelMenu skips it.
int badgeSlot(int level, const std::vector<int>& counts) {
    if (!isLevel(level) || !achieved(counts, level)) {
        return -1;
    }
    return level == Practice ? kCircleSlot : kCheckSlot;
}

// Keeps the menu's starting selection inside the list when the saved level is out of range. It
// doesn't ask whether the level is enabled.
int elementOf(int level) {
    return isLevel(level) ? level : 0;
}

mission::LevelMenu levelMenu(const std::vector<int>& counts) {
    mission::LevelCategory levels;
    levels.heading = "Level:";
    for (int l = 0; l < kLevels; ++l) {
        levels.choices.push_back({kLevelRows[l].text, l, levelEnabled(l, counts)});
    }
    levels.columnX = 0.22;
    levels.cursorX = 0.05;
    levels.scoreIndex = kLevelScore;
    mission::LevelMenu menu;
    menu.categories = {levels};
    menu.cursorImage = kCursorSlot;
    menu.lengths = {3.0f, 0.5f};
    // The counts are captured by value because the menu keeps this function after the caller's
    // vector is gone; Init builds that vector inside a block. A capture by reference would dangle.
    menu.badges = [counts](Submenu& submenu) {
        for (int l = 0; l < kLevels; ++l) {
            const int slot = badgeSlot(l, counts);
            if (slot >= 0) {
                submenu.addBadge(0, l, slot, 0.22, 0.22, 0.6, 0.8);
            }
        }
    };
    return menu;
}

// Slide, Hide and BonaFide share one setting; Stride and Glide differ from Practice only in the
// fifth and seventh values. Any other level gives no setting, and Init2 then leaves the view as it
// was.
std::optional<ViewSetting> viewFor(int level) {
    switch (level) {
    case Practice:
        return ViewSetting{137.0, 3.3, -18.5, 435.4, 4.5, 147.0, 40.0};
    case Slide:
    case Hide:
    case BonaFide:
        return ViewSetting{78.0, -10.0, -18.5, 435.4, 9.14, 147.0, 70.0};
    case Stride:
    case Glide:
        return ViewSetting{137.0, 3.3, -18.5, 435.4, 9.14, 147.0, 130.0};
    default:
        return std::nullopt;
    }
}

double Design::total() const {
    // The first operand is widened before the additions, so the whole sum runs in double and isn't
    // rounded to float on the way.
    return static_cast<double>(mS) + static_cast<double>(mP) + static_cast<double>(mM) + mD + mH;
}

// Each of the three masses is 1 plus three times a uniform draw, so a draw of 0.5 gives 2.5. The
// draws are taken in the order mP, mS, mM; changing that order gives other masses for the same
// random sequence. The rest of the design keeps its defaults.
Design drawDesign(Random& random) {
    Design d;
    d.mP = random.uniform() * 3.0f + 1.0f;
    d.mS = random.uniform() * 3.0f + 1.0f;
    d.mM = random.uniform() * 3.0f + 1.0f;
    return d;
}

Constants sectionConstants(const Design& d) {
    const double P = d.mP;
    const double S = d.mS;
    const double M = d.mM;
    const double total = d.total();
    // Names and values are parallel lists of 26 entries, matched by position. loadInterface passes
    // the count of the names for both, so a name added without its value would make the reader run
    // past the values. Each mass is listed in several letter cases, so that a formula may spell it
    // in any of them.
    return {{"g",  "LPM", "LMP", "mP", "mS", "mM", "m",  "G",  "Mp", "mp", "MP", "Ms", "ms",
             "MS", "Mm",  "mm",  "MM", "M",  "mH", "Mh", "MH", "mh", "mD", "Md", "MD", "md"},
            {kGravity, 4.0, 4.0, P, S,     M,    total, kGravity, P,    P,    P,    S,    S,
             S,        M,   M,   M, total, d.mH, d.mH,  d.mH,     d.mH, d.mD, d.mD, d.mD, d.mD}};
}

Constants contextConstants(const Design& d) {
    const double P = d.mP;
    const double S = d.mS;
    const double M = d.mM;
    const double total = d.total();
    // The same pairing by position, with 22 entries: the masses and the total without gravity and
    // the two lengths, so those names aren't given to the context as constants.
    return {{"mP", "Mp", "MP", "mp", "mS", "Ms", "MS", "ms", "mM", "Mm", "MM",
             "mm", "mH", "Mh", "MH", "mh", "mD", "Md", "MD", "md", "M",  "m"},
            {P, P,    P,    P,    S,    S,    S,    S,    M,    M,     M,
             M, d.mH, d.mH, d.mH, d.mH, d.mD, d.mD, d.mD, d.mD, total, total}};
}

// kVariableCount is passed along with this list and must equal its number of names, 38. The code
// that supplies the values must keep this order too, since the names carry no other link to them.
const char* const kVariableList =
    "xP,yP,vPx,vPy,xS,yS,xM,yM,vMx,vMy,vB1,vB2,vB3,xp,yp,vpx,vpX,vpy,vpY,xs,ys,xm,ym,vmx,vmX,vmy,"
    "vmY,vb1,vb2,vb3,xD,yD,xH,yH,xd,yd,xh,yh";
const char* const kContextList = "xP,yP,xS,yS,xM,yM,xp,yp,xs,ys,xm,ym";

// The order must match kContextList: six coordinates for the upper-case names, then the same six
// again for the lower-case ones, twelve in all.
std::array<double, kContextCount> contextValues(const Design& d) {
    return {d.P.x, d.P.y, d.S.x, d.S.y, d.M.x, d.M.y, d.P.x, d.P.y, d.S.x, d.S.y, d.M.x, d.M.y};
}

bool loadInterface(SimpleItf& itf, const Design& d, PilotItf* pilot, KeyState* keys) {
    // Clearing comes first because the same interface object is loaded again when a level is
    // chosen in the menu. Constants, variables and expected inputs are then declared before the
    // parse, which needs them to resolve the names in the file.
    itf.clear();
    itf.initContexts(1, kContextResults, true);
    itf.setActiveCtx(0);
    const Constants section = sectionConstants(d);
    const int n = static_cast<int>(section.names.size());
    itf.setFuncConsts(n, section.names.data(), section.values.data());
    itf.setTrigConsts(n, section.names.data(), section.values.data());
    itf.setDispConsts(n, section.names.data(), section.values.data());
    const Constants context = contextConstants(d);
    itf.setCtxConsts(0, static_cast<int>(context.names.size()), context.names.data(),
                     context.values.data());
    itf.setVars(1, "None");
    itf.setFuncVars(kVariableCount, kVariableList);
    itf.setTrigVars(kVariableCount, kVariableList);
    itf.setDispVars(kVariableCount, kVariableList);
    itf.setCtxVars(0, kContextCount, kContextList);
    itf.maxDisplays = 4;
    // Only the addresses are kept, so the pilot interface and the key state must live as long as
    // the interface uses them.
    itf.pilotItf = pilot;
    itf.keyState = keys;
    // Enter and the right trigger move the grab to a category of value 1 or 0, wherever the file
    // lists it.
    itf.expectCategoryValues(kGrabInput, {{kGrabHold, "hold the line"}, {kGrabOpen, "let go"}});
    const bool parsed = itf.parse(kParseFile, 0, 1, true);
    consoleLine(parsed ? "Simple Swing2 interface successfully loaded."
                       : "Unable to load interface.");
    return parsed;
}

// Decides without touching the milestone record: the caller gathers the facts, passes a copy of
// the integer scores as counters, then stores the changed counter and starts the survey itself.
MinderDecision minderDecision(int event, const MinderFacts& facts, std::vector<int>& counters,
                              Random& random) {
    MinderDecision decision;
    // On the first play nothing is asked. The return comes before the random draw and before any
    // counter moves, so that play leaves both as they were.
    if (facts.plays == 1) {
        return decision;
    }
    // One draw serves whichever test below applies, and it is taken even for events that can't
    // lead to a survey.
    const float u = random.uniform();
    const int T = facts.secondsSinceSurvey;
    const auto S = [&facts](int e) { return countOf(facts.surveys, e); };
    if (event >= SuccessLvl2 && event <= SuccessLvl5) {
        // A success not yet surveyed gets a full survey with a chance of 0.85: a draw of 0.5 gives
        // one, while 0.9 gives none and prints no line. Once surveyed, it gets at most a short
        // one, with a chance of 0.1 and only after more than 500 seconds.
        if (S(event) == 0) {
            decision.survey = u < 0.85f ? Survey::Full : Survey::None;
        } else if (T > 500 && u < 0.1f) {
            decision.survey = Survey::Short;
        } else {
            decision.noSurveyLine = true;
        }
        return decision;
    }
    // Events from first to last share one counter, stored as an integer score at index counter.
    // The sum of earlier surveys runs from first to surveyLast, which may reach beyond last.
    struct Family {
        int first, last, counter;
        std::array<int, 3> limits; // n = 0, 1, 2
        int perSurvey;             // n of 3 or more: c above perSurvey x n
        float chance;              // n = 0 and n of 3 or more
        float chanceOneTwo;        // n = 1, 2
        int surveyLast;            // the last event whose surveys count in n
    };
    // Each range relies on its events being numbered consecutively. In the last family only
    // IPendLvlDeathObstacle raises the counter, but surveys given for IPendLvlDeathOther also
    // count in n and so make the next one rarer.
    constexpr Family kFamilies[] = {
        {HideLvlCrash, HideLvlLowErgZap, 3, {3, 7, 14}, 10, 0.75f, 0.75f, HideLvlLowErgZap},
        {MatchLvlDeathBelt2,
         MatchLvlDeathBelt3,
         4,
         {2, 6, 12},
         7,
         0.75f,
         0.75f,
         MatchLvlDeathBelt3},
        {FullLvlDeathDeadEnd, FullLvlDeathBelt1, 5, {2, 6, 12}, 7, 0.75f, 0.75f, FullLvlDeathBelt1},
        {IPendLvlDeathObstacle,
         IPendLvlDeathObstacle,
         6,
         {4, 10, 16},
         7,
         0.75f,
         0.5f,
         IPendLvlDeathOther},
    };
    for (const Family& f : kFamilies) {
        if (event < f.first || event > f.last) {
            continue;
        }
        // The list is grown before the reference below is taken, since a resize may move the
        // elements and leave an earlier reference dangling. New entries start at 0.
        if (static_cast<std::size_t>(f.counter) >= counters.size()) {
            counters.resize(static_cast<std::size_t>(f.counter) + 1, 0);
        }
        int& counter = counters[static_cast<std::size_t>(f.counter)];
        // The counter rises at every matching event, whether or not a survey follows, and isn't
        // set back after one; the limits rise with n instead.
        ++counter;
        decision.counter = f.counter;
        int n = 0;
        for (int e = f.first; e <= f.surveyLast; ++e) {
            n += S(e);
        }
        const int c = counter;
        // For the Hide family with n = 0 the limit is 3, so the fourth event is the first that can
        // bring a survey; with n = 1 it is the eighth, and with n = 3 it is the 31st, as c must
        // exceed 30.
        const bool due = n < 3 ? c > f.limits[static_cast<std::size_t>(n)] : c > f.perSurvey * n;
        const float chance = n == 1 || n == 2 ? f.chanceOneTwo : f.chance;
        // All three conditions must hold together. A miss is announced only from the third survey
        // on; with n below 3 it passes silently.
        if (due && T > 500 && u < chance) {
            decision.survey = Survey::Short;
        } else if (n >= 3) {
            decision.noSurveyLine = true;
        }
        return decision;
    }
    return decision;
}

// Returns true only when the tag differs from the stored one and the record reports the change.
// Init2 uses the answer to log the interface text only when it is new.
bool recordParseTimeTag(MileStone& record, int tag) {
    bool changed = false;
    if (tag != record.getLocParseTimeTag()) {
        changed = record.setParseTimeTag(UpdatePilot, tag); // the first write
    } else {
        record.writeLocData();
    }
    // The second write finds nothing unsaved: the first is with the records, which write it, or
    // keep it waiting while its file is out of reach.
    record.writeLocData();
    return changed;
}

// One World is made at the first call and lasts as long as the program, so it carries over from
// one entry to the next. That is why Init and Destroy reset its members by hand.
World& state() {
    static World world;
    return world;
}

} // namespace swing2

// The world's own functions.

namespace {

using swing2::state;

// The world images of the second stage: slot, metres, pixels, id, and the fixed axis of the
// slots drawn turned about one.
struct SceneImage {
    int slot;
    double metres;
    double pixels;
    const char* id;
    bool axis = false;
    double axisX = 0.0;
    double axisY = 0.0;
};
// Slots missing here, such as 2, 51 to 53, 57, 58 and 63 to 68, are filled in setLevelImages. Rows
// with only four values keep axis false and are drawn without a fixed axis.
const SceneImage kSceneImages[] = {
    {0, 83.94, 1099, "IMAGE_BG_ZIP1"},
    {1, 83.94, 1099, "IMAGE_BG_ZIP2"},
    {3, 83.94, 1099, "IMAGE_BG_ZIP4"},
    {4, 83.94, 1099, "IMAGE_BG_ZIPBELT13"},
    {5, 83.94, 1099, "IMAGE_BG_ZIPBELT2"},
    {6, 8, 160, "IMAGE_WHEEL2_GP", true, 27.73, 5.96},
    {7, 8, 160, "IMAGE_WHEEL1_GP", true, 84.1, 5.96},
    {8, 8, 160, "IMAGE_WHEEL2_GP", true, 139.95, 5.96},
    {9, 8, 160, "IMAGE_WHEEL2_GP", true, 154.38, 5.96},
    {10, 8, 160, "IMAGE_WHEEL1_GP", true, 219.54, 5.96},
    {11, 8, 160, "IMAGE_WHEEL2_GP", true, 286.39, 5.96},
    {12, 8, 160, "IMAGE_WHEEL2_GP", true, 302.86, 5.96},
    {13, 8, 160, "IMAGE_WHEEL1_GP", true, 359.1, 5.96},
    {14, 8, 160, "IMAGE_WHEEL2_GP", true, 415.0, 5.96},
    {15, 480, 16, "IMAGE_BG_GRAY_16BY8"},
    {16, 100, 1024, "IMAGE_BG_ZIPLINE"},
    {17, 6, 32, "IMAGE_BG_ZIPLINESV"},
    {18, 0.5, 4, "IMAGE_BG_ZIPBELTNUB"},
    {19, 8, 160, "IMAGE_HGEAR_ORANGE", true, 144.8, 3.8},
    {20, 8.3, 160, "IMAGE_HGEAR_YELLOW", true, 150.0, 2.5},
    {21, 8, 160, "IMAGE_HGEAR_ORANGE", true, 291.3, 3.8},
    {22, 8.9, 160, "IMAGE_HGEAR_YELLOW", true, 297.5, 2.5},
    {23, 8, 160, "IMAGE_HGEAR_ORANGE", true, 421.6, 4.2},
    {24, 10, 160, "IMAGE_HGEAR_YELLOW", true, 426.17, 7.1},
    {25, 8.4, 160, "IMAGE_HGEAR_ORANGE", true, 431.7, 4.1},
    {26, 0.8, 16, "IMAGE_DOTR"},
    {27, 1, 32, "IMAGE_STARRO"},
    {28, 0.9, 7, "IMAGE_BG_ZIPBEAM"},
    {29, 16, 100, "IMAGE_BLADE2"},
    {30, 4, 118, "IMAGE_BG_FF_REDLIGHT"},
    {31, 1.8, 127, "IMAGE_FLOR1"},
    {32, 1.8, 127, "IMAGE_FLOR2"},
    {33, 1.8, 127, "IMAGE_FLOR3"},
    {34, 1.8, 127, "IMAGE_FLOR4"},
    {35, 1.8, 127, "IMAGE_FLOR5"},
    {36, 1.8, 127, "IMAGE_FLOR6"},
    {37, 1, 96.5, "IMAGE_HALOB"},
    {38, 1, 50, "IMAGE_STARW"},
    {54, 83.94, 1099, "IMAGE_BG_ZIPELYA"},
    {55, 10, 256, "IMAGE_BEAMO"},
    {56, 10, 256, "IMAGE_BEAMODOT"},
    {59, 5, 25, "IMAGE_BARRIER1"},
    {60, 83.94, 1099, "IMAGE_BG_SWINGPATHA"},
    {61, 83.94, 1099, "IMAGE_BG_SWINGPATHB"},
    {62, 83.94, 1099, "IMAGE_BG_SWINGPATHC"},
};
constexpr const char* kBarImages[] = {"IMAGE_BAR_O", "IMAGE_BAR_R", "IMAGE_BAR_G"};
// Init2 walks w.dots by its own size and indexes this list with the same counter, so the list must
// have at least as many names as w.dots has entries.
constexpr const char* kDotImages[] = {"IMAGE_DOTR", "IMAGE_DOTY", "IMAGE_DOTO",
                                      "IMAGE_DOTG", "IMAGE_DOTP", "IMAGE_DOTB"};

void setScene(ImageManager& images, const SceneImage& row) {
    images.setImage(row.slot, row.id, row.metres, row.pixels);
    if (row.axis) {
        images.setTypeRotateFixedAxis(row.slot, row.axisX, row.axisY, 0.0, 0.0);
    }
}

// The second stage's images by level.
void setLevelImages(ImageManager& images, int level) {
    for (const SceneImage& row : kSceneImages) {
        setScene(images, row);
    }
    setScene(images,
             {2, 83.94, 1099, level == swing2::Stride ? "IMAGE_BG_ZIP3A" : "IMAGE_BG_ZIP3B"});
    for (int k = 0; k < 3; ++k) {
        images.setScreenImageXY(51 + k, kBarImages[k], 1.0, 64.0, 1.0, 64.0);
    }
    // Slots 57 and 58 are set for these levels only, so whatever draws them has to depend on the
    // level as well. The same goes for slots 63 to 68 below.
    if (level == swing2::Slide || level == swing2::Hide || level == swing2::BonaFide) {
        images.setImage(57, "IMAGE_LASERZAPPER", 60.0, 1098.0);
        images.setTypeRotateFixedAxis(57, 157.202, 32.672, 1.6939890710382515, 0.0);
        images.setImage(58, "IMAGE_REDLASER", 1.0, 128.0);
    }
    if (level == swing2::Stride || level == swing2::Glide) {
        images.setImage(
            63, level == swing2::Stride ? "IMAGE_POWDERPIPE_BENTA" : "IMAGE_POWDERPIPE_BENTB", 50.0,
            1099.0);
        images.setImage(64, "IMAGE_BLADER", 2.95, 100.0);
        // Both levels use the same blade image in slot 64; only the point it turns about differs.
        if (level == swing2::Stride) {
            images.setTypeRotateFixedAxis(64, 429.72, 35.08, 0.0, 0.0);
        } else {
            images.setTypeRotateFixedAxis(64, -15.608, 33.229, 0.0, 0.0);
        }
        images.setImage(65, "IMAGE_BG_SWINGLVL4", 83.94, 1099.0);
        setScene(images, {66, 8.4, 160, "IMAGE_HGEAR_ORANGE", true, 22.318, 5.97});
    }
    if (level == swing2::BonaFide) {
        images.setImage(67, "IMAGE_BG_SWINGLVL5", 83.94, 1099.0);
        images.setImage(68, "IMAGE_BG_SWINGLVL5B", 83.94, 1099.0);
    }
}

} // namespace

void Zelvane::wSwing2Init() {
    using namespace swing2;
    World& w = state();
    initItfData();
    setWorldNames({"Swing2", "swing2"});
    w.powderArraysMade = false;
    w.tracer.reset();
    w.secondStage = false;

    wSwing2InitMileStone();
    loadWorldGroup(kGroup, "Loading Swingline resources");
    // The design must be drawn before the interface is loaded, because its masses become the
    // constants the formulas are parsed with.
    wSwing2InitRandomParams();
    wSwing2LoadItf();
    wSwing2InitMileStone();
    mileStone.addLocPlay(); // counts, tags and writes the play

    // The level starts as the one saved at the last menu choice, or 0 when the record has none.
    // Without the menu, Init2 runs with it directly.
    w.level = mileStone.getLocIScore(kLevelScore);
    w.showEnergyBars = false;
    for (auto& bar : w.energyBars) {
        bar = std::make_unique<BarGraph>();
        bar->screenDim(screenWidthF, screenHeightF, &imageManager);
        bar->vertical = false;
    }
    view.setDomain(440.34, 151.37);
    w.values = std::make_unique<SimpleVarVals>();
    imageManager.setScreenImage(kCursorSlot, "IMAGE_MARKER_O", 0.05, 64.0);
    imageManager.setScreenImage(kCheckSlot, "IMAGE_PCHECK2", 0.05, 150.0);
    imageManager.setScreenImage(kCircleSlot, "IMAGE_PCIRCLE", 0.05, 150.0);

    w.menu = std::make_unique<mission::LevelMenuState>();
    w.menuActive = false;
    if (selectOnEntry) {
        // The achieved counts are copied in milestone order, so that the index stays the event
        // number that levelEnabled and badgeSlot look up.
        std::vector<int> counts;
        for (const MileStone::Milestone& milestone : mileStone.getMilestones()) {
            counts.push_back(milestone.achieved);
        }
        mission::setUpLevelMenu(*this, *w.menu, levelMenu(counts));
        w.menu->menu.selectElement(0, elementOf(w.level));
        // This world keeps selectOnEntry until a quit or a level ending clears it, so that a
        // crash of a run chosen in the menu shows the menu again.
        selectOnEntry = true;
        w.menuActive = true;
    }
    mission::writeFrameDefaults(*this, {3.0f, 0.5f});
    worldLive = true;
    // With the menu showing, the second stage waits until LevelSelect has a choice. Until then
    // secondStage stays false, and Destroy leaves the second-stage objects alone.
    if (!w.menuActive) {
        wSwing2Init2();
    }
}

void Zelvane::wSwing2InitRandomParams() {
    // A new draw reaches the formulas only at the next wSwing2LoadItf. The reload after a menu
    // choice keeps the design drawn at entry.
    swing2::state().design = swing2::drawDesign(random);
}

void Zelvane::wSwing2LevelSelect(double step) {
    swing2::World& w = state();
    if (worldState == 1) {
        secondFamilyFade().setState(2); // no fade-in while the menu shows
    }
    if (worldState == 2) {
        if (w.menu->menu.update(step)) {
            // The choice is stored and written at once, so the next entry starts from it even if
            // the run is cut short.
            w.level = w.menu->menu.getSelectedIdx(0);
            mileStone.setLocIScore(swing2::kLevelScore, w.level);
            mileStone.writeLocData();
            w.menuActive = false;
            w.menu->active = false;
            // The file as it is now: it may have been saved while the menu showed.
            wSwing2LoadItf();
            wSwing2Init2();
            // Leaves before the fade-out check, as the second stage has just been set up and the
            // menu's part of the step is over.
            return;
        }
        // Only the quit request is taken while the menu shows.
        if (pilotItf.names.quitRequest != 0) {
            // Clearing restartWorld makes Destroy unload the resource group, and clearing
            // selectOnEntry ends the repeated showing of the menu.
            restartWorld = false;
            selectOnEntry = false;
            mission::enterFadeOut(*this);
        }
    }
    if (mission::runFadeOut(*this)) {
        soundPlayer.stopAll();
    }
}

// Needs w.level to be settled, since the boundary, view, images and plot all follow from it.
// Called from Init when there is no menu, otherwise from LevelSelect after the choice.
void Zelvane::wSwing2Init2() {
    using namespace swing2;
    World& w = state();
    mission::readBoundary(*this, boundaryFile(w.level), kBoundaryFailure);

    if (const std::optional<ViewSetting> setting = viewFor(w.level)) {
        // The limits are set before placeFOV, so the view already has this level's bounds when it
        // is placed.
        view.clampTop = true;
        view.topMax = setting->top;
        view.clampBottom = true;
        view.bottomMin = setting->bottom;
        view.clampLeft = true;
        view.leftMin = setting->left;
        view.clampRight = true;
        view.rightMax = setting->right;
        view.placeFOV(setting->zoom, setting->x, setting->y, 0.5, 0.5);
    }
    w.follow = ViewFollow{};

    setLevelImages(imageManager, w.level);
    for (std::size_t k = 0; k < w.dots.size(); ++k) {
        w.dots[k] = Tarn::getImage(kDotImages[k]);
    }

    wSwing2CraftHardCode();
    wSwing2InitBillboards();

    // Replaces the pair 3.0 and 0.5 that Init wrote for the entry, which is the one in force while
    // the menu shows.
    mission::writeFrameDefaults(*this, {1.5f, 0.5f});
    playClock.enablePauseAndQuit(5);

    locRecorder.setUp(&view, mouse, &keyState);
    locRecorder.distanceMode = false;
    // Traced points go to the data folder with the student's other records; the file is
    // replaced at every entry.
    locRecorder.open(dataFolder + kLocRecorderFile);

    w.halo = std::make_unique<Halo>();
    w.halo->initTools(&imageManager, &random);
    // The numbers 37 and 38 are the slots of IMAGE_HALOB and IMAGE_STARW, filled by setLevelImages
    // above.
    w.halo->init(8.0, 37);
    w.halo->setWobble(0.9, 1.0);
    w.halo->setTwinkles(2.0, 0.5, 0.2, 38);
    w.twinkle = Twinkle{};
    w.twinkle.initTools(&imageManager, &random);
    w.twinkle.init(38);

    // The array is owned through a raw pointer, so the old one is released before it is replaced;
    // deleting a null pointer does nothing. plotCount must match the new size.
    delete[] pilotItf.plots;
    pilotItf.plots = new DataPlot[1];
    pilotItf.plotCount = 1;
    // In the other levels the single plot still exists but isn't initialised here.
    if (w.level == Practice || w.level == Hide || w.level == BonaFide) {
        DataPlot& plot = pilotItf.plots[0];
        if (w.level == Practice) {
            plot.init(screenWidthF, screenHeightF, 0.9f, true, 0.01f, 0.8f, 0.75f, 0.99f);
        } else {
            plot.init(screenWidthF, screenHeightF, 0.9f, true, 0.6f, 0.8f, 0.99f, 0.99f);
        }
        for (int trace : {0, 3, 5}) {
            plot.setAutoLimits(trace, -2.2f, 2.2f, 0.0f);
        }
        plot.setFixedLimits(2, 0.0f, 100.0f, true);
    }

    // The tag is recorded before the start entry is logged, but its result is used after it, so
    // the log has the start first and the interface text second. A parse error is logged only
    // along with a new text, not again at each entry with the same file.
    const bool tagChanged = recordParseTimeTag(mileStone, simpleItf.timeTag);
    keyManager.createLogEntryStart(kWorld, w.level, 0, true);
    if (tagChanged) {
        keyManager.createLogEntryParseCode(simpleItf.timeTag, simpleItf.parsedText(), 0, nullptr);
        if (!parseOk) {
            keyManager.createLogEntryParseError();
        }
    }
    w.stage = 0;
    // Tells Destroy that the halo, waves, flowers and powder may hold something to release.
    w.secondStage = true;
    worldLive = true;
}

// Can be called repeatedly; each call parses the file afresh with the current design and replaces
// parseOk.
void Zelvane::wSwing2LoadItf() {
    swing2::World& w = state();
    parseOk = swing2::loadInterface(simpleItf, w.design, &pilotItf, &keyState);
}

void Zelvane::wSwing2InitMileStone() {
    using namespace swing2;
    // The order matters: the record is cleared, then given its event names and default scores, -1
    // for the reals and 0 for the integers, and only then is the file read over them. This makes a
    // repeated call start afresh instead of adding to what is there.
    mileStone.clearLoc();
    mileStone.setLocMilestones(eventNames());
    mileStone.setLocScores(std::vector<double>(kRealScores, -1.0), std::vector<int>(kIntScores, 0));
    mileStone.readLocData(mileStone.worldFilePath(kMilestoneFile));
    mileStone.setSurveyQuestions(MileStone::standardSurveyQuestions());
    // The function captures this object, which also holds the record, and passes on only the event
    // number.
    mileStone.setSurveyMinder([this](MileStone&, int event) { wSwing2SurveyMinder(event); });
}

void Zelvane::wSwing2SurveyMinder(int event) {
    using namespace swing2;
    consoleLine("############## SVY MINDER idx=" + std::to_string(event) + " #################");
    MinderFacts facts;
    facts.plays = mileStone.getLocNPlay();
    facts.secondsSinceSurvey = MileStone::timeTag() - mileStone.getLocLastSurvey();
    // The surveys are listed in milestone order, because minderDecision looks them up by event
    // number.
    for (const MileStone::Milestone& milestone : mileStone.getMilestones()) {
        facts.surveys.push_back(milestone.surveys);
    }
    std::vector<int> counters;
    for (int i = 0; i < mileStone.getLocNIScore(); ++i) {
        counters.push_back(mileStone.getLocIScore(i));
    }
    const MinderDecision decision = minderDecision(event, facts, counters, random);
    // Only the one counter that moved is written back, and it is saved even when no survey
    // follows; otherwise the count towards the next limit would be lost.
    if (decision.counter >= 0) {
        mileStone.setLocIScore(decision.counter,
                               counters[static_cast<std::size_t>(decision.counter)]);
        mileStone.writeLocData();
    }
    if (decision.noSurveyLine) {
        consoleLine("No survey");
    }
    // Returning here also skips the draw at the end, so that extra random number is used up only
    // when a survey starts.
    if (decision.survey == Survey::None) {
        return;
    }
    if (decision.survey == Survey::Full) {
        mileStone.startFullSurvey(event);
    } else {
        mileStone.startShortSurvey(event);
    }
    // The survey's variant is drawn and not used: the survey pages have no such value.
    (void)random.intRange(0, 1);
}

void Zelvane::wSwing2Destroy() {
    using namespace swing2;
    World& w = state();
    // A restart keeps the resource group loaded. On a real exit it is unloaded, and mustLoad is
    // set to record that it is gone.
    if (!restartWorld) {
        Tarn::env().getResourceManager()->unloadResourceGroup(kGroup);
        mustLoad = true;
        consoleLine("Unloading Swingline resources");
    }
    w.menu.reset();
    for (auto& bar : w.energyBars) {
        bar.reset();
    }
    w.values.reset();
    w.tracer.reset();
    // After a quit from the menu the second stage was never set up, so this part is skipped, while
    // the menu, bars and values made by Init are released either way.
    if (w.secondStage) {
        w.halo.reset();
        w.waves.clear();
        w.flowers = Flowers{};
        w.powder.reset();
        w.powderArraysMade = false;
    }
    // The crafts (none after a menu quit), the block, the plots and the boundary; the world's
    // sounds were stopped by its fade-out.
    destroyWorldCommon("", "");
    locRecorder.close();
    w.secondStage = false;
    w.menuActive = false;
    worldLive = false;
}
