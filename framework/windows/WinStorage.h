#pragma once

#include "framework/Storage.h"

namespace Tarn {

class WinStorage : public Storage {};

} // namespace Tarn
