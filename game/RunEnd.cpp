#include "game/RunEnd.h"

#include "game/Console.h"
#include "game/Entry.h"
#include "game/GameConstants.h"
#include "game/KeyManager.h"
#include "game/Recovery.h"
#include "game/StopSignals.h"

#include <chrono>
#include <cstdlib>

int endRunStatus(KeyManager& keys, int status) {
    const bool written = keys.writeAllRecords(
        std::chrono::steady_clock::now() + kEndWaitsForRecords, stopSignalledAgain);
    if (!written) {
        keepForRecovery(keys.records(), keys.getLogFolderDevice());
    }
    stopSignalsRecordsKept();
    return written ? status : kRecordsNotSavedStatus;
}

void endRunFatally(KeyManager* keys, const std::vector<std::string>& lines,
                   void (*waitForPlayer)()) {
    const int status = keys != nullptr ? endRunStatus(*keys, 1) : 1;
    for (const std::string& line : lines) {
        consoleLine(line);
    }
    if (waitForPlayer != nullptr) {
        waitForPlayer();
    }
    std::exit(status);
}
