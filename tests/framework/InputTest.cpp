/*
 * Posts hand-built SDL 1.2 events to a recording video device, pumps the window's messages, and
 * compares what the keyboard, mouse, pad and game listeners were told. The recorders turn calls
 * into short strings, so one comparison covers the arguments, the number of calls and their order.
 * Small builders fill the SDL events, and the fixture's two pump helpers empty the fixture
 * listener's log, post a batch, pump once and return the new log. Rows of a case table share one
 * environment, so pointer position and button state carry over from row to row. Some tests skip
 * the events and call the mouse or pad directly, to reach states or coordinates an SDL event can't
 * express.
 */
#include "framework/Game.h"
#include "framework/GamePad.h"
#include "framework/Keyboard.h"
#include "framework/Mouse.h"
#include "framework/windows/WinD3DInterface.h"
#include "framework/windows/WinEnvironment.h"
#include "support/FakeJoysticks.h"
#include "support/HeadlessTest.h"
#include "support/RecordingVideo.h"

#include <SDL.h>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The window's keyboard and mouse events, as SDL delivers them, through the event pump to the
// keyboard's listeners and mouse 0; the mouse keys; the game pads.

namespace {

using Tarn::winEnv;
using Strings = std::vector<std::string>;

// The format is "down(97,-1,0)": call, character, key code, modifier bits. The tables below spell
// it out as literals, so a change here means changing them too.
std::string triple(const char* what, int character, int keyCode, int modifiers) {
    return std::string(what) + "(" + std::to_string(character) + "," + std::to_string(keyCode) +
           "," + std::to_string(modifiers) + ")";
}

// Appends to its log and never clears it; the fixture's type() empties the log of its own
// listener, but a listener made inside a test keeps everything it heard.
class RecordingListener : public Tarn::KeyboardListener {
public:
    void keyDown(int character, int keyCode, int modifiers) override {
        calls.push_back(triple("down", character, keyCode, modifiers));
    }
    void keyUp(int character, int keyCode, int modifiers) override {
        calls.push_back(triple("up", character, keyCode, modifiers));
    }
    Strings calls;
};

class RecordingMouseListener : public Tarn::MouseListener {
public:
    void moved(Tarn::Mouse& mouse) override {
        // The cast drops any fraction, so a position of 100.5 would be logged as 100; the
        // fractional limits are tested through isNearScreen instead.
        calls.push_back("moved " + std::to_string(mouse.index) + " " +
                        std::to_string(static_cast<int>(mouse.position.x)) + "," +
                        std::to_string(static_cast<int>(mouse.position.y)));
    }
    void buttonDown(Tarn::Mouse& mouse, int button, int clicks) override {
        // The click count comes last: "down 0 0 1" is mouse 0, button 0, one click.
        calls.push_back("down " + std::to_string(mouse.index) + " " + std::to_string(button) + " " +
                        std::to_string(clicks));
    }
    void buttonUp(Tarn::Mouse& mouse, int button) override {
        calls.push_back("up " + std::to_string(mouse.index) + " " + std::to_string(button));
    }
    void wheel(Tarn::Mouse& mouse, int delta) override {
        calls.push_back("wheel " + std::to_string(mouse.index) + " " + std::to_string(delta));
    }
    Strings calls;
};

// Logs the pad index before the button, so "down 1 0" is button 0 of pad 1.
class RecordingPadListener : public Tarn::GamePadListener {
public:
    void buttonDown(Tarn::GamePad& pad, int button) override {
        calls.push_back("down " + std::to_string(pad.index) + " " + std::to_string(button));
    }
    void buttonUp(Tarn::GamePad& pad, int button) override {
        calls.push_back("up " + std::to_string(pad.index) + " " + std::to_string(button));
    }
    Strings calls;
};

// A game that does nothing per frame and logs connections alone. The tests never clear this log,
// so it begins with the "mouse+0" that init causes.
class InputGame : public Tarn::Game {
public:
    void update(float) override {}
    void draw(Tarn::Graphics&) override {}
    void mouseConnected(int mouse) override { calls.push_back("mouse+" + std::to_string(mouse)); }
    void mouseDisconnected(int mouse) override {
        calls.push_back("mouse-" + std::to_string(mouse));
    }
    void gamePadConnected(int pad) override { calls.push_back("pad+" + std::to_string(pad)); }
    void gamePadDisconnected(int pad) override { calls.push_back("pad-" + std::to_string(pad)); }
    Strings calls;
};

// A key event as SDL 1.2 reports it: with a press, the modifiers held before it (a pressed
// Shift is not in its own event's modifiers); with a release, those left after it.
struct Key {
    bool down;
    SDLKey sym;
    // An int rather than SDLMod, because or-ing two KMOD_ values gives an int; keyEvent casts it
    // back.
    int mod = 0;
    // The character the press types; 0 means it types none.
    Uint16 unicode = 0;
};

Key press(SDLKey sym, int mod = 0, Uint16 unicode = 0) {
    return {true, sym, mod, unicode};
}
// Takes no character: SDL 1.2 translates to Unicode for presses only, so a release has nothing to
// carry but the key.
Key release(SDLKey sym, int mod = 0) {
    return {false, sym, mod, 0};
}

SDL_Event keyEvent(const Key& key) {
    SDL_Event event;
    // SDL_Event is a union; zeroing it gives the fields not set below, such as the scan code, a
    // fixed value instead of whatever was on the stack.
    std::memset(&event, 0, sizeof event);
    event.type = key.down ? SDL_KEYDOWN : SDL_KEYUP;
    // Overlaps event.type in the union, since the member structs begin with the type, so both must
    // hold the same value.
    event.key.type = event.type;
    event.key.state = key.down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key.sym;
    event.key.keysym.mod = static_cast<SDLMod>(key.mod);
    event.key.keysym.unicode = key.unicode;
    return event;
}

SDL_Event motionEvent(int x, int y, Uint8 buttons = 0) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = SDL_MOUSEMOTION;
    event.motion.type = SDL_MOUSEMOTION;
    // SDL 1.2 holds a motion position as unsigned 16 bits, so -1 would arrive as 65535. Positions
    // left of or above the window are therefore tested by calling move directly.
    event.motion.x = static_cast<Uint16>(x);
    event.motion.y = static_cast<Uint16>(y);
    // A mask of the buttons held during the move, not a pressed or released flag. The default 0
    // says that none is held, which reads as a release if the left button was down.
    event.motion.state = buttons;
    return event;
}

