// The menu hub (world 0): its entry with the shipped room and craft, the badges, the doors with
// their timers and sounds, crashes, the pause switch, the control tick's sensor items, the
// requests, the scene and the fatal paths. Each game runs from a removable volume of the test's
// own (zeltest::VolumeGame) whose program folder links the build's resources, with the shipped
// pilot module.
#include "framework/Environment.h"
#include "framework/ResourceManager.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/ChildProcess.h"
#include "support/HeadlessTest.h"
#include "support/RecordingBoundarySounds.h"
#include "support/RecordingGraphics.h"
#include "support/Settled.h"
#include "support/StoredFile.h"
#include "support/VolumeGame.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zeltest::RecordingGraphics;

// A room of the test's own: the shipped room's walls and `doors` circular doors, each with
// eight door pictures except door 1, which has `doorOneImages`; door k leads to world 13 + k.
std::string roomOf(int doors, int doorOneImages = 8) {
    std::vector<std::string> lines = {
        "Type:BoundaryDef",
        "Background:none",
        "nSegmentChains:1",
        "NewSegmentChain:0",
        "nSegments:4",
        "vertex:0.5,0.5,Rock,Rock,Line",
        "vertex:0.5,13.4,Rock,Rock,Line",
        "vertex:19.5,13.4,Rock,Rock,Line",
        "vertex:19.5,0.5,Rock,Rock,Line",
        "EndSegmentChain:0",
        "nPatches:" + std::to_string(doors),
    };
    const char* const pictures[] = {
        "IMAGE_HUBDOOR",    "IMAGE_HUBDOOR_B1",    "IMAGE_HUBDOOR_B2",    "IMAGE_HUBDOOR_B3",
        "IMAGE_HUBDOOR_IN", "IMAGE_HUBDOOR_IN_B1", "IMAGE_HUBDOOR_IN_B2", "IMAGE_HUBDOOR_IN_B3"};
    for (int d = 0; d < doors; ++d) {
        const std::string n = std::to_string(d);
        lines.push_back("NewPatch:" + n);
        lines.push_back("typeCircle:" + std::to_string(2.5 + 3.0 * d) + ",3,1.2");
        lines.push_back("composite:1.5");
        lines.push_back("haloTimer:3.0,0.25,0.45,230,255,255,0");
        const int images = d == 1 ? doorOneImages : 8;
        for (int i = 0; i < images; ++i) {
            lines.push_back("setImage:" + std::to_string(i) + "," + pictures[i] + ",160,2.4");
        }
        lines.push_back("setEventFlag:" + std::to_string(13 + d));
        lines.push_back("setLabel:Door " + n);
        lines.push_back("EndPatch:" + n);
    }
    lines.push_back("END:");
    return zeltest::storedFile("Test room", lines, 7);
}

