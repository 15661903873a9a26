/*
 * Settles a run's unsaved records before the process ends. Both functions pass through
 * endRunStatus, whose result becomes the exit status; the fatal one then prints its lines, waits
 * and exits.
 */
#include "game/RunEnd.h"

#include "game/Console.h"
#include "game/Entry.h"
#include "game/GameConstants.h"
#include "game/KeyManager.h"
#include "game/MileStone.h"
#include "game/Recovery.h"
#include "game/StopSignals.h"

#include <chrono>
#include <cstdlib>

int endRunStatus(KeyManager& keys, MileStone* milestones, int status) {
    // One deadline for the end's drive work: the held visits' reads, then the records' writes
    // (those visits' files among them).
    const auto until = std::chrono::steady_clock::now() + kEndWaitsForRecords;
    if (milestones != nullptr) {
        milestones->countHeldVisitsAtTheEnd(until, stopSignalledAgain);
    }
    const bool written = keys.writeAllRecords(until, stopSignalledAgain);
    // Asked only after the count and the write above, so visits counted by then are not reported
    // as lost.
    const std::vector<HeldPlays> held =
        milestones != nullptr ? milestones->heldPlays() : std::vector<HeldPlays>{};
    // With written true the held plays are the only loss, so this headline gives their reason,
    // taken from the first entry.
    if (written && !held.empty()) {
        consoleLine("Your records could not be saved: " + held.front().why +
                    ". Tell your course staff.");
    }
    for (const HeldPlays& plays : held) {
        consoleLine("  Not saved: " + std::to_string(plays.plays) +
                    (plays.plays == 1 ? " play" : " plays") + " held for " + plays.path + " (" +
                    plays.why + ")");
    }
    if (!written || !held.empty()) {
        keepForRecovery(keys.records(), keys.getLogFolderDevice(), held);
    }
    stopSignalsRecordsKept();
    // A status of 0 with every record written but one play still held ends as
    // kRecordsNotSavedStatus.
    return written && held.empty() ? status : kRecordsNotSavedStatus;
}

void endRunFatally(KeyManager* keys, const std::vector<std::string>& lines, void (*waitForPlayer)(),
                   MileStone* milestones) {
    // Without a key manager the milestones go unused and the status is 1.
    const int status = keys != nullptr ? endRunStatus(*keys, milestones, 1) : 1;
    for (const std::string& line : lines) {
        consoleLine(line);
    }
    if (waitForPlayer != nullptr) {
        waitForPlayer();
    }
    std::exit(status);
}
