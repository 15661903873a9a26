/*
 * Assembles a world for the registry out of callbacks that share the game and this object's
 * counters, so a test can check which hooks ran and how often. init opens the level menu or goes
 * straight to the second stage, which reads the arena and the craft; while there is no craft,
 * preItf and postItf return early. With one, preItf fills block 0 from the keys and the craft,
 * update steps the craft and records endings, and postItf feeds the plot and the pass code. The
 * callbacks hold this object and the game by reference, so both must outlive them.
 */
#include "support/FrameTestWorld.h"

#include "equations/SimpleItf.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "toolkit/DataPlot.h"

namespace zeltest {

WorldRegistry::World FrameTestWorld::entries(Zelvane& game) {
    WorldRegistry::World w;
    // Copied into both init and update, so the direct entry and the menu load the same things. The
    // level comes from integer score 0, the index levelMenu() gives as scoreIndex; the two must
    // change together.
    const auto secondStage = [this, &game] {
        ++secondStages;
        level = game.mileStone.getLocIScore(0);
        mission::readBoundary(game, kArena, "wFrameTestInit: Unable to load boundary init file.");
        TinkerToy& craft = mission::readCraft(
            game, kLander, 0.0, 0.0, 0.0, "wFrameTestInit: Unable to load TinkerToy init file.");
        craft.setGravity(kGravity);
        game.imageManager.setImage(1, kImage, 2.0, 32.0);
        mission::writeFrameDefaults(game, lengths);
    };
    w.init = std::function<void()>([this, &game, secondStage] {
        ++inits;
        // A negative clock means no craft step yet: update stores the world clock only then. The
        // counters and endings are not reset here, so they add up over several entries.
        firstStepClock = -1.0;
        passLine.clear();
        game.initItfData();
        game.setWorldNames({"frameTest", "FrameTest"});
        MileStone::WorldProgress progress;
        progress.milestones = {"Crash", "PassCode"};
        progress.intScores = {0};
        progress.fileName = kMilestoneFile;
        progress.surveyQuestions = MileStone::standardSurveyQuestions();
        game.mileStone.enterWorld(progress);
        game.loadWorldGroup(kGroup, "Loading FrameTest resources");
        game.view.setDomain(100.0, 75.0);
        // postItf uses plots[0] unchecked once a craft exists, so the plot is made before either
        // path can reach the second stage.
        game.pilotItf.plotCount = 1;
        game.pilotItf.plots = new DataPlot[1];
        game.pilotItf.plots[0].init(game.screenWidthF, game.screenHeightF, 0.9f, true, 0.6f, 0.02f,
                                    0.98f, 0.15f);
        game.pilotItf.plots[0].traces[0].name = "y";
        if (loadsInterface) {
            mission::Interface itf;
            itf.parseFile = kParseFile;
            itf.constantNames = {"g"};
            // The sign is turned round from what setGravity gets: a kGravity of -2 would give g =
            // 2.
            itf.constantValues = {-kGravity};
            // The order y, vy must match sensors 0 and 1 in preItf and the values array in update.
            itf.sections = {{mission::InterfaceSection::Main, "y,vy", 2},
                            {mission::InterfaceSection::Displays, "y,vy", 2}};
            itf.maxDisplays = 2;
            itf.logParseError = true;
            mission::loadInterface(game, itf);
        }
        if (rules.submenu && game.selectOnEntry) {
            // The submenu's cursor (levelMenu's cursorImage); the second stage sets it again.
            game.imageManager.setImage(1, kImage, 2.0, 32.0);
            mission::setUpLevelMenu(game, menu, levelMenu());
        } else {
            // update and draw test this flag first; left set from an earlier entry, it would send
            // them to the menu.
            menu.active = false;
            secondStage();
        }
        game.worldLive = true;
    });
    w.preUpdate = &Zelvane::worldNoOp;
    w.preItf = std::function<bool(double)>([this, &game](double) {
        if (game.crafts == nullptr) {
            return false; // the submenu shows
        }
        mission::publishKeys(game);
        PilotItfBlock& block = game.pilotItf.blocks[0];
        const KeyState& keys = game.keyState;
        block.commands[0] = keys.held(KeyState::Up) ? 1.0 : 0.0;
        // Right gives 1, Left gives -1, and both held cancel to 0.
        block.commands[1] =
            (keys.held(KeyState::Right) ? 1.0 : 0.0) - (keys.held(KeyState::Left) ? 1.0 : 0.0);
        // With mass 0 inactive the sensors keep their last values.
        if (game.crafts[0]->checkMassActive(0)) {
            block.sensors[0] = game.crafts[0]->masses[0].y;
            block.sensors[1] = game.crafts[0]->masses[0].vy;
        }
        return moduleFlown && game.worldState == 2;
    });
    w.postItf = std::function<void(double)>([this, &game](double) {
        if (game.crafts == nullptr) {
            return;
        }
        DataPlot& plot = game.pilotItf.plots[0];
        // Samples go in only in state 2, while the dump button and the height check below run in
        // the other states too.
        if (game.worldState == 2) {
            plot.input(0, static_cast<float>(game.playClock.playTime),
                       static_cast<float>(game.crafts[0]->masses[0].y));
        }
        mission::runDumpButton(game, dump, plot, kDumpPattern, level);
        // A stored line ends the check until init clears it, so the file isn't written at every
        // tick above passHeight. At level 1 the code is "FrameTest,1".
        if (passLine.empty() && game.crafts[0]->masses[0].y > passHeight) {
            const bool written =
                mission::writePassCode(game, kPassCodeFile, "FrameTest," + std::to_string(level));
            passLine = mission::passCodeLine(kPassCodeFile, written);
        }
    });
    w.update = std::function<void(double)>([this, &game, secondStage](double step) {
        if (menu.active) {
            mission::runLevelStep(game, menu, levelMenu(), step, secondStage);
            return;
        }
        mission::FrameHooks hooks;
        hooks.firstUpdate = [this, &game] {
            ++firstUpdates;
            moduleLevel = game.pilotItf.blocks[0].commandInts[127];
        };
        hooks.enterRunning = [this, &game] {
            ++enterRunnings;
            game.pilotItf.blocks[0].commandFlags[0] = 1;
        };
        hooks.quitWrites = [this] { ++quitWrites; };
        hooks.pendingLog = [this] { ++pendingLogs; };
        const mission::Ending ending = mission::runUpdate(game, rules, hooks, [&] {
            ++craftSteps;
            if (loadsInterface) {
                double values[2] = {game.crafts[0]->masses[0].y, game.crafts[0]->masses[0].vy};
                SimpleVarVals vals;
                vals.inpVals = values;
                vals.dispVals = values;
                // Starts from the command already in the block and goes back there before the
                // craft steps, so step() runs with the equations' result in place.
                double results[1] = {game.pilotItf.blocks[0].commands[0]};
                int discrete[1] = {0};
                mission::equationStep(game, vals, results, discrete, true);
                equationResult = results[0];
                game.pilotItf.blocks[0].commands[0] = results[0];
            }
            if (firstStepClock < 0.0) {
                firstStepClock = game.playClock.worldClock;
            }
            const bool stepped = game.crafts[0]->step(step, game.playClock.playTime);
            // A test can force a crash through crashNextStep; it lasts one step, and the craft
            // still moves in that step.
            const bool crashed = crashNextStep || game.crafts[0]->nMassesLost > 0;
            crashNextStep = false;
            return stepped && !crashed;
        });
        // Steps without an ending are left out, so the list holds just the endings, in order.
        if (ending != mission::Ending::None) {
            endings.push_back(ending);
        }
    });
    w.draw = std::function<void(Tarn::Graphics&)>([this, &game](Tarn::Graphics& graphics) {
        if (menu.active) {
            menu.menu.draw(graphics, game.playClock, game.gamepadType);
            return;
        }
        // The strip chart, under the survey page while one shows; drawing it also closes its
        // sample, so each control tick's input takes a row of its own.
        DataPlot* plot = game.pilotItf.plotCount > 0 ? &game.pilotItf.plots[0] : nullptr;
        // The survey call stands first so that it runs even when there is no plot.
        if (!mission::drawSurveyPage(game, graphics, plot) && plot != nullptr) {
            plot->draw(graphics);
        }
    });
    w.drawOverlay = std::function<void(Tarn::Graphics&)>([this, &game](Tarn::Graphics& graphics) {
        if (menu.active) {
            return; // the submenu draws its own veil
        }
        if (loadsInterface && !game.parseOk) {
            mission::drawTexts(game, graphics, mission::parseErrorTexts());
        }
        if (!passLine.empty()) {
            mission::drawTexts(game, graphics, {{passLine, "WhiteOnBlack18", 0.5, 0.9, 1.0}});
        }
        mission::drawMissionVeil(game, graphics, false);
    });
    w.destroy = std::function<void()>([this, &game] {
        mission::destroyMission(game, kGroup, "Unloading FrameTest resources", [this] {
            ++destroys;
            // Leaving from the submenu would otherwise keep it active.
            menu.active = false;
        });
    });
    return w;
}

mission::LevelMenu FrameTestWorld::levelMenu() {
    mission::LevelMenu description;
    mission::LevelCategory levels;
    levels.heading = "Level:";
    levels.choices = {{"Easy", 0, true}, {"Hard", 1, true}, {"Locked", 2, false}};
    levels.columnX = 0.3;
    levels.cursorX = 0.08;
    levels.scoreIndex = 0;
    description.categories = {levels};
    description.cursorImage = 1;
    description.lengths = {0.1f, 0.5f};
    return description;
}

// The counts must agree with the entries that follow: one input, one script, two displays. The
// displays use the names y and vy that init declares.
std::string FrameTestWorld::parseFileText() {
    return "timeTag:20260101\n"
           "ctxFirst:Y\n"
           "nFunctionContexts:0\n"
           "nPilotFuncs:0\n"
           "nInputs:1\n"
           "nCatInputs:0\n"
           "NewInput0:Thrust\n"
           "nScripts:1\n"
           "NewScript0:Climb\n"
           "inp0:0.9*arrowUp\n"
           "EndScript0:\n"
           "EndInput0:\n"
           "nTriggers:0\n"
           "nSwitches:0\n"
           "nDisplays:2\n"
           "Display:Height:y\n"
           "Display:Climb:vy\n"
           "nPlots:0\n"
           "defParabola:N\n";
}

// The script's product lacks its right-hand side, and the text stops after the input, without the
// trigger, switch and display counts.
std::string FrameTestWorld::brokenParseFileText() {
    return "timeTag:20260102\nctxFirst:Y\nnFunctionContexts:0\nnPilotFuncs:0\nnInputs:1\n"
           "nCatInputs:0\nNewInput0:Thrust\nnScripts:1\nNewScript0:Climb\n"
           "inp0:0.9*\nEndScript0:\nEndInput0:\n";
}

void FrameTestWorld::file(Zelvane& game) {
    game.registry.file(kIndex, entries(game));
}

} // namespace zeltest
