/*
 * Passes boundary sound requests, volume unchanged, to a SoundPlayer held by reference, which must
 * outlive this object.
 */
#include "game/GameBoundarySounds.h"

#include "toolkit/SoundPlayer.h"

void GameBoundarySounds::playRandomRollover(float volume) {
    tables_.playRandomRollover(volume);
}

void GameBoundarySounds::playRandomMumble(float volume) {
    tables_.playRandomMumble(volume);
}

void GameBoundarySounds::playRandomGleeShort(float volume) {
    tables_.playRandomGleeShort(volume);
}
