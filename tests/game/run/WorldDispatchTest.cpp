// The world registry, the frame dispatch with its control tick, the world switch and the world
// contract's services, with recording worlds of the test's own filed under free indices.
#include "framework/EmptyHandler.h"
#include "framework/Environment.h"
#include "framework/Font.h"
#include "framework/ResourceManager.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "scenes/CraftScenes.h"
#include "support/Capture.h"
#include "support/GameRun.h"
#include "support/HeadlessTest.h"
#include "support/LooseImage.h"
#include "support/RecordingGraphics.h"
#include "worlds/WorldNames.h"

#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using World = WorldRegistry::World;
using zeltest::RecordingGraphics;

// What a recording world saw.
struct Record {
    // Entries are the world's name, a space and the slot, such as "w40 init", so one comparison
    // checks which slots ran and in what order.
    std::vector<std::string> calls;
    std::vector<double> steps; // of Update
    // Counts preItf calls, which shows how many control ticks have run.
    int ticks = 0;
    // What preItf answers; the dispatch calls the pilot module's updateItf only on true.
    bool preItfAnswer = true;
    // Copied to worldLive by init; false plays a world whose entry does not finish.
    bool liveOnInit = true;
};

// A first-family world that records its calls; Init makes it live, Destroy ends it.
World recordingWorld(Zelvane& game, Record& r, const std::string& name) {
    // The lambdas hold game and r by reference and name by copy, so the Record must outlive each
    // dispatch to this world. A test that needs other behaviour replaces single slots of the
    // returned World before filing it, since the registry gets the finished World.
    World w;
    w.init = std::function<void()>([&game, &r, name] {
        r.calls.push_back(name + " init");
        game.setUpPilotBlock(false);
        // State 2 is the running state, so these worlds start without a fade-in and a test need
        // not wait for one.
        game.firstFamilyFade().setState(2);
        game.worldLive = r.liveOnInit;
    });
    w.preUpdate =
        std::function<void(double)>([&r, name](double) { r.calls.push_back(name + " preUpdate"); });
    w.preItf = std::function<bool(double)>([&r, name](double) {
        r.calls.push_back(name + " preItf");
        // Counted before answering, so a tick that answers false counts as well.
        ++r.ticks;
        return r.preItfAnswer;
    });
    w.postItf =
        std::function<void(double)>([&r, name](double) { r.calls.push_back(name + " postItf"); });
    w.update = std::function<void(double)>([&r, name](double step) {
        r.calls.push_back(name + " update");
        r.steps.push_back(step);
    });
    w.draw = std::function<void(Tarn::Graphics&)>(
        [&r, name](Tarn::Graphics&) { r.calls.push_back(name + " draw"); });
    w.drawOverlay = std::function<void(Tarn::Graphics&)>(
        [&r, name](Tarn::Graphics&) { r.calls.push_back(name + " drawOverlay"); });
    w.destroy = std::function<void()>([&game, &r, name] {
        r.calls.push_back(name + " destroy");
        game.destroyWorldCommon("", "");
    });
    return w;
}

// File-level because countModuleUpdate is a plain function with no captures. The fixture's
// constructor zeroes it, so a count left by an earlier test does not carry over.
int moduleUpdates = 0;
void countModuleUpdate() {
    ++moduleUpdates;
}

// Each test gets a game of its own with two recording worlds: 40 writes to record and 41 to other.
// Both indices lie above the shipped worlds, which end at 29, so registerShipped can run beside
// them.
class WorldDispatch : public zeltest::HeadlessTest {
protected:
    // The member initialisers below have run before this body, so the game already exists when the
    // environment is handed its address.
    WorldDispatch() {
        startEnvironment(968, 726, "caption", &game);
        game.registry.file(40, recordingWorld(game, record, "w40"));
        game.registry.file(41, recordingWorld(game, other, "w41"));
        moduleUpdates = 0;
    }
    // An update a frame later, the clock moved first.
    void frame(std::uint32_t milliseconds = 5) {
        clock.advance(milliseconds);
        // The division is done in float, so 5 ms arrives as 0.005f. Expected values are therefore
        // written as static_cast<double>(0.005f), which differs slightly from the double 0.005.
        game.update(static_cast<float>(milliseconds) / 1000.0f);
    }

    // The game's own worlds registered. The hub that registering enters reads its room and
    // craft from the program folder and keeps its milestone file in the data folder.
    const WorldRegistry& registerShipped() {
        // The folders, the settings file, the boundary's view and the milestone tools must all be
        // in place before registerWorlds, because that call already enters the hub.
        game.programFolder = std::string(ZEL_PROGRAM_DIR) + "/";
        game.dataFolder = folder.path().string() + "/";
        folder.write("persistence/settings.txt", "ResolutionWidth:968\n");
        game.boundary.view = &game.view;
        game.mileStone.initTools(nullptr, &game.random, &game.keyManager, 968.0f,
                                 game.programFolder, game.dataFolder);
        // Holds back what the registration and the hub's entry print until the function returns.
        zeltest::StdoutCapture out;
        game.registerWorlds();
        return game.registry;
    }

    // Static because it runs as a member initialiser, before the fixture is complete.
    static std::unique_ptr<Zelvane> makeGame() {
        zeltest::StdoutCapture quiet; // the game's own folder search finds nothing here
        return std::make_unique<Zelvane>(std::vector<std::string>{});
    }

