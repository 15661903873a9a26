// The program entry: the game's own steps (game/Entry.h).
#include "game/Entry.h"

int main(int argc, char** argv) {
    return zelvaneMain(argc, argv);
}
