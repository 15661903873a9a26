/*
 * Drives a menu of category columns by key and pad and checks its selection, its layout, its
 * refusals and the fade-out veil. Most tests put input into the key-state record or pad callbacks
 * linked through initTools, call update, and read the result from the menu's public fields. What
 * would be shown is taken from layout, which answers a list of texts and images, so no text writer
 * is needed. Categories must be set before elements and badges, and initTools must run before
 * update or draw; the refusal tests leave these steps out on purpose.
 */
#include "game/Submenu.h"

#include "framework/Keyboard.h"
#include "framework/windows/WinEnvironment.h"
#include "game/KeyInput.h"
#include "game/PilotItf.h"
#include "game/PlayClock.h"
#include "support/Capture.h"
#include "support/FakeJoysticks.h"
#include "support/FakePadCallbacks.h"
#include "support/HeadlessTest.h"
#include "support/RecordingGraphics.h"
#include "toolkit/KeyState.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using Kb = Tarn::Keyboard;
using Drawn = Submenu::Drawn;

// A menu linked to a key-state record of the test's own, without text writer or images.
class SubmenuTest : public testing::Test {
protected:
    // The null writer and image arguments are enough here because these tests inspect layout
    // instead of drawing.
    SubmenuTest() { menu.initTools(&pilot, &keys, nullptr, nullptr); }

    // One category of the given elements (true: enabled), values 10, 11, ...
    void oneCategory(const std::vector<bool>& enabled) {
        // Setting the count again drops the old elements, so a table test can call this once per
        // case on the same menu.
        menu.setNumberOfCategories(1);
        menu.setCategory(0, "Level", static_cast<int>(enabled.size()));
        for (std::size_t i = 0; i < enabled.size(); ++i) {
            menu.setElement(0, static_cast<int>(i), "Level " + std::to_string(i),
                            10 + static_cast<int>(i), enabled[i]);
        }
    }
    // Presses the special keys, runs one update, releases them; answers the update's answer.
    bool tap(std::initializer_list<int> keyCodes, double dt = 0.01) {
        for (const int code : keyCodes) {
            keyDownToState(keys, 0, code);
        }
        // All the keys are down before the one update, so their order in the list does not matter:
        // the menu's own order of handling decides which acts first.
        const bool confirmed = menu.update(dt);
        for (const int code : keyCodes) {
            keyUpToState(keys, 0, code);
        }
        return confirmed;
    }
    int selected(int category = 0) const {
        return menu.categories[static_cast<std::size_t>(category)].selected;
    }
    // The texts draw writes, in order.
    std::vector<std::string> texts(int gamepadType = 2) const {
        // Images are left out, so badges and the cursor do not shift the indices. The default type
        // 2 has no game-pad line, which leaves the keyboard hint at index 0 and the first heading
        // at index 1.
        std::vector<std::string> out;
        for (const Drawn& d : menu.layout(gamepadType)) {
            if (d.kind != Drawn::Image) {
                out.push_back(d.text);
            }
        }
        return out;
    }
    const Drawn* find(const std::string& text) const {
        last = menu.layout(2);
        for (const Drawn& d : last) {
            if (d.kind != Drawn::Image && d.text == text) {
                return &d;
            }
        }
        return nullptr;
    }

    // The menu works on these two records through the pointers given to initTools. They are
    // declared before it so that they are constructed first and destroyed last.
    PilotItf pilot;
    KeyState keys;
    Submenu menu;
    mutable std::vector<Drawn> last;
};

