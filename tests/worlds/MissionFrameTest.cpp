// The mission-world frame in the game, with the frame test world on a volume of the test's own:
// the fade-in and its hooks, the endings of the running step, the fade-out, the veil, the resource
// group across restarts and quits, the sounds at Destroy and the heads-up lines; and the fixed
// slots of crafts built in code.
#include "worlds/missionFrame.h"

#include "framework/Environment.h"
#include "framework/Image.h"
#include "framework/Mouse.h"
#include "framework/ResourceManager.h"
#include "framework/windows/WinSound.h"
#include "framework/windows/WinSoundPlayer.h"
#include "game/HudText.h"
#include "game/Zelvane.h"
#include "physics/CraftFixture.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/FakeSoundEngine.h"
#include "support/Fixtures.h"
#include "support/FrameTestWorld.h"
#include "support/HeadlessTest.h"
#include "support/RecordingGraphics.h"
#include "support/VolumeGame.h"
#include "worlds/MissionGame.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using mission::Ending;
using zeltest::countOf;
using zeltest::FrameTestWorld;
using zeltest::RecordingGraphics;

// Adds nothing to the shared fixture; the tests here lean on its inherited pieces. A test loads
// the game, may adjust the frame test world, enters it and then drives it frame by frame or until
// a condition holds. Counters in the world record show which hooks ran, and the captured console
// shows what was loaded.
class MissionFrame : public zeltest::MissionGame {};

TEST_F(MissionFrame, FadeInStampsOnTheFirstUpdateAndStepsTheCraftAfterItsLength) {
    Zelvane& game = loadGame();
    enterTestWorld();
    EXPECT_EQ(countOf(console, "Loading FrameTest resources\n"), 1) << console;
    EXPECT_EQ(console.find("ResourceManager::getImage"), std::string::npos) << console;
    EXPECT_EQ(game.worldState, 1);
    EXPECT_EQ(game.playClock.worldStateCopy, 1);
    EXPECT_FLOAT_EQ(game.playClock.introLength, 3.0f);
    EXPECT_FLOAT_EQ(game.playClock.outroLength, 1.0f);
    // Entry presets a restart, so a crash needs no change to come back to the same world; a quit
    // clears the flag, and the next world of 0 then takes effect.
    EXPECT_TRUE(game.restartWorld);
    EXPECT_EQ(game.nextWorld, 0);
    EXPECT_EQ(game.playClock.pauseEnabled, 1);
    EXPECT_EQ(game.playClock.pauseButton, 5);
    EXPECT_EQ(game.playClock.quitEnabled, 1);
    // The frame drawn before the first Update is fully veiled.
    EXPECT_EQ(mission::missionVeilAlpha(game), 255u);

    // Entry alone leaves the fade-in unstamped; the first Update sets introStart from the world
    // clock, so both are equal after this one frame.
    frame();
    EXPECT_EQ(world.firstUpdates, 1);
    EXPECT_FLOAT_EQ(game.playClock.introStart, game.playClock.worldClock);
    const float start = game.playClock.introStart;
    // The veil clears well before the fade-in ends: it is gone after 0.8 s of the 3 s, and the
    // state stays 1 with the craft not yet stepped.
    runUntil([&] { return mission::missionVeilAlpha(game) == 0; });
    // The clock moves 5 ms per frame, so the condition can be seen up to one frame late; 0.006
    // allows for that.
    EXPECT_NEAR(game.playClock.worldClock - start, 0.8f, 0.006f);
    EXPECT_EQ(game.worldState, 1);
    runUntil([&] { return world.craftSteps > 0; });
    EXPECT_EQ(world.firstUpdates, 1);
    EXPECT_EQ(world.enterRunnings, 1);
    // The step is timed from the stamp, not from entry: it comes one full introLength, 3 s, after
    // introStart.
    EXPECT_NEAR(world.firstStepClock - start, 3.0, 0.006);
    EXPECT_EQ(game.pilotItf.blocks[0].commandFlags[0], 1);
    EXPECT_EQ(game.worldState, 2);
    EXPECT_EQ(game.playClock.worldStateCopy, 2);
}

