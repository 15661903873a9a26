// Espoo (world 26) in the game: its entry from the hub at the stored level and with its level
// menu, the record it writes, the menu's elements and badges from a record, leaving from the
// menu, the craft and props of every event level, the boundaries against the built crafts, and
// the builder's fatal path for a level it has no layout for.
#include "framework/Keyboard.h"
#include "game/Entry.h"
#include "physics/Catcher.h"
#include "physics/TinkerToy.h"
#include "support/ChildProcess.h"
#include "toolkit/Encoder.h"
#include "toolkit/Wave.h"
#include "worlds/MissionGame.h"
#include "worlds/wTarzan.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace tarzan;

// Drives one world of the game through real entries, frames and key requests, and compares what it
// builds, prints and stores with the level tables and with rows written out here. Tests call
// load() first, because the other helpers work on the game it prepares, and then enter() or
// enterAtLevel(). Both collect the printed text in the shared console string, which tests clear
// before counting the lines of a later step. The physics tests step the built craft directly
// instead of running frames. The tests of the fatal path run in child processes, since there the
// game ends its own process.
class EspooGame : public zeltest::MissionGame {
protected:
    // The game with the shipped default parse file in its program folder.
    Zelvane& load() {
        Zelvane& game = loadGame();
        std::filesystem::create_directories(game.programFolder + "parseDefaults");
        // The copy is in place before any entry, as the world is entered with this program folder.
        // Without overwrite_existing, copy_file would fail on a file already there.
        std::filesystem::copy_file(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults/espoo.txt",
                                   game.programFolder + "parseDefaults/espoo.txt",
                                   std::filesystem::copy_options::overwrite_existing);
        return game;
    }
    // Enters from wherever the game is; again is a re-entry of the world itself (as after a
    // crash), which keeps its resource group loaded.
    Zelvane& enter(bool withMenu, bool again = false) {
        zeltest::StdoutCapture out;
        // switchWorld() takes its instructions from these three fields, so they are set before the
        // call. They choose between menu and direct play, the target world, and whether the world
        // is entered again on top of itself.
        game_->selectOnEntry = withMenu;
        game_->nextWorld = kWorld;
        game_->restartWorld = again;
        game_->switchWorld();
        // The text is appended, not replaced, so several entries add up in console. A test that
        // expects a count of 1 for a later entry has to clear console first.
        console += out.text();
        // This is an EXPECT because the fatal ASSERT macros return without a value and so cannot
        // be used in a function that returns a reference.
        EXPECT_EQ(game_->currentWorld, kWorld);
        return *game_;
    }
    // The stored level set through a first entry, then entered again without the menu.
    Zelvane& enterAtLevel(int level) {
        // The first entry opens the menu, so no craft is built before the level is stored. When
        // the world is already current, as in a loop over levels, this entry must itself be a
        // re-entry.
        enter(true, game_->currentWorld == kWorld);
        game_->mileStone.setLocIScore(kLevelScore, level);
        game_->mileStone.writeLocData();
        // Drops the text of the first entry, so that counts such as one "nSprings" line cover just
        // the entry that plays the level.
        console.clear();
        return enter(false, true);
    }
    static std::string after(const std::vector<std::string>& lines, const std::string& key) {
        // Returns the line that follows the first match of key. The bound i + 1 keeps the read
        // inside the list, so a key on the last line counts as missing, and an empty list does not
        // wrap below zero. The fallback text names the key, so a failed comparison shows which one
        // was not found.
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i] == key) {
                return lines[i + 1];
            }
        }
        return "(no " + key + ")";
    }
    // Runs frames until the hub is entered again.
    void leaveToHub() {
        runUntil([&] { return game_->currentWorld == 0; }, 400);
    }
};