    // Must stay declared before game: members are initialised in declaration order, and the
    // reference is bound to *owned.
    std::unique_ptr<Zelvane> owned = makeGame();
    Zelvane& game = *owned;
    Record record;
    Record other;
};

TEST_F(WorldDispatch, StepIsTheElapsedTimeCutAndZeroWhilePaused) {
    game.initNewWorld(40);
    frame(40);
    frame(5);
    game.pilotItf.names.paused = 1;
    frame(5);
    // Asserted, not just expected, because the lines below index three entries.
    ASSERT_EQ(record.steps.size(), 3u);
    EXPECT_DOUBLE_EQ(record.steps[0], 0.015);
    EXPECT_DOUBLE_EQ(record.steps[1], static_cast<double>(0.005f));
    EXPECT_DOUBLE_EQ(record.steps[2], 0.0);
    EXPECT_FLOAT_EQ(game.playClock.worldClock, 0.050f);
    EXPECT_DOUBLE_EQ(game.playClock.gameTime, 0.015 + static_cast<double>(0.005f));
}

// The index is taken over even though init leaves worldLive false. From then on neither update nor
// draw reaches a slot, and the game time stands still.
TEST_F(WorldDispatch, NothingRunsWhileNoWorldIsLive) {
    record.liveOnInit = false; // an Init that never finishes
    game.initNewWorld(40);
    EXPECT_EQ(game.currentWorld, 40);
    frame();
    RecordingGraphics g;
    game.draw(g);
    EXPECT_EQ(record.calls, std::vector<std::string>{"w40 init"});
    EXPECT_DOUBLE_EQ(game.playClock.gameTime, 0.0);
}

// Ticks are due each 0.02 s of clock, and an update runs at most one. After a late start, updates
// tick one after another until the backlog is gone; with 5 ms frames a tick then falls on about
// one update in four (0.02 / 0.005).
TEST_F(WorldDispatch, ControlTickCatchesUpWithTheClockThenRunsEveryFourthUpdate) {
    clock.advance(5000);
    game.initNewWorld(40);
    // Called directly, not through frame, so that the clock stays at exactly 5.0 s for this
    // update.
    game.update(0.005f); // the first update at 5.0 s
    // Starts at 1 to include the update just made; ticksBefore is read after it.
    int catchUp = 1;
    int ticksBefore = record.ticks;
    while (true) {
        frame();
        // The first update without a tick means the backlog is used up.
        if (record.ticks == ticksBefore) {
            break;
        }
        ticksBefore = record.ticks;
        ++catchUp;
        // Stops the loop should the tick never catch up; the expected count is about 333.
        ASSERT_LT(catchUp, 1000);
    }
    // 5.0 s of ticks at 0.02 s, caught up at 0.015 s of clock per update: about 333 updates.
    const double expected = (5.0 - 0.002) / (0.02 - 0.005);
    // Each update pays off one tick of 0.02 s while 0.005 s of new clock time comes in, so the
    // backlog shrinks by 0.015 s: 4.998 / 0.015 is about 333.2.
    EXPECT_NEAR(catchUp, expected, 1.5);

    std::vector<int> tickUpdates;
    for (int i = 0; i < 400; ++i) {
        const int before = record.ticks;
        frame();
        if (record.ticks != before) {
            tickUpdates.push_back(i);
        }
    }
    // 400 frames of 5 ms are 2 s, which makes 100 ticks of 0.02 s; one more or less depends on
    // where the window starts.
    EXPECT_NEAR(static_cast<double>(tickUpdates.size()), 100.0, 1.0);
    for (std::size_t i = 1; i < tickUpdates.size(); ++i) {
        // A gap of 4 updates is normal; 3 and 5 are let through because sums of 0.005 and 0.02 are
        // not exact in floating point.
        EXPECT_GE(tickUpdates[i] - tickUpdates[i - 1], 3);
        EXPECT_LE(tickUpdates[i] - tickUpdates[i - 1], 5);
    }
}

// A false answer from preItf skips only the module's update; postItf and the world's update still
// run in the same frame.
TEST_F(WorldDispatch, ModuleUpdateRunsOnlyWhenPreItfAnswersTrue) {
    game.pilotItf.updateItf = countModuleUpdate;
    game.initNewWorld(40);
    // Drops the init entry, so that the comparison below sees one frame alone.
    record.calls.clear();
    record.preItfAnswer = false;
    frame();
    EXPECT_EQ(moduleUpdates, 0);
    EXPECT_EQ(record.calls, (std::vector<std::string>{"w40 preUpdate", "w40 preItf", "w40 postItf",
                                                      "w40 update"}));
    record.preItfAnswer = true;
    // 20 ms is a whole tick interval, so this single frame is sure to bring the next tick.
    frame(20);
    EXPECT_EQ(moduleUpdates, 1);
    // A null updateItf is allowed: the tick still runs, as the third count below shows.
    game.pilotItf.updateItf = nullptr;
    frame(20);
    EXPECT_EQ(record.ticks, 3);
}

