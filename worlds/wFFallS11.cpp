// World 13, the landing mission: its set-up, its starting-location menu, the craft built in code,
// the interface file, the milestones, the survey minder and leaving the world.
#include "worlds/wFFallS11.h"

#include "framework/Environment.h"
#include "framework/ResourceManager.h"
#include "framework/TextNumbers.h"
#include "game/Console.h"
#include "game/Zelvane.h"
#include "physics/BoundaryDef.h"
#include "physics/TinkerToy.h"
#include "toolkit/DataPlot.h"
#include "toolkit/Random.h"
#include "worlds/missionCraft.h"
#include "worlds/missionFrame.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace landing {

namespace {

// The scene's image slots: world images with their width in metres and pixels, and where one
// turns about a fixed axis, the axis and the image centre's offset from it.
struct SceneImage {
    // The axis and offset fields are read only when fixedAxis is true; the other rows leave them
    // at zero.
    int slot;
    const char* id;
    double metres;
    double pixels;
    bool fixedAxis;
    double axisX;
    double axisY;
    double offsetX;
    double offsetY;
};
// The rows fill slots 1 to 14, and wFFallS11Init2 sets slot 15 separately as a screen image. Slots
// 11 and 12 use the same picture about two different axes, so each needs its own row.
constexpr SceneImage kSceneImages[] = {
    {1, "IMAGE_BG_FFGRAY2", 90.0, 8.0, false, 0, 0, 0, 0},
    {2, "IMAGE_BG_FF_SPARKARMP", 13.53, 710.0, true, -13.53, 328.83, 7.12, 0.962},
    {3, "IMAGE_PROP", 13.0, 256.0, true, -25.52, 397.82, 0.0, 0.0},
    {4, "IMAGE_HGEAR_RED", 3.6, 160.0, true, -16.48, 330.06, 0.0, 0.0},
    {5, "IMAGE_SPARKBOLT", 2.75, 89.0, false, 0, 0, 0, 0},
    {6, "IMAGE_BG_FF_BRIDGELP", 9.04, 472.0, true, -9.04, 244.9, 4.175, -1.149},
    {7, "IMAGE_BG_FF_BRIDGERP", 9.04, 472.0, true, 9.04, 244.97, -4.099, -1.264},
    {8, "IMAGE_BG_FF_BOMB", 8.208, 107.0, false, 0, 0, 0, 0},
    {9, "IMAGE_BG_FF_ROOFP", 58.139, 761.0, true, kRoofPivotX, kRoofPivotY, -0.802, 1.452},
    {10, "IMAGE_BG_FF_REGALO", 4.26, 74.0, false, 0, 0, 0, 0},
    {11, "IMAGE_WHEEL1_GB", 6.0, 160.0, true, -18.08, 13.53, 0.0, 0.0},
    {12, "IMAGE_WHEEL1_GB", 6.0, 160.0, true, -27.31, 16.1, 0.0, 0.0},
    {13, "IMAGE_BG_FF_BASE_TOPP", 83.94, 1098.0, false, 0, 0, 0, 0},
    {14, "IMAGE_BG_FF_BASE_BOTP", 83.94, 1098.0, false, 0, 0, 0, 0},
};

// The craft's masses before the start shift (body mass 1 is given at build time).
constexpr mission::MassRow kMasses[] = {
    {"IMAGE_POKEY", true, 0.2, 0.0, 4.7, 1.0, 2.0},
    {"IMAGE_WRB", false, 0.0, 0.0, 0.8, 1.0, 2.0},
    {"IMAGE_WRB", false, 5.0, 2.0, 3.0, 0.75, 1.5},
    {"IMAGE_WRB", false, 5.0, -2.0, 3.0, 0.75, 1.5},
    {"IMAGE_WGB", false, 1.0, -3.5, -1.0, 0.75, 1.5},
    {"IMAGE_WGB", false, 1.0, 3.5, -1.0, 0.75, 1.5},
};
// Index of the row in kMasses whose mass is listed as 0.0 and filled in by buildCraft. Moving rows
// in the table means changing this index too.
constexpr int kBodyMass = 1;

// The value is already in percent and is not scaled here: 12.34 gives "12.3%".
std::string percent(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f%%", value);
    return text;
}

} // namespace

