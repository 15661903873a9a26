// Espoo's level stages (coaching texts, tokens, bar layouts, the laser's aim, view moves) and
// its scripted effects (lasers, fireworks, pumps, zapper switches, the bungee, the stations).
#include "game/Zelvane.h"
#include "worlds/wTarzan.h"
#include "worlds/wTarzanRun.h"

void Zelvane::wTarzanUpdateStages() {}

void Zelvane::wTarzanUpdateEffects() {}