// Also builds wheel events: SDL 1.2 reports a notch as a press and release of button
// SDL_BUTTON_WHEELUP or SDL_BUTTON_WHEELDOWN.
SDL_Event buttonEvent(bool down, Uint8 button, int x, int y) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.type = event.type;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = static_cast<Uint16>(x);
    event.button.y = static_cast<Uint16>(y);
    return event;
}

class InputTest : public zeltest::HeadlessTest {
protected:
    InputTest() {
        // The size matters: the limits in MovesFarFromTheWindowAreIgnored are worked out from 968
        // x 726.
        startEnvironment(968, 726, "caption", &game);
        keyboard().addListener(&listener);
        mouse(0).listeners.push_back(&mouseListener);
    }

    Tarn::Keyboard& keyboard() { return *winEnv().getKeyboard(0); }
    Tarn::Mouse& mouse(int index) { return *winEnv().getMouse(index); }
    zeltest::RecordingVideoDevice& device() { return video.device(); }

    // Pumps the keys through the window and answers what the listener heard.
    Strings type(const std::vector<Key>& keys) {
        // Cleared first, so the answer holds this batch alone and not what earlier calls left
        // behind.
        listener.calls.clear();
        for (const Key& key : keys) {
            device().post(keyEvent(key));
        }
        // The whole batch is queued before this one pump, so the order heard is the order in which
        // the queued events are handled.
        winEnv().d3d()->pumpMessages();
        return listener.calls;
    }
    // The mouse's counterpart of type(). Only the log is reset: the pointer's position and the
    // held buttons stay as the previous batch left them.
    Strings pumpMouse(const std::vector<SDL_Event>& events) {
        mouseListener.calls.clear();
        for (const SDL_Event& event : events) {
            device().post(event);
        }
        winEnv().d3d()->pumpMessages();
        return mouseListener.calls;
    }

    // Members are constructed before the constructor's body runs, so the fake joysticks are
    // already installed when startEnvironment initialises the environment.
    zeltest::UseFakeJoysticks joysticks;
    InputGame game;
    RecordingListener listener;
    RecordingMouseListener mouseListener;
};

