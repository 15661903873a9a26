// The game object: loading on the loader thread, load complete with its links between the
// members, the keyboard listener, the boundary's sounds and the stop signals.
#include "framework/Environment.h"
#include "framework/Font.h"
#include "framework/Keyboard.h"
#include "framework/ResourceManager.h"
#include "framework/windows/WinSound.h"
#include "framework/windows/WinSoundPlayer.h"
#include "game/GameBoundarySounds.h"
#include "game/Zelvane.h"
#include "support/Capture.h"
#include "support/FakeSoundEngine.h"
#include "support/GameRun.h"
#include "support/HeadlessTest.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

// A run whose frames count from the first frame after load complete.
struct LoadedRun : zeltest::GameRun {
    // The null test comes first, so asking before a game object exists answers false instead of
    // reading through a null pointer.
    LoadedRun() {
        ready = [] {
            return Zelvane::current() != nullptr && Zelvane::current()->isLoadComplete();
        };
    }
};

// True only for exactly one registration: a game that never joined the list and a game that joined
// it twice both give false. The cast yields the address of the game's listener part, which is what
// the list is compared with.
bool listensToKeyboard(Zelvane* game) {
    const auto& listeners = Tarn::env().getKeyboard(0)->listeners;
    return std::count(listeners.begin(), listeners.end(),
                      static_cast<Tarn::KeyboardListener*>(game)) == 1;
}

// The callback copies what it sees into a plain struct while the game is running, and the
// expectations read only that struct and the captured output after the run has returned. They
// therefore don't depend on the game object still being there.
TEST(GameLoad, CompletesWithTheScreenSizeAndTheLinksBetweenTheMembers) {
    LoadedRun run;
    struct Seen {
        int fontReferences = 0;
        int screenWidth = 0, screenHeight = 0;
        float halfWidth = 0, halfHeight = 0, writerWidth = 0;
        double viewWidth = 0, viewHeight = 0;
        bool boundaryLinked = false, imagesLinked = false, mouseStored = false;
        bool listening = false;
        bool equationsLinked = false;
    } seen;
    run.onFrame = [&seen](int frame) {
        // One look at the first frame after load complete is enough; later frames must not
        // overwrite the values or send the key again.
        if (frame != 1) {
            return;
        }
        Zelvane* game = Zelvane::current();
        auto* font = Tarn::env().getResourceManager()->getFont("FONT_WONB18");
        // A font that isn't found counts as 0 references, so the test fails at the expectation
        // below rather than crashing inside the run.
        seen.fontReferences = font != nullptr ? font->getReferenceCount() : 0;
        seen.screenWidth = game->screenWidth;
        seen.screenHeight = game->screenHeight;
        seen.halfWidth = game->halfScreenWidth;
        seen.halfHeight = game->halfScreenHeight;
        seen.writerWidth = game->screenWriter.screenWidth;
        seen.viewWidth = game->view.screenWidth;
        seen.viewHeight = game->view.screenHeight;
        seen.boundaryLinked = game->boundary.view == &game->view &&
                              game->boundary.soundPlayer == &game->boundarySounds;
        seen.imagesLinked = game->imageManager.view == &game->view;
        seen.mouseStored = game->mouse == Tarn::env().getPrimaryMouse() && game->mouse != nullptr;
        seen.listening = listensToKeyboard(game);
        // Two empty folder names would also compare equal, so the program folder must be non-empty
        // as well for the link to count.
        seen.equationsLinked = game->simpleItf.defaultFolder() == game->programFolder &&
                               game->simpleItf.dataFolder() == game->dataFolder &&
                               !game->programFolder.empty() &&
                               game->simpleItf.keyState == &game->keyState;
        // A key the keyboard delivers goes to the game's listener part.
        Tarn::env().getKeyboard(0)->keyDown('q', -1, 0);
    };
    ASSERT_EQ(run.run(2), 0);

    // The position of this line marks the start of load complete, and the folder labels must have
    // been reported before it. If the label text were absent, find would return npos, the largest
    // size_t, and the less-than check below would fail too.
    const std::size_t entering = run.output.find("Entering loadComplete\n");
    ASSERT_NE(entering, std::string::npos) << run.output;
    EXPECT_LT(run.output.find("local dirLabel FOUND\nzelNoDelete dirLabel FOUND\n"), entering);
    EXPECT_GT(seen.fontReferences, 0);
    // The height is three quarters of the width, 968 * 3 / 4 = 726, and the halves follow as 484
    // and 363. The writer and the view must carry the same size as the game.
    EXPECT_EQ(seen.screenWidth, 968);
    EXPECT_EQ(seen.screenHeight, 726);
    EXPECT_FLOAT_EQ(seen.halfWidth, 484.0f);
    EXPECT_FLOAT_EQ(seen.halfHeight, 363.0f);
    EXPECT_FLOAT_EQ(seen.writerWidth, 968.0f);
    EXPECT_DOUBLE_EQ(seen.viewWidth, 968.0);
    EXPECT_DOUBLE_EQ(seen.viewHeight, 726.0);
    EXPECT_TRUE(seen.boundaryLinked);
    EXPECT_TRUE(seen.imagesLinked);
    EXPECT_TRUE(seen.mouseStored);
    EXPECT_TRUE(seen.listening);
    EXPECT_TRUE(seen.equationsLinked);
}

