#include "game/RunEnd.h"

#include "game/Console.h"
#include "game/Entry.h"
#include "game/KeyManager.h"
#include "game/Recovery.h"

#include <cstdlib>

int endRunStatus(KeyManager& keys, int status) {
    if (keys.writeAllRecords()) {
        return status;
    }
    keepForRecovery(keys.records());
    return kRecordsNotSavedStatus;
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