// A name's position is its event number: this list becomes the milestone list, which the code
// indexes with constants such as LandOnPad. A name inserted in the middle would shift the ones
// after it, so the order here and the constants must change together. The list is built at the
// first call and then shared by reference.
const std::vector<std::string>& eventNames() {
    static const std::vector<std::string> names = {
        "GetSpark",
        "LandOnBridge",
        "LandOnPad",
        "LandOnPadNoTrigger",
        "BreakLegsCrashLater",
        "CrashOnBridgeNoSpark",
        "CrashOnBridge",
        "CrashOnTopOfRoof",
        "RoofCrashesIntoSideOfCraft",
        "CrashIntoUndersideOfRoof",
        "CrashOnPad",
        "BreakLegsOnPad",
        "UpdateParseFile",
        "UseFFWD",
        "UseSwitch",
        "UseTrigger",
        "SkipBridge",
        "CrashBottomWTrigger",
    };
    return names;
}

// Maps u linearly: 0 gives 5, 0.5 gives 9.5 and 1 gives 14.
float bodyMass(float u) {
    return 5.0f + 9.0f * u;
}

// Takes the same body mass that buildCraft later writes into the craft, so the "m" of the
// student's expressions and the craft agree. The other rows of kMasses add up to 12.2; when one of
// them changes, check kOtherMasses as well.
double totalMass(float body) {
    return static_cast<double>(body) + kOtherMasses;
}

// Any value other than Bridge becomes Top, so an unexpected stored number still gives a valid
// start.
StartLocation startLocationFrom(int stored) {
    return stored == Bridge ? Bridge : Top;
}

// A stored score within 0.001 of zero, such as the 0.0 a new record starts with, or one above
// 90000 counts as no best yet. The reset flag then tells wFFallS11Init2 to store kNoBest in its
// place.
BestLines bestLines(double stored) {
    BestLines lines;
    if (std::fabs(stored) < 0.001 || stored > 90000.0) {
        lines.reset = true;
        lines.bestLine = "Best: ----------";
        lines.priorBest = "----------";
        return lines;
    }
    lines.priorBest = percent(stored);
    lines.bestLine = "Best: " + lines.priorBest;
    return lines;
}

// The elements are numbered by their StartLocation values, which lets wFFallS11LevelSelect turn
// the selected index straight back into a start.
void setUpMenu(Submenu& menu, StartLocation selected, bool badges) {
    menu.setNumberOfCategories(1);
    menu.setCategory(0, "Starting Location:", 2);
    menu.setElement(0, Top, "Top", Top, true);
    menu.setElement(0, Bridge, "Bridge", Bridge, true);
    if (badges) {
        for (int element : {Top, Bridge}) {
            menu.addBadge(0, element, kBadgeSlot, 0.13, 0.13, 0.6, 0.8);
        }
    }
    menu.selectElement(0, selected);
    menu.animate = true;
    menu.cursorImage = kMarkerSlot;
    menu.cursorX[0] = 0.05;
}

// The size test must come before chains[2] is read, so that a short list answers false instead of
// being read past its end. The patch test covers the use of patches[0] in wFFallS11Init2.
bool boundaryUsable(const BoundaryDef& boundary) {
    return boundary.chains.size() > 2 && boundary.chains[2].dynamic && !boundary.patches.empty();
}

void buildCraft(TinkerToy& craft, double body, StartLocation start) {
    // The table is constexpr, so the drawn body mass goes into a copy made for this craft.
    auto masses = std::to_array(kMasses);
    masses[kBodyMass].mass = body;
    // Relative thrusters: each points up while the craft is level; the centre-of-mass symbol
    // carries its velocity and acceleration arrows.
    mission::buildLander(craft, {.masses = masses,
                                 .absoluteThrust = false,
                                 .defineY = 394.0,
                                 .startY = start == Bridge ? kBridgeY : kTopY,
                                 .gravity = kGravity,
                                 .centreOfMassArrows = true});
}