TEST(GameLoad, TakesTheSettingsWidth) {
    LoadedRun run;
    // The odd width is deliberate input: 1001 comes out as 1000, not as written, and the height
    // follows from the adjusted value, 1000 * 3 / 4 = 750. The view must receive the adjusted
    // width as well.
    run.writeSettings("ResolutionWidth:1001\nBkgdMusic:Y\n");
    int width = 0, height = 0;
    double viewWidth = 0;
    run.onFrame = [&](int) {
        width = Zelvane::current()->screenWidth;
        height = Zelvane::current()->screenHeight;
        viewWidth = Zelvane::current()->view.screenWidth;
    };
    ASSERT_EQ(run.run(1), 0);
    EXPECT_EQ(width, 1000);
    EXPECT_EQ(height, 750);
    EXPECT_DOUBLE_EQ(viewWidth, 1000.0);
}

// The game object made and deleted by hand, around an environment of the test's own.
class GameObject : public zeltest::HeadlessTest {
protected:
    // A removable volume in the test's folder holding a program folder with a manifest of no
    // group (nothing to load) but with the hub's room and craft, which load complete enters,
    // and a data folder with the settings.
    Zelvane* makeGameOnVolume(const std::string& settings) {
        // The files must be in place before the game is constructed below, because the constructor
        // is handed the media folder to search. Writing them again on a later call replaces the
        // settings, so one test can go through several settings in the same folder. The caller
        // owns the returned game and has to delete it.
        folder.write("media/stick/zelvane101/dirLabel.txt", "directory:zelvaneXXX\n");
        folder.write("media/stick/zelvane101/res/resources.xml", "<ResourceManifest/>\n");
        // Creating a link that already exists throws, and this helper is called once per case in
        // the same folder, so the link is made only the first time.
        if (!std::filesystem::exists(folder.file("media/stick/zelvane101/res/menu"))) {
            std::filesystem::create_directories(folder.file("media/stick/zelvane101/res"));
            std::filesystem::create_directory_symlink(
                std::string(ZEL_PROGRAM_DIR) + "/res/menu",
                folder.file("media/stick/zelvane101/res/menu"));
        }
        folder.write("media/stick/zelNoDelete/dirLabel.txt", "directory:zelNoDelete\n");
        folder.write("media/stick/zelNoDelete/persistence/settings.txt", settings);
        folder.write("media/stick/zelNoDelete/persistence/profile.txt",
                     "UserKey:TESTKEY0TESTKEY0\nUserName:Tester\n");
        zeltest::copyShippedPilotModule(folder.file("media/stick/zelvane101"));
        auto* game = new Zelvane(std::vector<std::string>{folder.file("media/")});
        // The research log that load complete opens names the user's key.
        UserProfile profile;
        // These are the same key and name as in the profile.txt written above, so the stored
        // profile and the one set on the object agree.
        profile.userKey = "TESTKEY0TESTKEY0";
        profile.userName = "Tester";
        game->setUserProfile(profile);
        return game;
    }
};