// While a survey is on, the world's slots are still called, control tick included, but gameTime
// does not advance and draw leaves the crafts out.
TEST_F(WorldDispatch, SurveyStopsTheGameTimeAndHidesTheCrafts) {
    game.initNewWorld(40);
    game.pilotItf.names.showVectors = 1;
    // Plain new, since game.crafts is an array of raw pointers; the test itself deletes neither
    // the craft nor the array.
    auto* craft = new TinkerToy(&game.view, game.pilotItf.blocks, &game.boundary, &game.craftSounds,
                                &game.random);
    scenes::spinningRod(*craft, 1.0, 1.0, 2.0, 1.0);
    // The centre-of-mass marker, with a picture of the staged images.
    craft->cgShown = true;
    const std::shared_ptr<Tarn::Image> eye =
        zeltest::looseImage(std::string(ZEL_PROGRAM_DIR) + "/res/images/common/eye_open");
    ASSERT_NE(eye, nullptr);
    // The craft gets only the raw pointer; the shared pointer eye keeps the image alive and must
    // last beyond both draws.
    craft->cgImage = eye.get();
    game.crafts = new TinkerToy* [1] { craft };

    RecordingGraphics shown;
    game.draw(shown);
    // Shows first that the craft does draw without a survey; otherwise the empty recording further
    // down would prove nothing.
    const std::size_t craftCalls = shown.calls.size();
    ASSERT_GT(craftCalls, 0u) << "the craft draws something";

    game.mileStone.setSurveyQuestions(MileStone::standardSurveyQuestions());
    ASSERT_TRUE(game.mileStone.startFullSurvey(0));
    ASSERT_TRUE(game.surveyActive());
    record.calls.clear();
    const double before = game.playClock.gameTime;
    frame(20);
    EXPECT_EQ(record.calls, (std::vector<std::string>{"w40 preUpdate", "w40 preItf", "w40 postItf",
                                                      "w40 update"}));
    EXPECT_DOUBLE_EQ(game.playClock.gameTime, before);
    RecordingGraphics hidden;
    record.calls.clear();
    game.draw(hidden);
    // The recording worlds note their draw calls but put nothing on the graphics, so a call found
    // here would come from the game itself, such as a craft.
    EXPECT_TRUE(hidden.calls.empty());
    EXPECT_EQ(record.calls, (std::vector<std::string>{"w40 draw", "w40 drawOverlay"}));
}

// The world filed here is built just like the one at 40, whose drawOverlay is called. The missing
// overlay call therefore comes from index 10 and not from the world's functions.
TEST_F(WorldDispatch, ScratchWorldDrawsOnlyItsDraw) {
    game.registry.file(10, recordingWorld(game, record, "w10"));
    game.initNewWorld(10);
    record.calls.clear();
    RecordingGraphics g;
    game.draw(g);
    EXPECT_EQ(record.calls, std::vector<std::string>{"w10 draw"});
}

// State 4 asks for the switch. The old world still gets its complete update first; then its
// destroy and the new world's init follow within the same update.
TEST_F(WorldDispatch, SwitchRunsItsStepsInOrder) {
    game.initNewWorld(40);
    game.nextWorld = 41;
    game.worldState = 4;
    record.calls.clear();
    frame();
    EXPECT_EQ(record.calls, (std::vector<std::string>{"w40 preUpdate", "w40 preItf", "w40 postItf",
                                                      "w40 update", "w40 destroy"}));
    EXPECT_EQ(other.calls, std::vector<std::string>{"w41 init"});
    EXPECT_EQ(game.currentWorld, 41);
    EXPECT_TRUE(game.worldLive);
    ASSERT_NE(game.pilotItf.blocks, nullptr);

    // Restarting re-enters the same world and clears the flag.
    game.restartWorld = true;
    // Points to another world on purpose: with restartWorld set, nextWorld is ignored and 41 is
    // entered again.
    game.nextWorld = 0;
    game.worldState = 4;
    other.calls.clear();
    frame();
    // Only the last entry is compared, since the same frame also recorded world 41's update and
    // destroy.
    EXPECT_EQ(other.calls.back(), "w41 init");
    EXPECT_EQ(game.currentWorld, 41);
    EXPECT_FALSE(game.restartWorld);
}

// A direct entry that fails prints one line and leaves currentWorld as it was. Index 28 lies
// inside the table but has no world, while 64 and -1 lie outside it, hence the two messages.
TEST_F(WorldDispatch, EnteringAnIndexWithoutAWorld) {
    game.initNewWorld(41);
    for (int index : {28, 64, -1}) {
        zeltest::StdoutCapture out;
        game.initNewWorld(index);
        const std::string expected = index == 28 ? "Zelvane::initNewWorld: invalid index 28\n"
                                                 : "Zelvane::initNewWorld: index " +
                                                       std::to_string(index) + " out of range.\n";
        EXPECT_EQ(out.text(), expected);
        EXPECT_EQ(game.currentWorld, 41);
    }
}

