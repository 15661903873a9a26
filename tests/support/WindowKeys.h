#pragma once

// A key pressed, held a moment and let go at the windows on an X display, as a player types at
// the game's window, and the captions a player reads there: the key events sent to each window
// shown on the display whose keys a program asks for. For a program of its own process (ProgramRun
// with a display), whose window no test code can reach. (Apart from the tests' files: Xlib's macros
// clash with googletest's names.)
#include <string>
#include <vector>

namespace zeltest {

// key: the key's X name ("Escape", "q"). Whether the display was reached and a window shown there
// was sent the key.
bool tapKeyAtWindows(const std::string& display, const std::string& key);

// The captions (window names) of the windows shown on the display; none when it cannot be
// reached.
std::vector<std::string> windowCaptions(const std::string& display);

// Asks each window shown on the display whose caption holds the text to close, as a window
// manager's close button does (WM_DELETE_WINDOW); whether one was asked.
bool closeWindowsAt(const std::string& display, const std::string& caption);

} // namespace zeltest
