/*
 * Turns craft sound requests into calls on the shared sound tables. The playing mark lives in the
 * tables, not here, so every craft served by the same tables sees one thrust loop and one state of
 * it.
 */
#include "physics/GameCraftSounds.h"

#include "framework/SoundPlayer.h"
#include "toolkit/SoundPlayer.h"

bool GameCraftSounds::thrustEnabled() {
    return tables_.thrustOn;
}

bool GameCraftSounds::thrustLoopPlaying() {
    return tables_.thrustLoopPlaying;
}

void GameCraftSounds::startThrustLoop() {
    if (tables_.player != nullptr && tables_.thrustLoop != nullptr) {
        tables_.player->play(tables_.thrustLoop, 1.0f, true);
        // Set only once play has been called: without a player or a loop the mark is left as it
        // was.
        tables_.thrustLoopPlaying = true;
    }
}

void GameCraftSounds::setThrustLoopVolume(float volume) {
    if (tables_.player != nullptr && tables_.thrustLoop != nullptr) {
        tables_.player->setVolume(tables_.thrustLoop, volume);
    }
}

void GameCraftSounds::stopThrustLoop() {
    if (tables_.player != nullptr && tables_.thrustLoop != nullptr) {
        tables_.player->stop(tables_.thrustLoop);
    }
    // Cleared outside the check, so a stop leaves the mark false even when there is no player.
    tables_.thrustLoopPlaying = false;
}

void GameCraftSounds::playRandomDeath(float volume) {
    tables_.playRandomDeath(volume);
}

void GameCraftSounds::playRandomBreak(float volume) {
    tables_.playRandomBreak(volume);
}

void GameCraftSounds::playRandomRollover(float volume) {
    tables_.playRandomRollover(volume);
}

void GameCraftSounds::playRandomGleeLong(float volume) {
    tables_.playRandomGleeLong(volume);
}

void GameCraftSounds::playRandomGroan(float volume) {
    tables_.playRandomGroan(volume);
}