TEST_F(EspooGame, AFreshEntryPlaysAhchooWithoutTheMenuAndWritesTheRecord) {
    Zelvane& game = load();
    enter(false);
    EXPECT_EQ(zeltest::countOf(console, "Entering wTarzanInit\n"), 1) << console;
    EXPECT_EQ(zeltest::countOf(console, "Loading Tarzan resources\n"), 1);
    EXPECT_EQ(zeltest::countOf(console, "About to leave wTarzanInit\n"), 1);
    EXPECT_EQ(zeltest::countOf(console, "Simple Espoo interface successfully loaded.\n"), 1);
    EXPECT_TRUE(game.parseOk);
    const WorldValues& w = worldValues();
    EXPECT_FALSE(w.tarzanMenuActive);
    EXPECT_EQ(w.tarzanLevel, 1);
    EXPECT_EQ(game.pilotItf.names.names[0], "Tarzan");
    EXPECT_EQ(game.pilotItf.names.names[1], "tarzan");
    ASSERT_NE(game.crafts, nullptr);
    EXPECT_DOUBLE_EQ(game.crafts[0]->masses[0].x, 3.0);
    EXPECT_DOUBLE_EQ(game.crafts[0]->masses[0].y, 25.0);
    EXPECT_EQ(game.boundary.nChains, 1);
    EXPECT_EQ(game.boundary.nGrips, 1);

    const std::vector<std::string> record = storedRecord("persistence/espoo.zvp");
    EXPECT_EQ(after(record, game.userProfile.userName), "locNPlay:1");
    EXPECT_EQ(after(record, "locLastSurvey:0"), "nLocMS:27");
    EXPECT_EQ(after(record, "nLocIScore:27"), "val:1");
    const auto named = [&](const std::string& line) {
        return std::find(record.begin(), record.end(), line) != record.end();
    };
    // The descriptions are numbered from 0 and the first two are not successes, so the success of
    // level 25 sits at index 25 + 1 = 26. That is the last of the 27 announced by nLocMS.
    EXPECT_TRUE(named("locDescr:0:UpdatePilot"));
    EXPECT_TRUE(named("locDescr:1:Crash"));
    EXPECT_TRUE(named("locDescr:26:SuccessLvl25"));
    EXPECT_TRUE(named("nLocDScore:26"));

    // The frame's fade brings it to running; Q leaves for the hub.
    runUntilRunning();
    console.clear();
    // The request field is set directly instead of pressing a key. The console was cleared just
    // before, so the unload lines counted below come from this departure alone.
    game.pilotItf.names.quitRequest = 1;
    leaveToHub();
    EXPECT_EQ(zeltest::countOf(console, "Unloading Tarzan resources\n"), 1) << console;
    EXPECT_EQ(zeltest::countOf(console, "Leaving wTarzanDestroy\n"), 1);
    EXPECT_EQ(worldValues().tokenBadge, nullptr);
    EXPECT_TRUE(worldValues().nets.empty());
}

TEST_F(EspooGame, TheMenuOpensOnlyAhchooIgnoresEscapeAndPlaysTheChoice) {
    Zelvane& game = load();
    enter(true);
    const WorldValues& w = worldValues();
    ASSERT_TRUE(w.tarzanMenuActive);
    // No craft exists while the menu is open; it is built when an element is chosen, as the end of
    // this test shows.
    EXPECT_EQ(game.crafts, nullptr);
    const Submenu& menu = w.levelMenu->menu;
    EXPECT_DOUBLE_EQ(menu.categoryX[0], 0.22);
    EXPECT_EQ(menu.cursorImage, kMarkerSlot);
    // A fatal check, because the loop below indexes the elements and would read past the end of a
    // shorter list.
    ASSERT_EQ(menu.categories[0].elements.size(), 10u);
    for (int i = 0; i < kMenuElements; ++i) {
        const Submenu::Element& e = menu.categories[0].elements[static_cast<std::size_t>(i)];
        EXPECT_EQ(e.text, menuText(i));
        EXPECT_EQ(e.enabled, i == 0) << e.text;
        EXPECT_EQ(e.badgeCount, 0);
    }
    EXPECT_EQ(menu.categories[0].selected, 0);

    // A select request during the menu must change nothing: after five frames the menu is still
    // open and the state is still 2.
    game.pilotItf.names.selectRequest = 1;
    frame(5);
    EXPECT_TRUE(w.tarzanMenuActive);
    EXPECT_EQ(game.worldState, 2);

    console.clear();
    // Enter plays the selected element, index 0, which is event level 1. The choice goes into the
    // level score as well as into tarzanLevel, and the craft is built at this point, so its
    // "nSprings" line appears after the clear.
    pressKey(Tarn::Keyboard::kEnter);
    EXPECT_FALSE(w.tarzanMenuActive);
    ASSERT_NE(game.crafts, nullptr);
    EXPECT_EQ(w.tarzanLevel, 1);
    EXPECT_EQ(game.mileStone.getLocIScore(kLevelScore), 1);
    EXPECT_EQ(zeltest::countOf(console, "nSprings = 2\n"), 1) << console;
}