// With a length of 0 the fade-in has already run out when it is stamped, so one Update does the
// first-update hook, the change to running and the first craft step.
TEST_F(MissionFrame, AFadeInOfZeroRunsTheFirstStepInTheStampingUpdate) {
    Zelvane& game = loadGame();
    world.lengths.intro = 0.0f;
    enterTestWorld();
    frame();
    EXPECT_EQ(world.firstUpdates, 1);
    EXPECT_EQ(world.enterRunnings, 1);
    EXPECT_EQ(world.craftSteps, 1);
    EXPECT_EQ(game.worldState, 2);
}

TEST_F(MissionFrame, ASurveyHoldsUpdateAndTheFadeInEndsOnceItCloses) {
    Zelvane& game = loadGame();
    enterTestWorld();
    frame();
    MileStone::WorldProgress progress;
    progress.milestones = {"Event"};
    progress.fileName = "frameTest.zvp";
    progress.surveyQuestions = MileStone::standardSurveyQuestions();
    game.mileStone.enterWorld(progress);
    ASSERT_TRUE(game.mileStone.startSurvey(0, {}, false, MileStone::kShortSurvey));
    // Kept to show that the survey does not move the stamp. As the stamp stays put and the
    // fade-in's length has passed, a single frame after the survey closes is enough to start
    // running.
    const float start = game.playClock.introStart;
    frame(800); // 4 s: past the fade-in's end
    EXPECT_EQ(game.worldState, 1);
    EXPECT_EQ(world.craftSteps, 0);
    EXPECT_EQ(game.playClock.introStart, start);
    // Answered with the game's mouse, page by page: play, the user's own row, yes.
    for (int clicks = 0; clicks < 6 && game.surveyActive(); ++clicks) {
        const MileStone::SurveyState& survey = game.mileStone.survey();
        // Negative on the question pages, then 0, 1 and 2 on the pages after them. It picks the
        // spot to click: for page 1 past the questions that is x 0.5, y 0.7, and for page 2 it is
        // x 0.745, y 0.55.
        const int past = survey.page - survey.questionCount;
        const double x = past == 2 ? 0.745 : 0.5;
        const double y = past == 0 ? 0.55 : past == 1 ? 0.7 : 0.55;
        game.mouse->position.x = static_cast<float>(x) * game.screenWidthF;
        // The mouse's y runs the other way from the page's fractions, hence 1 - y: 0.7 up the page
        // lands at 0.3 of the screen height.
        game.mouse->position.y = static_cast<float>(1.0 - y) * game.screenHeightF;
        // A click needs two draws, one with the button down and one with it up. No Update runs
        // here, so the survey advances through draw alone; the loop's limit of six keeps a stuck
        // survey from hanging the test.
        for (bool down : {true, false}) {
            game.mouse->leftButtonDown = down;
            RecordingGraphics g;
            zeltest::StdoutCapture quiet;
            game.draw(g);
        }
    }
    ASSERT_FALSE(game.surveyActive());
    frame();
    EXPECT_EQ(game.worldState, 2);
    EXPECT_EQ(world.craftSteps, 1);
}

