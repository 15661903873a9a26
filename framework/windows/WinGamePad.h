/*
 * Gives the platform layer its own game pad type, with GamePad's constructors and behaviour
 * unchanged.
 */
#pragma once

#include "framework/GamePad.h"

namespace Tarn {

class WinGamePad : public GamePad {
public:
    using GamePad::GamePad;
};

} // namespace Tarn