// A move looks in its direction for the next enabled element and leaves the selection alone when
// there is none. In the first case, from 0 a move down passes the disabled 1 and lands on 2; the
// next finds just the disabled 3 and stays on 2.
TEST_F(SubmenuTest, MovesSkipDisabledElementsAndStopAtTheEnds) {
    struct Case {
        const char* name;
        std::vector<bool> enabled;
        int start;
        std::vector<int> moves;    // element moves, in order
        std::vector<int> expected; // the selection after each
    };
    const std::vector<Case> cases = {
        {"down over a disabled element, then stuck at the last enabled one",
         {true, false, true, false},
         0,
         {1, 1, 1},
         {2, 2, 2}},
        {"up from the first enabled element", {false, true, true}, 1, {-1, -1}, {1, 1}},
        {"no wrap at either end", {true, true}, 1, {1, -1, -1, 0}, {1, 0, 0, 0}},
        {"every element disabled: the selection never moves",
         {false, false, false},
         0,
         {1, 1, -1},
         {0, 0, 0}},
        {"from a disabled selection to the nearest enabled one", {true, false, true}, 1, {1}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        oneCategory(c.enabled);
        // selectElement takes the index as given, even a disabled one; the last case relies on
        // this to start at the disabled element 1 and move on to 2.
        menu.selectElement(0, c.start);
        for (std::size_t i = 0; i < c.moves.size(); ++i) {
            menu.moveElement(c.moves[i]);
            EXPECT_EQ(selected(), c.expected[i]) << "after move " << i;
        }
    }
}

// Disabling affects how an element is shown and whether moves can reach it, not what it answers.
// With every element disabled the selection stays at 0 and still gives that element's value.
TEST_F(SubmenuTest, ADisabledCategoryShowsDashesAndAnswersTheSelectedValue) {
    oneCategory({false, false, false});
    EXPECT_FALSE(tap({Kb::kDown}));
    EXPECT_FALSE(tap({Kb::kUp}));
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"Keyboard: Navigate = arrows; select = Enter key", "Level",
                                        "----------", "----------", "----------"}));
    EXPECT_EQ(menu.getSelectedIdx(0), 10) << "disabled, yet it is the selection";
    menu.selectElement(0, 1);
    // The answer is the element's value, not its index: oneCategory gives element 1 the value 10 +
    // 1 = 11.
    EXPECT_EQ(menu.getSelectedIdx(0), 11);
}

// A press counts once until the key is released, however many key-down repeats arrive. The steps
// build on each other: the selections and active category left by one are the starting point of
// the next.
TEST_F(SubmenuTest, KeysMoveOncePerPressAndEnterConfirmsOnce) {
    menu.setNumberOfCategories(2);
    menu.setCategory(0, "Level", 3);
    menu.setCategory(1, "Start", 2);
    for (int i = 0; i < 3; ++i) {
        menu.setElement(0, i, "L" + std::to_string(i), i, true);
    }
    menu.setElement(1, 0, "A", 100, true);
    menu.setElement(1, 1, "B", 200, true);

    // Down held with repeats: one move; its arrow-down byte is consumed with the press.
    for (int i = 0; i < 5; ++i) {
        keyDownToState(keys, 0, Kb::kDown);
        EXPECT_FALSE(menu.update(0.01));
        // The byte is checked just after the update that made the move; its state after a repeat
        // is not tested.
        if (i == 0) {
            EXPECT_FALSE(keys.held(KeyState::DownIsDown));
        }
    }
    EXPECT_EQ(selected(), 1);
    keyUpToState(keys, 0, Kb::kDown);

    keyDownToState(keys, 0, Kb::kRight);
    keyDownToState(keys, 0, Kb::kRight);
    menu.update(0.01);
    EXPECT_EQ(menu.activeCategory, 1);
    EXPECT_TRUE(keys.held(KeyState::RightIsDown)) << "left and right leave their arrow bytes";
    keyUpToState(keys, 0, Kb::kRight);
    tap({Kb::kRight});
    EXPECT_EQ(menu.activeCategory, 1) << "held at the last category";
    tap({Kb::kDown});
    EXPECT_EQ(selected(1), 1);
    // Both keys go down before one update. Up first takes category 1 from element 1 to 0, then
    // Left changes to category 0. The other order would have moved category 0 from 1 to 0 and left
    // category 1 at 1.
    tap({Kb::kLeft, Kb::kUp});
    EXPECT_EQ(menu.activeCategory, 0);
    EXPECT_EQ(selected(0), 1) << "Up ran before Left, in category 1";
    EXPECT_EQ(selected(1), 0);

    // Enter is recorded both as a special key and as the ordinary character 13 (carriage return),
    // and the two together give one confirmation.
    keyDownToState(keys, 0, Kb::kEnter);
    keyDownToState(keys, 13, Kb::kOrdinaryKey);
    EXPECT_TRUE(menu.update(0.01));
    keyDownToState(keys, 0, Kb::kEnter); // a repeat
    EXPECT_FALSE(menu.update(0.01));
    // Confirming leaves the selections in place, so the caller can read a value from each
    // category: element 1 of the first holds 1, element 0 of the second holds 100.
    EXPECT_EQ(menu.getSelectedIdx(0), 1);
    EXPECT_EQ(menu.getSelectedIdx(1), 100);
}

