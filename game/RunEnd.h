#pragma once

#include <string>
#include <vector>

class KeyManager;

// How a run ends once its records may wait to be written: every end (the frame loop's, a fatal
// error's anywhere in the game) goes through here, so what waits is written, what still cannot
// be is named on the console ("  Not saved: ..."), and the exit status says so.

// Writes every record that waits and names each one that cannot be written
// (KeyManager::writeAllRecords), waiting for their drives kEndWaitsForRecords at most, and none
// once a second stop signal has come; keeps those on the local disk for the course staff
// (keepForRecovery, which names the folder on the console); answers the status the run ends with:
// the one given when every record is written, kRecordsNotSavedStatus when some are lost, whatever
// the end (a fatal error's 1 included: the lost records are what the course staff must hear of).
// A second stop signal ends the process here, once the records are kept
// (stopSignalsRecordsKept).
int endRunStatus(KeyManager& keys, int status);

// A run that cannot go on: its records first (endRunStatus with status 1; none without a key
// manager), so they are written before anything else can fail, then the lines on the console,
// then the wait for the player's key, and the process ends with that status.
[[noreturn]] void endRunFatally(KeyManager* keys, const std::vector<std::string>& lines,
                                void (*waitForPlayer)());