// Leaves while the menu is still open, so the teardown runs without a craft ever having been
// built. The menu and the interface values must be gone afterwards, as null pointers.
TEST_F(EspooGame, QFromTheMenuLeavesForTheHubFreeingWhatInitMade) {
    Zelvane& game = load();
    enter(true);
    ASSERT_TRUE(worldValues().tarzanMenuActive);
    frame(2);
    console.clear();
    game.pilotItf.names.quitRequest = 1;
    leaveToHub();
    EXPECT_EQ(zeltest::countOf(console, "Unloading Tarzan resources\n"), 1) << console;
    EXPECT_EQ(zeltest::countOf(console, "Lag\nBag\n"), 1);
    EXPECT_EQ(worldValues().levelMenu, nullptr);
    EXPECT_EQ(worldValues().itfValues, nullptr);
}

TEST_F(EspooGame, ASeededRecordOpensItsElementsAndShowsItsBadges) {
    Zelvane& game = load();
    enter(true);
    MileStone& record = game.mileStone;
    for (const int level : {1, 2, 3, 4, 10}) {
        record.addLocAchievement(successEvent(level));
    }
    // Each token is one bit of its level's mask: bits 0 and 5 give 33 for level 1, and bit 4 gives
    // 16 for level 3.
    record.setLocIScore(tokenMaskScore(1), (1 << 0) | (1 << 5));
    record.setLocIScore(tokenMaskScore(3), 1 << 4);
    record.setLocIScore(kLevelScore, 10);
    record.writeLocData();
    // The elements are checked after a fresh entry with the menu, so the record has to be complete
    // and written before this call.
    enter(true, true);
    const Submenu& menu = worldValues().levelMenu->menu;
    const std::vector<Submenu::Element>& elements = menu.categories[0].elements;
    // Indexed by menu position, not by event level. Index 4 is open without any badge, while index
    // 5 carries a badge and stays closed, so being enabled cannot be derived from the badge count.
    const bool open[kMenuElements] = {true,  true, true, true,  true,
                                      false, true, true, false, false};
    // A success gives one check badge and each token bit one more. Index 0 has 1 + 2 = 3, index 2
    // has 1 + 1 = 2, and index 5 has the single check of event level 10.
    const int badges[kMenuElements] = {3, 1, 2, 1, 0, 1, 0, 0, 0, 0};
    for (int i = 0; i < kMenuElements; ++i) {
        const Submenu::Element& e = elements[static_cast<std::size_t>(i)];
        EXPECT_EQ(e.enabled, open[i]) << e.text;
        EXPECT_EQ(e.badgeCount, badges[i]) << e.text;
    }
    // The check comes first and the tokens follow in rising bit order, so bits 0 and 5 land in
    // badges 1 and 2.
    EXPECT_EQ(elements[0].badges[0].image, kCheckSlot);
    EXPECT_EQ(elements[0].badges[1].image, tokenScreenSlot(0));
    EXPECT_EQ(elements[0].badges[2].image, tokenScreenSlot(5));
    // The stored level 10 is "6. Shampoo", menu index 5 (disabled, but selected).
    EXPECT_EQ(menu.categories[0].selected, 5);
}

// ---- The craft and props of every level ----