// The modifier bits are 1 for Alt, 2 for Shift and 4 for Ctrl, so the three together give 7; Caps
// Lock has none. An ordinary key has key code -1 and its number in the first place; a special key
// has 0 there and a negative key code.
TEST_F(InputTest, KeysReachTheListenerAsTriples) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        Strings heard;
    };
    // With no modifier held a press delivers the typed character, but with one held it delivers
    // the key's virtual-key code: 1 with Shift types '!' (33), yet 49 is heard. A release gives
    // the virtual-key code too, which is why '/' goes down as 47 and up as 191, and keypad 5 down
    // as 53 and up as 101.
    const Case cases[] = {
        {"a lower-case letter types itself and is released as its upper-case code",
         {press(SDLK_a, 0, 'a'), release(SDLK_a)},
         {"down(97,-1,0)", "up(65,-1,0)"}},
        {"with Caps Lock on the typed letter is upper case",
         {press(SDLK_a, KMOD_CAPS, 'A'), release(SDLK_a, KMOD_CAPS)},
         {"down(65,-1,0)", "up(65,-1,0)"}},
        {"Shift and A: the key code with the Shift bit, Shift itself with its special code",
         {press(SDLK_LSHIFT), press(SDLK_a, KMOD_LSHIFT, 'A'), release(SDLK_a, KMOD_LSHIFT),
          release(SDLK_LSHIFT)},
         {"down(0,-253,2)", "down(65,-1,2)", "up(65,-1,2)", "up(0,-253,0)"}},
        {"the right Shift alone",
         {press(SDLK_RSHIFT), release(SDLK_RSHIFT)},
         {"down(0,-253,2)", "up(0,-253,0)"}},
        {"digits",
         {press(SDLK_0, 0, '0'), release(SDLK_0), press(SDLK_9, 0, '9'), release(SDLK_9)},
         {"down(48,-1,0)", "up(48,-1,0)", "down(57,-1,0)", "up(57,-1,0)"}},
        {"a digit typed alone right after Shift and the same digit still arrives",
         {press(SDLK_LSHIFT), press(SDLK_1, KMOD_LSHIFT, '!'), release(SDLK_1, KMOD_LSHIFT),
          release(SDLK_LSHIFT), press(SDLK_1, 0, '1'), release(SDLK_1)},
         {"down(0,-253,2)", "down(49,-1,2)", "up(49,-1,2)", "up(0,-253,0)", "down(49,-1,0)",
          "up(49,-1,0)"}},
        {"Enter alone: its code, then the character it types; one release",
         {press(SDLK_RETURN, 0, 13), release(SDLK_RETURN)},
         {"down(0,-254,0)", "down(13,-1,0)", "up(0,-254,0)"}},
        {"Backspace, Tab and Escape type their characters too",
         {press(SDLK_BACKSPACE, 0, 8), press(SDLK_TAB, 0, 9), press(SDLK_ESCAPE, 0, 27)},
         {"down(0,-256,0)", "down(8,-1,0)", "down(0,-255,0)", "down(9,-1,0)", "down(0,-250,0)",
          "down(27,-1,0)"}},
        {"Delete types nothing, whatever SDL says",
         {press(SDLK_DELETE, 0, 127), release(SDLK_DELETE)},
         {"down(0,-242,0)", "up(0,-242,0)"}},
        {"Ctrl and F5: every call carries the Ctrl bit until Ctrl is up",
         {press(SDLK_LCTRL), press(SDLK_F5, KMOD_LCTRL), release(SDLK_F5, KMOD_LCTRL),
          release(SDLK_LCTRL)},
         {"down(0,-252,4)", "down(0,-237,4)", "up(0,-237,4)", "up(0,-252,0)"}},
        {"Ctrl and a letter: the control character it types is not delivered",
         {press(SDLK_RCTRL), press(SDLK_c, KMOD_RCTRL, 3), release(SDLK_c, KMOD_RCTRL)},
         {"down(0,-252,4)", "down(67,-1,4)", "up(67,-1,4)"}},
        {"Alt is no special key but a modifier",
         {press(SDLK_LALT), press(SDLK_x, KMOD_LALT, 'x'), release(SDLK_x, KMOD_LALT),
          release(SDLK_LALT)},
         {"down(18,-1,1)", "down(88,-1,1)", "up(88,-1,1)", "up(18,-1,0)"}},
        {"every modifier together",
         {press(SDLK_q, KMOD_LALT | KMOD_RSHIFT | KMOD_LCTRL, 17)},
         {"down(81,-1,7)"}},
        {"held keys repeat",
         {press(SDLK_a, 0, 'a'), press(SDLK_a, 0, 'a'), press(SDLK_a, 0, 'a'), release(SDLK_a),
          press(SDLK_LSHIFT), press(SDLK_UP, KMOD_LSHIFT), press(SDLK_UP, KMOD_LSHIFT)},
         {"down(97,-1,0)", "down(97,-1,0)", "down(97,-1,0)", "up(65,-1,0)", "down(0,-253,2)",
          "down(0,-246,2)", "down(0,-246,2)"}},
        {"punctuation types itself and is released under its key's code",
         {press(SDLK_SLASH, 0, '/'), release(SDLK_SLASH), press(SDLK_SPACE, 0, ' '),
          release(SDLK_SPACE), press(SDLK_SEMICOLON, KMOD_LSHIFT, ':')},
         {"down(47,-1,0)", "up(191,-1,0)", "down(32,-1,0)", "up(32,-1,0)", "down(186,-1,2)"}},
        {"the keypad",
         {press(SDLK_KP5, KMOD_NUM, '5'), release(SDLK_KP5, KMOD_NUM), press(SDLK_KP_ENTER, 0, 13)},
         {"down(53,-1,0)", "up(101,-1,0)", "down(0,-254,0)", "down(13,-1,0)"}},
        {"a key that types nothing and has no special code is heard only when released",
         {press(SDLK_PAGEUP), release(SDLK_PAGEUP), press(SDLK_PAGEDOWN, KMOD_LCTRL)},
         {"up(33,-1,0)", "down(34,-1,4)"}},
        {"a key without a virtual-key code arrives only as the character it types",
         {press(SDLK_WORLD_68, 0, 0xE4), release(SDLK_WORLD_68), press(SDLK_MODE)},
         {"down(228,-1,0)"}},
    };
    // Rows need not release what they press. "Ctrl and a letter" ends with Ctrl still down, yet
    // the next row expects 1 for Alt and not 5, so the bits must follow each event's own modifiers
    // and not keys remembered from earlier events.
    for (const Case& c : cases) {
        EXPECT_EQ(type(c.keys), c.heard) << c.name;
    }
}

