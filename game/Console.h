#pragma once

#include <string>

// The game's console: every message is one line on standard output, flushed at once, so the
// lines of the program and of the framework's log keep their order. Any thread may write: each
// line comes whole.
void consoleLine(const std::string& text);

// Waits for the player to press Enter: reads one character from standard input. The end of the
// input counts as the key, so nothing hangs when the game runs without a console.
void waitForKey();

// Tells the player the program cannot go on ("Hit enter to quit."), waits for the key and ends
// the process with exit code 1.
[[noreturn]] void quitPrompt();