// Unlike a direct initNewWorld, a switch has already left the old world when the entry fails, so
// it falls back to world 0.
TEST_F(WorldDispatch, SwitchToAnIndexWithoutAWorldEntersTheHub) {
    Record hub;
    game.registry.file(0, recordingWorld(game, hub, "hub"));
    for (int index : {28, 64, -1}) {
        // Entered anew in each pass, because the pass before ended in the hub.
        game.initNewWorld(41);
        game.nextWorld = index;
        game.worldState = 4;
        zeltest::StdoutCapture out;
        frame();
        EXPECT_NE(out.text().find(index == 28 ? "invalid index 28" : "out of range."),
                  std::string::npos)
            << out.text();
        EXPECT_EQ(game.currentWorld, 0);
        EXPECT_TRUE(game.worldLive);
        EXPECT_EQ(hub.calls.back(), "hub init");
    }
    // Without a hub the switch enters nothing, once.
    game.registry.file(0, World{});
    game.initNewWorld(41);
    game.nextWorld = 28;
    game.worldState = 4;
    zeltest::StdoutCapture out;
    frame();
    // The exact text proves a single attempt: a second try would print another line.
    EXPECT_EQ(out.text(), "Zelvane::initNewWorld: invalid index 28\n");
    EXPECT_FALSE(game.worldLive);
}

TEST_F(WorldDispatch, RegistryTable) {
    const WorldRegistry& r = registerShipped();
    // Two rows count as the same world only if all eight slots match.
    auto sameWorld = [&r](int a, int b) {
        return r.init[a].sameAs(r.init[b]) && r.preUpdate[a].sameAs(r.preUpdate[b]) &&
               r.preItf[a].sameAs(r.preItf[b]) && r.postItf[a].sameAs(r.postItf[b]) &&
               r.update[a].sameAs(r.update[b]) && r.draw[a].sameAs(r.draw[b]) &&
               r.drawOverlay[a].sameAs(r.drawOverlay[b]) && r.destroy[a].sameAs(r.destroy[b]);
    };
    EXPECT_TRUE(sameWorld(3, 4));
    EXPECT_TRUE(sameWorld(5, 7));
    // The pendulum worlds and the rotating-frame tool draw one shared overlay.
    EXPECT_EQ(r.drawOverlay[17].member(), &Zelvane::wRotaToolDrawOverlay);
    EXPECT_TRUE(r.drawOverlay[17].sameAs(r.drawOverlay[21]));
    EXPECT_TRUE(r.drawOverlay[17].sameAs(r.drawOverlay[25]));
    EXPECT_TRUE(r.destroy[3].sameAs(r.destroy[6])); // the practice squares use prCircle's destroy
    for (int i = 0; i < WorldRegistry::kWorlds; ++i) {
        // The gaps in the shipped table: index 28 and everything from 30 up.
        const bool empty = i == 28 || i >= 30;
        EXPECT_EQ(static_cast<bool>(r.init[i]), !empty) << i;
        EXPECT_EQ(static_cast<bool>(r.draw[i]), !empty) << i;
        EXPECT_EQ(static_cast<bool>(r.destroy[i]), !empty) << i;
        if (!empty) {
            EXPECT_EQ(r.preUpdate[i].member(), &Zelvane::worldNoOp) << i;
        }
    }
    // World 10's overlay is a free function and not a member of the game, which is why its row in
    // the next test holds a null there.
    EXPECT_EQ(r.drawOverlay[10].freeFunction(), &Tarn::emptyHandler);
    // It ends by entering world 0.
    EXPECT_EQ(game.currentWorld, 0);
    EXPECT_TRUE(game.worldLive);
    EXPECT_EQ(game.pilotItf.names.nameCount, 2);
    EXPECT_EQ(game.pilotItf.names.names[0], "menu");
}

