#pragma once

#include "equations/SimpleItf.h"
#include "framework/Game.h"
#include "framework/KeyboardListener.h"
#include "game/DataFolderPresence.h"
#include "game/Fade.h"
#include "game/FolderSearch.h"
#include "game/GameBoundarySounds.h"
#include "game/GameConstants.h"
#include "game/KeyManager.h"
#include "game/MileStone.h"
#include "game/PilotItf.h"
#include "game/PlayClock.h"
#include "game/UserProfile.h"
#include "game/WorldRegistry.h"
#include "physics/BoundaryDef.h"
#include "physics/GameCraftSounds.h"
#include "toolkit/Billboard.h"
#include "toolkit/ImageManager.h"
#include "toolkit/KeyState.h"
#include "toolkit/LocRecorder.h"
#include "toolkit/Random.h"
#include "toolkit/ScreenWriter.h"
#include "toolkit/SoundPlayer.h"
#include "toolkit/ViewManager.h"
#include "worlds/wCarts.h"
#include "worlds/wCarts2.h"
#include "worlds/wDrop.h"
#include "worlds/wFFall.h"
#include "worlds/wFFallS11.h"
#include "worlds/wHBird.h"
#include "worlds/wLift.h"
#include "worlds/wPractice.h"
#include "worlds/wPump.h"
#include "worlds/wScratch.h"
#include "worlds/wZagBalance.h"
#include "worlds/wZig.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace Tarn {
class Image;
class Mouse;
} // namespace Tarn