// Clears the interface, then registers the same constants and variables for each of the four kinds
// of expression before parsing, since the parse needs the names in place. The result ends up in
// parseOk.
bool loadInterface(SimpleItf& itf, double totalMass, PilotItf* pilot) {
    itf.clear();
    // Several spellings stand for one quantity: "g" and "G" for gravity, three forms for the
    // maximum thrust, "m" and "M" for the total mass. Names and values pair up by position, so
    // both arrays need the same length and order.
    const std::string names[] = {"g", "maxThrust", "m", "G", "MaxThrust", "maxthrust", "M"};
    const double values[] = {kGravity,   kMaxThrust, totalMass, kGravity,
                             kMaxThrust, kMaxThrust, totalMass};
    const int constants = static_cast<int>(std::size(names));
    itf.setConsts(constants, names, values);
    itf.setFuncConsts(constants, names, values);
    itf.setTrigConsts(constants, names, values);
    itf.setDispConsts(constants, names, values);
    // Also three spellings of one name among them; kVariables must equal the number of names in
    // this list.
    const std::string variables = "y,vy,Y,Vy,vY";
    constexpr int kVariables = 5;
    itf.setVars(kVariables, variables);
    itf.setFuncVars(kVariables, variables);
    itf.setTrigVars(kVariables, variables);
    itf.setDispVars(kVariables, variables);
    itf.maxDisplays = 4;
    itf.pilotItf = pilot;
    return itf.parse(kParseFile, 1, 0, true);
}

// Decides only whether a survey is due and which kind; wFFallS11SurveyMinder gathers the facts and
// starts it. Random numbers are drawn only on the paths that need them, so how many are taken from
// the shared generator depends on the event and the counts.
Survey minderDecision(int event, const MinderFacts& facts, Random& random) {
    consoleLine("Survey Minder: index = " + std::to_string(event));
    if (facts.plays == 1) {
        return Survey::None;
    }
    // An event number outside the list counts as 0 rather than reading past the vector.
    const auto count = [](const std::vector<int>& counts, int e) {
        return e >= 0 && static_cast<std::size_t>(e) < counts.size()
                   ? counts[static_cast<std::size_t>(e)]
                   : 0;
    };
    const int S = facts.secondsSinceSurvey;
    if (event == LandOnPad) {
        const int surveys = count(facts.surveys, LandOnPad);
        // A landing on the pad that has had no survey gets the full one at once, without a draw or
        // a waiting time.
        if (surveys == 0) {
            return Survey::Full;
        }
        const float r = random.uniform();
        if (surveys == 1) {
            return S < 600 && r < 0.05f ? Survey::Full : Survey::None;
        }
        return S > 600 && r < 0.05f ? Survey::Short : Survey::None;
    }
    // These crash events are pooled, which relies on their numbers being consecutive, from
    // CrashOnTopOfRoof to BreakLegsOnPad. Two crashes of one kind and one of another already make
    // the three needed below.
    if (event >= CrashOnTopOfRoof && event <= BreakLegsOnPad) {
        int achieved = 0;
        int surveys = 0;
        for (int e = CrashOnTopOfRoof; e <= BreakLegsOnPad; ++e) {
            achieved += count(facts.achieved, e);
            surveys += count(facts.surveys, e);
        }
        if (achieved < 3) {
            return Survey::None;
        }
        const float r = random.uniform();
        consoleLine("tGen = " + Tarn::realText(r));
        if (S > 300 && surveys < 4 && r < 0.3f) {
            return Survey::Short;
        }
        // A second, separate draw once the first rule has failed. With 900 seconds gone and no
        // surveys yet, the chance is 0.3 + 0.7 * 0.05, about 0.335; from four surveys on only the
        // 0.05 remains.
        if (S > 800 && random.uniform() < 0.05f) {
            return Survey::Short;
        }
        return Survey::None;
    }
    if (event == CrashBottomWTrigger) {
        const int achieved = count(facts.achieved, CrashBottomWTrigger);
        if (achieved < 2) {
            return Survey::None;
        }
        const int surveys = count(facts.surveys, CrashBottomWTrigger);
        const float r = random.uniform();
        consoleLine("sec=" + std::to_string(S) + " NAch17=" + std::to_string(achieved) +
                    " NSvy17=" + std::to_string(surveys) + " tGen=" + Tarn::realText(r));
        // The chance drops once a survey has been given: after 400 seconds a draw of 0.35 starts
        // one when there were none, but not when there were three.
        if (S > 300 && ((surveys == 0 && r < 0.4f) || (surveys >= 1 && surveys <= 5 && r < 0.2f))) {
            return Survey::Short;
        }
        // Six to nine surveys need a longer wait and a draw below 0.1; from ten on only the last
        // rule can apply.
        if (S > 500 && surveys >= 6 && surveys <= 9 && r < 0.1f) {
            return Survey::Short;
        }
        if (S > 800 && random.uniform() < 0.05f) {
            return Survey::Short;
        }
        return Survey::None;
    }
    return Survey::None;
}

} // namespace landing

