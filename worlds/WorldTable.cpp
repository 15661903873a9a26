// The world registry's contents: every world's eight functions by index. Rows that share their
// functions are filed from one value, so they stay shared.
#include "framework/EmptyHandler.h"
#include "game/StartReads.h"
#include "game/Zelvane.h"
#include "worlds/WorldNames.h"
#include "worlds/wBrachiate.h"
#include "worlds/wCarts.h"
#include "worlds/wDrop.h"
#include "worlds/wFFall.h"
#include "worlds/wFFallS11.h"
#include "worlds/wGymnast.h"
#include "worlds/wHBird.h"
#include "worlds/wLift.h"
#include "worlds/wPractice.h"
#include "worlds/wPump.h"
#include "worlds/wRollo.h"
#include "worlds/wRolloP.h"
#include "worlds/wSherwood.h"
#include "worlds/wSpiro.h"
#include "worlds/wSwing2.h"
#include "worlds/wSwingPractice.h"
#include "worlds/wTarzan.h"
#include "worlds/wZagBalance.h"

namespace {

// The position of each name is the world's index, so the order has to agree with the numbers
// passed to registry.file below: entry 12 is "swing2", and swingline is filed at 12. The list runs
// from 0 to 29. "LimboBox" keeps its place at 28 although no row is filed there, because removing
// it would move "Sherwood" from 29 to 28 and part the name from its world.
const char* const kWorldNames[] = {
    "menu",     "freeFall",     "Skeet",         "prSquare",  "prHPokey", "freeFall303",
    "prCircle", "freeFall303B", "rollo",         "brachiate", "scratch",  "rollPractice",
    "swing2",   "freeFallS11",  "swingPractice", "spiro",     "Zig",      "Pump",
    "Carts",    "Carts2",       "ZagBalance",    "Pump2",     "HBird",    "Drop",
    "Lift",     "RotaTool",     "Tarzan",        "Gymnast",   "LimboBox", "Sherwood",
};

} // namespace

// Hands out a pointer to a string literal, so the result is never null, stays valid for the whole
// run and must not be freed. The placeholder world passes it straight to the screen writer on that
// basis.
const char* worldRegistryName(int index) {
    // The count follows the table, 30 as it stands, so a name added at the end needs no second
    // change here. The cast to int keeps the comparison with index free of mixed signed and
    // unsigned values.
    constexpr int count = static_cast<int>(sizeof kWorldNames / sizeof kWorldNames[0]);
    // The range is tested before the array is read: 29 gives "Sherwood", while -1 and 30 both give
    // an empty string.
    return index >= 0 && index < count ? kWorldNames[index] : "";
}