// Directions are edge-triggered, so a held one moves once, while the confirm button is
// level-triggered and answers true on each update. A caller has to expect several confirmations
// from one long press.
TEST_F(SubmenuTest, ThePadMovesOncePerPressAndButtonEightConfirmsWhileHeld) {
    zeltest::FakePadCallbacks pad(pilot.callbacks);
    menu.setNumberOfCategories(2);
    menu.setCategory(0, "Level", 3);
    menu.setCategory(1, "Start", 3);
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 3; ++i) {
            menu.setElement(c, i, "E", 10 * c + i, true);
        }
    }
    struct Step {
        unsigned char hat;
        int category, element; // after the update
    };
    // Up 1, right 2, down 4, left 8; a held direction moves once, a new press again. Up runs
    // before left: up at the top of category 1 does nothing, then left.
    const std::vector<Step> steps = {
        {4, 0, 1},     {4, 0, 1}, {4, 0, 1}, {0, 0, 1},     {4, 0, 2}, {0, 0, 2}, {4, 0, 2},
        {4 | 2, 1, 0}, {2, 1, 0}, {0, 1, 0}, {8 | 1, 0, 2}, {8, 0, 2}, {0, 0, 2}, {1, 0, 1},
    };
    // In the step 4 | 2, down is still held from the step before, so just right is a new press and
    // the menu goes to category 1. In 8 | 1 both are new: had left run first, up would have moved
    // category 0 from 2 to 1, but 2 is expected.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        pad.hat = steps[i].hat;
        // The counter runs on through all steps, so the reads of one update are a difference.
        const int reads = pad.hatReads;
        EXPECT_FALSE(menu.update(0.01));
        EXPECT_EQ(pad.hatReads - reads, 4) << "read afresh for each direction";
        EXPECT_EQ(menu.activeCategory, steps[i].category);
        EXPECT_EQ(selected(menu.activeCategory), steps[i].element);
    }

    pad.hat = 0;
    pad.buttons[8] = true;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(menu.update(0.01)) << "every update while held";
    }
    pad.buttons[8] = false;
    // The callbacks are asked by logical button number, so index 7 of this fake must not confirm.
    // The joystick test sets raw index 7 instead, which the default layout turns into logical 8.
    pad.buttons[7] = true;
    EXPECT_FALSE(menu.update(0.01));
}

// The direction pad (hat 0) and logical button 8 (raw 7 in the default layout) of a game pad,
// through the environment and the pilot record's own callback table.
class SubmenuJoystickTest : public zeltest::HeadlessTest {
protected:
    // The pad is put in place before the environment starts, so that it is there to be found. The
    // menu is linked afterwards, and the capture keeps the start's messages out of the test
    // output.
    void SetUp() override {
        joysticks.system().pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
        zeltest::StdoutCapture quiet;
        startEnvironment(968, 726, "caption");
        quiet.text();
        menu.initTools(&pilot, &keys, nullptr, nullptr);
        menu.setNumberOfCategories(1);
        menu.setCategory(0, "Level", 4);
        for (int i = 0; i < 4; ++i) {
            menu.setElement(0, i, "L", i, true);
        }
    }
    bool step(unsigned char hat, bool button8) {
        // The raw state is set first, updateFrame then lets the environment take it in, and the
        // menu asks last. Without the middle step the menu would work on the state of the frame
        // before.
        joysticks.pad(0).hats[0] = hat;
        joysticks.pad(0).buttons[7] = button8;
        Tarn::winEnv().updateFrame();
        return menu.update(0.01);
    }