// The switch starts on, and only a music value of exactly N or n on the second line turns it off.
// "No" and " N" leave it on, a carriage return at the line's end does no harm, and the same
// setting on the first line has no effect.
TEST_F(GameObject, MusicSettingClearsTheMusicSwitch) {
    const struct {
        const char* settings;
        bool musicOn;
    } cases[] = {
        {"ResolutionWidth:968\n", true}, // one line only
        {"ResolutionWidth:968\nBkgdMusic:N\n", false},
        {"ResolutionWidth:968\nBkgdMusic:n\n", false},
        {"ResolutionWidth:968\nBkgdMusic:No\n", true},
        {"ResolutionWidth:968\nBkgdMusic: N\n", true},
        {"ResolutionWidth:968\r\nBkgdMusic:N\r\n", false},
        {"BkgdMusic:N\nResolutionWidth:968\n", true}, // the music line on line 1
    };
    zeltest::StdoutCapture quiet;
    for (const auto& c : cases) {
        Zelvane* game = makeGameOnVolume(c.settings);
        // The environment receives the finished game object and has to be running before the load,
        // since load complete registers the game with the environment's keyboard.
        startEnvironment(968, 726, "caption", game);
        game->load();
        game->loadComplete();
        EXPECT_EQ(game->soundPlayer.musicOn, c.musicOn) << c.settings;
        // The game goes before the environment, because its destructor still takes it off the
        // environment's keyboard.
        delete game;
        stopEnvironment();
    }
}

// Checks the values a fresh object holds before any loading, then takes the same object through
// load, load complete and deletion to see its listener entry come and go.
TEST_F(GameObject, ConstructorValuesAndTheListenerLeavingWithTheObject) {
    zeltest::StdoutCapture quiet;
    auto* game = new Zelvane(std::vector<std::string>{});
    EXPECT_EQ(game->crafts, nullptr);
    EXPECT_EQ(game->courseNumber, 101);
    EXPECT_FLOAT_EQ(game->nextControlTick, 0.002f);
    EXPECT_FLOAT_EQ(game->controlTickPeriod, 0.02f);
    EXPECT_FALSE(game->worldLive);
    EXPECT_EQ(game->pilotItf.names.nameCount, 0);
    EXPECT_FALSE(game->selectOnEntry);
    EXPECT_EQ(game->worldState, 4);
    EXPECT_FALSE(game->restartWorld);
    EXPECT_TRUE(game->mustLoad);
    EXPECT_LT(game->random.state, 0); // seeded with the negated calendar time
    EXPECT_EQ(game->programFolder, "");
    EXPECT_EQ(game->dataFolder, "");

    startEnvironment(968, 726, "caption", game);
    zeltest::copyShippedPilotModule(folder.path()); // the working folder is the program folder
    // The hub that load complete enters: its room and craft, and its milestone file's folder
    // (the data folder is the working folder too).
    std::filesystem::create_directories(folder.file("res"));
    std::filesystem::create_directory_symlink(std::string(ZEL_PROGRAM_DIR) + "/res/menu",
                                              folder.file("res/menu"));
    std::filesystem::create_directories(folder.file("persistence"));
    // A manifest of no group: nothing to load.
    folder.write("res/resources.xml", "<ResourceManifest/>\n");
    game->load();
    game->loadComplete();
    EXPECT_TRUE(game->isLoadComplete());
    EXPECT_TRUE(listensToKeyboard(game));
    delete game;
    // The environment is still running here so that the list can be examined after the deletion.
    // An entry left behind would be a dangling pointer that the next key event would call through.
    EXPECT_TRUE(Tarn::env().getKeyboard(0)->listeners.empty());
}

// The game joins the keyboard's listeners only in load complete, so here the destructor runs for
// an object that was never in the list and must cope with that.
TEST_F(GameObject, DeletedBeforeLoadCompleteLeavesTheKeyboardAlone) {
    zeltest::StdoutCapture quiet;
    auto* game = new Zelvane(std::vector<std::string>{});
    startEnvironment(968, 726, "caption", game);
    delete game;
    EXPECT_TRUE(Tarn::env().getKeyboard(0)->listeners.empty());
}

