/*
 * Runs a small fixture world inside the game: a lander under parse-file control that has to climb
 * above a goal height. The closures built at the end share one state object, so what is set up on
 * entry is still there for the per-frame calls and the counters. On each frame the pre-interface
 * call turns the height into a thrust command, and the update call steps the craft and then checks
 * the T key, the goal and the leave requests. Counts and flags go to an observation record that
 * the caller can hold and that can be turned into text and back.
 */
#include "e2e/TestWorld.h"

#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "toolkit/DataPlot.h"

#include <sstream>

namespace testworld {

namespace {

constexpr float kFadeSeconds = 0.5f;
// These three numbers are positions in the name list handed to enterWorld ("newParse", "keyT",
// "goal"), so a change of order there needs the same change here.
constexpr int kParsedMilestone = 0;
constexpr int kKeyMilestone = 1;
constexpr int kGoalMilestone = 2;

// The world's own state between its calls.
struct State {
    // Shared with whoever called make, so the counts can be read from outside while the world
    // runs.
    std::shared_ptr<Observed> seen;
    bool parsed = false;
    // Latch for the goal: set on the first frame above the goal height and cleared on entry, so
    // one visit records the goal once however long the craft stays up.
    bool reached = false;
    double height = 0.0;
};

// Gives 0 when there is no craft or its mass 0 is no longer active, so callers need no check of
// their own; a lost hull reads as height 0.
double hullHeight(Zelvane& game) {
    if (game.crafts == nullptr || game.crafts[0] == nullptr ||
        !game.crafts[0]->checkMassActive(0)) {
        return 0.0;
    }
    return game.crafts[0]->getMassMotion(0, 0).y;
}

void enter(Zelvane& game, State& s) {
    ++s.seen->entries;
    s.seen->selectOnEntry = game.selectOnEntry;
    s.reached = false;

    game.setUpPilotBlock(false);
    game.setWorldNames({"testWorld", "TestWorld"});
    game.loadWorldGroup("fixtures", "Loading the test world...");

    // The arena, seen 33 m across about the landing pad and the height of the goal.
    game.view.setDomain(100.0, 75.0);
    game.view.setFOV(100.0, 3.0, 50.0, 10.0);
    if (!game.boundary.init(game.programFolder + "res/fixtures/arena.bnd")) {
        Zelvane::fatalError("testWorld: Unable to load boundary init file.");
    }
    // The craft is given pointers to the game's own view, pilot blocks, boundary, sounds and
    // random source, so the pilot block is set up and the arena loaded before this point.
    auto* craft = new TinkerToy(&game.view, game.pilotItf.blocks, &game.boundary, &game.craftSounds,
                                &game.random);
    game.crafts = new TinkerToy* [1] { craft };
    if (!craft->readModelFile(game.programFolder + "res/fixtures/lander.ttm", 0.0, 0.0, 0.0)) {
        Zelvane::fatalError("testWorld: Unable to load craft model file.");
    }
    craft->setGravity(kGravity);

    // Its survey: at the goal, the last two standard questions and the work-or-play page.
    game.mileStone.enterWorld({{"newParse", "keyT", "goal"},
                               {},
                               {0},
                               kWorldFile,
                               MileStone::standardSurveyQuestions(),
                               [](MileStone& milestones, int event) {
                                   // Only the goal opens a survey; the parse and key milestones
                                   // pass through here without one.
                                   if (event == kGoalMilestone) {
                                       milestones.startSurvey(kGoalMilestone, kSurveyQuestions,
                                                              true, MileStone::kShortSurvey);
                                   }
                               }});
    game.keyManager.createLogEntryStart(kIndex, kLevel, 0, true);

    SimpleItf& itf = game.simpleItf;
    itf.clear();
    itf.pilotItf = &game.pilotItf;
    itf.keyState = &game.keyState;
    // The inputs, triggers and displays each get the single variable y, which is why tick can pass
    // the same one-element array for all three.
    itf.setVars(1, "y");
    itf.setTrigVars(1, "y");
    itf.setDispVars(1, "y");
    s.parsed = itf.parse(kParseFile, 1, 0, true);
    s.seen->parsed = s.parsed;
    // The parsed text is logged only if this call answers true, and a failed parse then adds an
    // error entry after it.
    if (game.mileStone.setParseTimeTag(kParsedMilestone, itf.timeTag)) {
        game.keyManager.createLogEntryParseCode(itf.timeTag, itf.parsedText(), 0, nullptr);
        if (!s.parsed) {
            game.keyManager.createLogEntryParseError();
        }
    }

    game.pilotItf.plotCount = 1;
    game.pilotItf.plots = new DataPlot[1];
    DataPlot& plot = game.pilotItf.plots[0];
    plot.init(game.screenWidthF, game.screenHeightF, 0.9f, true, 0.6f, 0.02f, 0.98f, 0.15f);
    plot.traces[0].name = "y";
    plot.setFiles(game.dataFolder + kDumpBase, kDumpBase, 3.0);

    const Fade fade = game.firstFamilyFade();
    fade.setState(1);
    game.introStart = -1.0f;
    game.introLength = kFadeSeconds;
    game.outroLength = kFadeSeconds;
    game.nextWorld = 0;
    game.selectOnEntry = false;
    game.playClock.enableQuit();
    game.worldLive = true;
}

// Called each frame, fades included; the answer is true only in world state 2. Of 100 calls with
// 80 in that state, ticks grows by 100 and trueTicks by 80.
bool tick(Zelvane& game, State& s) {
    ++s.seen->ticks;
    s.height = hullHeight(game);
    const bool running = game.worldState == 2;
    double values[1] = {s.height};
    // Starts at zero so that a parse file that failed to load leaves the craft with a zero
    // command.
    double thrust[1] = {0.0};
    int discrete[1] = {0};
    if (s.parsed) {
        SimpleVarVals vals;
        vals.inpVals = values;
        vals.trigVals = values;
        vals.dispVals = values;
        game.simpleItf.eval(vals, thrust, discrete, running);
    }
    game.pilotItf.blocks[0].commands[0] = thrust[0];
    // The chart records the run, not the fades (the run time starts at 0 when the fade-in ends).
    if (running) {
        game.pilotItf.plots[0].input(0, static_cast<float>(game.playClock.gameTime),
                                     static_cast<float>(s.height));
        ++s.seen->trueTicks;
    }
    return running;
}

void update(Zelvane& game, State& s, double step) {
    const Fade fade = game.firstFamilyFade();
    fade.run(game.playClock.worldClock);
    // A survey on the screen holds the world still.
    if (game.surveyActive()) {
        return;
    }
    // Stands before the state check below, so the craft also moves during the fades, while keys,
    // goal and leaving count only in state 2.
    if (step > 0.0 && game.crafts[0] != nullptr) {
        game.crafts[0]->step(step, game.playClock.gameTime);
    }
    if (game.worldState != 2) {
        return;
    }
    if (game.keyState.held(KeyState::T)) {
        // Clearing the held key makes one press count once; otherwise each frame with T down would
        // add another achievement and log entry.
        game.keyState.clearHeld(KeyState::T);
        game.mileStone.addLocAchievement(kKeyMilestone);
        game.mileStone.writeLocData();
        game.keyManager.createLogEntryEvent(kKeyEventCode, false, game.playClock.gameTime);
    }
    if (!s.reached && hullHeight(game) > kGoalHeight) {
        s.reached = true;
        game.mileStone.addLocAchievement(kGoalMilestone);
        game.mileStone.writeLocData();
        game.mileStone.addEvComplete(kIndex, kLevel);
        game.keyManager.createLogEntryEvent(kEventCode, true, hullHeight(game));
        game.keyManager.genPassCode(game.dataFolder + kPassCode, kPassText,
                                    game.simpleItf.parsedText());
        game.pilotItf.plots[0].saveRun(game.playClock.gameTime, game.keyManager.records());
        // Comes after the achievement, log entries and saved plot, because a survey on the screen
        // makes later updates return early.
        game.mileStone.surveyMinder(kGoalMilestone);
        return;
    }
    // Quit is tested first, so it wins if both requests are set in the same frame.
    if (game.pilotItf.names.quitRequest != 0) {
        game.leaveWorld(fade, Zelvane::Leave::Quit);
    } else if (game.pilotItf.names.selectRequest != 0) {
        game.leaveWorld(fade, Zelvane::Leave::SelectionMenu);
    }
}

} // namespace

// The field order is the format: fromText reads the same five values in the same order. One entry,
// 120 ticks, 60 of them running, no selection and a good parse give "1 120 60 0 1".
std::string Observed::text() const {
    std::ostringstream out;
    out << entries << ' ' << ticks << ' ' << trueTicks << ' ' << selectOnEntry << ' ' << parsed;
    return out.str();
}

Observed Observed::fromText(const std::string& text) {
    Observed seen;
    std::istringstream in(text);
    in >> seen.entries >> seen.ticks >> seen.trueTicks >> seen.selectOnEntry >> seen.parsed;
    // If the text is cut short, the fields after the first failed read keep their initial values.
    return seen;
}

// The trigger and the display both refer to y, the name that enter registers, and each count line
// has to agree with the numbered blocks after it.
std::string parseFileText() {
    return "timeTag:20170315\n"
           "ctxFirst:Y\n"
           "nFunctionContexts:0\n"
           "nPilotFuncs:0\n"
           "nInputs:1\n"
           "nCatInputs:0\n"
           "NewInput0:Thrust\n"
           "nScripts:2\n"
           "NewScript0:Arrow\n"
           "inp0:arrowUp\n"
           "EndScript0:\n"
           "NewScript1:Off\n"
           "inp0:0\n"
           "EndScript1:\n"
           "EndInput0:\n"
           "nTriggers:1\n"
           "NewTrigger0:1\n"
           "eqn:high:y>20\n"
           "nActions:1\n"
           "action0:0:1\n"
           "EndTrigger0:\n"
           "nSwitches:0\n"
           "nDisplays:1\n"
           "Display:Height:y\n"
           "nPlots:0\n"
           "defParabola:N\n";
}

// The closures keep the state alive by shared ownership but hold the game by plain pointer, so the
// game must outlive the returned world. With a null record the world counts into one of its own.
WorldRegistry::World make(Zelvane& game, std::shared_ptr<Observed> seen) {
    auto s = std::make_shared<State>();
    s->seen = seen != nullptr ? std::move(seen) : std::make_shared<Observed>();
    Zelvane* g = &game;
    WorldRegistry::World w;
    w.init = std::function<void()>([g, s] { enter(*g, *s); });
    w.preUpdate = &Zelvane::worldNoOp;
    w.preItf = std::function<bool(double)>([g, s](double) { return tick(*g, *s); });
    w.postItf = &Zelvane::worldNoOp;
    w.update = std::function<void(double)>([g, s](double step) { update(*g, *s, step); });
    w.draw = std::function<void(Tarn::Graphics&)>([g](Tarn::Graphics& graphics) {
        // A survey takes the place of the height plot rather than being drawn over it.
        if (g->surveyActive()) {
            g->mileStone.drawSurvey(graphics, &g->screenWriter);
        } else if (g->pilotItf.plots != nullptr) {
            g->pilotItf.plots[0].draw(graphics);
        }
    });
    w.drawOverlay = std::function<void(Tarn::Graphics&)>(
        [g](Tarn::Graphics& graphics) { g->drawFadeVeil(graphics, g->firstFamilyFade()); });
    w.destroy = std::function<void()>([g] {
        // Milestone data is written before the common tear-down, so a visit left early still
        // stores what it achieved.
        g->mileStone.writeLocData();
        g->destroyWorldCommon("fixtures", "Unloading the test world...");
    });
    return w;
}

} // namespace testworld
