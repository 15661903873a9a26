// Flies a craft model file without a window: loads the enciphered craft (and a boundary), steps
// it at a fixed step under the gravity given, with command reals and switch bytes held as given,
// and prints the flight as CSV, one row per interval.
//
//   craftsim --craft FILE.ttm [--boundary FILE.bnd] [--gravity G] [--dt S] [--time T]
//            [--every S] [--seed N] [--place X,Y[,ANGLE]] [--set CHANNEL=VALUE ...]
//            [--switch CHANNEL=BYTE ...]
//
// Columns: t, then x, y, vx, vy of every mass (m, m/s), then the kinetic and the potential
// energy (J) of the active masses, heights measured from y = 0. Only the CSV goes to standard
// output; what the game's code prints goes to standard error with --verbose, and nowhere
// without it. A file that does not load gives the reader's message and status 1, without
// waiting for a key; bad arguments give the usage and status 2, and so does a flight whose
// values stop being finite (the time and the mass are named, no such row is printed). A file
// that cannot be read is named with the cause (a folder, an empty file, the system's reason);
// an unknown option, and an option whose value is missing, are named before the usage.
// --help prints the usage.
#include "physics/BoundaryDef.h"
#include "physics/PilotItfBlock.h"
#include "physics/TinkerToy.h"
#include "toolkit/Random.h"
#include "toolkit/ViewManager.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* usage =
    "usage: craftsim --craft FILE.ttm [--boundary FILE.bnd] [--gravity G] [--dt S] [--time T]\n"
    "                [--every S] [--seed N] [--place X,Y[,ANGLE]] [--set CHANNEL=VALUE ...]\n"
    "                [--switch CHANNEL=BYTE ...] [--verbose]\n"
    "       craftsim --help\n"
    "  --gravity G   acceleration along y in m/s^2, negative pulls down (default -9.81)\n"
    "  --dt S        the fixed step in seconds (default 0.005)\n"
    "  --time T      seconds to fly (default 10)\n"
    "  --every S     seconds between rows, rounded to whole steps (default 0.1)\n"
    "  --seed N      the generator restarts from N for the file's random values (default 1)\n"
    "  --place X,Y[,ANGLE]  where the reader places the craft (default 0,0,0)\n"
    "  --set C=V     command real C (0..127) held at V\n"
    "  --switch C=B  command byte C (0..127) held at B (0..255), e.g. to close a grip slot\n"
    "  --verbose     the game's own diagnostics on standard error\n";

struct Options {
    std::string craft;
    std::string boundary;
    double gravity = -9.81;
    double dt = 0.005;
    double time = 10.0;
    double every = 0.1;
    long seed = 1;
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
    std::vector<std::pair<int, double>> commands;
    std::vector<std::pair<int, int>> switches;
    bool verbose = false;
    bool help = false;
};

bool parseReal(std::string_view text, double& value) {
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    value = std::strtod(copy.c_str(), &end);
    return !copy.empty() && end == copy.c_str() + copy.size() && errno == 0 && std::isfinite(value);
}

bool parseInt(std::string_view text, long low, long high, long& value) {
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    value = std::strtol(copy.c_str(), &end, 10);
    return !copy.empty() && end == copy.c_str() + copy.size() && errno == 0 && value >= low &&
           value <= high;
}

// "CHANNEL=VALUE" with a channel of the pilot block.
bool parseAssignment(std::string_view text, int& channel, std::string_view& value) {
    const std::size_t equals = text.find('=');
    long parsed = 0;
    if (equals == std::string_view::npos ||
        !parseInt(text.substr(0, equals), 0, PilotItfBlock::nCommands - 1, parsed)) {
        return false;
    }
    channel = static_cast<int>(parsed);
    value = text.substr(equals + 1);
    return true;
}

