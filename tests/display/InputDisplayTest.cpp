/*
 * Puts hand-made SDL events into the queue and checks what one pump makes of them. key() builds
 * the key events, pumpMessages() delivers them, and a listener on keyboard 0 writes each call down
 * as text, to be compared as one ordered list. The mouse is read directly afterwards, so its
 * checks also depend on that pump having run.
 */
#include "framework/Keyboard.h"
#include "framework/Mouse.h"
#include "framework/windows/WinD3DInterface.h"
#include "framework/windows/WinEnvironment.h"
#include "support/DisplayWindow.h"

#include <SDL.h>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Input through a real window: events in SDL's own queue reach the keyboard's listeners and
// mouse 0 through the event pump, and the window types characters and repeats held keys.

namespace {

using Tarn::winEnv;

class Listener : public Tarn::KeyboardListener {
public:
    void keyDown(int character, int keyCode, int modifiers) override {
        calls.push_back("down(" + std::to_string(character) + "," + std::to_string(keyCode) + "," +
                        std::to_string(modifiers) + ")");
    }
    void keyUp(int character, int keyCode, int modifiers) override {
        calls.push_back("up(" + std::to_string(character) + "," + std::to_string(keyCode) + "," +
                        std::to_string(modifiers) + ")");
    }
    std::vector<std::string> calls;
};

// The memset leaves the fields not set here, such as the scancode, at 0 instead of stack garbage.
// The state follows from the type, so the two can't disagree.
SDL_Event key(Uint8 type, SDLKey sym, int mod, Uint16 unicode) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = static_cast<SDLMod>(mod);
    event.key.keysym.unicode = unicode;
    return event;
}

TEST(InputDisplayTest, EventsInSdlsQueueReachTheListeners) {
    zeltest::DisplayWindow window;
    ASSERT_TRUE(window.open(640, 480, "input test"));

    // Typed characters arrive with their presses; held keys repeat at the default rate.
    EXPECT_EQ(SDL_EnableUNICODE(-1), 1);
    int delay = 0;
    int interval = 0;
    SDL_GetKeyRepeat(&delay, &interval);
    EXPECT_EQ(delay, SDL_DEFAULT_REPEAT_DELAY);
    EXPECT_EQ(interval, SDL_DEFAULT_REPEAT_INTERVAL);

    Listener listener;
    winEnv().getKeyboard(0)->addListener(&listener);
    winEnv().d3d()->pumpMessages(); // whatever the window manager sent first

    // Shift goes up before A does, and A's release carries neither a modifier nor a character.
    std::vector<SDL_Event> events = {
        key(SDL_KEYDOWN, SDLK_LSHIFT, 0, 0), key(SDL_KEYDOWN, SDLK_a, KMOD_LSHIFT, 'A'),
        key(SDL_KEYUP, SDLK_LSHIFT, 0, 0), key(SDL_KEYUP, SDLK_a, 0, 0),
        key(SDL_KEYDOWN, SDLK_a, 0, 'a')};
    SDL_Event motion;
    std::memset(&motion, 0, sizeof motion);
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 320;
    motion.motion.y = 240;
    events.push_back(motion);
    for (SDL_Event& event : events) {
        ASSERT_EQ(SDL_PushEvent(&event), 0) << SDL_GetError();
    }
    winEnv().d3d()->pumpMessages();

    // Shift's own press already reports modifier 2 although its event has 0. A's release reports
    // 65, the character of its press, although its event carries 0; the last press, without Shift,
    // gives 97.
    EXPECT_EQ(listener.calls,
              (std::vector<std::string>{"down(0,-253,2)", "down(65,-1,2)", "up(0,-253,0)",
                                        "up(65,-1,0)", "down(97,-1,0)"}));
    EXPECT_EQ(winEnv().getPrimaryMouse()->position.x, 320.0f);
    EXPECT_EQ(winEnv().getPrimaryMouse()->position.y, 240.0f);

    // The listener is a local, so it comes off the keyboard before it goes out of scope.
    winEnv().getKeyboard(0)->removeListener(&listener);
}

} // namespace