namespace {

// Both stages of the entry start the mission's frame alike: the shared frame defaults (fade-in
// 3 s, fade-out 1 s, pause and quit on, a restart into the hub unless a request says otherwise).
void startLandingFrame(Zelvane& game) {
    mission::writeFrameDefaults(game);
}

} // namespace

void Zelvane::wFFallS11Init() {
    using namespace landing;
    LandingMission& w = landingMission;
    initItfData();
    setWorldNames({"free fall", "Free Fall", "Free-Fall", "free-fall", "FreeFall", "freeFall"});

    // The mass is drawn first because the interface load below hands the total to the student's
    // expressions as a constant, and the craft is built from the same draw later.
    w.bodyMass = bodyMass(random.uniform());
    w.totalMass = totalMass(w.bodyMass);
    w.maxThrust = kMaxThrust;

    wFFallS11LoadItf();
    // The milestones must be entered before the stored starting location is read from them on the
    // next line.
    wFFallS11InitMileStone();
    w.start = startLocationFrom(mileStone.getLocIScore(0));
    loadWorldGroup(kGroup, "Loading FreeFall resources");

    pilotItf.plots = new DataPlot[1];
    pilotItf.plotCount = 1;
    pilotItf.plots[0].init(screenWidthF, screenHeightF, 0.9f, true, 0.8f, 0.02f, 0.99f, 0.2f);
    w.values = std::make_unique<SimpleVarVals>();

    view.setDomain(90.0, 400.0);
    view.clampTop = true;
    view.topMax = 400.0;
    view.clampBottom = true;
    view.bottomMin = 10.0;
    view.clampLeft = true;
    view.leftMin = -31.5;
    view.clampRight = true;
    view.rightMax = 31.5;
    if (w.start == Top) {
        view.fitVertical(1.0, 5.0, 0.0, 394.0, 400.0, 0.8);
    } else {
        view.placeFOV(5.0, 0.0, kBridgeY, 0.5, 0.5);
    }

    imageManager.setScreenImage(kMarkerSlot, "IMAGE_MARKER_O", 0.05, 64.0);
    imageManager.setScreenImage(kBadgeSlot, "IMAGE_PCHECK2", 0.05, 150.0);

    w.menu = std::make_unique<Submenu>();
    // The request is copied here and cleared at the end of this method, so it holds for one entry
    // only.
    w.menuShowing = selectOnEntry;
    if (w.menuShowing) {
        const auto& milestones = mileStone.getMilestones();
        // The size is checked before the entry is read; the badges appear once the pad landing has
        // been achieved.
        const bool badges = milestones.size() > LandOnPad && milestones[LandOnPad].achieved > 0;
        setUpMenu(*w.menu, w.start, badges);
        w.menu->initTools(&pilotItf, &keyState, &screenWriter, &imageManager);
    }

    startLandingFrame(*this);
    selectOnEntry = false;
    worldLive = true;

    // Without a menu the second stage follows at once with the interface file loaded above;
    // otherwise wFFallS11LevelSelect starts it after the choice.
    if (!w.menuShowing) {
        wFFallS11Init2();
    }
}

