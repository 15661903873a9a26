#include "framework/windows/WinD3DInterface.h"

namespace Tarn {

WinD3DInterface::WinD3DInterface(Game* game, int width, int height, const std::string& caption,
                                 bool windowed, int refreshRate)
    : windowed_(windowed) {
    (void)game, (void)width, (void)height, (void)caption, (void)refreshRate;
}

} // namespace Tarn
