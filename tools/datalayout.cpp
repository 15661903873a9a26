// Lays out a data folder ("zelNoDelete/"): its label, the default settings and the empty
// subfolders, each only where it is missing. The build runs it on the staged data folder and the
// installation on the installed one, so a player's own settings are never overwritten.
#include "game/DataFolder.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: datalayout FOLDER\n");
        return 2;
    }
    std::string error;
    if (!layOutDataFolder(argv[1], error)) {
        std::fprintf(stderr, "datalayout: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