class EntryReads;
namespace startReads {
struct ForGame;
} // namespace startReads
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
    static constexpr int kHudLines = 64;

    // The one game object; the first call constructs and stores it (searching the removable
    // volumes of the user, or with the folders the program entry's search found).
    static Zelvane* instance();
    static Zelvane* instance(const GameFolders& folders);
    // The stored object, or null; never constructs one.
    static Zelvane* current();
    // Forgets the stored object; the program entry calls it after deleting the object.
    static void clearInstance();

    // Writes every record that waits, naming what cannot be written, prints "Zelvane FAILURE!!!",
    // the reason and "Press enter to quit.", each on a line of its own, waits for the key and
    // ends the process (endRunFatally): exit code 1, or kRecordsNotSavedStatus when records are
    // lost.
    [[noreturn]] static void fatalError(const std::string& reason);

    // Runs before the environment exists: finds the program and data folders (the working
    // folder and its sibling "../zelNoDelete/", else the removable volumes under the roots,
    // findGameFolders), or takes the folders the program entry found (findFolders), and ends the
    // program through fatalError when a label is wrong, a data folder is missing or the program
    // folder takes no file.
    Zelvane();
    explicit Zelvane(const std::vector<std::string>& volumeRoots);
    explicit Zelvane(const GameFolders& folders);
    // Writes the research log's pending entries and leaves keyboard 0's listeners; runs no
    // world's destroy and does not call the pilot module.
    ~Zelvane() override;
    Zelvane(const Zelvane&) = delete;
    Zelvane& operator=(const Zelvane&) = delete;

    // Loader thread: touches only the resource manager, mustLoad and the reason a manifest
    // that cannot be read gives loadComplete, which ends the start with it.
    void load() override;
    void loadComplete() override;
    void update(float seconds) override;
    void draw(Tarn::Graphics& graphics) override;
    // After the frame loop, however it ended (the hub's quit, the window closed, a stop signal,
    // the display lost): the run's exit entry, once the research log is open (the program entry
    // then writes every record that waits).
    void shutdown() override;
    // The research log's exit entry (kind X) of the run, written once: the last entry of a run
    // that ends by its frame loop's end, whichever way that came; the hub's quit writes it as
    // it stops the loop. A run that cannot go on (a fatal error) ends without one.
    void writeExitEntry();
    void keyUp(int character, int keyCode, int modifiers) override;
    void keyDown(int character, int keyCode, int modifiers) override;

    // The user profile the program entry read; the key manager holds it for the run.
    void setUserProfile(const UserProfile& profile);
    // What the program entry's start read for load complete (game/StartReads.h), which takes it
    // in place of reading the drives on the frame loop's thread; without it, load complete reads
    // them itself.
    void takeStartReads(startReads::ForGame reads);
    // Whether loadComplete has run to its end.
    bool isLoadComplete() const { return loadCompleted_; }
    // While any record waits to be written (KeyManager::records), every world's frame ends with
    // the key manager's notice in a band across the top of the window, drawn over the world
    // and its overlay.
    void drawUnsavedNotice(Tarn::Graphics& graphics);

    // The worlds. registerWorlds files every world's functions (defined beside the worlds) and
    // enters world 0. initNewWorld makes the world of the index current and runs its Init; an
    // index outside 0..63 or without an Init prints why and enters nothing. switchWorld leaves
    // the current world and enters the next (update runs it when a world has reached state 4,
    // once the data folder is there: while it is not, the entry waits, the world being left
    // standing still under the folder's notice, until it is back or Q or Esc ends the run).
    void registerWorlds();
    void initNewWorld(int index);
    void switchWorld();
    // Whether the index names a world that can be entered.
    bool worldExists(int index) const;
    // A world slot that does nothing.
    void worldNoOp(double step);

    // While a survey is on the screen (the milestones' survey-active flag) the crafts are not
    // drawn and the game time and the play clock stand still.
    bool surveyActive() const { return mileStone.isSurveyActive(); }

    // Services every world shares.
    //
    // The second family's pilot set-up: one craft with a fresh, zeroed block whose flag pointers
    // point into the pilot record's names part, the kinds of display slots 0 to 3 cleared, the
    // image slots and the key-state record reset.
    void initItfData();
    // The first family's pilot set-up: one craft, a fresh zeroed block, its flag pointers; the
    // selection-menu pointer only when asked (the hub).
    void setUpPilotBlock(bool withSelectFlag);
    // The world's names for the pilot module; at most the first 8 are kept.
    void setWorldNames(std::initializer_list<const char*> names);
    // Loads the world's resource group when mustLoad is set, printing the loading line first,
    // and clears mustLoad; otherwise the group is still loaded and nothing happens.
    void loadWorldGroup(const std::string& group, const std::string& loadingLine);
    // A file of the data folder itself that the world's init reads (its path; the registry names
    // it, WorldRegistry::EntryFiles::data): as its entry read it ahead, off the frame loop, else
    // read now. What was read ahead serves one read.
    platform::FileRead entryDataFile(const std::string& path);
    // The fade fields of the first family (in the game object, run time gameTime) and of the
    // second (in the play clock, with its state copy, run time playTime).
    Fade firstFamilyFade();
    // The fade-out of a first-family world with music: state 3 times its fade and, on entering
    // 4, stops the music. Does nothing in any other state.
    void runFirstFamilyFadeOut(float clock);
    Fade secondFamilyFade();
    // Why a world leaves, and where that takes it.
    enum class Leave {
        Quit,          // to the hub
        SelectionMenu, // the same world again, its level-selection menu open
        Restart,       // the same world again (a second-family world set restartWorld at entry)
        HubDoor,       // to the door's world
    };
    // Sets restartWorld, nextWorld and selectOnEntry for the cause and starts the fade-out.
    void leaveWorld(const Fade& fade, Leave cause, int doorWorld = 0);
    // What every world's Destroy does: unless restarting, unloads the group (when it has one),
    // sets mustLoad and prints the unloading line (when it has one); frees the crafts, the block
    // and the plots; clears the boundary; the world is no longer live.
    void destroyWorldCommon(const std::string& group, const std::string& unloadingLine);
    // The fade veil over the whole window for the fade's state and the world clock.
    void drawFadeVeil(Tarn::Graphics& graphics, const Fade& fade);
    // The controller pause switch of the worlds that pause themselves (the hub, the practice
    // worlds, worlds 1, 5 and 7) with logical button 5 of controller 0: holding the button
    // changes nothing, its release flips hubPauseToggle, and the pilot record's pause flag is
    // set to the switch at every call, whatever else set it. resetPauseSwitch turns it off.
    void runPauseSwitch();
    void resetPauseSwitch();

    // The menu hub, world 0 (worlds/wMenu.cpp): a weightless room whose doors lead to the other
    // worlds. wMenuEnter is its Init and ends with wMenuInit (badges, doors, craft, images,
    // propellers); wMenuInitMileStone keeps its milestone file.
    void wMenuEnter();
    void wMenuInit();
    void wMenuInitMileStone();
    bool wMenuPreItf(double step);
    void wMenuUpdate(double step);
    void wMenuDraw(Tarn::Graphics& graphics);
    void wMenuDrawOverlay(Tarn::Graphics& graphics);
    void wMenuDestroy();

    // The world that stands in for every world not built yet: a first-family world that sets up
    // its pilot record, fades in and out over 0.5 s and shows its name and "not built yet". A
    // quit request takes it back to world 0; in world 0 it ends the program.
    void placeholderInit();
    bool placeholderPreItf(double step);
    void placeholderUpdate(double step);
    void placeholderDraw(Tarn::Graphics& graphics);
    void placeholderDrawOverlay(Tarn::Graphics& graphics);
    void placeholderDestroy();

    // World 14, "swingPractice": the swing practice course, the swing triangle on a zip line with
    // a second gripper and a pellet, flown by the student's equations ("swing.txt"), on the
    // mission frame (worlds/wSwingPractice.cpp, with the swing interface loader).
    void wSwingPracticeInit();
    void wSwingLoadItf();
    void wSwingPracticeEvalItf();
    void wSwingPracticeFlyPellet(double step);
    bool wSwingPracticePreItf(double step);
    void wSwingPracticeUpdate(double step);
    void wSwingPracticeDraw(Tarn::Graphics& graphics);
    void wSwingPracticeDrawOverlay(Tarn::Graphics& graphics);
    void wSwingPracticeDestroy();

    // World 13, the landing mission (worlds/wFFallS11.cpp). Init draws the masses, loads the
    // interface and the milestones and either shows the starting-location menu or runs Init2,
    // the second stage (boundary, craft, images, effects, best force, research log).
    void wFFallS11Init();
    void wFFallS11Init2();
    void wFFallS11LevelSelect(double step);
    void wFFallS11CraftHardCode();
    void wFFallS11LoadItf();
    void wFFallS11InitMileStone();
    void wFFallS11SurveyMinder(int event);
    bool wFFallS11PreItf(double step);
    void wFFallS11EvalItf();
    void wFFallS11Update(double step);
    void wFFallS11Draw(Tarn::Graphics& graphics);
    void wFFallS11DrawOverlay(Tarn::Graphics& graphics);
    void wFFallS11Destroy();

    // World 1, "freeFall", the free-fall docking mission (worlds/wFFall.cpp): the pilot module
    // flies the craft into the docking port and down to the pad; the world reads the student's
    // older display file at every entry.
    void wFFallInit();
    void wFFallReadParseFile();
    bool wFFallPreItf(double step);
    void wFFallUpdate(double step);
    void wFFallDraw(Tarn::Graphics& graphics);
    void wFFallDrawOverlay(Tarn::Graphics& graphics);
    void wFFallDestroy();
    // What world 1 shares with the free flights, worlds 5 and 7 (mission false there): the
    // set-up of the plot, view, boundary, craft, states and images; the update; the scene with
    // its data panel laid out as the world asks.
    void wFFallSetUp();
    void wFFallRun(double step, bool mission);
    void wFFallStages(double step, double runTime);
    void wFFallDrawScene(Tarn::Graphics& graphics, const freefall::PanelLayout& panel);

    // Worlds 5 and 7, "freeFall303" and "freeFall303B" (worlds/wFreeFall303.cpp): free flights in
    // world 1's scene with no mission; world 7 gives the pilot noisy heights and no velocities.
    void wFreeFall303Init();
    bool wFreeFall303PreItf(double step);
    void wFreeFall303Update(double step);
    void wFreeFall303Draw(Tarn::Graphics& graphics);
    void wFreeFall303DrawOverlay(Tarn::Graphics& graphics);
    void wFreeFall303Destroy();
    // The sandbox's post-tick step (worlds/wScratch.cpp), also that of worlds 5 and 7: the
    // number of display slots 0 to 3 the pilot module labelled.
    void wScratchPostItf(double step);

    // World 10, "scratch", the sandbox (worlds/wScratch.cpp): the pilot module simulates and
    // moves a craft of its own; the world draws it from the exchange buffers.
    void wScratchInit();
    void wScratchUsrInit();
    bool wScratchPreItf(double step);
    void wScratchUpdate(double step);
    void wScratchDraw(Tarn::Graphics& graphics);
    void wScratchDestroy();

    // World 9, "brachiate" (Sling): a robot swinging by its grippers through a course of rails,
    // on the first family's frame, with its own parse file of triggers and displays
    // (worlds/wBrachiate.cpp).
    void wBrachiateInit();
    void wBrachiateReadParseFile();
    bool wBrachiatePreItf(double step);
    void wBrachiateUpdate(double step);
    void wBrachiateTestTriggers();
    void wBrachiateSetGripH(int value);
    void wBrachiateSetGripV(int value);
    void wBrachiateDraw(Tarn::Graphics& graphics);
    void wBrachiateDrawOverlay(Tarn::Graphics& graphics);
    void wBrachiateDestroy();

    // The practice worlds: prCircle, world 6 (worlds/wPrCircle.cpp), and prSquare and prHPokey,
    // worlds 3 and 4, one set of functions choosing the craft by currentWorld
    // (worlds/wPrSquare.cpp). All three leave through wPrCircleDestroy.
    void wPrCircleInit();
    bool wPrCirclePreItf(double step);
    void wPrCircleUpdate(double step);
    void wPrCircleDraw(Tarn::Graphics& graphics);
    void wPrCircleDrawOverlay(Tarn::Graphics& graphics);
    void wPrCircleDestroy();
    void wPrSquareInit();
    void wPrSquareLoadItf();
    bool wPrSquarePreItf(double step);
    void wPrSquareUpdate(double step);
    void wPrSquareDraw(Tarn::Graphics& graphics);
    void wPrSquareDrawOverlay(Tarn::Graphics& graphics);

    // World 18, "Carts" (Zag): a cart on springs that pops falling flowers with its blade, on the
    // mission frame (worlds/wCarts.cpp).
    void wCartsInit();
    void wCartsCraftHardCode();
    void wCartsInitMileStone();
    bool wCartsPreItf(double step);
    void wCartsPostItf(double step);
    void wCartsUpdate(double step);
    bool wCartsRunningStep(double step);
    void wCartsFirstUpdate();
    void wCartsEnterRunning();
    void wCartsNewFlower();
    void wCartsPop();
    void wCartsDraw(Tarn::Graphics& graphics);
    void wCartsDrawOverlay(Tarn::Graphics& graphics);
    void wCartsDestroy();

    // World 19, "Carts2" (Zag2): two carts on a spring coupling, the front one carrying the
    // blade, pulled from one anchor (worlds/wCarts2.cpp).
    void wCarts2Init();
    void wCarts2CraftHardCode();
    bool wCarts2PreItf(double step);
    void wCarts2PostItf(double step);
    void wCarts2Update(double step);
    void wCarts2FirstUpdate();
    bool wCarts2RunningStep(double step);
    void wCarts2NewFlower();
    void wCarts2Draw(Tarn::Graphics& graphics);
    void wCarts2DrawOverlay(Tarn::Graphics& graphics);
    void wCarts2Destroy();

    // World 20, "ZagBalance": the inverted pendulum on the cart, following a moving target and
    // popping scheduled flowers with the blade at the pole's tip (worlds/wZagBalance.cpp).
    void wZagBalanceInit();
    void wZagBalanceCraftHardCode();
    bool wZagBalancePreItf(double step);
    void wZagBalancePostItf(double step);
    void wZagBalanceUpdate(double step);
    void wZagBalanceEnterRunning();
    bool wZagBalanceRunningStep(double step);
    void wZagBalanceDraw(Tarn::Graphics& graphics);
    void wZagBalanceDrawOverlay(Tarn::Graphics& graphics);
    void wZagBalanceDestroy();

    // World 16, "Zig": a cart on the track pushed by two thrusters, a timed course between two
    // dials (level 0) and the falling flowers of the cart world (levels 1 and 2), on the mission
    // frame (worlds/wZig.cpp).
    void wZigSetParams();
    void wZigInit();
    bool wZigPreItf(double step);
    void wZigPostItf(double step);
    void wZigUpdate(double step);
    void wZigFirstUpdate();
    void wZigEnterRunning();
    bool wZigCourseStep(double step);
    void wZigCourseEvent(zig::CourseEvent event);
    void wZigCourseWon();
    bool wZigCheckFlowers(double step);
    void wZigMiss(double x0);
    void wZigPop(const carts::Flower& flower);
    void wZigRelease();
    void wZigDraw(Tarn::Graphics& graphics);
    void wZigDrawCourse(Tarn::Graphics& graphics);
    void wZigDrawScene(Tarn::Graphics& graphics);
    void wZigDrawMarkers(Tarn::Graphics& graphics);
    void wZigDrawOverlay(Tarn::Graphics& graphics);
    void wZigDestroy();
    // World 22, "HBird" (the humming bird): a bird built in code, flown by the pilot module, that
    // hovers under falling flowers and pops them with its blade, on the mission frame
    // (worlds/wHBird.cpp, worlds/wHBirdDraw.cpp).
    void wHBirdInit();
    void wHBirdCraftHardCode();
    void wHBirdInitMileStone();
    bool wHBirdPreItf(double step);
    void wHBirdPostItf(double step);
    void wHBirdUpdate(double step);
    void wHBirdFirstUpdate();
    void wHBirdEnterRunning();
    bool wHBirdRunningStep(double step);
    void wHBirdMiss();
    void wHBirdPop();
    void wHBirdNewFlower();
    void wHBirdDraw(Tarn::Graphics& graphics);
    void wHBirdDrawOverlay(Tarn::Graphics& graphics);
    void wHBirdDestroy();

    // World 2, "Skeet": a shooting range flown by the pilot module alone, on the mission frame
    // (worlds/wSkeet.cpp). Reset sets the range's state and the block's channels it starts with.
    void wSkeetReset();
    void wSkeetInit();
    bool wSkeetPreItf(double step);
    void wSkeetPostItf(double step);
    void wSkeetUpdate(double step);
    void wSkeetDraw(Tarn::Graphics& graphics);
    void wSkeetDrawOverlay(Tarn::Graphics& graphics);
    void wSkeetDestroy();

    // World 17, "Pump": a pendulum on a pumping arm, pumped, let go and caught by the student's
    // equations, on the mission frame (worlds/wPump.cpp). wRotaToolDrawOverlay is the overlay the
    // pendulum worlds and the rotating-frame tool share: the mission veil, none during a survey.
    void wPumpInit();
    void wPumpSetParams();
    void wPumpLoadItf();
    void wPumpEvalItf();
    bool wPumpPreItf(double step);
    void wPumpUpdate(double step);
    void wPumpDraw(Tarn::Graphics& graphics);
    void wPumpDestroy();
    void wRotaToolDrawOverlay(Tarn::Graphics& graphics);

    // World 29, "Sherwood": a floating body pushed with the mouse through an input box or disk,
    // with its level submenu, speedometer, tracer and strip chart (worlds/wSherwood.cpp).
    // mapSherwoodEventIdx2MenuIdx gives the submenu element of a stored level.
    void wSherwoodInit();
    void wSherwoodInit2();
    void wSherwoodCraftHardCode();
    void wSherwoodLevelSelect(double step);
    void wSherwoodMouseForce();
    void wSherwoodInitMileStone();
    void wSherwoodSurveyMinder(int event);
    bool wSherwoodPreItf(double step);
    void wSherwoodUpdate(double step);
    void wSherwoodDraw(Tarn::Graphics& graphics);
    void wSherwoodDrawOverlay(Tarn::Graphics& graphics);
    void wSherwoodDestroy();
    static int mapSherwoodEventIdx2MenuIdx(int level);
    // World 21, "Pump2": a body of four masses pinned on a pivot, built in code, with Pump's
    // room, view, parse file and overlay; its equation step evaluates nothing
    // (worlds/wPump2.cpp).
    void wPump2Init();
    void wPump2CraftHardCode();
    void wPump2LoadItf();
    void wPump2EvalItf();
    bool wPump2PreItf(double step);
    void wPump2Update(double step);
    void wPump2Draw(Tarn::Graphics& graphics);
    void wPump2Destroy();

    // World 25, "RotaTool": a ring and two sliders in a rotating frame, driven by the game pad,
    // with the pendulum worlds' overlay (worlds/wRotaTool.cpp).
    void wRotaToolInit();
    void wRotaToolCraftHardCode();
    void wRotaToolControl();
    bool wRotaToolPreItf(double step);
    void wRotaToolUpdate(double step);
    void wRotaToolDraw(Tarn::Graphics& graphics);
    void wRotaToolDestroy();

    // World 8, "rollo" (Rollo): the balloon hall flown by the pilot module, with its roof door,
    // springs, balloons, orbs and panel, on the mission frame (worlds/wRollo.cpp).
    void wRolloInit();
    void wRolloInit2();
    void wRolloInitExtras();
    void wRolloLoadItf();
    void wRolloInitMileStone();
    bool wRolloPreItf(double step);
    void wRolloEvalItf();
    void wRolloApplyPilotOutputs();
    void wRolloUpdate(double step);
    bool wRolloRunStep(double step);
    void wRolloDraw(Tarn::Graphics& graphics);
    void wRolloDrawOverlay(Tarn::Graphics& graphics);
    void wRolloDestroy();

    // World 11, "rollPractice" (Rollo Practice): the landing course of the balloon hall's craft,
    // flown by the student's equations, on the mission frame (worlds/wRolloP.cpp).
    void wRolloPInit();
    void wRolloPLoadItf();
    bool wRolloPPreItf(double step);
    void wRolloPEvalItf();
    void wRolloPUpdate(double step);
    void wRolloPDraw(Tarn::Graphics& graphics);
    void wRolloPDrawOverlay(Tarn::Graphics& graphics);
    void wRolloPDestroy();

    // World 15, "spiro": the turning wheel, a nine-mass craft built in code flown by the
    // student's equations through the hub's orbs and out of the exit, with the slosh measure and
    // the two assists, on the mission frame (worlds/wSpiro.cpp set-up, worlds/wSpiroRules.cpp
    // run, worlds/wSpiroDraw.cpp picture).
    void wSpiroInit();
    void wSpiroInitPlots();
    void wSpiroCraftHardCode();
    void wSpiroLoadItf();
    void wSpiroInitMileStone();
    void wSpiroSurveyMinder(int event);
    bool wSpiroPreItf(double step);
    void wSpiroEvalItf(int flag);
    void wSpiroUpdate(double step);
    bool wSpiroRunStep(double step);
    void wSpiroDraw(Tarn::Graphics& graphics);
    void wSpiroDrawOverlay(Tarn::Graphics& graphics);
    void wSpiroDestroy();

    // World 27, "Gymnast": a figure hanging by its hand from a pin swings, lets go and flies,
    // flown by the pilot module, after a level submenu shown at every entry, on the mission
    // frame (worlds/wGymnast.cpp).
    void wGymnastInit();
    void wGymnastSetPilotParams();
    void wGymnastInitMileStone();
    void wGymnastLevelSelect(double step);
    void wGymnastInit2();
    void wGymnastCraftHardCode();
    bool wGymnastPreItf(double step);
    void wGymnastUpdate(double step);
    void wGymnastDraw(Tarn::Graphics& graphics);
    void wGymnastDrawOverlay(Tarn::Graphics& graphics);
    void wGymnastDestroy();
    // World 23, "Drop", the drop mission (worlds/wDrop.cpp, wDropRules.cpp, wDropDraw.cpp): Init
    // draws the masses, loads the interface and the milestones and either shows the level and
    // start-point menu or runs Init2, the second stage (boundary, craft, belts, effects, powder
    // paths, prior bests, research log). Its state is dropMission.
    void wDropInit();
    void wDropInit2();
    void wDropLevelSelect(double step);
    void wDropCraftHardCode();
    void wDropLoadItf();
    void wDropInitMileStone();
    void wDropSurveyMinder(int event);
    bool wDropPreItf(double step);
    void wDropUpdate(double step);
    void wDropEvalItf();
    bool wDropTestTriggers();
    void wDropCrash(double step);
    void wDropDraw(Tarn::Graphics& graphics);
    void wDropDrawOverlay(Tarn::Graphics& graphics);
    void wDropDestroy();
    // World 24, "Lift": the payload mission with two lifts driven by the student's equation
    // (worlds/wLift.cpp set-up, worlds/wLiftRules.cpp rules, worlds/wLiftDraw.cpp drawing).
    void wLiftInit();
    void wLiftLevelSelect(double step);
    void wLiftInit2();
    void wLiftCraftHardCode();
    void wLiftLoadItf();
    void wLiftInitMileStone();
    void wLiftSurveyMinder(int event);
    bool wLiftPreItf(double step);
    void wLiftEvalItf();
    void wLiftUpdate(double step);
    void wLiftDraw(Tarn::Graphics& graphics);
    void wLiftDrawOverlay(Tarn::Graphics& graphics);
    void wLiftDestroy();
    // The lift mission's frame pieces: positions, aims and lasers; the camera on the pokey; the
    // phase step (true when it starts the mission); docking; the gates of both legs.
    void wLiftPositions();
    void wLiftCamera(double zoom, double y, double fraction);
    bool wLiftPhaseStep(double step);
    void wLiftDocking(double step, double pokeyVy);
    void wLiftGatesFirst(double step, double y0, double vy);
    void wLiftGatesSecond(double y0, double vy);

    // World 12, "swing2" (Swingline): a triangle hung from a zip line by two switched slots swings
    // and slides through six levels, after a level submenu, on the mission frame
    // (worlds/wSwing2.cpp set-up, worlds/wSwing2Craft.cpp craft and widgets, worlds/wSwing2Draw.cpp
    // texts and drawing, worlds/wSwing2Run.cpp frame). Its state is swing2::state().
    void wSwing2Init();
    void wSwing2InitRandomParams();
    void wSwing2LevelSelect(double step);
    void wSwing2Init2();
    void wSwing2CraftHardCode();
    void wSwing2InitBillboards();
    void wSwing2LoadItf();
    void wSwing2InitMileStone();
    void wSwing2SurveyMinder(int event);
    bool wSwing2PreItf(double step);
    void wSwing2Update(double step);
    void wSwing2Draw(Tarn::Graphics& graphics);
    void wSwing2DrawOverlay(Tarn::Graphics& graphics);
    void wSwing2Destroy();
    // Swingline's run (worlds/wSwing2Run.cpp): the trigger test of the step bisection, the
    // equation step, the practice level, the pellet step, the ending recorder, and the run rules
    // the level steps share: the hanging start with the energy reference (the stages to advance
    // to), the goal (once per run, the cheer word on the level's main billboard), the success
    // record and the one way into the fade-out.
    bool wSwing2TestTriggers();
    void wSwing2EvalItf();
    void wSwing2UpdatePractice(double step);
    void wSwing2CheckPowerUp(double step);
    void wSwing2RecordCrash();
    void wSwing2StartRules(int hangStage, int referenceStage);
    void wSwing2ReachGoal(int billboard, double x, double y, double scale);
    void wSwing2RecordSuccess();
    void wSwing2BeginFadeOut();
    // The level logic of Slide, Hide and Bona Fide (worlds/wSwing2Slide.cpp) and of Stride and
    // Glide (worlds/wSwing2Stride.cpp), run every running frame after the readings.
    void wSwing2UpdateSlideHideBonaFide();
    void wSwing2UpdateStrideGlide(double step);
    // World 26, "Tarzan" (Espoo): the hand that swings on rings and flies into a finish net, with
    // its ten-challenge level menu (worlds/wTarzan.cpp set-up, craft and props; the frame in
    // worlds/wTarzanRun.cpp).
    void wTarzanInit();
    void wTarzanInit2();
    void wTarzanLevelSelect(double step);
    void wTarzanCraftHardCode();
    void wTarzanLoadItf();
    void wTarzanInitMileStone();
    void wTarzanSurveyMinder(int event);
    int mapTarzanMenuIdx2EventIdx(int menuIndex);
    int mapTarzanEventIdx2MenuIdx();
    bool wTarzanPreItf(double step);
    void wTarzanUpdate(double step);
    void wTarzanDraw(Tarn::Graphics& graphics);
    void wTarzanDrawOverlay(Tarn::Graphics& graphics);
    void wTarzanDestroy();
    // Cleared by the Espoo second stage; nothing reads it.
    unsigned char tarzanWorldSetUp = 0;

    // World 26, Espoo: the frame (worlds/wTarzanRun.cpp): the running step, the equation step
    // with its releases, and the release test of the release-time search.
    void wTarzanRunningStep(double step);
    void wTarzanEvalItf();
    bool wTarzanTestRelease();
    // World 26, Espoo: the level stages with their coaching texts and view moves, and the
    // scripted effects of each level (worlds/wTarzanStages.cpp); the frame runs them through its
    // level-logic hooks. The control tick, scene and overlay are in worlds/wTarzanDraw.cpp.
    void wTarzanUpdateStages();
    void wTarzanUpdateEffects();

    // The members, in the order the object holds them.
    TinkerToy** crafts = nullptr; // the current world's crafts, pilotItf.craftCount of them
    BoundaryDef boundary;
    ViewManager view;
    KeyManager keyManager; // the profile, the research log and the pass codes
    // Whether the data folder is there (a drive pulled mid-run), holding its lock from the start.
    DataFolderPresence dataFolderPresence;
    KeyState keyState;
    MileStone mileStone;                            // the user's progress and the current world's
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
    // Absolute paths ending in "/" (GameFolders); empty when not found.
    std::string programFolder;
    std::string dataFolder;
    // Where the game was started, or the program folder when the game was started from its own
    // (GameFolders::workingFolder): "passcode.txt" is written there.
    std::string workingFolder;
    PilotItf pilotItf;
    int courseNumber = kCourseNumber; // names the program folder on a volume ("zelvane101")
    int gamepadType = 0;              // controller mode of joystick 0, from load complete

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

    PlayClock playClock;

    float nextControlTick = kFirstControlTick; // seconds of the environment's clock
    float controlTickPeriod = kControlTickPeriod;
    SimpleItf simpleItf; // the equation interface
    // Whether the current world's last parse of its parse file succeeded: set by the world's
    // interface loader, never by SimpleItf::clear; read by the parse-gated quit, the equation
    // step and the parse-error overlay.
    bool parseOk = false;
    WorldRegistry registry;
    bool worldLive = false;
    // Updates the current world has had since its Init (the veil of a fade-in that no Update
    // has stamped is drawn only before the first).
    int worldUpdates = 0;

    // The mission worlds' heads-up lines: empty at start, never cleared by a world or a switch,
    // so each keeps what its last writer put there (formatHudLine writes them whole).
    std::string hudLines[kHudLines];

    UserProfile userProfile;

    // The controller pause switch (runPauseSwitch): 0 or 1 each.
    int hubPauseToggle = 0;
    int hubPauseButtonDown = 0;
    // The point recorder, a layout tool the hub arms for the mouse.
    LocRecorder locRecorder;

    // The hub's state. lastCraftX and lastCraftY keep the craft's position after the hub's
    // last successful step across entries (0 at program start); the rest is set at every entry.
    static constexpr int kHubWorlds = 512;
    static constexpr int kHubPropellers = 4;
    struct HubPropeller {
        float x = 0.0f; // screen point, pixels from the top left
        float y = 0.0f;
        float scale = 1.0f;
        float spin = 0.0f; // its angle is spin times propAngle
        Tarn::Image* image = nullptr;
    };
    double propAngle = 0.0;
    double lastCraftX = 0.0;
    double lastCraftY = 0.0;
    int doorOfWorld[kHubWorlds] = {}; // world index to door patch, -1 without a door
    int bestBadge[kHubWorlds] = {};   // best badge level shown for the world
    HubPropeller hubPropellers[kHubPropellers];
    Tarn::Image* hubBackground = nullptr;

    // The landing mission's state for the current entry.
    LandingMission landingMission;
    // The cart world's state for the current entry.
    CartMission cartMission;
    // The two-cart world's state for the current entry.
    Carts2Mission carts2Mission;
    // The cart-balance world's state for the current entry.
    BalanceMission balanceMission;
    // Zig's state for the current entry.
    ZigMission zigMission;
    // The humming-bird world's state for the current entry.
    HBirdMission hbirdMission;
    // The lift mission's state for the current entry.
    lift::WorldValues liftMission;
    // The drop mission's state for the current entry, made afresh by every entry (its effects
    // cannot be moved, so the record is replaced whole).
    std::unique_ptr<DropMission> dropMission = std::make_unique<DropMission>();
    // The pendulum worlds' state for the current entry: Pump and Pump2 show the same room and
    // keep the same record, one of them at a time.
    pump::WorldValues pumpWorld;

    // The practice worlds' state for the current entry.
    practice::World practiceWorld;

    // The docking mission's state for the current entry, and the student's displays, kept from
    // one entry to the next (a missing display file leaves them as they were).
    FreeFallMission freeFall;
    freefall::DisplayTable freeFallDisplays;
    // The display slots of type 1 after the last control tick (worlds 5, 7 and 10).
    int pilotDisplayCount = 0;

    // The sandbox's state for the current entry, and the module's result at the last control
    // tick, kept from one entry to the next (0 at program start).
    scratch::World scratchWorld;
    int lastSimResult = 0;

