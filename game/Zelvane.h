#pragma once

#include "framework/Game.h"
#include "framework/KeyboardListener.h"
#include "game/GameBoundarySounds.h"
#include "game/PilotItf.h"
#include "game/UserProfile.h"
#include "physics/BoundaryDef.h"
#include "physics/GameCraftSounds.h"
#include "toolkit/Billboard.h"
#include "toolkit/ImageManager.h"
#include "toolkit/KeyState.h"
#include "toolkit/Random.h"
#include "toolkit/ScreenWriter.h"
#include "toolkit/SoundPlayer.h"
#include "toolkit/ViewManager.h"

#include <string>
#include <vector>

namespace Tarn {
class Mouse;
} // namespace Tarn

class TinkerToy;

// The game: the one object the framework drives, and the owner of everything that lives as long
// as the program. Every world is a set of its member functions.
//
// Its life: the program entry makes it (instance) before the environment exists, and the
// constructor finds the program and data folders. The framework then runs load on its loader
// thread (the manifest and the resource group "common"), and loadComplete once on the main thread
// (keyboard listener, settings, screen size, sound tables, links between the members, then the
// worlds). Every frame it calls update and draw; after the frame loop the entry deletes it.
class Zelvane : public Tarn::Game, public Tarn::KeyboardListener {
public:
    static constexpr int kBillboards = 32;

    // The one game object; the first call constructs and stores it (searching the removable
    // volumes under the given roots, by default the user's).
    static Zelvane* instance();
    static Zelvane* instance(const std::vector<std::string>& volumeRoots);
    // The stored object, or null; never constructs one.
    static Zelvane* current();
    // Forgets the stored object; the program entry calls it after deleting the object.
    static void clearInstance();

    // Prints "Zelvane FAILURE!!!", the reason and "Press enter to quit.", each on a line of its
    // own, waits for the key and ends the process with exit code 1.
    [[noreturn]] static void fatalError(const std::string& reason);

    // Runs before the environment exists: finds the program and data folders (the working
    // folder and its sibling "../zelNoDelete/", else the removable volumes under the roots) and
    // ends the program through fatalError when a label is wrong or a data folder is missing.
    Zelvane();
    explicit Zelvane(const std::vector<std::string>& volumeRoots);
    // Leaves keyboard 0's listeners; runs no world's destroy and does not call the pilot module.
    ~Zelvane() override;
    Zelvane(const Zelvane&) = delete;
    Zelvane& operator=(const Zelvane&) = delete;

    // Loader thread: touches only the resource manager and mustLoad.
    void load() override;
    void loadComplete() override;
    void update(float seconds) override;
    void draw(Tarn::Graphics& graphics) override;
    void keyUp(int character, int keyCode, int modifiers) override;
    void keyDown(int character, int keyCode, int modifiers) override;

    // The user profile the program entry read; kept here until the key manager takes it.
    void setUserProfile(const UserProfile& profile) { userProfile = profile; }
    // Whether loadComplete has run to its end.
    bool isLoadComplete() const { return loadCompleted_; }

    // The members, in the order the object holds them.
    TinkerToy** crafts = nullptr; // the current world's crafts, pilotItf.craftCount of them
    BoundaryDef boundary;
    ViewManager view;
    KeyState keyState;
    SoundPlayer soundPlayer;                        // the sound tables
    GameCraftSounds craftSounds{soundPlayer};       // handed to every craft
    GameBoundarySounds boundarySounds{soundPlayer}; // linked to the boundary at load complete
    ScreenWriter screenWriter;
    Random random;
    ImageManager imageManager;
    Tarn::Mouse* mouse = nullptr; // the framework's primary mouse, from load complete
    int screenWidth = 0;          // window client size in pixels, from load complete
    int screenHeight = 0;
    float screenWidthF = 0.0f;
    float screenHeightF = 0.0f;
    float halfScreenWidth = 0.0f;
    float halfScreenHeight = 0.0f;
    Billboard billboards[kBillboards];
    std::string programFolder; // ends in "/"; empty when not found
    std::string dataFolder;    // ends in "/"; empty when not found
    PilotItf pilotItf;
    int courseNumber = 101; // names the program folder on a volume ("zelvane101")
    int gamepadType = 0;    // controller mode of joystick 0, from load complete

    // World state (the first family of worlds keeps its fade timing here).
    int currentWorld = 0;
    int nextWorld = 0;  // entered at the next switch unless restarting
    int worldState = 4; // 1 fade-in, 2 running, 3 fade-out, 4 switch
    bool restartWorld = false;
    bool mustLoad = true; // a world loads its resource group only while set
    bool selectOnEntry = false;
    float introStart = -1.0f; // worldClock when the fade-in began; -1 not yet
    float outroStart = -1.0f;
    float introLength = 0.0f;
    float outroLength = 0.0f;

    float nextControlTick = 0.002f; // seconds of the environment's clock
    float controlTickPeriod = 0.02f;
    bool worldLive = false;

    UserProfile userProfile;

private:
    // Stops the environment after this frame when a stop signal has arrived.
    void actOnStopSignal();

    bool loadCompleted_ = false;
};
