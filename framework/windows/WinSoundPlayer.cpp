/*
 * Plays sounds through the engine, at most one current instance per sound, kept in the sound
 * itself. Sequences and fades are lists that move on only in update, which therefore has to be
 * called regularly. Both go through the same play, stop and setVolume that callers use. isPlaying
 * is the shared test for a live instance and also releases one that has finished.
 */
#include "framework/windows/WinSoundPlayer.h"

#include "framework/Environment.h"
#include "framework/windows/WinSound.h"

#include <algorithm>

namespace Tarn {

WinSoundPlayer::WinSoundPlayer() : WinSoundPlayer(platform::createSoundEngine()) {}

WinSoundPlayer::WinSoundPlayer(std::unique_ptr<platform::SoundEngine> engine)
    : engine_(std::move(engine)) {}

WinSoundPlayer::~WinSoundPlayer() = default;

// Does nothing without an engine, a sound or a source. If the engine gives no new instance, the
// previous one is still ended and the sound is left without any.
void WinSoundPlayer::play(Sound* sound, float volume, bool loop) {
    auto* winSound = static_cast<WinSound*>(sound);
    if (engine_ == nullptr || winSound == nullptr || winSound->getSource() == nullptr) {
        return;
    }
    const platform::SoundInstance fresh = engine_->play(winSound->getSource(), loop);
    // One instance per sound: playing it again ends the one before.
    if (winSound->currentInstance) {
        engine_->stop(winSound->currentInstance);
        engine_->release(winSound->currentInstance);
    }
    winSound->currentInstance = fresh;
    if (fresh) {
        // The volume is set before the instance is unpaused, so a fade in, which starts at 0,
        // isn't heard at another volume first.
        engine_->setVolume(fresh, volume);
        engine_->unpause(fresh);
    }
}

void WinSoundPlayer::playSequence(const std::vector<Sound*>& sounds, bool loop) {
    if (sounds.empty()) {
        return;
    }
    Sequence sequence{{}, loop};
    for (Sound* sound : sounds) {
        sequence.sounds.push_back(static_cast<WinSound*>(sound));
    }
    sequences_.push_back(std::move(sequence));
    // The head is played without looping even in a looping sequence, since updateSequences waits
    // for it to finish before moving on.
    play(sounds.front(), 1.0f, false);
}

// One match removes the whole sequence, wherever in it the sound stands.
void WinSoundPlayer::dropSequencesHolding(WinSound* sound) {
    std::erase_if(sequences_, [sound](const Sequence& sequence) {
        return std::find(sequence.sounds.begin(), sequence.sounds.end(), sound) !=
               sequence.sounds.end();
    });
}

void WinSoundPlayer::stop(Sound* sound) {
    auto* winSound = static_cast<WinSound*>(sound);
    if (winSound == nullptr) {
        return;
    }
    // Done even when the sound isn't playing, as it may still be waiting in a sequence.
    dropSequencesHolding(winSound);
    // A true answer guarantees an engine and a current instance, so neither is checked again.
    if (isPlaying(winSound)) {
        engine_->stop(winSound->currentInstance);
        engine_->release(winSound->currentInstance);
        winSound->currentInstance = {};
    }
}

void WinSoundPlayer::stopAll() {
    // Left in place, the sequences would find their heads finished at the next update and start
    // the following sounds.
    sequences_.clear();
    if (engine_ != nullptr) {
        engine_->stopAll();
    }
}

void WinSoundPlayer::setVolume(Sound* sound, float volume) {
    auto* winSound = static_cast<WinSound*>(sound);
    if (engine_ != nullptr && winSound != nullptr && winSound->currentInstance) {
        engine_->setVolume(winSound->currentInstance, volume);
    }
}

void WinSoundPlayer::setMasterVolume(float volume) {
    if (engine_ != nullptr) {
        engine_->setMasterVolume(volume);
    }
}

float WinSoundPlayer::getMasterVolume() {
    return engine_ == nullptr ? 0.0f : engine_->getMasterVolume();
}

void WinSoundPlayer::fadeIn(Sound* sound, float seconds, bool loop) {
    auto* winSound = static_cast<WinSound*>(sound);
    if (winSound == nullptr) {
        return;
    }
    // The four values live in the sound, so a new fade replaces those of one still running.
    winSound->fadeStart = env().getTime();
    winSound->fadeDuration = seconds;
    winSound->fadeStartVolume = 0.0f;
    winSound->fadeEndVolume = 1.0f;
    play(winSound, 0.0f, loop);
    fades_.push_back(winSound);
}

void WinSoundPlayer::fadeOut(Sound* sound, float seconds) {
    auto* winSound = static_cast<WinSound*>(sound);
    if (!isPlaying(winSound)) {
        return;
    }
    winSound->fadeStart = env().getTime();
    winSound->fadeDuration = seconds;
    // Starting from the present volume avoids a jump: a fade in interrupted at 0.4 fades out from
    // 0.4.
    winSound->fadeStartVolume = engine_->getVolume(winSound->currentInstance);
    winSound->fadeEndVolume = 0.0f;
    fades_.push_back(winSound);
}

void WinSoundPlayer::update() {
    if (engine_ != nullptr) {
        engine_->update();
    }
    updateSequences();
    updateFades();
}

void WinSoundPlayer::updateSequences() {
    // Runs backwards, so erasing entry i doesn't shift the entries still to be visited.
    for (std::size_t i = sequences_.size(); i-- > 0;) {
        Sequence& sequence = sequences_[i];
        // front() is valid because playSequence refuses an empty list and an emptied sequence is
        // erased below. A null head, or one that couldn't start, counts as not playing and is
        // stepped over, one per update.
        if (isPlaying(sequence.sounds.front())) {
            continue;
        }
        // With A, B, C and loop set, A's end starts B once; B's end leaves C alone, which then
        // loops.
        sequence.sounds.erase(sequence.sounds.begin());
        if (sequence.sounds.empty()) {
            sequences_.erase(sequences_.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (sequence.sounds.size() == 1 && sequence.loop) {
            // The last sound loops on by itself; the sequence is done.
            WinSound* last = sequence.sounds.front();
            // Erasing ends the life of the sequence reference, which is why the sound was fetched
            // before.
            sequences_.erase(sequences_.begin() + static_cast<std::ptrdiff_t>(i));
            play(last, 1.0f, true);
        } else {
            play(sequence.sounds.front(), 1.0f, false);
        }
    }
}

void WinSoundPlayer::updateFades() {
    const float now = env().getTime();
    for (std::size_t i = fades_.size(); i-- > 0;) {
        WinSound* sound = fades_[i];
        // A fade of no time (t not a number at once) or of a negative time ends at once.
        const float t = (now - sound->fadeStart) / sound->fadeDuration;
        const bool running = sound->fadeDuration > 0.0f && t < 1.0f;
        if (running) {
            setVolume(sound,
                      sound->fadeStartVolume + (sound->fadeEndVolume - sound->fadeStartVolume) * t);
            continue;
        }
        fades_.erase(fades_.begin() + static_cast<std::ptrdiff_t>(i));
        // Sets the exact end value, since the last running step usually falls short of it.
        setVolume(sound, sound->fadeEndVolume);
        // The exact comparison works because fadeOut stores a literal 0; a finished fade in ends
        // at 1 and plays on.
        if (sound->fadeEndVolume == 0.0f) {
            stop(sound);
        }
    }
}

bool WinSoundPlayer::isPlaying(Sound* sound) {
    auto* winSound = static_cast<WinSound*>(sound);
    if (engine_ == nullptr || winSound == nullptr || !winSound->currentInstance) {
        return false;
    }
    if (engine_->isFinished(winSound->currentInstance)) {
        // An instance that ended by itself or by stopAll is let go here.
        engine_->release(winSound->currentInstance);
        winSound->currentInstance = {};
        return false;
    }
    return true;
}

} // namespace Tarn