// The log's entries after its header, deciphered.
std::vector<std::string> logEntries(Zelvane& game) {
    zeltest::settled(game.keyManager.records());
    std::ifstream in(game.dataFolder + "log.txt", std::ios::binary);
    std::vector<std::string> entries;
    std::string text;
    bool header = true;
    while (game.keyManager.readCodedLine(in, text)) {
        if (!header) {
            entries.push_back(text);
        }
        header = false;
    }
    return entries;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Whether the pilot module's button 5 is down, for the pause switch.
bool pauseButtonDown = false;
unsigned char fakeButton(int joystick, int button) {
    return joystick == 0 && button == 5 && pauseButtonDown ? 1 : 0;
}

class Hub : public zeltest::HeadlessTest {
protected:
    Hub() { startEnvironment(968, 726, "caption"); }

    void TearDown() override {
        // The games hold strips and images of the environment: they go before it.
        games_.clear();
        HeadlessTest::TearDown();
    }

    // A game from a volume of its own, up to the end of load complete, which enters the hub.
    // The room is the shipped one unless a stored room is given; a stored craft replaces the
    // shipped craft. console holds what the start printed.
    Zelvane& loadGame(const std::string& room = "", const std::string& craft = "",
                      bool capture = true) {
        zeltest::VolumeGame volume;
        volume.room = room;
        volume.craft = craft;
        volume.capture = capture;
        // The manifest and the group "common" once for the environment.
        volume.loadResources = !resourcesLoaded_;
        resourcesLoaded_ = true;
        games_.push_back(volume.start(folder));
        console = volume.console;
        return *games_.back();
    }

    // An update a frame (5 ms) later.
    void frame(Zelvane& game, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock.advance(5);
            game.update(0.005f);
        }
    }

    // Frames until the condition holds (at most 2000); answers how many.
    template <class Condition> int runUntil(Zelvane& game, Condition condition) {
        int frames = 0;
        while (!condition() && frames < 2000) {
            frame(game);
            ++frames;
        }
        EXPECT_TRUE(condition());
        return frames;
    }
    // Frames until the hub runs (the fade-in over).
    void runUntilRunning(Zelvane& game) {
        runUntil(game, [&] { return game.worldState == 2; });
    }

    // The hub again, as after a crash: the switch with the restart flag.
    void reenter(Zelvane& game) {
        game.restartWorld = true;
        game.worldState = 4;
        frame(game);
        ASSERT_EQ(game.currentWorld, 0);
        ASSERT_TRUE(game.worldLive);
    }

    std::string console;

private:
    std::vector<std::unique_ptr<Zelvane>> games_;
    bool resourcesLoaded_ = false;
};

TEST_F(Hub, EntersTheShippedRoomWithItsCraftAndMilestones) {
    Zelvane& game = loadGame();
    EXPECT_NE(console.find("**********  nComplete = 0\n"), std::string::npos) << console;
    EXPECT_EQ(console.find("ResourceManager::getImage"), std::string::npos) << console;
    EXPECT_EQ(game.currentWorld, 0);
    EXPECT_TRUE(game.worldLive);
    EXPECT_EQ(game.worldState, 1);
    EXPECT_EQ(game.pilotItf.names.nameCount, 2);
    EXPECT_EQ(game.pilotItf.names.names[0], "menu");
    EXPECT_EQ(game.pilotItf.names.names[1], "Menu");
    EXPECT_EQ(game.pilotItf.plotCount, 2);
    EXPECT_EQ(game.pilotItf.blocks[0].selectFlag, &game.pilotItf.names.selectRequest);
    EXPECT_EQ(game.playClock.quitEnabled, 1);
    EXPECT_EQ(game.playClock.pauseEnabled, 0);
    EXPECT_EQ(game.mileStone.getLocNPlay(), 1);
    ASSERT_EQ(game.mileStone.getMilestones().size(), 1u);
    EXPECT_EQ(game.mileStone.getMilestones()[0].name, "Crash");
    zeltest::settled(game.keyManager.records());
    EXPECT_TRUE(fs::exists(game.dataFolder + "persistence/menu.zvp"));

    // The room: six doors, 0, 1, 3 and 4 open, each with its eight pictures, its enlarged size,
    // its ring and its label; the open doors lead to worlds that can be entered.
    ASSERT_EQ(game.boundary.nPatches, 6);
    const bool open[] = {true, true, false, true, true, false};
    for (int d = 0; d < 6; ++d) {
        const BdyPatch& door = game.boundary.patches[static_cast<std::size_t>(d)];
        EXPECT_EQ(door.active, open[d]) << d;
        EXPECT_EQ(door.nImages, 8) << d;
        for (int i = 0; i < 8; ++i) {
            EXPECT_NE(door.imageId[static_cast<std::size_t>(i)], nullptr) << d << " " << i;
        }
        EXPECT_TRUE(door.composite) << d;
        EXPECT_TRUE(door.hasRing) << d;
        EXPECT_NE(door.label, "NULL") << d;
        EXPECT_EQ(door.currentImage, 0) << d;
        if (open[d]) {
            EXPECT_TRUE(game.worldExists(door.eventFlag)) << d;
        }
    }
    EXPECT_EQ(game.boundary.patches[0].eventFlag, 13);

    // The craft at its start, weightless; door 0 holds the whole craft placed at its centre,
    // and none of it at the start.
    TinkerToy& craft = *game.crafts[0];
    EXPECT_DOUBLE_EQ(craft.masses[0].x, 8.0);
    EXPECT_DOUBLE_EQ(craft.masses[0].y, 7.0);
    const BdyPatch& door0 = game.boundary.patches[0];
    for (int i = 0; i < craft.nMasses; ++i) {
        const TTMass& m = craft.masses[static_cast<std::size_t>(i)];
        const double x = m.x - 8.0 + door0.centerX;
        const double y = m.y - 7.0 + door0.centerY;
        EXPECT_GE(door0.getDepth(x, y), m.radius) << i;
        EXPECT_LT(door0.getDepth(m.x, m.y), 0.0) << i;
    }
    EXPECT_NE(game.hubBackground, nullptr);
    for (const Zelvane::HubPropeller& propeller : game.hubPropellers) {
        EXPECT_NE(propeller.image, nullptr);
    }
}

