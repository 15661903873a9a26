// The whole game, headless, with a survey on the screen: the running time and the play clock
// stand still and the crafts are not drawn, while the world's steps and the control tick go on;
// the survey is answered with the game's own mouse and recorded.
#include "framework/Environment.h"
#include "framework/Mouse.h"
#include "framework/ResourceManager.h"
#include "game/KeyManager.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "scenes/CraftScenes.h"
#include "support/GameRun.h"
#include "support/LooseImage.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using World = WorldRegistry::World;

constexpr int kSurveyWorld = 40;

// What the world counts, and the device's draws between its Draw and its DrawOverlay (where the
// game draws the crafts).
struct Counts {
    int preUpdates = 0;
    int ticks = 0;
    int updates = 0;
    std::size_t afterDraw = 0;
    std::size_t craftDraws = 0;
};

// A first-family world with one spinning rod that keeps progress in "survey.zvp" and whose
// minder starts a full survey for the event; it draws the survey in place of its scene.
World surveyWorld(Zelvane& game, zeltest::GameRun& run, Counts& counts) {
    World w;
    // The marker's picture, for the world's life.
    auto eye = std::make_shared<std::shared_ptr<Tarn::Image>>();
    w.init = std::function<void()>([&game, eye] {
        game.setUpPilotBlock(false);
        game.setWorldNames({"survey"});
        game.firstFamilyFade().setState(2);
        auto* craft = new TinkerToy(&game.view, game.pilotItf.blocks, &game.boundary,
                                    &game.craftSounds, &game.random);
        scenes::spinningRod(*craft, 1.0, 1.0, 2.0, 1.0);
        craft->cgShown = true;
        *eye = zeltest::looseImage(game.programFolder + "res/images/common/eye_open");
        craft->cgImage = eye->get();
        game.crafts = new TinkerToy* [1] { craft };
        MileStone::WorldProgress progress;
        progress.milestones = {"Crash"};
        progress.fileName = "survey.zvp";
        progress.surveyQuestions = MileStone::standardSurveyQuestions();
        progress.surveyMinder = [](MileStone& milestones, int event) {
            milestones.startFullSurvey(event);
        };
        game.mileStone.enterWorld(progress);
        game.worldLive = true;
    });
    w.preUpdate = std::function<void(double)>([&counts](double) { ++counts.preUpdates; });
    w.preItf = std::function<bool(double)>([&counts](double) {
        ++counts.ticks;
        return false;
    });
    w.postItf = std::function<void(double)>([](double) {});
    w.update = std::function<void(double)>([&counts](double) { ++counts.updates; });
    w.draw = std::function<void(Tarn::Graphics&)>([&game, &run, &counts](Tarn::Graphics& g) {
        if (game.surveyActive()) {
            game.mileStone.drawSurvey(g, &game.screenWriter);
        }
        counts.afterDraw = run.device()->draws.size();
    });
    w.drawOverlay = std::function<void(Tarn::Graphics&)>([&run, &counts](Tarn::Graphics&) {
        counts.craftDraws = run.device()->draws.size() - counts.afterDraw;
    });
    w.destroy = std::function<void()>([&game, eye] {
        game.destroyWorldCommon("", "");
        eye->reset();
    });
    return w;
}

// The middle of the choice the test answers on each page.
struct Point {
    double x, y;
};
Point choiceFor(const MileStone::SurveyState& s) {
    const int q = s.questionCount;
    if (s.page < q) {
        // Not at all, A little, Somewhat, Pretty much, Very much, then round again.
        const Point likert[] = {{0.2, 0.55}, {0.35, 0.45}, {0.5, 0.55}, {0.65, 0.45}, {0.8, 0.55}};
        return likert[s.page % 5];
    }
    if (s.page == q) {
        return {0.5, 0.55}; // more like PLAY.
    }
    if (s.page == q + 1) {
        return {0.5, 0.7}; // the user's own row
    }
    return {0.745, 0.55}; // YES.
}

struct Frame {
    bool surveyActive;
    double gameTime;
    double playTime;
    Counts counts;
};