    // As a member this is in place before SetUp runs and starts the environment.
    zeltest::UseFakeJoysticks joysticks;
    PilotItf pilot;
    KeyState keys;
    Submenu menu;
};

// Ten frames with down held move from 0 to 1 and no further; after one frame with the hat centred,
// a new press moves on to 2.
TEST_F(SubmenuJoystickTest, AHeldPadMovesOnceAndAHeldButtonConfirmsEveryUpdate) {
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(step(4, false));
    }
    EXPECT_EQ(menu.categories[0].selected, 1);
    step(0, false);
    step(4, false);
    EXPECT_EQ(menu.categories[0].selected, 2);
    // The hat goes from down straight to up without a centred frame, and up still counts as a new
    // press.
    step(1, false);
    EXPECT_EQ(menu.categories[0].selected, 1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(step(0, true));
    }
    EXPECT_FALSE(step(0, false));
}

// The list position p follows the selection s as a damped oscillator,
//   D'' = -K D - C D'  with D = p - s, K = 17, C = 6:
//   D(t) = D0 e^(-3t) (cos wt + (3/w) sin wt),  w = sqrt(K - 9) = sqrt(8).
TEST_F(SubmenuTest, TheListSlidesToANewSelectionOnTheSpring) {
    oneCategory({true, true, true, true, true});
    menu.animate = true;
    // The list jumps to row 4 here instead of sliding, which is what makes D exactly 4 - 3 = 1
    // after the move up.
    menu.selectElement(0, 4);
    keyDownToState(keys, 0, Kb::kUp);
    keyDownToState(keys, 0, Kb::kUp); // a repeat: one move
    // A step of zero time handles the key but gives the spring no time to act, so the starting
    // distance can be compared exactly.
    menu.update(0.0);
    // The reference stays valid because the categories are not set up again in this test.
    const Submenu::Category& c = menu.categories[0];
    ASSERT_EQ(c.selected, 3);
    EXPECT_EQ(c.listPos - c.selected, 1.0) << "D starts at the old index minus the new one";

    const double dt = 0.005;
    const double w = std::sqrt(8.0);
    double peak = 0.0;
    // 600 steps of 0.005 cover three time units. Up is never released, but a held key does not
    // move again, so the target stays at row 3 throughout.
    for (int n = 1; n <= 600; ++n) {
        menu.update(dt);
        const double t = n * dt;
        // With D0 = 1 and no starting speed the curve passes its target once clearly: at t = pi /
        // w, about 1.11, D is -e^(-3.33), about -0.036 of a row. By t = 3 the factor e^(-9) is
        // near 0.0001, far below the 0.01 asked for at the end.
        const double exact = std::exp(-3.0 * t) * (std::cos(w * t) + 3.0 / w * std::sin(w * t));
        const double d = c.listPos - c.selected;
        peak = std::max(peak, std::fabs(d - exact));
    }
    // The tolerance, in rows, leaves room for the error of stepping the equation in finite steps.
    EXPECT_LT(peak, 0.02);
    EXPECT_LT(std::fabs(c.listPos - c.selected), 0.01);
    EXPECT_LT(std::fabs(c.listVel), 0.01);

    // Without animate the list stands where it is.
    menu.animate = false;
    menu.selectElement(0, 0);
    // Two rows away from the selection, the spring would pull at once if it were still running.
    menu.categories[0].listPos = 2.0;
    menu.update(dt);
    EXPECT_EQ(menu.categories[0].listPos, 2.0);
}