void Zelvane::wFFallS11LevelSelect(double step) {
    using namespace landing;
    LandingMission& w = landingMission;
    const Fade fade = secondFamilyFade();
    if (worldState == 1) {
        fade.setState(2); // no fade-in while the menu shows
    }
    if (worldState == 2) {
        if (w.menu->update(step)) {
            w.start = startLocationFrom(w.menu->getSelectedIdx(0));
            // The choice is stored and written out, so the next entry starts from it or shows it
            // selected.
            mileStone.setLocIScore(0, w.start);
            mileStone.writeLocData();
            w.menuShowing = false;
            // The file as it is now: it may have been saved while the menu showed.
            wFFallS11LoadItf();
            wFFallS11Init2();
            // Returns at once so that the checks below do not act on the state the second stage
            // has just set up.
            return;
        }
        if (pilotItf.names.quitRequest != 0) {
            restartWorld = false;
            fade.beginFadeOut();
        } else if (pilotItf.names.selectRequest != 0) {
            restartWorld = false;
            selectOnEntry = false;
            fade.beginFadeOut();
        }
    }
    if (worldState == 3) {
        fade.run(playClock.worldClock);
    }
}

void Zelvane::wFFallS11Init2() {
    using namespace landing;
    LandingMission& w = landingMission;

    // The content is checked only after a successful load. The craft is given a pointer to this
    // boundary, so it is built afterwards.
    if (!boundary.init(programFolder + kBoundaryPath) || !boundaryUsable(boundary)) {
        fatalError("wFFallS11Init: Unable to load boundary init file.");
    }
    BdyPatch& sparkPatch = boundary.patches[0];
    sparkPatch.active = true;
    sparkPatch.timed = false;
    sparkPatch.sounds = false;

    wFFallS11CraftHardCode();

    startLandingFrame(*this);

    billboards[0].addToMessage("Missing", 1, 0, -19.69, 232.0, 1.0);
    billboards[0].addToMessage("Something?", 1, 0, -19.69, 229.5, 1.0);

    for (const SceneImage& image : kSceneImages) {
        imageManager.setImage(image.slot, image.id, image.metres, image.pixels);
        if (image.fixedAxis) {
            imageManager.setTypeRotateFixedAxis(image.slot, image.axisX, image.axisY, image.offsetX,
                                                image.offsetY);
        }
    }
    imageManager.setScreenImage(15, "IMAGE_PCHECK2", 0.1, 150.0);

    Rotator& propeller = playClock.rotators[0];
    propeller.type = Rotator::kContinuous;
    propeller.active = true;
    propeller.rate = 1.0;
    playClock.rotators[2].setTypeOpenClose(1, 0.0, 1.2, 0.5, 0.5);
    playClock.rotators[7].setTypeOpenClose(-1, 0.0, 1.5707, 2.0, 2.0);
    Rotator& roof = playClock.rotators[10];
    roof.setTypeManual(0.0, 99999999.9);
    // The roof's chain is placed closed; the rotator that drives it starts there too.
    roof.setAngle(0.0);

    w.sparkler = std::make_unique<Sparkler>();
    w.sparkler->init(Tarn::getImage("IMAGE_SPARK8YW"), &view, &random, 0.5, 2.0, 0.08, 8.0, -2.0);
    w.explosion = std::make_unique<Explosion>();
    w.explosion->init(120, Tarn::getImage("IMAGE_SPARK8PP"), &view, &random, 1.0, 40.0, 2.2, 0.2,
                      8.0, 0.0, 241.25, 0.0, 0.0, -2.0);

    w.roofRate = 0.0;
    w.roofStartAngle = 0.0;
    playClock.phase = 0;
    worldLive = true;
    w.done = false;
    // Event numbers start at 0, so -1 means that no event is waiting.
    w.pendingEvent = -1;
    w.praised = false;
    w.armedTriggers = 0;
    // Tells wFFallS11Destroy that the sparkler, explosion and billboards were set up and need
    // clearing.
    w.secondStage = true;

    // The answer is kept until the end of the method, so the log gets its start entry before the
    // code entry. An unchanged file is not logged again, nor is its parse error.
    const bool tagChanged = mileStone.setParseTimeTag(UpdateParseFile, simpleItf.timeTag);
    mileStone.writeLocData();

    const BestLines best = bestLines(mileStone.getLocDScore(0));
    if (best.reset) {
        mileStone.setLocDScore(0, kNoBest);
        mileStone.writeLocData();
    }
    w.bestLine = best.bestLine;
    w.priorBest = best.priorBest;

    // Starting at the bridge is itself recorded as an event, at each entry that begins there.
    if (w.start == Bridge) {
        mileStone.addLocAchievement(SkipBridge);
        mileStone.writeLocData();
    }

    keyManager.createLogEntryStart(kWorld, 0, w.start, true);
    if (tagChanged) {
        keyManager.createLogEntryParseCode(simpleItf.timeTag, simpleItf.parsedText(), 0, nullptr);
        if (!parseOk) {
            keyManager.createLogEntryParseError();
        }
    }
}