TEST(GameWithASurvey, StandsStillAndHidesTheCraftsWhileTheWorldsStepsGoOn) {
    zeltest::GameRun run;
    run.ready = [] {
        return Zelvane::current() != nullptr && Zelvane::current()->isLoadComplete();
    };
    Counts counts;
    constexpr int kSurveyStarts = 10; // the minder runs after this frame
    constexpr int kAnswering = 20;    // clicks from this frame on, a press and a release each
    std::vector<Frame> frames(1);
    run.onFrame = [&](int frame) {
        Zelvane* game = Zelvane::current();
        if (frame == 1) {
            game->registry.file(kSurveyWorld, surveyWorld(*game, run, counts));
            game->nextWorld = kSurveyWorld;
            game->worldState = 4;
        }
        frames.push_back(
            {game->surveyActive(), game->playClock.gameTime, game->playClock.playTime, counts});
        if (frame == kSurveyStarts) {
            game->mileStone.surveyMinder(0);
        }
        if (frame >= kAnswering && game->surveyActive()) {
            const Point p = choiceFor(game->mileStone.survey());
            game->mouse->position.x = static_cast<float>(p.x) * game->screenWidthF;
            game->mouse->position.y = static_cast<float>(1.0 - p.y) * game->screenHeightF;
            game->mouse->leftButtonDown = frame % 2 == 0;
        }
    };
    constexpr int kFrames = 60;
    ASSERT_EQ(run.run(kFrames), 0);
    ASSERT_GE(frames.size(), static_cast<std::size_t>(kFrames) + 1);

    // Before the survey: the crafts are drawn and the time runs.
    for (int f = 4; f <= kSurveyStarts; ++f) {
        SCOPED_TRACE(f);
        EXPECT_FALSE(frames[f].surveyActive);
        EXPECT_GT(frames[f].counts.craftDraws, 0u);
        EXPECT_GT(frames[f].gameTime, frames[f - 1].gameTime);
        EXPECT_GT(frames[f].playTime, frames[f - 1].playTime);
    }
    // While it shows: every update runs the world's steps, the ticks go on, the times stand.
    int last = kSurveyStarts + 1;
    while (last + 1 < static_cast<int>(frames.size()) && frames[last + 1].surveyActive) {
        ++last;
    }
    // Eight questions, the work-or-play, who and consent pages, two frames a page.
    EXPECT_EQ(last, kAnswering + 2 * 11 - 1);
    for (int f = kSurveyStarts + 1; f <= last; ++f) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(frames[f].surveyActive);
        EXPECT_EQ(frames[f].counts.craftDraws, 0u);
        EXPECT_EQ(frames[f].gameTime, frames[kSurveyStarts].gameTime);
        EXPECT_EQ(frames[f].playTime, frames[kSurveyStarts].playTime);
        EXPECT_EQ(frames[f].counts.preUpdates, frames[f - 1].counts.preUpdates + 1);
        EXPECT_EQ(frames[f].counts.updates, frames[f - 1].counts.updates + 1);
    }
    // A tick every fourth 5 ms update.
    EXPECT_GE(frames[last].counts.ticks - frames[kSurveyStarts].counts.ticks,
              (last - kSurveyStarts) / 4);
    // Answered: the time runs and the crafts show again.
    for (int f = last + 2; f <= kFrames; ++f) {
        SCOPED_TRACE(f);
        EXPECT_FALSE(frames[f].surveyActive);
        EXPECT_GT(frames[f].counts.craftDraws, 0u);
        EXPECT_GT(frames[f].gameTime, frames[f - 1].gameTime);
    }

    // The research log holds the survey's L and V entries; the world's file its credit.
    KeyManager reader;
    std::ifstream log(run.dataFolder() / "log.txt", std::ios::binary);
    std::vector<std::string> entries;
    std::string text;
    while (reader.readCodedLine(log, text)) {
        entries.push_back(text);
    }
    // The last two before the exit entry the closed window writes.
    ASSERT_GE(entries.size(), 3u);
    const std::string& call = entries[entries.size() - 3];
    const std::string& result = entries[entries.size() - 2];
    EXPECT_EQ(entries.back().substr(entries.back().find(",X,") + 1), "X,0");
    EXPECT_EQ(call.substr(call.find(",L,") + 1), "L,2");
    EXPECT_EQ(result.substr(result.find(",V,") + 1), "V,-1,2,0,1,2,3,4,0,1,2,1");
    std::ifstream world(run.dataFolder() / "persistence" / "survey.zvp", std::ios::binary);
    std::vector<std::string> lines;
    while (reader.readCodedLine(world, text)) {
        lines.push_back(text);
    }
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[9], "locNSvy:1");
}

} // namespace