// Pins the whole layout of one column. Texts stand 0.01 to either side of the column's x of 0.35:
// the heading ends at 0.34 and the elements start at 0.36. Rows are 0.05 apart, with y growing
// upwards.
TEST_F(SubmenuTest, ColumnsRowsBadgesAndTheCursor) {
    oneCategory({true, true, true, false});
    EXPECT_EQ(menu.categoryX[0], 0.35);
    menu.cursorImage = 42;
    menu.cursorX[0] = 0.2;
    // The last four numbers are x offset unselected, x offset selected, scale unselected and scale
    // selected. Element 1 is selected, so its badge stands at 0.35 + 0.4 = 0.75 with scale 0.6;
    // the badge of element 2, unselected, is at 0.35 + 0.1 = 0.45 with scale 0.7.
    menu.addBadge(0, 1, 7, 0.3, 0.4, 0.5, 0.6);
    menu.addBadge(0, 2, 8, 0.1, 0.2, 0.7, 0.8);
    menu.selectElement(0, 1);
    // Set after selectElement, which places the list itself. D is 1.5 - 1 = 0.5, and half a row of
    // 0.05 lifts the selected element from 0.65 to 0.675.
    menu.categories[0].listPos = 1.5; // half a row on the way down

    const std::vector<Drawn> drawn = menu.layout(2);
    // Nine entries: the keyboard hint, the heading, four elements, two badges and the cursor. The
    // selected element comes first among the elements, and a badge directly follows its own
    // element.
    ASSERT_EQ(drawn.size(), 9u);
    const Drawn& name = drawn[1];
    EXPECT_EQ(name.kind, Drawn::RightText);
    EXPECT_EQ(name.font, "WhiteOnBlack26");
    EXPECT_DOUBLE_EQ(name.x, 0.34);
    EXPECT_DOUBLE_EQ(name.y, 0.65);
    struct Expected {
        Drawn::Kind kind;
        const char* font;
        std::string text;
        int image;
        double x, y, scale;
    };
    // D = 0.5: every row 0.025 higher than at rest.
    const std::vector<Expected> expected = {
        {Drawn::Text, "WhiteOnBlack26", "Level 1", 0, 0.36, 0.675, 1.0},
        {Drawn::Image, "", "", 7, 0.75, 0.675, 0.6},
        {Drawn::Text, "WhiteOnBlack18", "Level 0", 0, 0.36, 0.725, 0.9},
        {Drawn::Text, "WhiteOnBlack18", "Level 2", 0, 0.36, 0.625, 0.9},
        {Drawn::Image, "", "", 8, 0.45, 0.625, 0.7},
        {Drawn::Text, "WhiteOnBlack18", "----------", 0, 0.36, 0.575, 0.9},
        {Drawn::Image, "", "", 42, 0.2, 0.65, 1.0},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // The first two entries, hint and heading, are not in the table.
        const Drawn& d = drawn[i + 2];
        const Expected& e = expected[i];
        EXPECT_EQ(d.kind, e.kind);
        if (e.kind == Drawn::Image) {
            EXPECT_EQ(d.image, e.image);
        } else {
            EXPECT_EQ(d.font, e.font);
            EXPECT_EQ(d.text, e.text);
        }
        EXPECT_NEAR(d.x, e.x, 1e-12);
        EXPECT_NEAR(d.y, e.y, 1e-12);
        EXPECT_DOUBLE_EQ(d.scale, e.scale);
    }
    // The cursor is turned by about a quarter turn and keeps the resting height 0.65 while the
    // list slides; badges are not turned.
    EXPECT_DOUBLE_EQ(drawn.back().angle, -1.5708);
    EXPECT_EQ(drawn[3].angle, 0.0);
}

