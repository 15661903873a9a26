#pragma once

struct KeyState;

// The game's keyboard listener in two plain functions over the key-state record, as the
// keyboard delivers keys (framework/Keyboard.h): a special key by its key code with character
// 0, a plain key pressed alone as its typed character (either case), and every release, or a
// press with a modifier held, as its virtual key (upper-case letters, a blank for Space).
//
// A press sets a key's held byte only while its armed byte is set, and clears the armed byte;
// a release clears the held byte and sets the armed byte again. So a key that repeats while
// held counts once, and a reader that consumed the press (cleared the held byte) sees nothing
// more until the key has been released. The four arrow-down bytes follow the arrows directly:
// every press sets them, repeats included, and the release clears them.
//
// Lower-case d and l and their capitals (typed with Shift or another modifier) have bytes of
// their own; a release of D or L clears both. Modifiers play no part. Characters the game does
// not use (digits, punctuation, the 13 and 27 that follow Return and Escape, anything outside
// 0..127) change nothing.
void keyDownToState(KeyState& keys, int character, int keyCode);
void keyUpToState(KeyState& keys, int character, int keyCode);