TEST_F(InputTest, EverySpecialKeyHasItsCode) {
    struct Case {
        SDLKey sym;
        int code;
    };
    // The codes run without a gap from -256 for Backspace to -230 for F12. Shift and Ctrl are
    // listed by their left keys; the right ones appear with the same codes in the test above.
    const Case cases[] = {
        {SDLK_BACKSPACE, -256}, {SDLK_TAB, -255},    {SDLK_RETURN, -254}, {SDLK_LSHIFT, -253},
        {SDLK_LCTRL, -252},     {SDLK_PAUSE, -251},  {SDLK_ESCAPE, -250}, {SDLK_END, -249},
        {SDLK_HOME, -248},      {SDLK_LEFT, -247},   {SDLK_UP, -246},     {SDLK_RIGHT, -245},
        {SDLK_DOWN, -244},      {SDLK_INSERT, -243}, {SDLK_DELETE, -242}, {SDLK_F1, -241},
        {SDLK_F2, -240},        {SDLK_F3, -239},     {SDLK_F4, -238},     {SDLK_F5, -237},
        {SDLK_F6, -236},        {SDLK_F7, -235},     {SDLK_F8, -234},     {SDLK_F9, -233},
        {SDLK_F10, -232},       {SDLK_F11, -231},    {SDLK_F12, -230}};
    for (const Case& c : cases) {
        // Pressed with Ctrl held, so no typed character follows.
        const Strings heard = type({press(c.sym, KMOD_RCTRL), release(c.sym, KMOD_RCTRL)});
        // A press counts the key itself: Ctrl's 4 plus Shift's 2 is 6. A release reports what is
        // left after it, so the expected "up" below has 4 even for Shift.
        const int modifiers = c.sym == SDLK_LSHIFT ? 6 : 4;
        EXPECT_EQ(heard,
                  (Strings{triple("down", 0, c.code, modifiers), triple("up", 0, c.code, 4)}))
            << SDL_GetKeyName(c.sym);
    }
    // No other key has a special code: F13, Page Down, Caps Lock, the Windows keys, Menu.
    for (SDLKey sym : {SDLK_F13, SDLK_PAGEDOWN, SDLK_CAPSLOCK, SDLK_LSUPER, SDLK_MENU}) {
        // Ctrl is needed here as well: a key that types nothing and has no special code is silent
        // when pressed alone, and there would be no "down" to look at.
        const Strings heard = type({press(sym, KMOD_LCTRL), release(sym, KMOD_LCTRL)});
        // Stops the test on a wrong count, because heard[0] below would be out of range if nothing
        // was heard.
        ASSERT_EQ(heard.size(), 2u) << SDL_GetKeyName(sym);
        EXPECT_NE(heard[0].find(",-1,4)"), std::string::npos) << SDL_GetKeyName(sym);
        // A first number of 0 marks a special key, so its absence, together with key code -1
        // above, shows that the key came through as an ordinary one.
        EXPECT_EQ(heard[0].find("down(0,"), std::string::npos) << SDL_GetKeyName(sym);
    }
}

