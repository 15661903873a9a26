#include "game/Console.h"

#include <cstdio>
#include <cstdlib>

void consoleLine(const std::string& text) {
    // Whole, whatever other threads write meanwhile (the records' writer says its own lines).
    ::flockfile(stdout);
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    ::funlockfile(stdout);
}

void waitForKey() {
    // getchar answers EOF at the end of the input, which ends the wait as a key would.
    (void)std::getchar();
}

void quitPrompt() {
    consoleLine("Hit enter to quit.");
    waitForKey();
    std::exit(1);
}