struct Expected {
    // The counts follow from the rings: masses are the hand plus one per ring, and constraints are
    // one for the hand plus two per ring. Event level 5 has 6 rings, so 7 masses and 1 + 12 = 13
    // constraints. Event level 10 has 5 rings and one more constraint for the bar, 1 + 10 + 1 =
    // 12.
    int masses, springs, constraints;
    const char* title;
    std::vector<std::string> board1, board2;
    int tokens;
};

TEST_F(EspooGame, EveryLevelBuildsItsCraftAndProps) {
    Zelvane& game = load();
    // Rows are in event level order, while the number in a title is the place in the menu. Row 9
    // is titled "Level 5" and row 10 "Level 6". A new row must go at its event level, or the table
    // lookups by L below compare the wrong level.
    const Expected expected[kEventLevels] = {
        {3, 0, 5, "", {}, {}, 0},
        {2, 2, 3, "Level 1: Ahchoo.", {"READY"}, {}, 2},
        {3, 2, 5, "Level 2: Buckaroo.", {"Relay"}, {}, 2},
        {4, 2, 7, "Level 3: Vindaloo.", {"Long", "Toss"}, {}, 3},
        {4, 2, 7, "Level 4: Gentoo.", {"Now what?"}, {}, 3},
        {7, 2, 13, "Level 8: Ballyhoo.", {"Ballyhoo"}, {"Hail Mary."}, 4},
        {4, 2, 7, "Level 9: Voodoo.", {"Level 9:", "Voodoo"}, {}, 2},
        {4, 2, 7, "Level 10: Voodoo-Paluu.", {"Level 10:", "Voodoo-Paluu"}, {}, 0},
        {5, 2, 9, "Level 7: Bugaboo.", {"Bugaboo"}, {"Baby GAP"}, 4},
        {4, 2, 7, "Level 5: Gentoo Paluu.", {"Now what?"}, {}, 0},
        {6,
         3,
         12,
         "Level 6: Shampoo.",
         {"Shampoo", "Lots of Bubbles"},
         {"Link ring out", "of reach?", "Ride the slide.", ""},
         3},
    };
    // The pad type rotates with level % 3, so the loop meets every hint wording. Level 4 gives 4 %
    // 3 = 1, the START button text; -99 gives the wording without a button.
    const int padTypes[3] = {0, 1, -99};
    const char* hints[3] = {"To change challenge, press ESC or button 10.",
                            "To change challenge, press ESC or START button.",
                            "To change challenge, press ESC."};
    for (int level = 0; level < kEventLevels; ++level) {
        SCOPED_TRACE("event level " + std::to_string(level));
        const std::size_t L = static_cast<std::size_t>(level);
        // Set before the entry, because the hint is compared right after it without running a
        // frame.
        game.gamepadType = padTypes[level % 3];
        enterAtLevel(level);
        const WorldValues& w = worldValues();
        ASSERT_EQ(w.tarzanLevel, level);
        ASSERT_NE(game.crafts, nullptr);
        TinkerToy& craft = *game.crafts[0];
        const Expected& e = expected[L];
        EXPECT_EQ(craft.nMasses, e.masses);
        EXPECT_EQ(craft.nSprings, e.springs);
        EXPECT_EQ(craft.nConstraints, e.constraints);
        EXPECT_EQ(zeltest::countOf(console, "nSprings = " + std::to_string(e.springs) + "\n"), 1);

        // The hand and the rings.
        const LevelCounts& counts = levelCounts()[L];
        EXPECT_DOUBLE_EQ(craft.masses[0].x, counts.handStart.x);
        EXPECT_DOUBLE_EQ(craft.masses[0].y, counts.handStart.y);
        EXPECT_DOUBLE_EQ(craft.masses[0].mass, 2.0);
        EXPECT_EQ(w.handActive[0], 1);
        EXPECT_EQ(w.handFlying[0], 1);
        EXPECT_EQ(w.handHold[0], -1);
        EXPECT_EQ(w.massCatchable[0], 0);
        EXPECT_FALSE(craft.constraints[0].active);
        const std::vector<RingRow>& rings = levelRings()[L];
        for (std::size_t i = 0; i < rings.size(); ++i) {
            // Mass 0 is the hand, so ring i of the table is mass i + 1 and owns constraints 1 + 2i
            // and 2 + 2i. For the fifth ring, i = 4, that is mass 5 with constraints 9 and 10.
            const std::size_t j = i + 1;
            EXPECT_DOUBLE_EQ(craft.masses[j].x, rings[i].at.x);
            EXPECT_DOUBLE_EQ(craft.masses[j].y, rings[i].at.y);
            EXPECT_EQ(w.massCatchable[j], 1);
            EXPECT_EQ(w.ringCatchKind[j], -1);
            // Two catch sizes are expected, and 5.5 separates them without comparing doubles for
            // equality. A wide ring has box 6 and squared radius 36, the others 5 and 25.
            const bool wide = rings[i].catchRadius > 5.5;
            EXPECT_DOUBLE_EQ(w.ringCatchBox[j], wide ? 6.0 : 5.0);
            EXPECT_DOUBLE_EQ(w.ringCatchRadiusSq[j], wide ? 36.0 : 25.0);
            for (const std::size_t c : {1 + 2 * i, 2 + 2 * i}) {
                const TTConstraint& slot = craft.constraints[c];
                EXPECT_EQ(slot.type, TTConstraint::switchedSlot);
                EXPECT_EQ(slot.switchChannel, kRingByte);
                EXPECT_EQ(slot.massA, &craft.masses[j]);
            }
            EXPECT_EQ(craft.masses[j].imageIdx,
                      static_cast<int>(j) == counts.selectedRing ? TinkerToy::auxImageSlot : 0);
        }
        EXPECT_EQ(w.selectedRing, counts.selectedRing);
        const PilotItfBlock& block = game.pilotItf.blocks[0];
        EXPECT_EQ(block.commandFlags[kRingByte], 1);
        EXPECT_DOUBLE_EQ(block.sensors[kMassSensor], 6.0);
        EXPECT_DOUBLE_EQ(block.commands[kBuoyancyReal], 0.0);

        // The net and its anchors.
        const NetRow& net = levelNets()[L];
        // Fatal, because nets[0] is read below whenever the table says a net is present.
        ASSERT_EQ(w.nets.size(), net.present ? 1u : 0u);
        if (net.present) {
            EXPECT_DOUBLE_EQ(w.nets[0]->x1, net.anchor1.x);
            EXPECT_DOUBLE_EQ(w.nets[0]->y2, net.anchor2.y);
            EXPECT_TRUE(w.nets[0]->initialised);
            EXPECT_EQ(w.nets[0]->spring1, 0);
            EXPECT_EQ(w.nets[0]->spring2, 1);
            EXPECT_EQ(w.netAnchorDots, level != 1);
        }

        // Tokens: the count includes the inactive ones; spins between 1 and 2 rad/s.
        const Badge& badge = *w.tokenBadge;
        EXPECT_EQ(badge.tokenCount, e.tokens);
        for (const TokenRow& token : levelTokens()[L]) {
            // The row's own j picks the token slot, so the order of the table rows does not
            // matter. The spin is compared by size because its sign may be either.
            const Badge::Token& t = badge.tokens[static_cast<std::size_t>(token.j)];
            EXPECT_EQ(t.active, token.active) << token.j;
            EXPECT_DOUBLE_EQ(t.x, token.at.x);
            EXPECT_DOUBLE_EQ(t.y, token.at.y);
            EXPECT_GE(std::fabs(t.spinRate), 1.0);
            EXPECT_LE(std::fabs(t.spinRate), 2.0);
        }

        // Texts.
        EXPECT_EQ(w.levelTitle, e.title);
        EXPECT_EQ(w.levelHint, level == 0 ? "" : hints[level % 3]);
        const Billboard& board1 = game.billboards[1];
        const Billboard& board2 = game.billboards[2];
        ASSERT_EQ(board1.stringCount, static_cast<int>(e.board1.size()));
        for (std::size_t s = 0; s < e.board1.size(); ++s) {
            EXPECT_EQ(board1.strings[s].text, e.board1[s]);
        }
        // Empty strings count too: the second board of event level 10 has four strings, the last
        // one blank.
        ASSERT_EQ(board2.stringCount, static_cast<int>(e.board2.size()));
        for (std::size_t s = 0; s < e.board2.size(); ++s) {
            EXPECT_EQ(board2.strings[s].text, e.board2[s]);
        }
        // These are the same three levels whose rows above give text to the second board.
        const bool follows = level == 5 || level == 8 || level == 10;
        EXPECT_EQ(w.billboardsFollowView, follows);
        EXPECT_EQ(board1.stageCount, level == 10 ? 2 : 0);
        EXPECT_EQ(board2.stageCount, level == 10 ? 3 : 0);
        const CryRow& cry = levelCries()[L];
        EXPECT_EQ(w.cryBillboard, cry.cryBoard);
        EXPECT_EQ(w.scoreMode, cry.scoreMode);
        if (cry.hasCry) {
            EXPECT_DOUBLE_EQ(w.cryX, cry.cry.x);
            EXPECT_DOUBLE_EQ(w.cryY, cry.cry.y);
        }
        if (cry.hasHints) {
            EXPECT_DOUBLE_EQ(w.hint1Y, cry.hint1.y);
            EXPECT_DOUBLE_EQ(w.hint2Y, cry.hint2.y);
        }

        // Energy.
        const EnergyRow& energy = levelEnergy()[L];
        // Bars show only when the row is both laid out and marked as shown. For a row that is not
        // laid out, the heights and bar positions are not compared.
        EXPECT_EQ(w.energyBarsShown, energy.laidOut && energy.barsShown);
        if (energy.laidOut) {
            EXPECT_DOUBLE_EQ(w.energyRefHeight, energy.refHeight);
            EXPECT_DOUBLE_EQ(w.bars[1]->x0, energy.potential.x0);
            EXPECT_DOUBLE_EQ(w.bars[2]->y1, energy.total.y1);
            EXPECT_EQ(w.bars[0]->barImageSlot(), kKineticBarSlot);
            EXPECT_DOUBLE_EQ(w.bars[0]->upper, 1.0);
        }

        // Props.
        const PropsRow& props = levelProps()[L];
        ASSERT_EQ(w.waves.size(), props.waves.size());
        for (const auto& wave : w.waves) {
            EXPECT_TRUE(wave->shown);
            // Compared exactly, so the odd decimals matter: rounding 18.9999999 to 19 or
            // 25.99999995 to 26 in the wave setup would fail here.
            EXPECT_EQ(wave->modes[0].omega, 12.0);
            EXPECT_EQ(wave->modes[1].omega, 18.9999999);
            EXPECT_EQ(wave->modes[2].omega, 25.99999995);
        }
        EXPECT_EQ(w.handBalloon[0] != 0, props.balloonHand);
        if (props.balloonHand) {
            EXPECT_DOUBLE_EQ(craft.masses[0].maxBuoyancy, 8.0);
            EXPECT_TRUE(w.balloonWobbleFed);
        }
        ASSERT_EQ(w.bubbleX.size(), props.stations.size());
        for (std::size_t s = 0; s < props.stations.size(); ++s) {
            // A station names its ring counting from 1, while the ring table starts at 0, hence
            // the - 1.
            EXPECT_DOUBLE_EQ(w.bubbleX[s],
                             rings[static_cast<std::size_t>(props.stations[s].ring - 1)].at.x);
            EXPECT_DOUBLE_EQ(w.bubbleSize[s], props.stations[s].size);
        }
        EXPECT_EQ(w.encoders.size(), level == 7 ? 3u : 0u);
        for (const auto& encoder : w.encoders) {
            EXPECT_FALSE(encoder->selected);
            EXPECT_TRUE(encoder->isInitialised());
        }
        if (level == 10) {
            // The bar comes after the hand's constraint and the two for each of the 5 rings, so
            // its index is 1 + 2 * 5 = 11. Its flag starts at 0, unlike the ring flag, which
            // starts at 1.
            const TTConstraint& bar = craft.constraints[11];
            EXPECT_EQ(bar.type, TTConstraint::switchedSlot);
            EXPECT_EQ(bar.switchChannel, kBarByte);
            EXPECT_EQ(block.commandFlags[kBarByte], 0);
            // A level bar centred at 93, 12 with length 54 runs from x = 66 to x = 120 at height
            // 12. The slide test below places the hand on that stretch.
            EXPECT_EQ(zeltest::countOf(console, "Slot Data 0   center = 93, 12;  angle = 0; "
                                                "length = 54\n"),
                      1)
                << console;
        }
        EXPECT_EQ(w.barrierShown, level == 4 || level == 9);
    }
}