// Builds a World value for each set of functions, then files those values under their indexes. The
// braces are positional, so a function's place alone decides its role: the second entry is
// PreUpdate, which is worldNoOp in every row, and the fourth is PostItf, which is something else
// only in some. For a new world, the index, the row and the entry in kWorldNames have to agree.
void Zelvane::registerWorlds() {
    using World = WorldRegistry::World;
    // Emptied first, so that the rows filed below are the registry's whole contents and an index
    // that is skipped, such as 28, keeps nothing from before.
    registry.clear();

    // Init, PreUpdate, PreItf, PostItf, Update, Draw, DrawOverlay, Destroy.
    const World menu{&Zelvane::wMenuEnter,       &Zelvane::worldNoOp,   &Zelvane::wMenuPreItf,
                     &Zelvane::worldNoOp,        &Zelvane::wMenuUpdate, &Zelvane::wMenuDraw,
                     &Zelvane::wMenuDrawOverlay, &Zelvane::wMenuDestroy};

    // Worlds 3 and 4 share every function (with the prCircle destroy); so do 5 and 7 (with the
    // scratch world's post-tick step); 17, 21 and 25 share the RotaTool overlay.
    const World prSquareHPokey{&Zelvane::wPrSquareInit,        &Zelvane::worldNoOp,
                               &Zelvane::wPrSquarePreItf,      &Zelvane::worldNoOp,
                               &Zelvane::wPrSquareUpdate,      &Zelvane::wPrSquareDraw,
                               &Zelvane::wPrSquareDrawOverlay, &Zelvane::wPrCircleDestroy};
    // World 6. Its destroy function also ends worlds 3 and 4 through the row above, so a change to
    // wPrCircleDestroy has to suit what wPrSquareInit sets up as well as what wPrCircleInit does.
    const World prCircle{&Zelvane::wPrCircleInit,        &Zelvane::worldNoOp,
                         &Zelvane::wPrCirclePreItf,      &Zelvane::worldNoOp,
                         &Zelvane::wPrCircleUpdate,      &Zelvane::wPrCircleDraw,
                         &Zelvane::wPrCircleDrawOverlay, &Zelvane::wPrCircleDestroy};
    // Filed at both 5 and 7. The two worlds run the same code, so any difference between them has
    // to come from state such as currentWorld, not from this table. The post-tick step is also
    // used by world 10, so a change to wScratchPostItf reaches three worlds.
    const World freeFall303{&Zelvane::wFreeFall303Init,        &Zelvane::worldNoOp,
                            &Zelvane::wFreeFall303PreItf,      &Zelvane::wScratchPostItf,
                            &Zelvane::wFreeFall303Update,      &Zelvane::wFreeFall303Draw,
                            &Zelvane::wFreeFall303DrawOverlay, &Zelvane::wFreeFall303Destroy};
    // World 17. The overlay is borrowed, but wRotaToolInit is not in this row, so the overlay can
    // count only on state that wPumpInit or the shared world code has set up. The same holds for
    // pump2.
    const World pump{&Zelvane::wPumpInit,
                     &Zelvane::worldNoOp,
                     &Zelvane::wPumpPreItf,
                     &Zelvane::worldNoOp,
                     &Zelvane::wPumpUpdate,
                     &Zelvane::wPumpDraw,
                     &Zelvane::wRotaToolDrawOverlay,
                     &Zelvane::wPumpDestroy};
    // World 21. Apart from the borrowed overlay and the no-ops it has its own functions, so a
    // change to wPumpUpdate or wPumpDraw does not reach it through this table.
    const World pump2{&Zelvane::wPump2Init,           &Zelvane::worldNoOp,
                      &Zelvane::wPump2PreItf,         &Zelvane::worldNoOp,
                      &Zelvane::wPump2Update,         &Zelvane::wPump2Draw,
                      &Zelvane::wRotaToolDrawOverlay, &Zelvane::wPump2Destroy};
    // World 25, whose overlay the two pump rows borrow. An edit to wRotaToolDrawOverlay made for
    // this world shows in 17 and 21 too.
    const World rotaTool{&Zelvane::wRotaToolInit,        &Zelvane::worldNoOp,
                         &Zelvane::wRotaToolPreItf,      &Zelvane::worldNoOp,
                         &Zelvane::wRotaToolUpdate,      &Zelvane::wRotaToolDraw,
                         &Zelvane::wRotaToolDrawOverlay, &Zelvane::wRotaToolDestroy};
    // The scratch world draws its own overlay; its DrawOverlay entry is the framework's empty
    // handler and is never called.
    const World scratch{&Zelvane::wScratchInit,   &Zelvane::worldNoOp,
                        &Zelvane::wScratchPreItf, &Zelvane::wScratchPostItf,
                        &Zelvane::wScratchUpdate, &Zelvane::wScratchDraw,
                        &Tarn::emptyHandler,      &Zelvane::wScratchDestroy};
    // World 13. It is separate from world 1 and from the pair at 5 and 7, although all four have
    // free-fall names: none of the real functions here appears in their rows.
    const World landing{&Zelvane::wFFallS11Init,        &Zelvane::worldNoOp,
                        &Zelvane::wFFallS11PreItf,      &Zelvane::worldNoOp,
                        &Zelvane::wFFallS11Update,      &Zelvane::wFFallS11Draw,
                        &Zelvane::wFFallS11DrawOverlay, &Zelvane::wFFallS11Destroy};

    // World 1, filed as "freeFall". It has no post-tick step, unlike the freeFall303 row, which
    // takes the scratch world's.
    const World docking{&Zelvane::wFFallInit,        &Zelvane::worldNoOp,    &Zelvane::wFFallPreItf,
                        &Zelvane::worldNoOp,         &Zelvane::wFFallUpdate, &Zelvane::wFFallDraw,
                        &Zelvane::wFFallDrawOverlay, &Zelvane::wFFallDestroy};

    const World brachiate{&Zelvane::wBrachiateInit,        &Zelvane::worldNoOp,
                          &Zelvane::wBrachiatePreItf,      &Zelvane::worldNoOp,
                          &Zelvane::wBrachiateUpdate,      &Zelvane::wBrachiateDraw,
                          &Zelvane::wBrachiateDrawOverlay, &Zelvane::wBrachiateDestroy};

    // World 18, the cart world (Zag).
    const World carts{&Zelvane::wCartsInit,        &Zelvane::worldNoOp,    &Zelvane::wCartsPreItf,
                      &Zelvane::wCartsPostItf,     &Zelvane::wCartsUpdate, &Zelvane::wCartsDraw,
                      &Zelvane::wCartsDrawOverlay, &Zelvane::wCartsDestroy};

    // World 19, the two-cart world (Zag2).
    const World carts2{&Zelvane::wCarts2Init,        &Zelvane::worldNoOp,
                       &Zelvane::wCarts2PreItf,      &Zelvane::wCarts2PostItf,
                       &Zelvane::wCarts2Update,      &Zelvane::wCarts2Draw,
                       &Zelvane::wCarts2DrawOverlay, &Zelvane::wCarts2Destroy};
    // World 20, the cart-balance world (ZagBalance).
    const World zagBalance{&Zelvane::wZagBalanceInit,        &Zelvane::worldNoOp,
                           &Zelvane::wZagBalancePreItf,      &Zelvane::wZagBalancePostItf,
                           &Zelvane::wZagBalanceUpdate,      &Zelvane::wZagBalanceDraw,
                           &Zelvane::wZagBalanceDrawOverlay, &Zelvane::wZagBalanceDestroy};

    // World 16, Zig.
    const World zigWorld{&Zelvane::wZigInit,        &Zelvane::worldNoOp,  &Zelvane::wZigPreItf,
                         &Zelvane::wZigPostItf,     &Zelvane::wZigUpdate, &Zelvane::wZigDraw,
                         &Zelvane::wZigDrawOverlay, &Zelvane::wZigDestroy};
    // World 22, the humming bird.
    const World hbird{&Zelvane::wHBirdInit,        &Zelvane::worldNoOp,    &Zelvane::wHBirdPreItf,
                      &Zelvane::wHBirdPostItf,     &Zelvane::wHBirdUpdate, &Zelvane::wHBirdDraw,
                      &Zelvane::wHBirdDrawOverlay, &Zelvane::wHBirdDestroy};
    // World 8, the balloon hall (Rollo).
    const World rollo{&Zelvane::wRolloInit,        &Zelvane::worldNoOp,    &Zelvane::wRolloPreItf,
                      &Zelvane::worldNoOp,         &Zelvane::wRolloUpdate, &Zelvane::wRolloDraw,
                      &Zelvane::wRolloDrawOverlay, &Zelvane::wRolloDestroy};
    // World 11, the balloon hall's landing course (Rollo Practice).
    const World rolloPractice{&Zelvane::wRolloPInit,        &Zelvane::worldNoOp,
                              &Zelvane::wRolloPPreItf,      &Zelvane::worldNoOp,
                              &Zelvane::wRolloPUpdate,      &Zelvane::wRolloPDraw,
                              &Zelvane::wRolloPDrawOverlay, &Zelvane::wRolloPDestroy};

    // World 2, one of the rows with a post-tick step of its own.
    const World skeet{&Zelvane::wSkeetInit,        &Zelvane::worldNoOp,    &Zelvane::wSkeetPreItf,
                      &Zelvane::wSkeetPostItf,     &Zelvane::wSkeetUpdate, &Zelvane::wSkeetDraw,
                      &Zelvane::wSkeetDrawOverlay, &Zelvane::wSkeetDestroy};

    // World 27, "Gymnast".
    const World gymnast{&Zelvane::wGymnastInit,        &Zelvane::worldNoOp,
                        &Zelvane::wGymnastPreItf,      &Zelvane::worldNoOp,
                        &Zelvane::wGymnastUpdate,      &Zelvane::wGymnastDraw,
                        &Zelvane::wGymnastDrawOverlay, &Zelvane::wGymnastDestroy};
    // World 15, Spiro.
    const World spiro{&Zelvane::wSpiroInit,        &Zelvane::worldNoOp,    &Zelvane::wSpiroPreItf,
                      &Zelvane::worldNoOp,         &Zelvane::wSpiroUpdate, &Zelvane::wSpiroDraw,
                      &Zelvane::wSpiroDrawOverlay, &Zelvane::wSpiroDestroy};
    // World 23, the drop mission.
    const World dropWorld{&Zelvane::wDropInit,        &Zelvane::worldNoOp,   &Zelvane::wDropPreItf,
                          &Zelvane::worldNoOp,        &Zelvane::wDropUpdate, &Zelvane::wDropDraw,
                          &Zelvane::wDropDrawOverlay, &Zelvane::wDropDestroy};
    // World 24, the lift mission.
    const World lift{&Zelvane::wLiftInit,        &Zelvane::worldNoOp,   &Zelvane::wLiftPreItf,
                     &Zelvane::worldNoOp,        &Zelvane::wLiftUpdate, &Zelvane::wLiftDraw,
                     &Zelvane::wLiftDrawOverlay, &Zelvane::wLiftDestroy};

    // World 12, Swingline.
    const World swingline{&Zelvane::wSwing2Init,        &Zelvane::worldNoOp,
                          &Zelvane::wSwing2PreItf,      &Zelvane::worldNoOp,
                          &Zelvane::wSwing2Update,      &Zelvane::wSwing2Draw,
                          &Zelvane::wSwing2DrawOverlay, &Zelvane::wSwing2Destroy};
    // World 26, Espoo ("Tarzan").
    const World tarzan{&Zelvane::wTarzanInit,        &Zelvane::worldNoOp,
                       &Zelvane::wTarzanPreItf,      &Zelvane::worldNoOp,
                       &Zelvane::wTarzanUpdate,      &Zelvane::wTarzanDraw,
                       &Zelvane::wTarzanDrawOverlay, &Zelvane::wTarzanDestroy};
    // World 14, the swing practice course.
    const World swingCourse{&Zelvane::wSwingPracticeInit,        &Zelvane::worldNoOp,
                            &Zelvane::wSwingPracticePreItf,      &Zelvane::worldNoOp,
                            &Zelvane::wSwingPracticeUpdate,      &Zelvane::wSwingPracticeDraw,
                            &Zelvane::wSwingPracticeDrawOverlay, &Zelvane::wSwingPracticeDestroy};

    // The optional last argument names the files that go with a world. Its designators set only
    // the members listed and leave the others at their defaults, so the hub has a progress file
    // and neither a data nor a parse file. The index is written out in each call, so the order of
    // these lines does not decide where a world lands.
    registry.file(0, menu, {.progress = kHubFile});                          // "menu"
    // Only this row and world 9 set .data; the other rows that name an input file use .parse.
    registry.file(1, docking, {.data = freefall::kDisplayFile});             // "freeFall"
    registry.file(2, skeet);                                                 // "Skeet"
    // Worlds 3 and 4 get the same functions and the same parse file, so the index is all that
    // tells them apart here. Anything that should differ between them has to be chosen by that
    // index.
    registry.file(3, prSquareHPokey, {.parse = practice::kSquareParseFile}); // "prSquare"
    registry.file(4, prSquareHPokey, {.parse = practice::kSquareParseFile}); // "prHPokey"
    registry.file(5, freeFall303);                                           // "freeFall303"
    registry.file(6, prCircle);                                              // "prCircle"
    registry.file(7, freeFall303);                                           // "freeFall303B"
    // Here rollo is the local World value, while rollo:: is the namespace. This compiles because
    // the lookup of a name before :: passes over variables. The same pairing occurs below with
    // landing, spiro, carts, lift, tarzan and others, so renaming a local value does not touch its
    // file constants.
    registry.file(8, rollo, {.progress = rollo::kMilestoneFile});            // "rollo"
    registry.file(9, brachiate, {.data = brachiate::kParseFile});            // "brachiate"
    registry.file(10, scratch);                                              // "scratch"
    registry.file(11, rolloPractice, {.parse = rolloP::kParseFile});         // "rollPractice"
    // Where a row sets both members, .progress has to come before .parse: C++ requires designators
    // to follow the order in which the members are declared, and swapping them would not compile.
    registry.file(12, swingline,
                  {.progress = swing2::kMilestoneFile, .parse = swing2::kParseFile}); // "swing2"
    registry.file(
        13, landing,
        {.progress = landing::kMilestoneFile, .parse = landing::kParseFile}); // "freeFallS11"
    // This course names a parse file but no progress file, as do the other practice worlds at 3, 4
    // and 11.
    registry.file(14, swingCourse, {.parse = swingPractice::kParseFile});     // "swingPractice"
    registry.file(15, spiro,
                  {.progress = spiro::kMilestoneFile, .parse = spiro::kParseFile}); // "spiro"
    registry.file(16, zigWorld);                                                    // "Zig"
    registry.file(17, pump, {.parse = pump::kParseFile});                           // "Pump"
    registry.file(18, carts, {.progress = carts::kMilestoneFile});                  // "Carts"
    registry.file(19, carts2);                                                      // "Carts2"
    registry.file(20, zagBalance, {.progress = balance::kMilestoneFile});           // "ZagBalance"
    // Names the parse file of world 17, from the pump namespace, so an edit to that file has to
    // suit both pump worlds even though their update and draw functions are separate.
    registry.file(21, pump2, {.parse = pump::kParseFile});                          // "Pump2"
    registry.file(22, hbird, {.progress = hbird::kMilestoneFile});                  // "HBird"
    registry.file(23, dropWorld,
                  {.progress = drop::kMilestoneFile, .parse = drop::kParseFile}); // "Drop"
    registry.file(24, lift,
                  {.progress = lift::kMilestoneFile, .parse = lift::kParseFile}); // "Lift"
    // Names no files, unlike the two pump worlds that share its overlay.
    registry.file(25, rotaTool);                                                  // "RotaTool"
    registry.file(26, tarzan,
                  {.progress = tarzan::kMilestoneFile, .parse = tarzan::kParseFile}); // "Tarzan"
    registry.file(27, gymnast, {.progress = gymnast::kMilestoneFile});                // "Gymnast"
    // 28 "LimboBox" and 30 to 63 hold no world.
    registry.file(29,
                  World{&Zelvane::wSherwoodInit, &Zelvane::worldNoOp, &Zelvane::wSherwoodPreItf,
                        &Zelvane::worldNoOp, &Zelvane::wSherwoodUpdate, &Zelvane::wSherwoodDraw,
                        &Zelvane::wSherwoodDrawOverlay, &Zelvane::wSherwoodDestroy},
                  {.progress = sherwood::kMilestoneFile}); // "Sherwood"

    // Comes last because world 0, the menu, is started from its row, which therefore has to be
    // filed by now. Filing the rest first also means that any world chosen from the menu is
    // already in place.
    initNewWorld(0);
}