TEST_F(InputTest, KeyboardTellsItsListenersInOrderWhileActive) {
    RecordingListener second;
    keyboard().addListener(&second);
    EXPECT_EQ(type({press(SDLK_b, 0, 'b')}), Strings{"down(98,-1,0)"});
    // type() cleared and returned the first listener's log only; this one is read directly and
    // holds its single press since it was added.
    EXPECT_EQ(second.calls, Strings{"down(98,-1,0)"});

    keyboard().removeListener(&second);
    keyboard().removeListener(&second); // not registered any more: nothing happens
    // The second removal must not take out the fixture's own listener, which the checks below
    // still need.
    ASSERT_EQ(keyboard().listeners.size(), 1u);

    // The listener is still registered here, so the silence comes from the keyboard being disabled
    // and from nothing else.
    keyboard().setEnabled(false);
    EXPECT_TRUE(type({press(SDLK_b, 0, 'b'), release(SDLK_b)}).empty());
    // Enabled again before the listener is removed, so that the last silence can be put down to
    // the removal alone.
    keyboard().setEnabled(true);
    keyboard().removeListener(&listener);
    EXPECT_TRUE(type({press(SDLK_b, 0, 'b')}).empty());
}

TEST_F(InputTest, MouseMessagesReachMouseZero) {
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        Strings heard;
    };
    // The rows are one continuous story and can't be reordered. The second row is silent only
    // because the first left the pointer at 100,50, and the later rows stay at 11,21 so that no
    // move mixes with the wheel and button calls. A drag has to carry SDL_BUTTON_LMASK; the row
    // that moves to 11,21 with an empty mask is heard as a release.
    const Case cases[] = {
        {"a move", {motionEvent(100, 50)}, {"moved 0 100,50"}},
        {"the same position again is no move", {motionEvent(100, 50)}, {}},
        {"a press where the pointer is",
         {buttonEvent(true, SDL_BUTTON_LEFT, 100, 50)},
         {"down 0 0 1"}},
        {"a drag reports the move; the held button is no news",
         {motionEvent(120, 60, SDL_BUTTON_LMASK)},
         {"moved 0 120,60"}},
        {"a release that comes with a move reports both, the move first",
         {buttonEvent(false, SDL_BUTTON_LEFT, 130, 70)},
         {"moved 0 130,70", "up 0 0"}},
        {"a press that comes with a move reports both",
         {buttonEvent(true, SDL_BUTTON_LEFT, 10, 20)},
         {"moved 0 10,20", "down 0 0 1"}},
        {"a move whose button state changed reports both",
         {motionEvent(11, 21, 0)},
         {"moved 0 11,21", "up 0 0"}},
        {"the wheel: one notch is 120, away from the user positive; releases carry nothing",
         {buttonEvent(true, SDL_BUTTON_WHEELUP, 11, 21),
          buttonEvent(false, SDL_BUTTON_WHEELUP, 11, 21),
          buttonEvent(true, SDL_BUTTON_WHEELDOWN, 11, 21),
          buttonEvent(false, SDL_BUTTON_WHEELDOWN, 11, 21)},
         {"wheel 0 120", "wheel 0 -120"}},
        {"the right, middle and side buttons are not reported",
         {buttonEvent(true, SDL_BUTTON_RIGHT, 11, 21), buttonEvent(true, SDL_BUTTON_MIDDLE, 11, 21),
          buttonEvent(true, SDL_BUTTON_X1, 11, 21),
          motionEvent(11, 21, SDL_BUTTON_RMASK | SDL_BUTTON_MMASK),
          buttonEvent(false, SDL_BUTTON_RIGHT, 11, 21)},
         {}},
        {"a left press while the right button is held",
         {buttonEvent(true, SDL_BUTTON_RIGHT, 11, 21), buttonEvent(true, SDL_BUTTON_LEFT, 11, 21)},
         {"down 0 0 1"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pumpMouse(c.events), c.heard) << c.name;
    }
    // The state the last row leaves: the pointer at 11,21 and the left button pressed without a
    // release.
    EXPECT_EQ(mouse(0).position.x, 11.0f);
    EXPECT_EQ(mouse(0).position.y, 21.0f);
    EXPECT_TRUE(mouse(0).leftButtonDown);
    EXPECT_FALSE(mouse(0).rightButtonDown); // nothing sets the further flags
}