TEST(BoundarySounds, PlayTheTablesGroupsOfTheSameName) {
    // The clock is a local object installed globally, so it has to be uninstalled before this
    // function ends.
    platform::ManualClock clock;
    platform::setClock(&clock);
    auto owned = std::make_unique<zeltest::FakeSoundEngine>();
    // Ownership of the engine moves into the sound player on the next line. This plain pointer
    // stays valid for as long as that player lives and is used to read the recorded events.
    zeltest::FakeSoundEngine* engine = owned.get();
    Tarn::WinSoundPlayer framework(std::move(owned));
    // Owns the sounds whose plain pointers are handed to the tables. Locals are destroyed in
    // reverse order, so the sounds outlive the tables and are gone before the engine their sources
    // came from.
    std::map<std::string, std::unique_ptr<Tarn::WinSound>> sounds;
    SoundPlayer tables;
    {
        zeltest::StdoutCapture quiet;
        // The lookup creates a sound the first time its name is asked for and returns the same
        // object afterwards, so a name listed in several groups shares one sound.
        tables.loadSounds(&framework, [&](const std::string& id) {
            auto& made = sounds[id];
            if (!made) {
                made = std::make_unique<Tarn::WinSound>(nullptr, id);
                made->setSource(engine, engine->source(id));
            }
            return made.get();
        });
    }
    GameBoundarySounds boundarySounds(tables);
    // The pointers name members of the base class BoundarySounds, so each call is made through
    // that interface on the game's own object.
    const struct {
        void (BoundarySounds::*play)(float);
        const char* prefix;
        const char* other;
    } cases[] = {
        {&BoundarySounds::playRandomRollover, "play SOUND_ROLLOVERBC", "play SOUND_GLEE"},
        {&BoundarySounds::playRandomMumble, "play SOUND_MUMBLE", "play SOUND_ROLLOVER"},
        {&BoundarySounds::playRandomGleeShort, "play SOUND_GLEE", "play SOUND_MUMBLE"},
    };
    for (const auto& c : cases) {
        // Starting each case with an empty list lets the check below demand exactly one event from
        // a single call.
        engine->events.clear();
        (boundarySounds.*c.play)(0.5f);
        ASSERT_EQ(engine->events.size(), 1u) << c.prefix;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // starts-with test.
        EXPECT_EQ(engine->events[0].rfind(c.prefix, 0), 0u) << engine->events[0];
    }
    // The short glee group leaves out the long ones.
    engine->events.clear();
    // The choice is random, so one draw proves little. A sound picked one time in ten would stay
    // unseen through 200 independent draws with a chance of about 0.9^200, far below one in a
    // million.
    for (int i = 0; i < 200; ++i) {
        boundarySounds.playRandomGleeShort(0.5f);
    }
    for (const std::string& event : engine->events) {
        // Whole names are compared, not prefixes, so a name that merely begins with SOUND_GLEE1 is
        // not ruled out.
        EXPECT_TRUE(event != "play SOUND_GLEE1" && event != "play SOUND_GLEE3" &&
                    event != "play SOUND_GLEE8")
            << event;
    }
    platform::setClock(nullptr);
}

// The run happens in a child process, because the signal and the exit would otherwise end the
// whole test program. The child exits with 0 only if the run returned 0, load complete was reached
// and the frames stopped soon after the signal; otherwise it exits with 3. Death by the signal
// itself is not a normal exit and fails as well.
TEST(StopSignal, EndsTheRunAsClosingTheWindowDoes) {
    // In this style the child starts the test program afresh instead of continuing from a bare
    // fork, which matters when threads are involved, as with the game's loader thread.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            LoadedRun run;
            int shown = 0;
            run.onFrame = [&shown](int frame) {
                shown = frame;
                // The run is allowed a million frames, so an early end must come from the signal
                // raised at frame 3. The last frame shown may be 3 to 9, which leaves a few frames
                // for the stop to take effect.
                if (frame == 3) {
                    std::raise(SIGTERM);
                }
            };
            const int result = run.run(1000000);
            const bool stoppedBySignal =
                shown >= 3 && shown < 10 &&
                run.output.find("Entering loadComplete") != std::string::npos;
            std::exit(result == 0 && stoppedBySignal ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
