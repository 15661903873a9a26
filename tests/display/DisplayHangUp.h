#pragma once

// Hangs up SDL's connections to the X display (its window's and the one it draws through): each
// socket is shut down, so that it reads as one whose server has closed its end, as when the
// server is killed or a remote session drops. Whether there was a connection to hang up.
// (Apart from the tests' files: Xlib's macros clash with googletest's names.)
namespace zeltest {

bool hangUpTheDisplay();

} // namespace zeltest