// The index into the table is the number of categories, so its first row covers a count of zero,
// which is accepted.
TEST_F(SubmenuTest, ColumnPositionsByCategoryCount) {
    const std::vector<std::vector<double>> columns = {{},
                                                      {0.35},
                                                      {0.25, 0.75},
                                                      {0.17, 0.48, 0.72},
                                                      {0.125, 0.375, 0.625, 0.875},
                                                      {0.1, 0.3, 0.5, 0.7, 0.9}};
    for (std::size_t n = 0; n < columns.size(); ++n) {
        Submenu fresh;
        fresh.setNumberOfCategories(static_cast<int>(n));
        EXPECT_EQ(fresh.categoryCount, static_cast<int>(n));
        for (std::size_t c = 0; c < n; ++c) {
            EXPECT_NEAR(fresh.categoryX[c], columns[n][c], 1e-12) << n << " categories";
        }
    }
    menu.setNumberOfCategories(2);
    // This moves the second column alone, so it needs at least two categories; with one it is
    // refused as index 1 out of range.
    menu.setCatXFrac(0.6);
    EXPECT_EQ(menu.categoryX[1], 0.6);

    // A second call starts afresh.
    menu.setCategory(1, "Start", 2);
    // Left at 1, the active category would point past the end once a single category remains, so
    // the new setup has to put it back to 0.
    menu.activeCategory = 1;
    menu.setNumberOfCategories(1);
    EXPECT_EQ(menu.categories.size(), 1u);
    EXPECT_EQ(menu.activeCategory, 0);
    EXPECT_TRUE(menu.categories[0].elements.empty());
}

// Types 0 and 1 add a game-pad line directly after the keyboard hint. Any other type tested,
// negative or too large included, adds none, so the heading moves up to index 1.
TEST_F(SubmenuTest, GamepadHintByType) {
    oneCategory({true});
    const std::string keyboard = "Keyboard: Navigate = arrows; select = Enter key";
    EXPECT_EQ(texts(0)[1], "Gamepad: Navigate = D-Pad; Select = Button 8");
    EXPECT_EQ(texts(1)[1], "Gamepad: Navigate Menu = D-Pad; Select = Button RT");
    for (const int type : {0, 1}) {
        const Drawn hint = menu.layout(type)[1];
        EXPECT_DOUBLE_EQ(hint.x, 0.01);
        EXPECT_DOUBLE_EQ(hint.y, 0.05);
        EXPECT_DOUBLE_EQ(hint.scale, 0.7);
        EXPECT_EQ(hint.font, "WhiteOnBlack18");
    }
    for (const int type : {2, -99, 3}) {
        const std::vector<std::string> t = texts(type);
        EXPECT_EQ(t[0], keyboard);
        EXPECT_EQ(t[1], "Level") << "no game-pad line for type " << type;
    }
    const Drawn first = menu.layout(2)[0];
    EXPECT_DOUBLE_EQ(first.y, 0.02);
}

// Moves in a category without elements must not touch its list, and the selection stays at 0
// although no element 0 exists.
TEST_F(SubmenuTest, AnEmptyCategoryShowsItsHeadingAndAnswersZero) {
    menu.setNumberOfCategories(2);
    menu.setCategory(0, "Empty", 0);
    menu.setCategory(1, "Start", 1);
    menu.setElement(1, 0, "Pad", 5, true);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Keyboard: Navigate = arrows; select = Enter key",
                                                 "Empty", "Start", "Pad"}));
    // This 0 stands for no selection; a caller cannot tell it from an element whose value is 0.
    EXPECT_EQ(menu.getSelectedIdx(0), 0);
    tap({Kb::kDown});
    tap({Kb::kUp});
    EXPECT_EQ(selected(0), 0);
    EXPECT_EQ(menu.getSelectedIdx(1), 5);
}

