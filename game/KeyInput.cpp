#include "game/KeyInput.h"

#include "framework/Keyboard.h"
#include "toolkit/KeyState.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kNone = -1;

std::uint8_t& byteAt(KeyState& keys, int index) {
    return keys.bytes[static_cast<std::size_t>(index)];
}

// A press counts only when the key was released (or reset) since its last counted press.
void press(KeyState& keys, int held) {
    std::uint8_t& armed = byteAt(keys, held + KeyState::kArmedOffset);
    if (armed != 0) {
        byteAt(keys, held) = 1;
        armed = 0;
    }
}

void release(KeyState& keys, int held) {
    byteAt(keys, held) = 0;
    byteAt(keys, held + KeyState::kArmedOffset) = 1;
}

// The held byte of a special key, and the arrow-down byte of an arrow (kNone for the others).
struct SpecialKey {
    int held = kNone;
    int down = kNone;
};

SpecialKey specialKey(int keyCode) {
    switch (keyCode) {
    case Tarn::Keyboard::kEnter:
        return {KeyState::Return, kNone};
    case Tarn::Keyboard::kEscape:
        return {KeyState::Escape, kNone};
    case Tarn::Keyboard::kLeft:
        return {KeyState::Left, KeyState::LeftIsDown};
    case Tarn::Keyboard::kRight:
        return {KeyState::Right, KeyState::RightIsDown};
    case Tarn::Keyboard::kDown:
        return {KeyState::Down, KeyState::DownIsDown};
    case Tarn::Keyboard::kUp:
        return {KeyState::Up, KeyState::UpIsDown};
    default:
        return {};
    }
}

// The held byte of an upper-case letter that has one byte for both cases, else kNone.
int letterByte(int upper) {
    switch (upper) {
    case 'A':
        return KeyState::A;
    case 'B':
        return KeyState::B;
    case 'C':
        return KeyState::C;
    default:
        break;
    }
    if (upper >= 'P' && upper <= 'Z') {
        return KeyState::P + (upper - 'P');
    }
    return kNone;
}

// The held byte a pressed character sets: either case of a letter, d, l, D and L apart.
int pressedByte(int character) {
    switch (character) {
    case ' ':
        return KeyState::Space;
    case 'd':
        return KeyState::LowerD;
    case 'D':
        return KeyState::UpperD;
    case 'l':
        return KeyState::LowerL;
    case 'L':
        return KeyState::UpperL;
    default:
        break;
    }
    if (character >= 'a' && character <= 'z') {
        return letterByte(character - 'a' + 'A');
    }
    return letterByte(character);
}

} // namespace

void keyDownToState(KeyState& keys, int character, int keyCode) {
    const SpecialKey special = specialKey(keyCode);
    if (special.down != kNone) {
        byteAt(keys, special.down) = 1;
    }
    if (special.held != kNone) {
        press(keys, special.held);
    }
    const int held = pressedByte(character);
    if (held != kNone) {
        press(keys, held);
    }
}

void keyUpToState(KeyState& keys, int character, int keyCode) {
    const SpecialKey special = specialKey(keyCode);
    if (special.held != kNone) {
        release(keys, special.held);
    }
    if (special.down != kNone) {
        byteAt(keys, special.down) = 0;
    }
    // Releases come as virtual keys: upper-case letters only, D and L releasing both cases.
    if (character == ' ') {
        release(keys, KeyState::Space);
    } else if (character == 'D') {
        release(keys, KeyState::LowerD);
        release(keys, KeyState::UpperD);
    } else if (character == 'L') {
        release(keys, KeyState::LowerL);
        release(keys, KeyState::UpperL);
    } else {
        const int held = letterByte(character);
        if (held != kNone) {
            release(keys, held);
        }
    }
}