TEST_F(Hub, BadgesRiseToTheBestRecordedLevel) {
    const std::string out600 = "Zelvane::wMenuInit: completion index (600) out of range.";
    const std::string noImage = "BdyPatch::setImageIdx: index out of range";
    const struct Case {
        const char* what;
        std::string room; // empty: the shipped one
        std::vector<std::pair<int, int>> records;
        std::vector<int> images; // shown by doors 0, 1, ...
        std::string message;     // printed, or empty for neither message
    } cases[] = {
        {"upward only", "", {{16, 2}, {16, 1}}, {0, 2, 0, 0, 0, 0}, ""},
        {"levels 0 and 4", "", {{16, 0}, {16, 4}}, {0, 0, 0, 0, 0, 0}, ""},
        {"no door", "", {{23, 3}}, {0, 0, 0, 0, 0, 0}, ""},
        {"out of range, then the next", "", {{600, 1}, {20, 1}}, {0, 0, 0, 1, 0, 0}, out600},
        {"no picture for the level", roomOf(6, 3), {{16, 3}}, {0, 0, 0, 0, 0, 0}, noImage},
        {"door beyond the room", roomOf(5), {{8, 2}}, {0, 0, 0, 0, 0}, ""},
        {"three doors", "", {{16, 3}, {20, 1}, {22, 2}}, {0, 3, 0, 1, 2, 0}, ""},
    };
    for (const Case& c : cases) {
        Zelvane& game = loadGame(c.room);
        {
            zeltest::StdoutCapture quiet;
            for (const auto& [world, level] : c.records) {
                game.mileStone.addEvComplete(world, level);
            }
        }
        zeltest::StdoutCapture out;
        reenter(game);
        const std::string printed = out.text();
        std::vector<int> shown;
        for (const BdyPatch& door : game.boundary.patches) {
            shown.push_back(door.currentImage);
        }
        EXPECT_EQ(shown, c.images) << c.what;
        EXPECT_NE(printed.find("**********  nComplete = " + std::to_string(c.records.size())),
                  std::string::npos)
            << c.what;
        for (const std::string& message : {out600, noImage}) {
            EXPECT_EQ(printed.find(message) != std::string::npos, message == c.message)
                << c.what << ": " << printed;
        }
    }
}