// One running step ending in each way; the fade-out is stamped in the same update.
TEST_F(MissionFrame, TheRunningStepEndsByQuitSelectionMenuOrCrashInThatOrder) {
    // The first group of flags is what the step is given, the rest what it must leave behind. An
    // ending of None means the world keeps running, so its restart and selection values are not
    // compared.
    struct Case {
        const char* name;
        bool quit, select, crash, submenu, parseGated, parseOk;
        Ending ending;
        bool restart, selectOnEntry;
        int quitWrites, pendingLogs;
    };
    // The rows fix the precedence: a menu request beats a quit, and a quit beats a crash. A menu
    // request counts only with a submenu. In a parse-gated world a failed parse holds back quit
    // and menu requests but not a crash, so quit with crash then ends as a crash.
    const Case cases[] = {
        {"quit", true, false, false, false, false, false, Ending::Quit, false, false, 1, 0},
        {"crash", false, false, true, false, false, false, Ending::Crash, true, false, 0, 0},
        {"quit and crash", true, false, true, false, false, false, Ending::Quit, false, false, 1,
         0},
        {"menu and quit", true, true, false, true, false, false, Ending::SelectionMenu, true, true,
         1, 1},
        {"menu without submenu", false, true, false, false, false, false, Ending::None, true, false,
         0, 0},
        {"gated quit, parse failed", true, false, false, false, true, false, Ending::None, true,
         false, 0, 0},
        {"gated quit and crash, parse failed", true, false, true, false, true, false, Ending::Crash,
         true, false, 0, 0},
        {"gated quit, parsed", true, false, false, false, true, true, Ending::Quit, false, false, 1,
         0},
        {"gated menu request, parse failed", false, true, false, true, true, false, Ending::None,
         true, false, 0, 0},
    };
    Zelvane& game = loadGame();
    // The vector keeps each record alive until the test ends, past the pass that filed it with the
    // game.
    std::vector<std::unique_ptr<FrameTestWorld>> worlds; // each case on a fresh record
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        worlds.push_back(std::make_unique<FrameTestWorld>());
        FrameTestWorld& w = *worlds.back();
        w.lengths.intro = 0.0f;
        w.rules.submenu = c.submenu;
        w.rules.parseGated = c.parseGated;
        w.file(game);
        enterTestWorld();
        game.parseOk = c.parseOk;
        // The zero fade-in makes this one frame reach the running state, so the requests set next
        // are met by an ordinary running step.
        frame();
        ASSERT_EQ(game.worldState, 2);
        game.pilotItf.names.quitRequest = c.quit ? 1 : 0;
        game.pilotItf.names.selectRequest = c.select ? 1 : 0;
        w.crashNextStep = c.crash;
        frame();
        EXPECT_EQ(w.endings.empty() ? Ending::None : w.endings.back(), c.ending);
        EXPECT_EQ(w.quitWrites, c.quitWrites);
        EXPECT_EQ(w.pendingLogs, c.pendingLogs);
        if (c.ending == Ending::None) {
            EXPECT_EQ(game.worldState, 2);
            // No ending means the world is still running with its request raised; it is taken back
            // by hand before the next case enters.
            game.pilotItf.names.quitRequest = 0;
            game.pilotItf.names.selectRequest = 0;
            continue;
        }
        EXPECT_EQ(game.restartWorld, c.restart);
        EXPECT_EQ(game.selectOnEntry, c.selectOnEntry);
        EXPECT_EQ(game.nextWorld, 0);
        EXPECT_EQ(game.worldState, 3);
        EXPECT_EQ(game.playClock.worldStateCopy, 3);
        EXPECT_FLOAT_EQ(game.playClock.outroStart, game.playClock.worldClock);
        EXPECT_EQ(mission::missionVeilAlpha(game), 0u);
        // The fade-out ends after its length on the world clock, paused or not.
        game.pilotItf.names.paused = 1;
        const float start = game.playClock.outroStart;
        // A quit shows as a change of currentWorld, but a restart stays on the same index and
        // shows only as a second Init, so both are watched.
        runUntil([&] { return game.currentWorld != FrameTestWorld::kIndex || w.inits > 1; });
        EXPECT_NEAR(game.playClock.worldClock - start, 1.0f, 0.006f);
        EXPECT_EQ(game.currentWorld, c.restart ? FrameTestWorld::kIndex : 0);
        game.pilotItf.names.paused = 0;
        // The menu case leaves this set, and the next case expects to find it false.
        game.selectOnEntry = false;
    }
}

