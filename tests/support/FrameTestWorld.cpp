#include "support/FrameTestWorld.h"

#include "game/Zelvane.h"
#include "physics/TinkerToy.h"

namespace zeltest {

WorldRegistry::World FrameTestWorld::entries(Zelvane& game) {
    WorldRegistry::World w;
    w.init = std::function<void()>([this, &game] {
        ++inits;
        firstStepClock = -1.0;
        game.initItfData();
        game.setWorldNames({"frameTest", "FrameTest"});
        game.loadWorldGroup(kGroup, "Loading FrameTest resources");
        game.view.setDomain(100.0, 75.0);
        mission::readBoundary(game, kArena, "wFrameTestInit: Unable to load boundary init file.");
        TinkerToy& craft = mission::readCraft(
            game, kLander, 0.0, 0.0, 0.0, "wFrameTestInit: Unable to load TinkerToy init file.");
        craft.setGravity(kGravity);
        game.imageManager.setImage(1, kImage, 2.0, 32.0);
        mission::writeFrameDefaults(game, lengths);
        game.worldLive = true;
    });
    w.preUpdate = &Zelvane::worldNoOp;
    w.preItf = std::function<bool(double)>([this, &game](double) {
        PilotItfBlock& block = game.pilotItf.blocks[0];
        const KeyState& keys = game.keyState;
        block.commands[0] = keys.held(KeyState::Up) ? 1.0 : 0.0;
        block.commands[1] =
            (keys.held(KeyState::Right) ? 1.0 : 0.0) - (keys.held(KeyState::Left) ? 1.0 : 0.0);
        if (game.crafts != nullptr && game.crafts[0]->checkMassActive(0)) {
            block.sensors[0] = game.crafts[0]->masses[0].y;
            block.sensors[1] = game.crafts[0]->masses[0].vy;
        }
        return moduleFlown && game.worldState == 2;
    });
    w.postItf = &Zelvane::worldNoOp;
    w.update = std::function<void(double)>([this, &game](double step) {
        mission::FrameHooks hooks;
        hooks.firstUpdate = [this] { ++firstUpdates; };
        hooks.enterRunning = [this, &game] {
            ++enterRunnings;
            game.pilotItf.blocks[0].commandFlags[0] = 1;
        };
        hooks.quitWrites = [this] { ++quitWrites; };
        hooks.pendingLog = [this] { ++pendingLogs; };
        const mission::Ending ending = mission::runUpdate(game, rules, hooks, [&] {
            ++craftSteps;
            if (firstStepClock < 0.0) {
                firstStepClock = game.playClock.worldClock;
            }
            const bool stepped = game.crafts[0]->step(step, game.playClock.playTime);
            const bool crashed = crashNextStep || game.crafts[0]->nMassesLost > 0;
            crashNextStep = false;
            return stepped && !crashed;
        });
        if (ending != mission::Ending::None) {
            endings.push_back(ending);
        }
    });
    w.draw = std::function<void(Tarn::Graphics&)>([&game](Tarn::Graphics& graphics) {
        if (game.surveyActive()) {
            game.mileStone.drawSurvey(graphics, &game.screenWriter);
        }
    });
    w.drawOverlay = std::function<void(Tarn::Graphics&)>(
        [&game](Tarn::Graphics& graphics) { mission::drawMissionVeil(game, graphics, false); });
    w.destroy = std::function<void()>([this, &game] {
        mission::destroyMission(game, kGroup, "Unloading FrameTest resources",
                                [this] { ++destroys; });
    });
    return w;
}

void FrameTestWorld::file(Zelvane& game) {
    game.registry.file(kIndex, entries(game));
}

} // namespace zeltest