TEST_F(Hub, DoorLeadsToItsWorldOnceTheCraftStayedForItsTimer) {
    Zelvane& game = loadGame();
    zeltest::RecordingBoundarySounds sounds;
    game.boundary.soundPlayer = &sounds;
    reenter(game);                     // the room read again, with the recorder behind its doors
    game.pilotItf.updateItf = nullptr; // the test moves the craft itself
    runUntilRunning(game);
    TinkerToy& craft = *game.crafts[0];

    // In door 1 for a second and out again: entered, left, not completed.
    craft.shiftMassTo(0, 9.8, 3.4);
    frame(game, 200);
    EXPECT_FALSE(game.boundary.patches[1].normalSize); // enlarged while the craft is in
    craft.shiftMassTo(0, 8.0, 7.0);
    frame(game);
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"rollover", "mumble"}));

    // In door 0 until its 3 s have passed: the fade-out, then world 13.
    sounds.played.clear();
    craft.shiftMassTo(0, 3.8, 3.4);
    const int frames = runUntil(game, [&] { return game.worldState != 2; });
    EXPECT_NEAR(frames * 0.005, 3.0, 0.02);
    EXPECT_EQ(game.worldState, 3);
    EXPECT_EQ(game.nextWorld, 13);
    EXPECT_FALSE(game.selectOnEntry);
    ASSERT_FALSE(sounds.played.empty());
    EXPECT_EQ(sounds.played.front(), "rollover");
    EXPECT_EQ(sounds.played.back(), "glee");
    EXPECT_DOUBLE_EQ(game.lastCraftX, 3.8);
    EXPECT_DOUBLE_EQ(game.lastCraftY, 3.4);
    // The entry waits for the end of the fade-out.
    EXPECT_EQ(game.keyManager.pendingCount(), 1u);
    const int fadeFrames = runUntil(game, [&] { return game.currentWorld != 0; });
    EXPECT_NEAR(fadeFrames * 0.005, 1.0, 0.011);
    EXPECT_EQ(game.currentWorld, 13);
    zeltest::settled(game.keyManager.records());
    EXPECT_EQ(game.keyManager.pendingCount(), 0u);
    const std::vector<std::string> entries = logEntries(game);
    // The mission entry is written at the end of the fade-out, before world 13 logs its own.
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                            [](const std::string& e) { return endsWith(e, ",M,0,1,13,0"); }));
}

TEST_F(Hub, TwoDoorsCompletedInOneStepTheHigherDecides) {
    Zelvane& game = loadGame();
    runUntilRunning(game);
    game.boundary.patches[1].complete = true;
    game.boundary.patches[3].complete = true;
    frame(game);
    EXPECT_EQ(game.worldState, 3);
    EXPECT_EQ(game.nextWorld, 20);
}

TEST_F(Hub, CrashRecordsTheLastGoodPositionAndEntersTheHubAgain) {
    Zelvane& game = loadGame();
    game.pilotItf.updateItf = nullptr;
    auto entered = [&](int plays) {
        return [&game, plays] { return game.mileStone.getLocNPlay() == plays && game.worldLive; };
    };
    // Broken up on its very first step: no good position yet since the program started.
    game.crafts[0]->shiftMassTo(0, 0.6, 7.0);
    runUntil(game, [&] { return game.worldState == 3; });
    EXPECT_EQ(game.nextWorld, 0);
    runUntil(game, entered(2));
    std::vector<std::string> entries = logEntries(game);
    ASSERT_FALSE(entries.empty());
    EXPECT_TRUE(endsWith(entries.back(), ",C,0,0,0,0")) << entries.back();

    // A flight to (2, 7), then into the wall: the last good position.
    runUntilRunning(game);
    game.crafts[0]->shiftMassTo(0, 2.0, 7.0);
    frame(game);
    game.crafts[0]->shiftMassTo(0, 0.6, 7.0);
    frame(game);
    EXPECT_EQ(game.worldState, 3);
    runUntil(game, entered(3));
    entries = logEntries(game);
    EXPECT_TRUE(endsWith(entries.back(), ",C,0,2,7,0")) << entries.back();

    // Broken up on the first step of the next entry: the position kept from the one before.
    game.crafts[0]->shiftMassTo(0, 0.6, 7.0);
    runUntil(game, entered(4));
    entries = logEntries(game);
    EXPECT_TRUE(endsWith(entries.back(), ",C,0,2,7,0")) << entries.back();
}