// ---- The boundaries against the built crafts ----

TEST_F(EspooGame, RingsHangInTheirGripsAndTheHandFallsIntoRingOnesCircle) {
    Zelvane& game = load();
    for (int level = 0; level < kEventLevels; ++level) {
        SCOPED_TRACE("event level " + std::to_string(level));
        enterAtLevel(level);
        TinkerToy& craft = *game.crafts[0];
        const std::vector<RingRow>& rings = levelRings()[static_cast<std::size_t>(level)];
        const RingRow& first = rings[0];
        const double dt = 0.005;
        double t = 0.0;
        bool caught = false;
        zeltest::StdoutCapture quiet;
        // 800 steps of 0.005 s allow 4 s of fall. At g = 4 that is 2 * 16 = 32 units, so a hand
        // that starts higher than this above the circle of ring one would fail the test.
        for (int k = 0; k < 800 && !caught; ++k) {
            ASSERT_TRUE(craft.step(dt, t));
            // Time advances right after the step, so t matches the mass positions in every check
            // below, including the comparison with the fall formula after the loop.
            t += dt;
            ASSERT_TRUE(craft.checkMassActive(0)) << "the hand touched a chain at t " << t;
            const double dx = craft.masses[0].x - first.at.x;
            const double dy = craft.masses[0].y - first.at.y;
            caught = dx * dx + dy * dy < first.catchRadius * first.catchRadius;
            // By 2 s the rings must still hang where the table puts them. The 1e-9 allows for
            // rounding in the 400 summed steps, which may leave t just under 2.0. The loop ends at
            // the catch, so a level whose hand arrives sooner does not reach this check.
            if (t >= 2.0 - 1e-9 && t < 2.0 + dt) {
                for (std::size_t i = 0; i < rings.size(); ++i) {
                    const TTMass& ring = craft.masses[i + 1];
                    EXPECT_TRUE(craft.checkMassActive(static_cast<int>(i + 1)));
                    EXPECT_NEAR(ring.x, rings[i].at.x, 0.01) << "ring " << i + 1;
                    EXPECT_NEAR(ring.y, rings[i].at.y, 0.01) << "ring " << i + 1;
                }
            }
        }
        EXPECT_TRUE(caught);
        // The free fall under g = 4 until the circle: y = y0 - 2 t^2.
        const double y0 = levelCounts()[static_cast<std::size_t>(level)].handStart.y;
        EXPECT_NEAR(craft.masses[0].y, y0 - 0.5 * kGravity * t * t, 1e-3);
    }
}

