// The pilot modules' level file "lib/pilotLevels.txt" on any content, read by the modules' own
// reader (pilots/PilotLevels.c) for a world's names as a module's initItf reads it. A read
// answers the same for the same file, and a name that matches no line of any form answers
// nothing and leaves the value alone.
#include "fuzz/FuzzSupport.h"
#include "pilots/PilotLevels.h"

#include <cstddef>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zelfuzz::check(::chdir(zelfuzz::scratchFolder().c_str()) == 0,
                   "the working folder is the scratch folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zelfuzz::writeFile("pilotLevels.txt", data, size);
    const char* const names[] = {"Zag", "zag", "ZAG", "Zag1", "zag1"};
    int first = -12345;
    const int found = pilotLevelsFind("pilotLevels.txt", names, 5, &first);
    int again = -12345;
    zelfuzz::check(pilotLevelsFind("pilotLevels.txt", names, 5, &again) == found && again == first,
                   "a second read answers as the first");
    zelfuzz::check(found != 0 || first == -12345, "nothing found leaves the value alone");
    // A name longer than any line the reader takes matches nothing.
    char unmatched[PILOT_LEVELS_LINE + 2];
    for (std::size_t i = 0; i + 1 < sizeof unmatched; ++i) {
        unmatched[i] = 'n';
    }
    unmatched[sizeof unmatched - 1] = '\0';
    const char* const none[] = {unmatched, nullptr};
    int untouched = 7;
    zelfuzz::check(pilotLevelsFind("pilotLevels.txt", none, 2, &untouched) == 0 && untouched == 7,
                   "a name no line can hold matches nothing");
    return 0;
}