TEST_F(InputTest, MovesFarFromTheWindowAreIgnored) {
    // 968 x 726: x from -484 to 1452, y from -363 to 1089.
    struct Case {
        float x, y;
        bool near;
    };
    // The limits lie half a window beyond each edge, 968 / 2 = 484 and 726 / 2 = 363, and count as
    // near themselves. One coordinate outside is enough to be far: -485 fails although 1089 is
    // still allowed, while the corner 1452,-363 passes.
    const Case cases[] = {{-484.0f, 0.0f, true},     {-484.5f, 0.0f, false},
                          {1452.0f, 0.0f, true},     {1452.5f, 0.0f, false},
                          {0.0f, -363.0f, true},     {0.0f, -364.0f, false},
                          {0.0f, 1089.0f, true},     {0.0f, 1090.0f, false},
                          {-485.0f, 1089.0f, false}, {1452.0f, -363.0f, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(mouse(0).isNearScreen(c.x, c.y), c.near) << c.x << ", " << c.y;
    }
    // Odd sizes: the halves are whole pixels. 967 x 725: x from -483 to 1450, y to 1087.
    EXPECT_TRUE(Tarn::Mouse::isNearScreen(-483.0f, 0.0f, 967, 725));
    // 967 / 2 is 483 in whole pixels, so -484 is already outside; on the far side 967 + 483 =
    // 1450, and for the height 725 + 362 = 1087.
    EXPECT_FALSE(Tarn::Mouse::isNearScreen(-484.0f, 0.0f, 967, 725));
    EXPECT_TRUE(Tarn::Mouse::isNearScreen(1450.0f, 1087.0f, 967, 725));
    EXPECT_FALSE(Tarn::Mouse::isNearScreen(1451.0f, 0.0f, 967, 725));
    EXPECT_FALSE(Tarn::Mouse::isNearScreen(0.0f, 1088.0f, 967, 725));

    // Starts from a known position inside the window, then empties the log, so the checks below
    // see the far move alone.
    mouse(0).move(200.0f, 100.0f);
    mouseListener.calls.clear();
    // One pixel past the limit of -484: the position must stay as it was and the listener must
    // hear nothing.
    mouse(0).move(-485.0f, 100.0f);
    EXPECT_EQ(mouse(0).position.x, 200.0f);
    EXPECT_TRUE(mouseListener.calls.empty());
}

TEST_F(InputTest, MouseListenersAndConnection) {
    // Mouse 0 was connected by init, which told the game.
    EXPECT_EQ(game.calls, Strings{"mouse+0"});
    RecordingMouseListener always;
    mouse(0).alwaysListeners.push_back(&always);
    // Two notches away in one call: the delta is passed on whole, not split into steps of 120.
    mouse(0).wheel(-240);
    EXPECT_EQ(mouseListener.calls, Strings{"wheel 0 -240"});
    EXPECT_EQ(always.calls, Strings{"wheel 0 -240"});

    // An inactive mouse tells only the listeners that are always told.
    mouse(0).setEnabled(false);
    // Without arguments this is button 0 with one click, as the log shows. The mouse's own state
    // changes even while it is inactive; just the ordinary listeners are left out.
    mouse(0).buttonDown();
    EXPECT_TRUE(mouse(0).leftButtonDown);
    EXPECT_EQ(mouseListener.calls, Strings{"wheel 0 -240"});
    EXPECT_EQ(always.calls, (Strings{"wheel 0 -240", "down 0 0 1"}));
    mouse(0).setEnabled(true);

    mouse(0).setConnected(true); // no change: nothing told
    mouse(0).setConnected(false);
    // Each mouse reports its own connection, so mouse 2 can connect while mouse 0 is away.
    mouse(2).setConnected(true);
    EXPECT_EQ(game.calls, (Strings{"mouse+0", "mouse-0", "mouse+2"}));
    // The listener is a local of this test, and the mouse would otherwise keep a pointer to it
    // after it is gone.
    mouse(0).alwaysListeners.clear();
}

TEST_F(InputTest, TheSlashKeyIsMouseOnesButtonWhileTheMouseKeysAreOn) {
    RecordingMouseListener second;
    // Put in the list that is told even when the mouse is inactive, so the test doesn't depend on
    // whether mouse 1 is enabled.
    mouse(1).alwaysListeners.push_back(&second);

    // Off after init.
    EXPECT_FALSE(winEnv().areMouseKeysEnabled());
    type({press(SDLK_SLASH, 0, '/'), release(SDLK_SLASH)});
    EXPECT_TRUE(second.calls.empty());

    winEnv().setMouseKeysEnabled(true);
    // Two presses with no release between them are what a held, repeating key sends. The keyboard
    // passes on both; the mouse button is already down at the second and reports nothing new.
    const Strings heard = type({press(SDLK_SLASH, 0, '/'), press(SDLK_SLASH, 0, '/')});
    EXPECT_TRUE(mouse(1).leftButtonDown);
    EXPECT_EQ(second.calls, Strings{"down 1 0 1"});                // held: told once
    EXPECT_EQ(heard, (Strings{"down(47,-1,0)", "down(47,-1,0)"})); // the keyboard gets it too
    // The second release finds the button already up, so the log gains a single "up 1 0".
    type({release(SDLK_SLASH), release(SDLK_SLASH)});
    EXPECT_FALSE(mouse(1).leftButtonDown);
    EXPECT_EQ(second.calls, (Strings{"down 1 0 1", "up 1 0"}));
    EXPECT_FALSE(mouse(0).leftButtonDown);
    // Takes the local listener out before it goes out of scope.
    mouse(1).alwaysListeners.clear();
}

TEST_F(InputTest, GamePadsReadAsNotConnected) {
    Tarn::GamePad& pad = *winEnv().getGamePad(1);
    RecordingPadListener padListener;
    pad.listeners.push_back(&padListener);

    // A pad tells its listeners only while it is connected.
    pad.buttonDown(3);
    EXPECT_TRUE(pad.buttons[3]);
    EXPECT_TRUE(padListener.calls.empty());
    pad.setConnected(true);
    pad.buttonDown(0);
    pad.buttonDown(14); // no such button
    // The stick and trigger are given values other than zero so that the zeros read after the poll
    // show a real reset.
    pad.leftStick = TarnLib::Vector2(0.5f, -0.5f);
    pad.rightTrigger = 1.0f;
    EXPECT_EQ(padListener.calls, Strings{"down 1 0"});

    // The poll finds no pad: it reports the disconnection and releases everything.
    winEnv().pollGamePads();
    // "pad+1" comes from setConnected above and "pad-1" from the poll.
    EXPECT_EQ(game.calls, (Strings{"mouse+0", "pad+1", "pad-1"}));
    EXPECT_FALSE(pad.isConnected());
    for (bool button : pad.buttons) {
        EXPECT_FALSE(button);
    }
    EXPECT_EQ(pad.leftStick.x, 0.0f);
    EXPECT_EQ(pad.leftStick.y, 0.0f);
    EXPECT_EQ(pad.rightTrigger, 0.0f);
    EXPECT_EQ(padListener.calls, Strings{"down 1 0"}); // released while disconnected
    // The pad is already disconnected, so a second poll must not tell the game again: the log
    // stays at three entries.
    winEnv().pollGamePads();
    EXPECT_EQ(game.calls.size(), 3u);
    // The pad holds a pointer to a local listener, which has to go before the test returns.
    pad.listeners.clear();
}

} // namespace