TEST_F(EspooGame, TheSlideBarTakesTheHandOnItsLine) {
    Zelvane& game = load();
    enterAtLevel(10);
    TinkerToy& craft = *game.crafts[0];
    // Puts the hand exactly on the bar's line with its speed along the bar, and then switches the
    // bar on. With a height off 12 or a vertical speed, the checks of height and distance below
    // would no longer describe a plain slide.
    craft.shiftMassTo(0, 80.0, 12.0);
    craft.masses[0].vx = 3.0;
    craft.masses[0].vy = 0.0;
    game.pilotItf.blocks[0].commandFlags[kBarByte] = 1;
    zeltest::StdoutCapture quiet;
    double t = 0.0;
    // 400 steps make 2 s, so at 3 m/s the hand goes from 80 to 86 and stays well short of the
    // bar's end at 120.
    for (int k = 0; k < 400; ++k) {
        ASSERT_TRUE(craft.step(0.005, t));
        t += 0.005;
    }
    // The bar is the last grip of the boundary, and what it holds is listed by constraint index,
    // so 11 is the bar constraint and not a mass.
    const BdyGrip& bar = game.boundary.grips.back();
    EXPECT_EQ(bar.held, std::vector<int>{11});
    EXPECT_NEAR(craft.masses[0].y, 12.0, 1e-3);
    // Gravity does nothing along the level bar: it slides at 3 m/s.
    EXPECT_NEAR(craft.masses[0].x, 80.0 + 3.0 * t, 1e-2);
}

