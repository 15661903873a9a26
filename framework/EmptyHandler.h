#pragma once

namespace Tarn {

class Graphics;

// A shared handler that does nothing with its one argument, for tables that need a function in
// a slot whose work is done elsewhere (a world's overlay drawn by its own draw step).
void emptyHandler(Graphics& graphics);

} // namespace Tarn
