#include "framework/windows/WinSound.h"

#include "framework/Environment.h"
#include "framework/ResourceLoader.h"
#include "framework/SoundPlayer.h"

namespace Tarn {

bool WinSound::load(bool all) {
    if (!all) {
        return true;
    }
    return getLoader() != nullptr && getLoader()->loadSound(this);
}

void WinSound::unload(bool all) {
    if (!all) {
        return;
    }
    if (currentInstance) {
        if (SoundPlayer* player = env().getSoundPlayer()) {
            player->stop(this);
        }
    }
    // Without a player (or with one that found it finished) the instance is still ours.
    if (currentInstance && engine_ != nullptr) {
        engine_->stop(currentInstance);
        engine_->release(currentInstance);
    }
    currentInstance = {};
    if (source_ != nullptr && engine_ != nullptr) {
        engine_->removeSource(source_);
    }
    source_ = nullptr;
}

} // namespace Tarn