// ---- A level without a layout ----

// Each ending runs in a child that loads the game afresh and enters the world with its menu.
TEST_F(EspooGame, AStoredLevelOutsideTheTablesEndsTheProgramBeforeAnyBoundary) {
    const zeltest::ChildRun stored = inFreshChild([&] {
        Zelvane& game = load();
        enter(true);
        game.mileStone.setLocIScore(kLevelScore, 11);
        game.mileStone.writeLocData();
        game.selectOnEntry = false;
        game.nextWorld = kWorld;
        game.restartWorld = true;
        // Called directly rather than through enter(), which passes on its captured text only
        // after the switch returns. Here the process ends inside the switch.
        game.switchWorld();
    });
    EXPECT_TRUE(stored.exited);
    EXPECT_EQ(stored.status, 1);
    EXPECT_EQ(
        zeltest::countOf(stored.output, "wTarzanCraftHardCode: ERROR: eventLevel (11) not valid\n"),
        1)
        << stored.output;
    // The builder prints its "nSprings" line for a craft it has built, so its absence shows that
    // the end came before that.
    EXPECT_EQ(zeltest::countOf(stored.output, "nSprings"), 0);

    // The second way in: the level is changed in memory after a good entry and the builder is
    // called by itself, so the stored record plays no part. The message and status must be the
    // same.
    const zeltest::ChildRun direct = inFreshChild([&] {
        Zelvane& game = load();
        enter(true);
        worldValues().tarzanLevel = 11;
        game.wTarzanCraftHardCode();
    });
    EXPECT_EQ(direct.status, 1);
    EXPECT_EQ(
        zeltest::countOf(direct.output, "wTarzanCraftHardCode: ERROR: eventLevel (11) not valid\n"),
        1);
}