// A refused call prints one exact line and has no other effect. The cases of a table share one
// menu, so a refusal that did change something could show up in a later case as well.
TEST(Submenu, RefusalsPrintTheirLineAndChangeNothing) {
    Submenu unset;
    const std::vector<std::pair<std::function<void(Submenu&)>, std::string>> beforeCategories = {
        {[](Submenu& m) { m.setCategory(0, "x", 1); },
         "Submenu::setCategory: number of categories not set."},
        {[](Submenu& m) { m.setCatXFrac(0.5); },
         "Submenu::setCatXFrac: number of categories not set."},
        {[](Submenu& m) { m.setElement(0, 0, "x", 1, true); },
         "Submenu::setElement: number of categories not set."},
        {[](Submenu& m) { m.addBadge(0, 0, 1, 0, 0, 1, 1); },
         "Submenu::getaddBadge: number of categories not set."},
        {[](Submenu& m) { m.selectElement(0, 0); },
         "Submenu::selectElement: number of categories not set."},
        {[](Submenu& m) { EXPECT_EQ(m.getSelectedIdx(0), 0); },
         "Submenu::getSelectedIdx: number of categories not set."},
        {[](Submenu& m) { EXPECT_FALSE(m.update(0.01)); }, "Submenu::update: not initialized"},
        {[](Submenu& m) {
             // State 3 is the fade-out, in which a linked menu fills the window. An empty
             // recording therefore shows that draw gives up before the veil too.
             zeltest::RecordingGraphics g;
             PlayClock fade;
             fade.worldStateCopy = 3;
             m.draw(g, fade, 0);
             EXPECT_TRUE(g.calls.empty());
         },
         "Submenu::draw: need to call initTools method first"},
        {[](Submenu& m) { m.setNumberOfCategories(6); },
         "Submenu::setNumberOfCategories: number of categories out of range."},
        {[](Submenu& m) { m.setNumberOfCategories(-1); },
         "Submenu::setNumberOfCategories: number of categories out of range."},
    };
    for (const auto& [call, line] : beforeCategories) {
        zeltest::StdoutCapture out;
        call(unset);
        EXPECT_EQ(out.text(), line + "\n");
    }
    // The refused counts 6 and -1 must not mark the categories as set.
    EXPECT_FALSE(unset.categoriesSet);

    // This menu has categories but was never given its tools, so update still refuses at the end
    // of the table. Two elements make index 2 the first one out of range.
    Submenu menu;
    menu.setNumberOfCategories(1);
    menu.setCategory(0, "Level", 2);
    menu.setElement(0, 1, "one", 11, true);
    const std::vector<std::pair<std::function<void(Submenu&)>, std::string>> outOfRange = {
        {[](Submenu& m) { m.setCategory(1, "x", 1); },
         "Submenu::setCategory: index out of range.  1"},
        {[](Submenu& m) { m.setCategory(-1, "x", 1); },
         "Submenu::setCategory: index out of range.  -1"},
        {[](Submenu& m) { m.setCategory(0, "x", -1); },
         "Submenu::setCategory: number of elements must not be negative."},
        {[](Submenu& m) { m.setCatXFrac(0.5); }, "Submenu::setCatXFrac: index out of range.  1"},
        {[](Submenu& m) { m.setElement(1, 0, "x", 1, true); },
         "Submenu::setElement: category index out of range."},
        {[](Submenu& m) { m.setElement(0, 2, "x", 1, true); },
         "Submenu::setElement: element index out of range."},
        {[](Submenu& m) { m.setElement(0, -1, "x", 1, true); },
         "Submenu::setElement: element index out of range."},
        {[](Submenu& m) { m.addBadge(-1, 0, 1, 0, 0, 1, 1); },
         "Submenu::addBadge: category index out of range."},
        {[](Submenu& m) { m.addBadge(0, 2, 1, 0, 0, 1, 1); },
         "Submenu::addBadge: element index out of range."},
        {[](Submenu& m) { m.selectElement(1, 0); },
         "Submenu::selectElement: category index out of range."},
        {[](Submenu& m) { m.selectElement(0, 2); },
         "Submenu::selectElement: element index out of range."},
        {[](Submenu& m) { EXPECT_EQ(m.getSelectedIdx(1), 0); },
         "Submenu::getSelectedIdx: category index out of range."},
        {[](Submenu& m) { EXPECT_EQ(m.getSelectedIdx(-1), 0); },
         "Submenu::getSelectedIdx: category index out of range."},
        {[](Submenu& m) { EXPECT_FALSE(m.update(0.01)); }, "Submenu::update: not initialized"},
    };
    for (const auto& [call, line] : outOfRange) {
        zeltest::StdoutCapture out;
        call(menu);
        EXPECT_EQ(out.text(), line + "\n");
    }
    // The values from the setup must have survived the whole table, among them the heading that
    // setCategory was asked to replace with a negative element count.
    EXPECT_EQ(menu.categories[0].name, "Level");
    EXPECT_EQ(menu.categories[0].elements.size(), 2u);
    EXPECT_EQ(menu.categories[0].elements[1].value, 11);
    EXPECT_EQ(menu.categories[0].selected, 0);
    EXPECT_EQ(menu.categoryX[0], 0.35);

    // Each badge's image is its own index, so the last slot can be recognised after the refused
    // call.
    for (int i = 0; i < Submenu::kMaxBadges; ++i) {
        menu.addBadge(0, 1, i, 0.0, 0.0, 1.0, 1.0);
    }
    zeltest::StdoutCapture out;
    menu.addBadge(0, 1, 99, 0.0, 0.0, 1.0, 1.0);
    EXPECT_EQ(out.text(), "Submenu::addBadge: cannot add more badges.\n");
    EXPECT_EQ(menu.categories[0].elements[1].badgeCount, 8);
    // Image 7 in the last slot shows that the refused badge 99 did not overwrite it.
    EXPECT_EQ(menu.categories[0].elements[1].badges[7].image, 7);
}