bool parsePlace(std::string_view text, Options& options) {
    std::vector<double> numbers;
    while (true) {
        const std::size_t comma = text.find(',');
        double value = 0.0;
        if (!parseReal(text.substr(0, comma), value)) {
            return false;
        }
        numbers.push_back(value);
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    if (numbers.size() < 2 || numbers.size() > 3) {
        return false;
    }
    options.x = numbers[0];
    options.y = numbers[1];
    options.angle = numbers.size() == 3 ? numbers[2] : 0.0;
    return true;
}

// The options that take a value.
constexpr std::string_view kValueOptions[] = {"--craft", "--boundary", "--gravity", "--dt",
                                              "--time",  "--every",    "--seed",    "--place",
                                              "--set",   "--switch"};

bool takesValue(std::string_view name) {
    return std::find(std::begin(kValueOptions), std::end(kValueOptions), name) !=
           std::end(kValueOptions);
}

// False, with the reason on standard error, for arguments that can't be flown.
bool parseOptions(int argc, char** argv, Options& options) {
    for (int a = 1; a < argc; ++a) {
        const std::string_view name = argv[a];
        if (name == "--help" || name == "-h") {
            options.help = true;
            return true;
        }
        if (name == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (!takesValue(name)) {
            std::fprintf(stderr, "craftsim: unknown option %s\n", argv[a]);
            return false;
        }
        if (a + 1 >= argc) {
            std::fprintf(stderr, "craftsim: %s needs a value, and the command line ends there\n",
                         argv[a]);
            return false;
        }
        const std::string_view value = argv[++a];
        bool ok = true;
        long number = 0;
        if (name == "--craft") {
            options.craft = value;
        } else if (name == "--boundary") {
            options.boundary = value;
        } else if (name == "--gravity") {
            ok = parseReal(value, options.gravity);
        } else if (name == "--dt") {
            ok = parseReal(value, options.dt) && options.dt > 0.0;
        } else if (name == "--time") {
            ok = parseReal(value, options.time) && options.time >= 0.0;
        } else if (name == "--every") {
            ok = parseReal(value, options.every) && options.every > 0.0;
        } else if (name == "--seed") {
            ok = parseInt(value, 0, std::numeric_limits<std::int32_t>::max(), options.seed);
        } else if (name == "--place") {
            ok = parsePlace(value, options);
        } else if (name == "--set") {
            int channel = 0;
            std::string_view real;
            double command = 0.0;
            ok = parseAssignment(value, channel, real) && parseReal(real, command);
            options.commands.emplace_back(channel, command);
        } else {
            int channel = 0;
            std::string_view byte;
            ok = parseAssignment(value, channel, byte) && parseInt(byte, 0, 255, number);
            options.switches.emplace_back(channel, static_cast<int>(number));
        }
        if (!ok) {
            std::fprintf(stderr, "craftsim: bad value for %s: %s\n", argv[a - 1], argv[a]);
            return false;
        }
    }
    if (options.craft.empty()) {
        std::fprintf(stderr, "craftsim: --craft is required\n");
        return false;
    }
    // A flight of more steps than this is a mistake in the arguments, not a flight.
    if (options.time / options.dt > 1e9) {
        std::fprintf(stderr, "craftsim: --time / --dt gives too many steps\n");
        return false;
    }
    return true;
}

// Why the file cannot be flown from, or the empty text when it can be read: the readers say
// only that a file did not open, and take a folder or an empty file for one that ends early.
std::string unreadable(const std::string& path) {
    std::error_code code;
    if (std::filesystem::is_directory(path, code)) {
        return "it is a folder";
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::strerror(errno);
    }
    const int first = std::fgetc(file);
    std::fclose(file);
    return first == EOF ? "the file is empty" : "";
}

// Standard output carries only the CSV: the game's code prints its diagnostics to standard
// output, so those are sent to standard error (verbose) or dropped, and the CSV gets a stream
// of its own.
std::FILE* csvStream(bool verbose) {
    std::fflush(stdout);
    const int csv = ::dup(STDOUT_FILENO);
    const int diagnostics = verbose ? STDERR_FILENO : ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (csv < 0 || diagnostics < 0 || ::dup2(diagnostics, STDOUT_FILENO) < 0) {
        return nullptr;
    }
    if (!verbose) {
        ::close(diagnostics);
    }
    return ::fdopen(csv, "w");
}

// The first active mass with a value that is not finite, in its state or in the rates of the
// last step (a step that met such a rate keeps the state it had and stalls the craft), or -1.
int firstNonFiniteMass(const TinkerToy& craft) {
    for (int i = 0; i < craft.nMasses; ++i) {
        const TTMass& m = craft.masses[static_cast<std::size_t>(i)];
        bool finite =
            std::isfinite(m.x) && std::isfinite(m.y) && std::isfinite(m.vx) && std::isfinite(m.vy);
        for (const auto& rate : m.k) {
            finite = finite && std::isfinite(rate.vx) && std::isfinite(rate.vy) &&
                     std::isfinite(rate.ax) && std::isfinite(rate.ay);
        }
        if (m.active && !finite) {
            return i;
        }
    }
    return -1;
}

void printRow(std::FILE* out, const TinkerToy& craft, double t) {
    std::fprintf(out, "%.12g", t);
    double kinetic = 0.0;
    double potential = 0.0;
    for (int i = 0; i < craft.nMasses; ++i) {
        const TTMass& m = craft.masses[static_cast<std::size_t>(i)];
        std::fprintf(out, ",%.12g,%.12g,%.12g,%.12g", m.x, m.y, m.vx, m.vy);
        if (m.active) {
            kinetic += 0.5 * m.mass * (m.vx * m.vx + m.vy * m.vy);
            potential -= m.mass * m.gravity * m.y;
        }
    }
    std::fprintf(out, ",%.12g,%.12g\n", kinetic, potential);
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fputs(usage, stderr);
        return 2;
    }
    if (options.help) {
        std::fputs(usage, stdout);
        return 0;
    }
    for (const std::string& path : {options.craft, options.boundary}) {
        const std::string cause = path.empty() ? "" : unreadable(path);
        if (!cause.empty()) {
            std::fprintf(stderr, "craftsim: %s: %s\n", path.c_str(), cause.c_str());
            return 1;
        }
    }
    std::FILE* out = csvStream(options.verbose);
    if (out == nullptr) {
        std::fprintf(stderr, "craftsim: cannot set up standard output: %s\n", std::strerror(errno));
        return 1;
    }

    ViewManager view;
    BoundaryDef boundary;
    boundary.view = &view;
    if (!options.boundary.empty() && !boundary.init(options.boundary)) {
        if (boundary.failureLine > 0) {
            std::fprintf(stderr, "craftsim: %s: line %d: %s\n", options.boundary.c_str(),
                         boundary.failureLine, boundary.failure.c_str());
        } else {
            std::fprintf(stderr, "craftsim: %s: %s\n", options.boundary.c_str(),
                         boundary.failure.c_str());
        }
        return 1;
    }
    unsigned char thrustArrows = 0;
    unsigned char vectors = 0;
    PilotItfBlock pilot{};
    pilot.thrustArrowsFlag = &thrustArrows;
    pilot.vectorsFlag = &vectors;
    for (const auto& [channel, value] : options.commands) {
        pilot.commands[channel] = value;
    }
    for (const auto& [channel, byte] : options.switches) {
        pilot.commandFlags[channel] = static_cast<unsigned char>(byte);
    }
    Random random;
    random.reseed(-static_cast<std::int32_t>(options.seed));

    TinkerToy craft(&view, &pilot, &boundary, nullptr, &random);
    craft.quitPrompt = false; // no one at the keyboard
    craft.gravity = options.gravity;
    if (!craft.readModelFile(options.craft, options.x, options.y, options.angle)) {
        std::fprintf(stderr, "craftsim: %s: %s\n", options.craft.c_str(),
                     craft.modelFailure.c_str());
        return 1;
    }
    craft.setGravity(options.gravity);

    std::fprintf(out, "t");
    for (int i = 0; i < craft.nMasses; ++i) {
        std::fprintf(out, ",x%d,y%d,vx%d,vy%d", i, i, i, i);
    }
    std::fprintf(out, ",kinetic,potential\n");
    printRow(out, craft, 0.0);

    const auto steps = static_cast<long long>(std::llround(options.time / options.dt));
    const long long stepsPerRow = std::max(1LL, std::llround(options.every / options.dt));
    for (long long n = 1; n <= steps; ++n) {
        const double t = static_cast<double>(n) * options.dt;
        const bool flying = craft.step(options.dt, t);
        const int mass = firstNonFiniteMass(craft);
        if (craft.stalled || mass >= 0) {
            std::fclose(out);
            if (mass >= 0) {
                std::fprintf(stderr,
                             "craftsim: the flight stops at t = %.10g s: mass %d is no longer "
                             "finite\n",
                             t, mass);
            } else {
                std::fprintf(stderr,
                             "craftsim: the flight stops at t = %.10g s: the craft's state is no "
                             "longer finite\n",
                             t);
            }
            return 2;
        }
        if (!flying || n % stepsPerRow == 0) {
            printRow(out, craft, t);
        }
        if (!flying) {
            std::fprintf(stderr, "craftsim: every mass is gone at t = %.10g s\n", t);
            break;
        }
    }
    if (std::fclose(out) != 0) {
        std::fprintf(stderr, "craftsim: cannot write the output: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