// The same end while a record waits (its folder gone): the record is named, before the end's
// line, and the status is the one for records not saved.
TEST_F(EspooGame, AnEndAtALevelOutsideTheTablesNamesTheRecordsItLoses) {
    const std::string gone = folder.file("gone/passTest.txt");
    const zeltest::ChildRun child = inFreshChild([&] {
        Zelvane& game = load();
        enter(true);
        game.keyManager.genPassCode(gone, "done", "");
        worldValues().tarzanLevel = 11;
        game.wTarzanCraftHardCode();
    });
    // The status differs from the plain 1 of the test above, so a caller can tell that records
    // were lost.
    EXPECT_EQ(child.status, kRecordsNotSavedStatus);
    // The record is named, and kept for recovery, before the end's line.
    const std::size_t named = child.output.find("  Not saved: " + gone + "\n");
    const std::size_t kept =
        child.output.find("The records not saved are kept on this computer in ");
    const std::size_t end =
        child.output.find("wTarzanCraftHardCode: ERROR: eventLevel (11) not valid\n");
    // Checking end alone is enough. find() returns npos, the largest value, for a missing text, so
    // if either of the other two lines were absent, one of the comparisons below would fail.
    ASSERT_NE(end, std::string::npos) << child.output;
    EXPECT_LT(named, kept) << child.output;
    EXPECT_LT(kept, end) << child.output;
}

} // namespace
