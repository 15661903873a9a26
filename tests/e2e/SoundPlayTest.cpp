// The game's sounds on the real mixer (SDL's dummy audio driver, which plays in real time without
// a device): a play never decodes its sound on the main thread.
#include "framework/Environment.h"
#include "framework/ResourceGroup.h"
#include "framework/ResourceManager.h"
#include "framework/Sound.h"
#include "game/Zelvane.h"
#include "support/ScriptedRun.h"
#include "support/SoundProbe.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

constexpr int kCheeringWorld = 41;

// A world whose first frame plays an effect ("Cheer") before it is decoded: at load complete the
// run holds the engine's decoder thread (through the tests' probe decoder) and loads every sound
// afresh, so nothing is decoded until the run lets the decoder go, 20 frames after the world's
// first. The play waits for the decoder thread, and no sound is ever decoded on the main thread.
TEST(SoundE2E, AWorldsFirstFramePlaysASoundNotDecodedYetWithoutDecodingIt) {
    zeltest::UseProbedSound sound;
    zeltest::ScriptedRun run;
    int updates = 0;
    run.fileWorld(kCheeringWorld, [&updates](Zelvane& game) {
        WorldRegistry::World w;
        w.init = std::function<void()>([&game] {
            game.initItfData();
            game.worldLive = true;
        });
        w.update = std::function<void(double)>([&game, &updates](double) {
            if (++updates == 1) {
                game.soundPlayer.play("Cheer", 1.0f);
            }
        });
        w.destroy = std::function<void()>([&game] { game.destroyWorldCommon("", ""); });
        return w;
    });
    zeltest::CountingSoundEngine* engine = nullptr;
    run.at(1, [&](Zelvane&) {
        engine = sound.engine;
        if (engine == nullptr) {
            run.failInRun("no mixer on the dummy audio driver");
            return;
        }
        sound.decoder->hold(true);
        Tarn::ResourceManager& resources = *Tarn::env().getResourceManager();
        int reloaded = 0;
        for (const std::string& id : resources.getGroupIds()) {
            for (const std::string& path : resources.findGroup(id)->paths()) {
                // A sound's reload leaves it alone: its source goes and comes back by hand.
                auto* resource = dynamic_cast<Tarn::Sound*>(resources.findResource(path));
                if (resource != nullptr && resource->getReferenceCount() > 0) {
                    resource->unload(true);
                    resource->load(true);
                    ++reloaded;
                }
            }
        }
        run.keep("reloaded", std::to_string(reloaded));
    });
    run.enterWorld(1, kCheeringWorld);
    int firstFrame = 0;
    int playsBefore = 0;
    bool done = false;
    run.everyFrame = [&](Zelvane& game, int frame) {
        if (engine == nullptr) {
            return;
        }
        if (updates == 0) {
            playsBefore = engine->plays;
            return;
        }
        if (firstFrame == 0) {
            firstFrame = frame;
            run.keep("first", std::to_string(engine->plays - playsBefore) + " played, " +
                                  std::to_string(engine->waited) + " waited");
        }
        if (frame == firstFrame + 20) {
            sound.decoder->hold(false);
        }
        run.keep("on the main thread",
                 sound.decoder->decodedOn(std::this_thread::get_id()) ? "decoded" : "none");
        done = frame >= firstFrame + 100 && game.currentWorld == kCheeringWorld;
    };
    run.endWhen = [&](Zelvane&) { return done; };
    const zeltest::RunOutcome outcome = run.play(3000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_GT(std::stoi(run.kept("reloaded")), 0);
    EXPECT_EQ(run.kept("first"), "1 played, 1 waited");
    EXPECT_EQ(run.kept("on the main thread"), "none");
}

} // namespace