// Each world's row holds that world's own functions, slot by slot (every PreUpdate is the
// shared no-op, checked above).
TEST_F(WorldDispatch, EachRowHoldsItsOwnWorldsFunctions) {
    using Z = Zelvane;
    const struct {
        // Index 28 has no row, so rows are found by this field and not by their position in the
        // array.
        int index;
        WorldRegistry::InitEntry::Member init;
        WorldRegistry::TickEntry::Member preItf;
        WorldRegistry::StepEntry::Member postItf;
        WorldRegistry::StepEntry::Member update;
        WorldRegistry::DrawEntry::Member draw;
        WorldRegistry::DrawEntry::Member drawOverlay; // null: not a member (world 10's)
        // Shares the entry type of init, as both slots take no argument and return nothing;
        // postItf and update likewise share StepEntry.
        WorldRegistry::InitEntry::Member destroy;
    } rows[] = {
        {0, &Z::wMenuEnter, &Z::wMenuPreItf, &Z::worldNoOp, &Z::wMenuUpdate, &Z::wMenuDraw,
         &Z::wMenuDrawOverlay, &Z::wMenuDestroy},
        {1, &Z::wFFallInit, &Z::wFFallPreItf, &Z::worldNoOp, &Z::wFFallUpdate, &Z::wFFallDraw,
         &Z::wFFallDrawOverlay, &Z::wFFallDestroy},
        {2, &Z::wSkeetInit, &Z::wSkeetPreItf, &Z::wSkeetPostItf, &Z::wSkeetUpdate, &Z::wSkeetDraw,
         &Z::wSkeetDrawOverlay, &Z::wSkeetDestroy},
        {3, &Z::wPrSquareInit, &Z::wPrSquarePreItf, &Z::worldNoOp, &Z::wPrSquareUpdate,
         &Z::wPrSquareDraw, &Z::wPrSquareDrawOverlay, &Z::wPrCircleDestroy},
        {4, &Z::wPrSquareInit, &Z::wPrSquarePreItf, &Z::worldNoOp, &Z::wPrSquareUpdate,
         &Z::wPrSquareDraw, &Z::wPrSquareDrawOverlay, &Z::wPrCircleDestroy},
        {5, &Z::wFreeFall303Init, &Z::wFreeFall303PreItf, &Z::wScratchPostItf,
         &Z::wFreeFall303Update, &Z::wFreeFall303Draw, &Z::wFreeFall303DrawOverlay,
         &Z::wFreeFall303Destroy},
        {6, &Z::wPrCircleInit, &Z::wPrCirclePreItf, &Z::worldNoOp, &Z::wPrCircleUpdate,
         &Z::wPrCircleDraw, &Z::wPrCircleDrawOverlay, &Z::wPrCircleDestroy},
        {7, &Z::wFreeFall303Init, &Z::wFreeFall303PreItf, &Z::wScratchPostItf,
         &Z::wFreeFall303Update, &Z::wFreeFall303Draw, &Z::wFreeFall303DrawOverlay,
         &Z::wFreeFall303Destroy},
        {8, &Z::wRolloInit, &Z::wRolloPreItf, &Z::worldNoOp, &Z::wRolloUpdate, &Z::wRolloDraw,
         &Z::wRolloDrawOverlay, &Z::wRolloDestroy},
        {9, &Z::wBrachiateInit, &Z::wBrachiatePreItf, &Z::worldNoOp, &Z::wBrachiateUpdate,
         &Z::wBrachiateDraw, &Z::wBrachiateDrawOverlay, &Z::wBrachiateDestroy},
        {10, &Z::wScratchInit, &Z::wScratchPreItf, &Z::wScratchPostItf, &Z::wScratchUpdate,
         &Z::wScratchDraw, nullptr, &Z::wScratchDestroy},
        {11, &Z::wRolloPInit, &Z::wRolloPPreItf, &Z::worldNoOp, &Z::wRolloPUpdate, &Z::wRolloPDraw,
         &Z::wRolloPDrawOverlay, &Z::wRolloPDestroy},
        {12, &Z::wSwing2Init, &Z::wSwing2PreItf, &Z::worldNoOp, &Z::wSwing2Update, &Z::wSwing2Draw,
         &Z::wSwing2DrawOverlay, &Z::wSwing2Destroy},
        {13, &Z::wFFallS11Init, &Z::wFFallS11PreItf, &Z::worldNoOp, &Z::wFFallS11Update,
         &Z::wFFallS11Draw, &Z::wFFallS11DrawOverlay, &Z::wFFallS11Destroy},
        {14, &Z::wSwingPracticeInit, &Z::wSwingPracticePreItf, &Z::worldNoOp,
         &Z::wSwingPracticeUpdate, &Z::wSwingPracticeDraw, &Z::wSwingPracticeDrawOverlay,
         &Z::wSwingPracticeDestroy},
        {15, &Z::wSpiroInit, &Z::wSpiroPreItf, &Z::worldNoOp, &Z::wSpiroUpdate, &Z::wSpiroDraw,
         &Z::wSpiroDrawOverlay, &Z::wSpiroDestroy},
        {16, &Z::wZigInit, &Z::wZigPreItf, &Z::wZigPostItf, &Z::wZigUpdate, &Z::wZigDraw,
         &Z::wZigDrawOverlay, &Z::wZigDestroy},
        {17, &Z::wPumpInit, &Z::wPumpPreItf, &Z::worldNoOp, &Z::wPumpUpdate, &Z::wPumpDraw,
         &Z::wRotaToolDrawOverlay, &Z::wPumpDestroy},
        {18, &Z::wCartsInit, &Z::wCartsPreItf, &Z::wCartsPostItf, &Z::wCartsUpdate, &Z::wCartsDraw,
         &Z::wCartsDrawOverlay, &Z::wCartsDestroy},
        {19, &Z::wCarts2Init, &Z::wCarts2PreItf, &Z::wCarts2PostItf, &Z::wCarts2Update,
         &Z::wCarts2Draw, &Z::wCarts2DrawOverlay, &Z::wCarts2Destroy},
        {20, &Z::wZagBalanceInit, &Z::wZagBalancePreItf, &Z::wZagBalancePostItf,
         &Z::wZagBalanceUpdate, &Z::wZagBalanceDraw, &Z::wZagBalanceDrawOverlay,
         &Z::wZagBalanceDestroy},
        {21, &Z::wPump2Init, &Z::wPump2PreItf, &Z::worldNoOp, &Z::wPump2Update, &Z::wPump2Draw,
         &Z::wRotaToolDrawOverlay, &Z::wPump2Destroy},
        {22, &Z::wHBirdInit, &Z::wHBirdPreItf, &Z::wHBirdPostItf, &Z::wHBirdUpdate, &Z::wHBirdDraw,
         &Z::wHBirdDrawOverlay, &Z::wHBirdDestroy},
        {23, &Z::wDropInit, &Z::wDropPreItf, &Z::worldNoOp, &Z::wDropUpdate, &Z::wDropDraw,
         &Z::wDropDrawOverlay, &Z::wDropDestroy},
        {24, &Z::wLiftInit, &Z::wLiftPreItf, &Z::worldNoOp, &Z::wLiftUpdate, &Z::wLiftDraw,
         &Z::wLiftDrawOverlay, &Z::wLiftDestroy},
        {25, &Z::wRotaToolInit, &Z::wRotaToolPreItf, &Z::worldNoOp, &Z::wRotaToolUpdate,
         &Z::wRotaToolDraw, &Z::wRotaToolDrawOverlay, &Z::wRotaToolDestroy},
        {26, &Z::wTarzanInit, &Z::wTarzanPreItf, &Z::worldNoOp, &Z::wTarzanUpdate, &Z::wTarzanDraw,
         &Z::wTarzanDrawOverlay, &Z::wTarzanDestroy},
        {27, &Z::wGymnastInit, &Z::wGymnastPreItf, &Z::worldNoOp, &Z::wGymnastUpdate,
         &Z::wGymnastDraw, &Z::wGymnastDrawOverlay, &Z::wGymnastDestroy},
        {29, &Z::wSherwoodInit, &Z::wSherwoodPreItf, &Z::worldNoOp, &Z::wSherwoodUpdate,
         &Z::wSherwoodDraw, &Z::wSherwoodDrawOverlay, &Z::wSherwoodDestroy},
    };
    const WorldRegistry& r = registerShipped();
    for (const auto& row : rows) {
        const int i = row.index;
        SCOPED_TRACE(testing::Message() << "world " << i << " " << worldRegistryName(i));
        EXPECT_TRUE(r.init[i].member() == row.init);
        EXPECT_TRUE(r.preItf[i].member() == row.preItf);
        EXPECT_TRUE(r.postItf[i].member() == row.postItf);
        EXPECT_TRUE(r.update[i].member() == row.update);
        EXPECT_TRUE(r.draw[i].member() == row.draw);
        // For world 10 this compares null with null: member() gives no member when the slot holds
        // a free function.
        EXPECT_TRUE(r.drawOverlay[i].member() == row.drawOverlay);
        EXPECT_TRUE(r.destroy[i].member() == row.destroy);
    }
}