// The fade-out veil over a 1280 x 960 window.
TEST(Submenu, TheFadeOutVeilCoversTheWindow) {
    struct Case {
        const char* name;
        int state;
        float clock, start, length;
        int alpha; // -1: no veil
    };
    // A start of -1 means not yet set and gives alpha 0; taken as a time it would give a share of
    // 6 and a full veil at once. Length 0 counts as finished, which avoids dividing zero by zero.
    const std::vector<Case> cases = {
        {"fading in: no veil", 1, 5.0f, 4.0f, 1.0f, -1},
        {"running: no veil", 2, 5.0f, 4.0f, 1.0f, -1},
        {"first frame of the fade-out, start unset", 3, 5.0f, -1.0f, 1.0f, 0},
        {"half way", 3, 5.0f, 4.5f, 1.0f, 127},
        {"past the end", 3, 9.0f, 4.0f, 1.0f, 255},
        {"length 0", 3, 5.0f, 5.0f, 0.0f, 255},
        {"clock behind the start", 3, 3.0f, 4.0f, 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Submenu menu;
        KeyState keys;
        // Drawing the veil needs neither pilot record nor text writer, so both stay null.
        menu.initTools(nullptr, &keys, nullptr, nullptr);
        zeltest::RecordingGraphics g;
        g.width = 1280;
        g.height = 960;
        // A depth unlike the veil's 1.0, so that the check at the end can tell whether draw put it
        // back.
        g.z = 0.3f;
        PlayClock fade;
        fade.worldStateCopy = c.state;
        fade.worldClock = c.clock;
        fade.outroStart = c.start;
        fade.outroLength = c.length;
        menu.draw(g, fade, 0);
        const auto fills = g.of(zeltest::RecordingGraphics::Kind::FillRect);
        if (c.alpha < 0) {
            EXPECT_TRUE(fills.empty());
            continue;
        }
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(fills[0].rect[0], 0);
        EXPECT_EQ(fills[0].rect[1], 0);
        EXPECT_EQ(fills[0].rect[2], 1280);
        EXPECT_EQ(fills[0].rect[3], 960);
        EXPECT_EQ(fills[0].z, 1.0f);
        // Alpha sits in the top byte above a fixed colour of 0x58: half way, 127 is 0x7F and the
        // fill is 0x7F000058.
        EXPECT_EQ(fills[0].colour, (static_cast<std::uint32_t>(c.alpha) << 24) | 0x58u);
        // Later drawing relies on this state, so the colour must end as opaque white and the depth
        // as it was before the call.
        EXPECT_EQ(g.colour, 0xFFFFFFFFu);
        EXPECT_EQ(g.z, 0.3f);
    }
}

} // namespace