TEST_F(Hub, PauseSwitchFlipsOnTheButtonsReleaseAndOverridesEveryOtherPause) {
    Zelvane& game = loadGame();
    runUntilRunning(game);
    game.pilotItf.callbacks.pilotJoystickButton = fakeButton;
    pauseButtonDown = true;
    for (int i = 0; i < 50; ++i) {
        frame(game);
        ASSERT_EQ(game.pilotItf.names.paused, 0) << i;
    }
    pauseButtonDown = false;
    frame(game);
    EXPECT_EQ(game.pilotItf.names.paused, 1);
    EXPECT_EQ(game.hubPauseToggle, 1);
    pauseButtonDown = true;
    frame(game, 20);
    EXPECT_EQ(game.pilotItf.names.paused, 1);
    pauseButtonDown = false;
    frame(game);
    EXPECT_EQ(game.pilotItf.names.paused, 0);

    // A pause the pilot module sets lasts until the next update; P does nothing here.
    game.pilotItf.callbacks.pilotSetPause(1);
    EXPECT_EQ(game.pilotItf.names.paused, 1);
    frame(game);
    EXPECT_EQ(game.pilotItf.names.paused, 0);
    game.keyState.bytes[KeyState::P] = 1;
    frame(game, 2);
    EXPECT_EQ(game.pilotItf.names.paused, 0);
}

TEST_F(Hub, ControlTickReportsTheCraftTheKeysAndTheTime) {
    Zelvane& game = loadGame();
    game.pilotItf.updateItf = nullptr;
    runUntilRunning(game);
    PilotItfBlock& block = game.pilotItf.blocks[0];
    block.commands[0] = 1.0; // full thrust along x: 1.3 m/s^2
    game.keyState.bytes[KeyState::Space] = 1;
    game.keyState.bytes[KeyState::Up] = 1;
    frame(game, 40); // ten ticks at least
    const TTMass& m = game.crafts[0]->masses[0];
    // The tick before the last step: its values are at most one step old.
    EXPECT_NEAR(block.sensors[122], m.x, 0.01);
    EXPECT_DOUBLE_EQ(block.sensors[123], 7.0);
    EXPECT_NEAR(block.sensors[124], m.vx, 0.03);
    EXPECT_NEAR(block.sensors[126], 1.3, 1e-9);
    EXPECT_DOUBLE_EQ(block.sensors[127], 0.0);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(block.sensors[128 + i], block.sensors[122 + i]) << i;
    }
    EXPECT_DOUBLE_EQ(block.sensors[68], 8.0);
    EXPECT_DOUBLE_EQ(block.sensors[69], 7.0);
    EXPECT_GT(block.sensors[255], 0.0);
    EXPECT_LE(block.sensors[255], game.playClock.gameTime);
    const unsigned char flags[] = {block.sensorFlags[59], block.sensorFlags[60],
                                   block.sensorFlags[61], block.sensorFlags[62],
                                   block.sensorFlags[63]};
    EXPECT_EQ(std::vector<int>(flags, flags + 5), (std::vector<int>{1, 0, 0, 0, 1}));
}

TEST_F(Hub, SelectionMenuRequestEntersTheHubAgainAndQuitEndsTheProgram) {
    Zelvane& game = loadGame();
    runUntilRunning(game);
    game.pilotItf.names.selectRequest = 1;
    frame(game);
    EXPECT_EQ(game.worldState, 3);
    EXPECT_TRUE(game.restartWorld);
    runUntil(game, [&] { return game.mileStone.getLocNPlay() == 2; });
    EXPECT_TRUE(game.selectOnEntry);
    EXPECT_EQ(game.pilotItf.names.selectRequest, 0); // cleared by the switch

    runUntilRunning(game);
    game.pilotItf.names.quitRequest = 1;
    frame(game);
    EXPECT_TRUE(Tarn::env().isStopping());
    EXPECT_EQ(game.worldState, 2); // no fade
    zeltest::settled(game.keyManager.records());
    EXPECT_EQ(game.keyManager.pendingCount(), 0u);
    const std::vector<std::string> entries = logEntries(game);
    ASSERT_FALSE(entries.empty());
    EXPECT_TRUE(endsWith(entries.back(), ",X,0")) << entries.back();
}