TEST_F(MissionFrame, ARestartKeepsTheGroupAndAQuitUnloadsItAndStopsEverySound) {
    Zelvane& game = loadGame();
    // The game's sound tables over a recording engine.
    auto owned = std::make_unique<zeltest::FakeSoundEngine>();
    // The player takes ownership of the engine, so a plain pointer is kept for asking what is
    // sounding.
    zeltest::FakeSoundEngine* engine = owned.get();
    Tarn::WinSoundPlayer framework(std::move(owned));
    std::map<std::string, std::unique_ptr<Tarn::WinSound>> sounds;
    {
        zeltest::StdoutCapture quiet;
        // The loader makes one sound per id and hands back the same one when an id is asked for
        // again. The map owns them; the game's tables only get plain pointers, which is why the
        // tables are reloaded at the end.
        game.soundPlayer.loadSounds(&framework, [&](const std::string& id) {
            auto& made = sounds[id];
            if (!made) {
                made = std::make_unique<Tarn::WinSound>(nullptr, id);
                made->setSource(engine, engine->source(id));
            }
            return made.get();
        });
    }
    Tarn::ResourceManager& resources = *Tarn::env().getResourceManager();
    // Gives the image's reference count, or -1 when the manager has no such image. The lookup adds
    // no reference itself: the count reads 1 both before and after the restart.
    const auto flagCount = [&] {
        zeltest::StdoutCapture quiet;
        Tarn::Image* image = resources.getImage(FrameTestWorld::kImage);
        return image != nullptr ? image->getReferenceCount() : -1;
    };
    world.lengths.intro = 0.0f;
    world.file(game);
    enterTestWorld();
    EXPECT_EQ(flagCount(), 1);

    // Checks that the loop really sounds, so that the later silence can be put down to Destroy. An
    // ASSERT in a lambda leaves only the lambda, not the test.
    const auto playLoop = [&] {
        game.soundPlayer.play("ElectricBeep", 1.0f, false, true);
        ASSERT_TRUE(engine->isSounding(engine->source("SOUND_ELECBEEP")));
    };
    frame();
    playLoop();
    world.crashNextStep = true;
    // The second Init marks the restart as complete: by then the crashed run has been destroyed
    // once, its sound stopped, and the group kept without a second load.
    runUntil([&] { return world.inits == 2; });
    EXPECT_EQ(world.destroys, 1);
    EXPECT_FALSE(engine->isSounding(engine->source("SOUND_ELECBEEP")));
    EXPECT_EQ(countOf(console, "Loading FrameTest resources\n"), 1) << console;
    EXPECT_EQ(countOf(console, "Unloading FrameTest resources\n"), 0) << console;
    EXPECT_FALSE(game.mustLoad);
    EXPECT_EQ(flagCount(), 1);

    frame();
    playLoop();
    game.pilotItf.names.quitRequest = 1;
    runUntil([&] { return game.currentWorld == 0; });
    EXPECT_EQ(world.destroys, 2);
    EXPECT_FALSE(engine->isSounding(engine->source("SOUND_ELECBEEP")));
    EXPECT_EQ(countOf(console, "Unloading FrameTest resources\n"), 1) << console;
    EXPECT_TRUE(game.mustLoad || game.currentWorld == 0);
    // A count of 0, not -1: the unload drops the reference, while the manager still knows the
    // image.
    EXPECT_EQ(flagCount(), 0);
    game.soundPlayer.loadSounds(); // back to the game's own tables before the player goes
}

TEST_F(MissionFrame, HeadsUpLinesOutliveTheWorldThatWroteThem) {
    Zelvane& game = loadGame();
    for (const std::string& line : game.hudLines) {
        EXPECT_TRUE(line.empty());
    }
    enterTestWorld();
    const std::string long300(300, 'x');
    // The line must be kept whole however long it is: 300 characters plus ": 42" makes 304, with
    // nothing cut off.
    game.hudLines[7] = formatHudLine("%s: %d", long300.c_str(), 42);
    EXPECT_EQ(game.hudLines[7], long300 + ": 42");
    game.pilotItf.names.quitRequest = 1;
    world.lengths.intro = 0.0f;
    runUntil([&] { return game.currentWorld == 0; });
    // Reading the line after a second entry covers both the Destroy of the first run and the Init
    // of the next.
    enterTestWorld();
    EXPECT_EQ(game.hudLines[7], long300 + ": 42");
}

