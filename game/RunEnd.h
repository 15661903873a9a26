#pragma once

#include <string>
#include <vector>

class KeyManager;
class MileStone;

// How a run ends once its records may wait to be written: every end (the frame loop's, a fatal
// error's anywhere in the game) goes through here, so what waits is written, what still cannot
// be is named on the console ("  Not saved: ..."), and the exit status says so.

// Counts the visits the milestones hold in their worlds' files where those read now
// (MileStone::countHeldVisitsAtTheEnd; none without milestones), then writes every record that
// waits and names each one that cannot be written (KeyManager::writeAllRecords), both waiting for
// their drives kEndWaitsForRecords at most in all, and none once a second stop signal has come;
// names the plays still held ("  Not saved: 2 plays held for ..."); keeps what is not written and
// those plays on the local disk for the course staff (keepForRecovery, which names the folder on
// the console); answers the status the run ends with: the one given when every record is written
// and every play counted, kRecordsNotSavedStatus otherwise, whatever the end (a fatal error's 1
// included: the lost records are what the course staff must hear of). A second stop signal ends
// the process here, once the records are kept (stopSignalsRecordsKept).
int endRunStatus(KeyManager& keys, MileStone* milestones, int status);

// A run that cannot go on: its records first (endRunStatus with status 1; none without a key
// manager), so they are written before anything else can fail, then the lines on the console,
// then the wait for the player's key, and the process ends with that status. The milestones are
// the run's, once they are set up.
[[noreturn]] void endRunFatally(KeyManager* keys, const std::vector<std::string>& lines,
                                void (*waitForPlayer)(), MileStone* milestones = nullptr);