TEST_F(Hub, SceneDrawsTheRoomThePropellersAndTheLabelOfTheDoorEntered) {
    Zelvane& game = loadGame();
    game.pilotItf.updateItf = nullptr;
    runUntilRunning(game);
    frame(game, 10);
    RecordingGraphics g;
    g.width = 968;
    g.height = 726;
    game.draw(g);
    const std::vector<RecordingGraphics::Call> images = g.of(RecordingGraphics::Kind::Image);
    ASSERT_GE(images.size(), 5u);
    // The background fills the window; each propeller sits at its world point's screen point
    // (48.4 pixels a metre, y down from 15 m), turned by its share of the spin.
    EXPECT_EQ(images[0].image, game.hubBackground);
    EXPECT_FLOAT_EQ(images[0].scaleX, 968.0f / 1200.0f);
    EXPECT_FLOAT_EQ(images[0].x, 484.0f);
    EXPECT_FLOAT_EQ(images[0].y, 363.0f);
    EXPECT_FLOAT_EQ(images[0].z, 0.05f);
    const struct {
        double x, y, scale, spin;
    } propellers[] = {{1.24, 10.33, 0.55, -3},
                      {13.39, 14.15, 0.26, -5},
                      {15.89, 14.3, 0.17, -2},
                      {17.82, 14.45, 0.18, 2.5}};
    for (int i = 0; i < 4; ++i) {
        const RecordingGraphics::Call& p = images[static_cast<std::size_t>(i) + 1];
        EXPECT_NEAR(p.x, propellers[i].x * 48.4, 1e-3) << i;
        EXPECT_NEAR(p.y, (15.0 - propellers[i].y) * 48.4, 1e-3) << i;
        EXPECT_NEAR(p.scaleX, propellers[i].scale, 1e-6) << i;
        EXPECT_NEAR(p.angle, propellers[i].spin * game.propAngle, 1e-5) << i;
    }
    auto labelCalls = [](const RecordingGraphics& drawn) {
        const auto calls = drawn.of(RecordingGraphics::Kind::Image);
        return std::count_if(calls.begin(), calls.end(),
                             [](const RecordingGraphics::Call& c) { return c.z == 0.35f; });
    };
    EXPECT_EQ(labelCalls(g), 0);
    game.crafts[0]->shiftMassTo(0, 3.8, 3.4);
    frame(game);
    RecordingGraphics entered;
    game.draw(entered);
    EXPECT_GT(labelCalls(entered), 0);
}

TEST_F(Hub, RoomOrCraftThatCannotBeUsedEndsTheProgram) {
    const struct {
        std::string room;
        std::string craft;
        const char* message;
    } cases[] = {
        {roomOf(4), "", "wMenuInit: Unable to load boundary init file."},
        {"", zeltest::storedFile("Broken", {"Type:Nothing"}, 3),
         "wMenuInit: Unable to load TinkerToy init file."},
    };
    for (const auto& c : cases) {
        const zeltest::ChildRun child = inFreshChild([&] { loadGame(c.room, c.craft, false); });
        EXPECT_TRUE(child.exited);
        EXPECT_EQ(child.status, 1);
        EXPECT_NE(child.output.find(std::string("Zelvane FAILURE!!!\n  ") + c.message),
                  std::string::npos)
            << child.output;
    }
}

} // namespace