private:
    // The pilot module's entry points, each called only when the module has it.
    void moduleUpdate();
    void moduleDestroy();
    void moduleInit();
    // Whether the world entry may go on now. What the entry needs from the drives (a look at the
    // data folder, a look at the program folder, the next world's file read ahead) is read on a
    // thread of its own (EntryReads), begun at the first call; the frame loop only asks for its
    // answer, every frame. Until it answers the entry waits, the world being left standing
    // still; past the deadline the strip says the drive is slow. Where the answer is that a
    // folder is not there, the entry waits (said on the console and the strip), and the reads
    // are made again every kDataFolderLookPeriod seconds until it is back (said too).
    bool entryReady();
    // The strip's notice and what it asks, said on the console when they change; the first time,
    // with the way out, which only then takes a key.
    void showWait(const std::string& notice, const std::string& ask);
    // While the entry waits: the folder's notice, what to do and how to leave instead, in a
    // strip across the middle of the window, over the world being left.
    void drawDataFolderNotice(Tarn::Graphics& graphics);
    // What the strip asks of the student while the entry waits: to plug the drive in again; to
    // put it back in the place of another drive found there; or, where the folders cannot follow
    // a drive mounted again, that the game cannot see it.
    std::string whatToDo(DataFolderPresence::State state) const;
    // Q or Esc pressed while the entry waits: the run ends as the hub's quit ends it, with the
    // exit entry; what waits is kept for recovery at the program's end (endRunStatus).
    void leaveWhileWaiting();

    bool loadCompleted_ = false;
    // Whether the folders are absolute paths, which find a drive plugged in again at its mount
    // point (GameFolders::followsRemounts).
    bool foldersFollowRemounts_ = true;
    bool entryWaits_ = false;
    std::unique_ptr<EntryReads> entryReads_; // what the entries read off the frame loop
    platform::FileRead dataFileAhead_;       // the entry's, for entryDataFile
    // Why the entry waits ("The data folder ... is gone."); empty while the strip is not shown.
    std::string dataFolderNotice_;
    std::string dataFolderAsk_; // what the student is asked to do meanwhile
    double nextDataFolderLook_ = 0.0;
    bool exitEntryWritten_ = false;
    std::string loadFailure_; // why load could not read the manifest; empty when it could
    std::unique_ptr<startReads::ForGame> startReads_; // until load complete takes it
};
