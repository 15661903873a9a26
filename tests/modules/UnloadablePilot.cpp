// A student's pilot module in C++ that the system's loader keeps for the process's life and that
// lacks its entry points: written without extern "C" (and without the module header's
// prototypes), its initItf, updateItf and destroyItf are exported under C++'s mangled names, so
// the game finds none of them and closes it. It keeps its calls in an inline function's static
// std::map: built by GCC without optimisation, such a static is a unique symbol, and the loader
// never unloads a library that has one. The build links it with -z nodelete, which has that
// effect under any compiler. A module the game refused this way still answers to the name it was
// loaded under.
#include <map>
#include <string>

namespace {

inline std::map<std::string, int>& calls() {
    static std::map<std::string, int> counted;
    return counted;
}

} // namespace

__attribute__((visibility("default"))) void initItf(void*) {
    ++calls()["initItf"];
}

__attribute__((visibility("default"))) void updateItf() {
    ++calls()["updateItf"];
}

__attribute__((visibility("default"))) void destroyItf() {
    ++calls()["destroyItf"];
}