// The veil over the whole window with the shell's veil: its opacity through a fade-in of any
// length (it clears over 0.8 s) and through a fade-out, its rectangle, colour and depth.
TEST_F(MissionFrame, VeilClearsOverEightTenthsOfASecondAndCoversTheWindow) {
    Zelvane& game = loadGame();
    enterTestWorld();
    frame(); // the first Update
    PlayClock& pc = game.playClock;
    // The clock and stamps are set by hand and no Update runs, so the state stays at fade-in even
    // for the 0.5 s length. The same alphas for all three lengths show that the length plays no
    // part.
    for (float length : {0.5f, 3.0f, 10.0f}) {
        pc.introLength = length;
        pc.introStart = 10.0f;
        const struct {
            // At 10.4 half of the 0.8 s has gone, and 255 * 0.5 = 127.5 is cut to 127. From 10.8
            // on the value stays at 0 and does not go below it.
            float at;
            std::uint32_t alpha;
        } fadeIn[] = {{10.0f, 255}, {10.4f, 127}, {10.8f, 0}, {12.0f, 0}};
        for (const auto& p : fadeIn) {
            pc.worldClock = p.at;
            EXPECT_EQ(mission::missionVeilAlpha(game), p.alpha) << length << " " << p.at;
        }
    }
    // State 3 is the fade-out, set directly here and not through an ending.
    game.secondFamilyFade().setState(3);
    pc.outroLength = 1.0f;
    pc.outroStart = 20.0f;
    const struct {
        // Here the length does count: at 20.5 half of the 1 s has gone, giving 127, and at 25 the
        // value is held at 255.
        float at;
        std::uint32_t alpha;
    } fadeOut[] = {{20.0f, 0}, {20.5f, 127}, {21.0f, 255}, {25.0f, 255}};
    for (const auto& p : fadeOut) {
        pc.worldClock = p.at;
        EXPECT_EQ(mission::missionVeilAlpha(game), p.alpha) << p.at;
    }
    // A fade-out of no length is fully veiled, with no fraction to work out from it.
    pc.outroLength = 0.0f;
    EXPECT_EQ(mission::missionVeilAlpha(game), 255u);

    pc.outroLength = 1.0f;
    pc.worldClock = 20.5f;
    // The second window is twice the first, 1936 by 1452 against 968 by 726, so a veil of fixed
    // size would fail one of them.
    for (int width : {968, 1936}) {
        RecordingGraphics g;
        g.width = width;
        g.height = width * 3 / 4;
        // A depth unlike the veil's own, so that the check after drawing can tell that the
        // caller's depth was put back.
        g.z = 0.25f;
        mission::drawMissionVeil(game, g, false);
        const auto rects = g.of(RecordingGraphics::Kind::FillRect);
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_EQ(rects[0].rect[0], 0);
        EXPECT_EQ(rects[0].rect[1], 0);
        EXPECT_EQ(rects[0].rect[2], width);
        EXPECT_EQ(rects[0].rect[3], width * 3 / 4);
        // The opacity sits in the top byte over a fixed 0x000058, which makes 0x7F000058 at half
        // fade.
        EXPECT_EQ(rects[0].colour, (127u << 24) | 0x58u);
        EXPECT_FLOAT_EQ(rects[0].z, 1.0f);
        EXPECT_EQ(g.colour, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(g.z, 0.25f);
    }
    // Running: nothing; a survey showing: nothing when the world skips it then.
    game.secondFamilyFade().setState(2);
    RecordingGraphics running;
    mission::drawMissionVeil(game, running, false);
    EXPECT_TRUE(running.calls.empty());
}

// A world that holds its fade-in (a failed parse never stamps it) shows what it draws: the veil
// is full only on the frame drawn before its first Update.
TEST_F(MissionFrame, AnUnstampedFadeInIsVeiledOnlyBeforeTheFirstUpdate) {
    Zelvane& game = loadGame();
    // A copy of the world's own entries with only update replaced, filed over the same index so
    // that the usual entry picks it up.
    WorldRegistry::World held = world.entries(game);
    held.update = std::function<void(double)>([](double) {}); // never stamps
    game.registry.file(FrameTestWorld::kIndex, held);
    enterTestWorld();
    RecordingGraphics before;
    // Drawn directly, without a frame, because a frame would run the first Update and end the case
    // being checked.
    game.draw(before);
    ASSERT_EQ(before.of(RecordingGraphics::Kind::FillRect).size(), 1u);
    EXPECT_EQ(before.of(RecordingGraphics::Kind::FillRect)[0].colour >> 24, 255u);
    frame(3);
    // A negative introStart means not yet stamped. The veil therefore cannot go by the stamp
    // alone, or this world would stay covered for good.
    ASSERT_LT(game.playClock.introStart, 0.0f);
    RecordingGraphics after;
    game.draw(after);
    EXPECT_TRUE(after.of(RecordingGraphics::Kind::FillRect).empty());
    // The shell's veil, which the first-built missions draw, keeps the same rule.
    RecordingGraphics shell;
    game.drawFadeVeil(shell, game.secondFamilyFade());
    EXPECT_TRUE(shell.of(RecordingGraphics::Kind::FillRect).empty());
}

// A cart built in code: two wheels on one rod, each on a fixed slot along x, pushed along x by a
// thruster of 10 N: the slots carry no force along x, so the cart moves as a free 2 kg body,
// x = x0 + F t^2 / (2 M), while the wheels keep their height.
TEST(FixedSlots, HoldTheWheelsOnTheirLineWhileTheCartSlides) {
    zeltest::CraftWorld w;
    std::unique_ptr<TinkerToy> craft = w.craft({{0.0, 5.0}, {2.0, 5.0}});
    // Gravity is on for the craft and for each wheel, so the slots have a real load to carry;
    // without it the height check would prove little.
    craft->gravity = -9.8;
    for (int i = 0; i < 2; ++i) {
        craft->masses[static_cast<std::size_t>(i)].setMass(1.0);
        craft->masses[static_cast<std::size_t>(i)].gravity = -9.8;
    }
    // One thruster at angle 0, which pushes along x, with 10 N on command channel 0.
    const double angle[] = {0.0};
    const int absolute[] = {1};
    const int map[] = {1};
    const double thrust[] = {10.0};
    const double sign[] = {1.0};
    const int channel[] = {0};
    craft->setThrusterParams(0, 1, angle, absolute, map, thrust, sign, channel);
    // A single body running from mass 0 to mass 1.
    const int first[] = {0};
    const int last[] = {1};
    craft->defineBodies(1, first, last);
    craft->finishDefinition();
    // Constraint 0 is the rod; 1 and 2 are the slots, one per wheel.
    craft->setNumberOfConstraints(3, 0);
    craft->setConstraintConstLength(0, 0, 1);
    // The arguments are the constraint, the mass and the slot's angle; 0 lays the slot along x and
    // so holds y. Each constraint's id must come out equal to its index.
    ASSERT_TRUE(mission::setFixedSlot(*craft, 1, 0, 0.0));
    ASSERT_TRUE(mission::setFixedSlot(*craft, 2, 1, 0.0));
    EXPECT_EQ(craft->constraints[1].id, 1);
    EXPECT_EQ(craft->constraints[2].id, 2);
    w.pilot.commands[0] = 1.0;

    const double dt = 0.005;
    double t = 0.0;
    for (int n = 0; n < 1000; ++n) {
        ASSERT_TRUE(craft->step(dt, t));
        t += dt;
        for (int i = 0; i < 2; ++i) {
            // Checked at every step, so a drift that later cancels out is still caught, and n
            // names the step.
            ASSERT_NEAR(craft->masses[static_cast<std::size_t>(i)].y, 5.0, 1e-6) << n;
        }
    }
    // M is two wheels of 1 kg, so after 1000 steps of 5 ms, t = 5 s, x = 10 * 25 / 4 = 62.5. The
    // tolerance is relative to that value.
    const double expected = 10.0 * t * t / (2.0 * 2.0);
    EXPECT_NEAR(craft->masses[0].x, expected, 1e-6 * expected);
    EXPECT_NEAR(craft->masses[1].x - craft->masses[0].x, 2.0, 1e-6);
}

TEST(FixedSlots, AnIndexOutOfRangeMakesNothing) {
    zeltest::CraftWorld w;
    std::unique_ptr<TinkerToy> craft = w.craft({{0.0, 0.0}});
    craft->setNumberOfConstraints(1, 0);
    // With one mass and one constraint, 0 is the only valid index. Each case puts one index just
    // below or just above it and keeps the other valid.
    const struct { int c, m; } cases[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& c : cases) {
        // A fresh capture per case, so the text compared is exactly one message.
        zeltest::StdoutCapture out;
        EXPECT_FALSE(mission::setFixedSlot(*craft, c.c, c.m, 0.0));
        EXPECT_EQ(out.text(), "TinkerToy::setConstraintSlotSwitched: index out of range.\n");
        // A refused call must leave the constraint as it was, also when the constraint index is
        // good and only the mass index is bad.
        EXPECT_EQ(craft->constraints[0].type, TTConstraint::unset) << c.c << " " << c.m;
    }
}

} // namespace