// Set-up clears old values before it links the block, so the test first dirties the displays and
// the Q key. Display 3 is reset while display 4 keeps its 5, so the reset does not reach the whole
// display array.
TEST_F(WorldDispatch, PilotSetUpGivesAZeroedBlockWithItsFlagPointers) {
    PilotItfNames& names = game.pilotItf.names;
    for (int i = 0; i < PilotItfNames::nDisplays; ++i) {
        names.displays[i].kind = 5;
    }
    game.keyState.bytes[KeyState::Q] = 1;
    game.initItfData();
    ASSERT_EQ(game.pilotItf.craftCount, 1);
    const PilotItfBlock& block = game.pilotItf.blocks[0];
    for (int i = 0; i < PilotItfBlock::nCommands; ++i) {
        ASSERT_EQ(block.commands[i], 0.0);
    }
    EXPECT_EQ(block.sensors[255], 0.0);
    EXPECT_EQ(block.commandFlags[7], 0);
    EXPECT_EQ(block.writeLock, 0);
    EXPECT_EQ(block.readLock, 0);
    // The block points at the flags in names instead of holding copies, so a write through the
    // block shows at once in the game's own flags.
    EXPECT_EQ(block.thrustArrowsFlag, &names.showThrustArrows);
    EXPECT_EQ(block.vectorsFlag, &names.showVectors);
    EXPECT_EQ(block.pausedFlag, &names.paused);
    EXPECT_EQ(block.quitFlag, &names.quitRequest);
    EXPECT_EQ(block.selectFlag, &names.selectRequest);
    EXPECT_EQ(names.displays[3].kind, 0);
    EXPECT_EQ(names.displays[4].kind, 5);
    EXPECT_FALSE(game.keyState.held(KeyState::Q));

    game.setUpPilotBlock(false); // first family, not the hub
    // Only the select flag is cut off for a world that is not the hub; quitting remains possible
    // everywhere this set-up is used.
    EXPECT_EQ(game.pilotItf.blocks[0].selectFlag, nullptr);
    EXPECT_EQ(game.pilotItf.blocks[0].quitFlag, &names.quitRequest);

    game.setWorldNames({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
    // Ten names are given and eight kept; the surplus at the end is dropped.
    EXPECT_EQ(names.nameCount, 8);
    EXPECT_EQ(names.names[7], "h");
}

// Each case starts from nextWorld 17 and passes door target 23. Quit goes to 0 and clears the
// restart flag; the selection menu sets that flag and selectOnEntry; a restart keeps 17; only the
// hub door takes the 23. All of them end in state 3, the fade-out.
TEST_F(WorldDispatch, HandOverByCause) {
    const Fade fade = game.firstFamilyFade();
    const struct {
        Zelvane::Leave cause;
        bool restartBefore;
        bool restart;
        int next;
        bool select;
    } cases[] = {
        {Zelvane::Leave::Quit, true, false, 0, false},
        {Zelvane::Leave::SelectionMenu, false, true, 17, true},
        {Zelvane::Leave::Restart, true, true, 17, false},
        {Zelvane::Leave::HubDoor, true, false, 23, false},
    };
    for (const auto& c : cases) {
        game.restartWorld = c.restartBefore;
        game.nextWorld = 17;
        game.selectOnEntry = false;
        // Any value but -1 will do: it shows that leaveWorld resets the start to -1, meaning not
        // taken yet, so the fade takes its start time when it next runs.
        game.outroStart = 3.0f;
        fade.setState(2);
        game.leaveWorld(fade, c.cause, 23);
        EXPECT_EQ(game.restartWorld, c.restart);
        EXPECT_EQ(game.nextWorld, c.next);
        EXPECT_EQ(game.selectOnEntry, c.select);
        EXPECT_EQ(game.worldState, 3);
        EXPECT_FLOAT_EQ(game.outroStart, -1.0f);
    }
}

// The fade machine on either family's fields.
class FadeMachine : public WorldDispatch, public testing::WithParamInterface<bool> {
protected:
    Fade fade() { return GetParam() ? game.secondFamilyFade() : game.firstFamilyFade(); }
    // The first family counts its running time in gameTime, the second in playTime.
    double runTime() { return GetParam() ? game.playClock.playTime : game.playClock.gameTime; }
};

// With a fade-in length of 0, one run call goes from state 1 to 2 and sets the run time, preset to
// 7, back to 0.
TEST_P(FadeMachine, ZeroFadeInRunsAtTheFirstUpdate) {
    const Fade f = fade();
    f.setState(1);
    *f.introStart = -1.0f;
    *f.introLength = 0.0f;
    *f.runTime = 7.0;
    f.run(3.25f);
    EXPECT_EQ(game.worldState, 2);
    // The second family also keeps a copy of the state in the play clock, which must follow.
    if (GetParam()) {
        EXPECT_EQ(game.playClock.worldStateCopy, 2);
    }
    EXPECT_DOUBLE_EQ(runTime(), 0.0);
}

// The fade reads worldClock, which goes on during a pause, so a paused world can still be left
// even though its step is 0.
TEST_P(FadeMachine, FadeOutEndsOneSecondAfterTheDecisionWhilePaused) {
    // A world whose update runs the fade; the decision comes at its first running update.
    World w = recordingWorld(game, record, "w40");
    bool decided = false;
    float decidedAt = 0.0f;
    float leftAt = -1.0f;
    w.update = std::function<void(double)>([&](double) {
        const Fade f = fade();
        // Run before the decision is looked at, so a fade-out decided in this update starts only
        // at the next one.
        f.run(game.playClock.worldClock);
        if (game.worldState == 2 && !decided) {
            decided = true;
            decidedAt = game.playClock.worldClock;
            *f.outroLength = 1.0f;
            game.leaveWorld(f, Zelvane::Leave::Quit);
        }
        // State 4 is seen here because the switch follows after the world's update; later in this
        // same frame the hub is entered.
        if (game.worldState == 4 && leftAt < 0.0f) {
            leftAt = game.playClock.worldClock;
        }
    });
    w.init = std::function<void()>([&] {
        game.setUpPilotBlock(false);
        const Fade f = fade();
        f.setState(1);
        *f.introStart = -1.0f;
        *f.introLength = 0.0f;
        game.worldLive = true;
    });
    Record hub;
    game.registry.file(0, recordingWorld(game, hub, "hub"));
    game.registry.file(40, w);
    game.initNewWorld(40);
    game.pilotItf.names.paused = 1;
    // One second takes about 200 frames of 5 ms; 400 is only an upper bound.
    for (int i = 0; i < 400 && leftAt < 0.0f; ++i) {
        frame();
    }
    // The start one frame late gives 1.005 s; the 0.006 allows for that frame and for rounding.
    EXPECT_NEAR(leftAt - decidedAt, 1.0f, 0.006f); // the fade-out starts at the next update
    EXPECT_EQ(game.currentWorld, 0);
}

INSTANTIATE_TEST_SUITE_P(Families, FadeMachine, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& family) {
                             // Names the two runs First and Second instead of by index.
                             return family.param ? std::string("Second") : std::string("First");
                         });

TEST_F(WorldDispatch, GroupIsKeptOverARestartAndUnloadedWhenLeaving) {
    // A world with a group of its own: one of the staged fonts, in a manifest of the test's own.
    folder.write("mine.xml", "<ResourceManifest><resources id=\"mine\">"
                             "<SetDefaults idprefix=\"\" path=\"./res/fonts\"/>"
                             "<font id=\"FONT_MINE\" path=\"WhiteOnBlack18\"/>"
                             "</resources></ResourceManifest>\n");
    Tarn::ResourceManager* resources = Tarn::env().getResourceManager();
    ASSERT_TRUE(
        resources->parseResourceFile("mine.xml", std::string(ZEL_PROGRAM_DIR) + "/", nullptr));
    World w = recordingWorld(game, record, "w40");
    // Load and unload name the same group, so this world's init and destroy must be replaced as a
    // pair.
    w.init = std::function<void()>([&] {
        game.setUpPilotBlock(false);
        game.loadWorldGroup("mine", "Loading mine resources");
        game.worldLive = true;
    });
    w.destroy =
        std::function<void()>([&] { game.destroyWorldCommon("mine", "Unloading mine resources"); });
    game.registry.file(40, w);
    Record hub;
    game.registry.file(0, recordingWorld(game, hub, "hub"));

    // Gives -1 when the manager does not know the font, 0 when it is known but not loaded, and
    // more than 0 once loaded.
    auto loadedCount = [&] {
        Tarn::Font* font = resources->getFont("FONT_MINE");
        return font != nullptr ? font->getReferenceCount() : -1;
    };
    zeltest::StdoutCapture out;
    game.initNewWorld(40);
    EXPECT_FALSE(game.mustLoad);
    const int loaded = loadedCount();
    EXPECT_GT(loaded, 0);

    // A crash restart: no unloading, no loading line.
    game.restartWorld = true;
    game.worldState = 4;
    frame();
    // An equal count shows that the restart neither unloaded the group nor loaded it a second
    // time.
    EXPECT_EQ(loadedCount(), loaded);
    EXPECT_FALSE(game.mustLoad);

    // Leaving for the hub unloads the group and sets mustLoad.
    game.restartWorld = false;
    game.nextWorld = 0;
    game.worldState = 4;
    frame();
    EXPECT_EQ(loadedCount(), 0);
    EXPECT_TRUE(game.mustLoad);
    EXPECT_EQ(game.pilotItf.craftCount, 1); // the hub's
    // mustLoad is true at this point, so coming back loads the group again, unlike the restart
    // above.
    game.nextWorld = 40;
    game.worldState = 4;
    frame();
    EXPECT_GT(loadedCount(), 0);
    // The loading line at each entry that loads, the unloading line when leaving for the hub.
    std::string lines;
    std::istringstream text(out.text());
    for (std::string line; std::getline(text, line);) {
        // Other lines may be printed during these switches, so only those about this group are
        // compared.
        if (line.find("mine resources") != std::string::npos) {
            lines += line + "\n";
        }
    }
    EXPECT_EQ(lines, "Loading mine resources\nUnloading mine resources\nLoading mine resources\n");
}

TEST(FadeVeil, CoversTheWholeWindowAndRestoresColourAndDepth) {
    RecordingGraphics g;
    g.width = 1280;
    g.height = 960;
    // Set to something other than the veil's own depth of 1.0, so that the restoring can be seen.
    g.z = 0.3f;
    drawFadeVeil(g, 128);
    const auto fills = g.of(RecordingGraphics::Kind::FillRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rect[0], 0);
    EXPECT_EQ(fills[0].rect[1], 0);
    EXPECT_EQ(fills[0].rect[2], 1280);
    EXPECT_EQ(fills[0].rect[3], 960);
    // The alpha sits in the top byte: 128 is 0x80.
    EXPECT_EQ(fills[0].colour, 0x80000058u);
    EXPECT_FLOAT_EQ(fills[0].z, 1.0f);
    EXPECT_EQ(g.colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(g.z, 0.3f);
}

// Fading in, alpha is 255 times the part of the length still to go: 0.25 s into 0.5 s gives 127.5,
// rounded to 128. Fading out, it is 255 times the part gone by. Results are held within 0 to 255,
// so a late clock, a zero length or a negative one still gives a usable alpha, and a fade-out
// whose start is still -1 gives 0.
TEST(FadeVeil, AlphaFollowsTheFade) {
    const struct {
        bool in;
        float clock, start, length;
        std::uint32_t alpha;
    } cases[] = {
        {true, 5.0f, 5.0f, 0.5f, 255},     {true, 5.25f, 5.0f, 0.5f, 128},
        {true, 6.0f, 5.0f, 0.5f, 0},       {false, 5.0f, 5.0f, 0.5f, 0},
        {false, 5.5f, 5.0f, 0.5f, 255},    {false, 9.0f, 5.0f, 0.5f, 255},
        {false, 9.0f, -1.0f, 1.0f, 0}, // start not taken yet
        {false, 9.0f, 8.0f, 0.0f, 255},    {true, 9.0f, 8.0f, -2.0f, 255},
        {false, 1e30f, -1e30f, 1e-30f, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(veilAlpha(c.in, c.clock, c.start, c.length), c.alpha)
            << c.in << " " << c.clock << " " << c.start << " " << c.length;
    }
}

TEST(HeadlessGame, LoadCompleteEntersTheHubAndDrawsIt) {
    zeltest::GameRun run;
    // The game does not exist at first, so current() is checked for null before it is asked.
    run.ready = [] {
        return Zelvane::current() != nullptr && Zelvane::current()->isLoadComplete();
    };
    int world = -1;
    bool live = false;
    std::vector<std::size_t> drawsPerFrame;
    std::size_t drawsBefore = 0;
    // World, live flag and draw counts are copied out frame by frame, so the checks after run do
    // not need the game any more.
    run.onFrame = [&](int frame) {
        Zelvane* game = Zelvane::current();
        world = game->currentWorld;
        live = game->worldLive;
        const std::size_t draws = run.device()->draws.size();
        // The device's draw list keeps growing, so a frame's share is the difference from the
        // frame before. The first frame only sets the baseline, which would otherwise include the
        // draws made while loading.
        if (frame > 1) {
            drawsPerFrame.push_back(draws - drawsBefore);
        }
        drawsBefore = draws;
    };
    ASSERT_EQ(run.run(130), 0);
    EXPECT_EQ(world, 0);
    EXPECT_TRUE(live);
    ASSERT_FALSE(drawsPerFrame.empty());
    // The hub's background and propellers at least; past the fade-in no veil.
    for (std::size_t draws : drawsPerFrame) {
        EXPECT_GE(draws, 2u);
    }
}

} // namespace