void Zelvane::wFFallS11CraftHardCode() {
    using namespace landing;
    LandingMission& w = landingMission;
    crafts = new TinkerToy*[1];
    crafts[0] = new TinkerToy(&view, &pilotItf.blocks[0], &boundary, &craftSounds, &random);
    buildCraft(*crafts[0], w.bodyMass, w.start);
    // The total mass goes into the craft's input block at slot 254, which has to match the "m"
    // constant given to the interface.
    pilotItf.blocks[0].sensors[254] = w.totalMass;
    w.peakForce = 0.0;
    w.peakLine = "Maximum: " + percent(0.0);
    w.measureForce = false;
}

void Zelvane::wFFallS11LoadItf() {
    parseOk = landing::loadInterface(simpleItf, landingMission.totalMass, &pilotItf);
}

void Zelvane::wFFallS11InitMileStone() {
    MileStone::WorldProgress progress;
    progress.milestones = landing::eventNames();
    // One real score and one whole-number score: index 0 of the first holds the best result, index
    // 0 of the second the starting location.
    progress.realScores = {0.0};
    progress.intScores = {0};
    progress.fileName = landing::kMilestoneFile;
    progress.surveyQuestions = MileStone::standardSurveyQuestions();
    progress.surveyMinder = [this](MileStone&, int event) { wFFallS11SurveyMinder(event); };
    mileStone.enterWorld(progress);
}

void Zelvane::wFFallS11SurveyMinder(int event) {
    landing::MinderFacts facts;
    facts.plays = mileStone.getLocNPlay();
    facts.secondsSinceSurvey = MileStone::timeTag() - mileStone.getLocLastSurvey();
    // Both lists are filled in milestone order, so an event number indexes them directly in
    // minderDecision.
    for (const MileStone::Milestone& milestone : mileStone.getMilestones()) {
        facts.achieved.push_back(milestone.achieved);
        facts.surveys.push_back(milestone.surveys);
    }
    switch (landing::minderDecision(event, facts, random)) {
    case landing::Survey::Full:
        mileStone.startFullSurvey(event);
        break;
    case landing::Survey::Short:
        mileStone.startShortSurvey(event);
        break;
    case landing::Survey::None:
        break;
    }
}

void Zelvane::wFFallS11Destroy() {
    LandingMission& w = landingMission;
    // The world's own pieces first; then the group, the crafts, the block, the plot and the
    // boundary as every mission world leaves them, and every sound stopped.
    mission::destroyMission(*this, landing::kGroup, "Unloading FreeFall resources", [&w, this] {
        w.menu.reset();
        w.menuShowing = false;
        w.values.reset();
        // Leaving from the menu never reached the second stage, so these pieces are cleared only
        // when it ran. The flag is then lowered for the next entry.
        if (w.secondStage) {
            w.sparkler.reset();
            w.explosion.reset();
            billboards[0].reset();
            billboards[1].reset();
        }
        w.secondStage = false;
    });
}
