/*
 * Turns SDL keyboard and mouse events into the window messages declared in the header. A key event
 * is first mapped to a Windows virtual key; that code then decides which modifier bit a press adds
 * and, through the special-key table, whether the press may carry a character. No state is kept
 * here between events: a mouse message is built on the previous one, which the caller has to pass
 * back in. Keys and buttons without a mapping still give a message, with virtual key 0 or with the
 * button states unchanged.
 */
#include "framework/windows/WinInput.h"

#include "framework/Keyboard.h"

namespace Tarn {

namespace {

// One notch of the wheel.
constexpr int kWheelNotch = 120;

// The virtual-key codes of the special keys, in the order of their key codes from -256 up.
constexpr int kSpecialVirtualKeys[] = {8,   9,   13,  16,  17,  19,  27,  35,  36,
                                       37,  38,  39,  40,  45,  46,  112, 113, 114,
                                       115, 116, 117, 118, 119, 120, 121, 122, 123};
// This checks the count only. The order matters just as much, since keyCodeOf derives a code from
// an entry's position: swapping two entries would still compile but exchange their key codes.
static_assert(sizeof kSpecialVirtualKeys / sizeof kSpecialVirtualKeys[0] ==
                  Keyboard::kF12 - Keyboard::kBackspace + 1,
              "one virtual key per special key code");

constexpr int kVkBackspace = 8;
constexpr int kVkTab = 9;
constexpr int kVkEnter = 13;
constexpr int kVkShift = 16;
constexpr int kVkCtrl = 17;
// Alt is absent from the special-key table, so keyCodeOf answers kOrdinaryKey for it, unlike Shift
// and Ctrl.
constexpr int kVkAlt = 18;
constexpr int kVkEscape = 27;

// The US-layout virtual keys of the printable ASCII keys that are neither letters nor digits;
// a shifted symbol has the code of the key it is on.
int punctuationKey(int character) {
    // The digits' virtual keys equal their ASCII codes, so a shifted digit symbol can answer with
    // the digit's character: '!' gives '1', which is 49.
    switch (character) {
    case ' ':
        return 32;
    case ';':
    case ':':
        return 186;
    case '=':
    case '+':
        return 187;
    case ',':
    case '<':
        return 188;
    case '-':
    case '_':
        return 189;
    case '.':
    case '>':
        return 190;
    case '/':
    case '?':
        return 191;
    case '`':
    case '~':
        return 192;
    case '[':
    case '{':
        return 219;
    case '\\':
    case '|':
        return 220;
    case ']':
    case '}':
        return 221;
    case '\'':
    case '"':
        return 222;
    case '!':
        return '1';
    case '@':
        return '2';
    case '#':
        return '3';
    case '$':
        return '4';
    case '%':
        return '5';
    case '^':
        return '6';
    case '&':
        return '7';
    case '*':
        return '8';
    case '(':
        return '9';
    case ')':
        return '0';
    default:
        return 0;
    }
}

} // namespace

int virtualKeyOf(SDLKey key) {
    const int k = static_cast<int>(key);
    // SDL numbers letter keys by their lowercase ASCII codes while Windows uses the uppercase
    // ones: SDLK_c (99) becomes 'A' + 2 = 67.
    if (k >= SDLK_a && k <= SDLK_z) {
        return 'A' + (k - SDLK_a);
    }
    if (k >= SDLK_0 && k <= SDLK_9) {
        return k;
    }
    // Keypad digits keep codes of their own, apart from the main row: keypad 5 gives 96 + 5 = 101,
    // the main 5 gives 53.
    if (k >= SDLK_KP0 && k <= SDLK_KP9) {
        return 96 + (k - SDLK_KP0);
    }
    if (k >= SDLK_F1 && k <= SDLK_F15) {
        return 112 + (k - SDLK_F1);
    }
    switch (key) {
    case SDLK_BACKSPACE:
        return kVkBackspace;
    case SDLK_TAB:
        return kVkTab;
    case SDLK_CLEAR:
        return 12;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return kVkEnter;
    case SDLK_PAUSE:
        return 19;
    case SDLK_ESCAPE:
        return kVkEscape;
    case SDLK_DELETE:
        return 46;
    case SDLK_KP_PERIOD:
        return 110;
    case SDLK_KP_DIVIDE:
        return 111;
    case SDLK_KP_MULTIPLY:
        return 106;
    case SDLK_KP_MINUS:
        return 109;
    case SDLK_KP_PLUS:
        return 107;
    case SDLK_KP_EQUALS:
        return 187;
    case SDLK_UP:
        return 38;
    case SDLK_DOWN:
        return 40;
    case SDLK_RIGHT:
        return 39;
    case SDLK_LEFT:
        return 37;
    case SDLK_INSERT:
        return 45;
    case SDLK_HOME:
        return 36;
    case SDLK_END:
        return 35;
    case SDLK_PAGEUP:
        return 33;
    case SDLK_PAGEDOWN:
        return 34;
    case SDLK_NUMLOCK:
        return 144;
    case SDLK_CAPSLOCK:
        return 20;
    case SDLK_SCROLLOCK:
        return 145;
    // Left and right keys share one code, so translateKey has to test only one value per modifier.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return kVkShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return kVkCtrl;
    case SDLK_LALT:
    case SDLK_RALT:
        return kVkAlt;
    case SDLK_LSUPER:
    case SDLK_LMETA:
        return 91;
    case SDLK_RSUPER:
    case SDLK_RMETA:
        return 92;
    case SDLK_MENU:
        return 93;
    case SDLK_HELP:
        return 47;
    case SDLK_PRINT:
    case SDLK_SYSREQ:
        return 44;
    case SDLK_BREAK:
        return 3;
    default:
        break;
    }
    // Only ASCII key values are looked up as punctuation; a key above that range which no case
    // matched has no virtual key and gives 0.
    return k < 128 ? punctuationKey(k) : 0;
}

// Walks the table and the key codes in step. For Enter (13), the third entry, the code has been
// raised twice: -256 + 2 = -254.
int keyCodeOf(int virtualKey) {
    int code = Keyboard::kBackspace;
    for (int special : kSpecialVirtualKeys) {
        if (special == virtualKey) {
            return code;
        }
        ++code;
    }
    return Keyboard::kOrdinaryKey;
}

KeyMessage translateKey(const SDL_KeyboardEvent& key) {
    KeyMessage message;
    message.virtualKey = virtualKeyOf(key.keysym.sym);
    message.down = key.type == SDL_KEYDOWN;
    int modifiers = key.keysym.mod;
    if (message.down) {
        // Adding the left bit is enough whichever side was pressed, because the KMOD_ masks tested
        // below cover both sides. A release adds nothing, so with the other Shift still held its
        // bit keeps shift true.
        switch (message.virtualKey) {
        case kVkShift:
            modifiers |= KMOD_LSHIFT;
            break;
        case kVkCtrl:
            modifiers |= KMOD_LCTRL;
            break;
        case kVkAlt:
            modifiers |= KMOD_LALT;
            break;
        default:
            break;
        }
    }
    message.alt = (modifiers & KMOD_ALT) != 0;
    message.shift = (modifiers & KMOD_SHIFT) != 0;
    message.ctrl = (modifiers & KMOD_CTRL) != 0;
    if (message.down) {
        const bool special = keyCodeOf(message.virtualKey) != Keyboard::kOrdinaryKey;
        const bool typesItself = message.virtualKey == kVkBackspace ||
                                 message.virtualKey == kVkTab || message.virtualKey == kVkEnter ||
                                 message.virtualKey == kVkEscape;
        // The letter A (65) is not in the table and passes its character on; an arrow key is, so
        // its character stays 0. SDL fills in the unicode field only while its Unicode translation
        // is enabled.
        if (!special || typesItself) {
            message.character = key.keysym.unicode;
        }
    }
    return message;
}

MouseMessage translateMouse(const SDL_Event& event, const MouseMessage& previous) {
    MouseMessage message = previous;
    // The wheel's turn belongs to one event, unlike the buttons and the position; copied from the
    // previous message, a notch would be counted again at the next movement.
    message.wheelDelta = 0;
    switch (event.type) {
    // A motion event carries the state of all the buttons, so every flag is set afresh and nothing
    // from the previous message survives.
    case SDL_MOUSEMOTION:
        message.x = event.motion.x;
        message.y = event.motion.y;
        message.left = (event.motion.state & SDL_BUTTON_LMASK) != 0;
        message.middle = (event.motion.state & SDL_BUTTON_MMASK) != 0;
        message.right = (event.motion.state & SDL_BUTTON_RMASK) != 0;
        message.side1 = (event.motion.state & SDL_BUTTON_X1MASK) != 0;
        message.side2 = (event.motion.state & SDL_BUTTON_X2MASK) != 0;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        message.x = event.button.x;
        message.y = event.button.y;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        // A button event names one button only, so the others keep their previous state: with left
        // held, pressing right leaves both true.
        switch (event.button.button) {
        case SDL_BUTTON_LEFT:
            message.left = down;
            break;
        case SDL_BUTTON_MIDDLE:
            message.middle = down;
            break;
        case SDL_BUTTON_RIGHT:
            message.right = down;
            break;
        case SDL_BUTTON_X1:
            message.side1 = down;
            break;
        case SDL_BUTTON_X2:
            message.side2 = down;
            break;
        case SDL_BUTTON_WHEELUP:
            message.wheelDelta = down ? kWheelNotch : 0;
            break;
        case SDL_BUTTON_WHEELDOWN:
            message.wheelDelta = down ? -kWheelNotch : 0;
            break;
        default:
            break;
        }
        break;
    }
    // Any other event repeats the previous buttons and position, with no wheel turn.
    default:
        break;
    }
    return message;
}

} // namespace Tarn
