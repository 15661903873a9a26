// The cost of one craft step against the number of masses and rods: the chain scene of n masses
// on n - 1 rods with its first mass held by two slots (n + 1 constraints, five dense solves of
// that order per step). When Box2D is built in, the same chain runs in Box2D at the same step,
// and the summary after the table gives the cost of each chain in both and their ratio, with the
// growth of each fitted as a power of n.

#include "ChainBench.h"
#include "scenes/CraftScenes.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Keeps the scene's set-up lines off the table.
class QuietOutput {
public:
    QuietOutput() : saved_(std::cout.rdbuf(nullptr)) {}
    ~QuietOutput() { std::cout.rdbuf(saved_); }
    QuietOutput(const QuietOutput&) = delete;
    QuietOutput& operator=(const QuietOutput&) = delete;

private:
    std::streambuf* saved_;
};

void CraftChainStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    scenes::World world;
    auto craft = world.craft(chainbench::gravity);
    {
        QuietOutput quiet;
        scenes::chain(*craft, n, chainbench::link, chainbench::release);
    }
    double time = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(craft->step(chainbench::step, time));
        time += chainbench::step;
    }
    state.SetComplexityN(n);
    state.counters["constraints"] = craft->nConstraints;
}
BENCHMARK(CraftChainStep)
    ->RangeMultiplier(2)
    ->Range(chainbench::smallest, chainbench::largest)
    ->Complexity(benchmark::oAuto)
    ->Unit(benchmark::kMicrosecond);

// The console table, keeping the time per step of every chain for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // Coloured on a terminal only, so that a saved table reads plainly.
    SummaryReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                const double micros = run.GetAdjustedRealTime() * 1e6 /
                                      benchmark::GetTimeUnitMultiplier(run.time_unit);
                times[run.run_name.function_name][run.complexity_n] = micros;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Microseconds per step by benchmark and number of masses.
    std::map<std::string, std::map<long, double>> times;
};

// The exponent p of time ~ n^p, by least squares on the logarithms of the chains from n = from.
double fittedPower(const std::map<long, double>& byMasses, long from) {
    double sx = 0.0;
    double sy = 0.0;
    double sxx = 0.0;
    double sxy = 0.0;
    int count = 0;
    for (const auto& [n, micros] : byMasses) {
        if (n < from) {
            continue;
        }
        const double x = std::log(static_cast<double>(n));
        const double y = std::log(micros);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        ++count;
    }
    if (count < 2) {
        return NAN;
    }
    return (count * sxy - sx * sy) / (count * sxx - sx * sx);
}

void printSummary(const SummaryReporter& reporter) {
    const auto craftIt = reporter.times.find("CraftChainStep");
    if (craftIt == reporter.times.end()) {
        return;
    }
    const auto boxIt = reporter.times.find("Box2DChainStep");
    const bool compared = boxIt != reporter.times.end();
    std::printf("\nOne step of a chain of n masses, at %g steps a second\n",
                1.0 / chainbench::step);
    std::printf("%8s %14s", "masses", "craft (us)");
    if (compared) {
        std::printf(" %14s %14s", "Box2D (us)", "craft / Box2D");
    }
    std::printf("\n");
    for (const auto& [n, micros] : craftIt->second) {
        std::printf("%8ld %14.2f", n, micros);
        if (compared) {
            const auto box = boxIt->second.find(n);
            if (box != boxIt->second.end()) {
                std::printf(" %14.2f %14.1f", box->second, micros / box->second);
            }
        }
        std::printf("\n");
    }
    const long upper = chainbench::largest / 4;
    std::printf("fitted growth, craft: n^%.2f over all chains, n^%.2f from %ld masses\n",
                fittedPower(craftIt->second, 0), fittedPower(craftIt->second, upper), upper);
    if (compared) {
        std::printf("fitted growth, Box2D: n^%.2f over all chains, n^%.2f from %ld masses\n",
                    fittedPower(boxIt->second, 0), fittedPower(boxIt->second, upper), upper);
    } else {
        std::printf("Box2D is not installed (Debian package libbox2d-dev): no comparison.\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printSummary(reporter);
    return 0;
}
