#pragma once

#include "framework/SoundPlayer.h"

namespace Tarn {

class WinSoundPlayer : public SoundPlayer {};

} // namespace Tarn
