// The cost of one craft step against the number of masses and rods: the chain scene of n masses
// on n - 1 rods with its first mass held by two slots (n + 1 constraints, four or five solves of
// that order per step). When Box2D is built in, the same chain runs in Box2D at the same step.
// The summary after the table gives, for each chain, the median CPU time of a step in both and
// their ratio, how well each keeps the chain's link lengths and energy over a flight, and the
// growth of each time fitted as a power of n.

#include "ChainBench.h"
#include "scenes/CraftScenes.h"

#include <algorithm>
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
    const double startX = craft->masses[static_cast<std::size_t>(n - 1)].x;
    double time = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(craft->step(chainbench::step, time));
        time += chainbench::step;
    }
    // Released away from straight down, the free end must have moved.
    if (!(craft->masses[static_cast<std::size_t>(n - 1)].x != startX)) {
        state.SkipWithError("the craft's chain does not swing");
    }
    state.SetComplexityN(n);
    state.counters["constraints"] = craft->nConstraints;
}
BENCHMARK(CraftChainStep)
    ->RangeMultiplier(2)
    ->Range(chainbench::smallest, chainbench::largest)
    ->Complexity(benchmark::oAuto)
    ->Unit(benchmark::kMicrosecond);

// The craft's chain flown for the accuracy.
chainbench::Accuracy craftAccuracy(int n) {
    scenes::World world;
    auto craft = world.craft(chainbench::gravity);
    QuietOutput quiet;
    scenes::chain(*craft, n, chainbench::link, chainbench::release);
    const auto energy = [&craft] {
        double sum = 0.0;
        for (int i = 0; i < craft->nMasses; ++i) {
            const TTMass& m = craft->masses[static_cast<std::size_t>(i)];
            sum += 0.5 * m.mass * (m.vx * m.vx + m.vy * m.vy) - m.mass * m.gravity * m.y;
        }
        return sum;
    };
    const double before = energy();
    chainbench::Accuracy accuracy;
    accuracy.linkError = 0.0;
    const int steps = static_cast<int>(std::lround(chainbench::accuracySeconds / chainbench::step));
    for (int s = 1; s <= steps; ++s) {
        craft->step(chainbench::step, s * chainbench::step);
        for (int i = 0; i + 1 < n; ++i) {
            const TTMass& a = craft->masses[static_cast<std::size_t>(i)];
            const TTMass& b = craft->masses[static_cast<std::size_t>(i + 1)];
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            accuracy.linkError = std::max(accuracy.linkError,
                                          std::fabs(length - chainbench::link) / chainbench::link);
        }
    }
    accuracy.energyChange = (energy() - before) / chainbench::freeEnergy(n);
    return accuracy;
}

// The console table, keeping the CPU time per step of every chain for the summary: the median
// over the repetitions, from the runs themselves or, when only aggregates are reported, from
// their median.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // Coloured on a terminal only, so that a saved table reads plainly.
    SummaryReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_name.args.empty()) {
                continue;
            }
            const long n = std::stol(run.run_name.args);
            const double micros =
                run.GetAdjustedCPUTime() * 1e6 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            Chain& chain = chains[run.run_name.function_name][n];
            if (run.run_type == Run::RT_Iteration) {
                chain.runs.push_back(micros);
            } else if (run.aggregate_name == "median") {
                chain.median = micros;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Microseconds of CPU time per step by benchmark and number of masses.
    std::map<std::string, std::map<long, double>> times() const {
        std::map<std::string, std::map<long, double>> out;
        for (const auto& [name, byMasses] : chains) {
            for (const auto& [n, chain] : byMasses) {
                out[name][n] = chain.value();
            }
        }
        return out;
    }

private:
    struct Chain {
        std::vector<double> runs;
        double median = NAN;
        double value() const {
            if (runs.empty()) {
                return median;
            }
            std::vector<double> sorted = runs;
            std::sort(sorted.begin(), sorted.end());
            const std::size_t half = sorted.size() / 2;
            return sorted.size() % 2 == 1 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2.0;
        }
    };
    std::map<std::string, std::map<long, Chain>> chains;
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
    const auto times = reporter.times();
    const auto craftIt = times.find("CraftChainStep");
    if (craftIt == times.end()) {
        std::printf("\nThe craft's chain was not run (left out by the filter): no summary.\n");
        return;
    }
    const auto boxIt = times.find("Box2DChainStep");
    const bool compared = boxIt != times.end();
    std::printf(
        "\nOne step of a chain of n masses, at %g steps a second: the median CPU time, and\n"
        "over %g s of flight the largest relative error of a link's length and the\n"
        "change of energy as a share of the chain's free energy\n",
        1.0 / chainbench::step, chainbench::accuracySeconds);
    std::printf("%6s %11s", "masses", "craft (us)");
    if (compared) {
        std::printf(" %11s %7s", "Box2D (us)", "ratio");
    }
    std::printf(" %12s %12s", "craft link", "craft energy");
    if (compared) {
        std::printf(" %12s %12s", "Box2D link", "Box2D energy");
    }
    std::printf("\n");
    for (const auto& [n, micros] : craftIt->second) {
        std::printf("%6ld %11.2f", n, micros);
        bool boxRan = false;
        double boxMicros = NAN;
        if (compared) {
            const auto box = boxIt->second.find(n);
            boxRan = box != boxIt->second.end();
            boxMicros = boxRan ? box->second : NAN;
        }
        if (compared) {
            if (boxRan) {
                std::printf(" %11.2f %7.2f", boxMicros, micros / boxMicros);
            } else {
                std::printf(" %11s %7s", "-", "-");
            }
        }
        const chainbench::Accuracy craft = craftAccuracy(static_cast<int>(n));
        std::printf(" %12.2g %12.2g", craft.linkError, craft.energyChange);
#ifdef ZEL_BENCH_BOX2D
        if (boxRan) {
            const chainbench::Accuracy b = chainbench::box2dAccuracy(static_cast<int>(n));
            std::printf(" %12.2g %12.2g", b.linkError, b.energyChange);
        }
#endif
        std::printf("\n");
    }
    const long upper = chainbench::largest / 4;
    std::printf("fitted growth, craft: n^%.2f over all chains, n^%.2f from %ld masses\n",
                fittedPower(craftIt->second, 0), fittedPower(craftIt->second, upper), upper);
    if (compared) {
        std::printf("fitted growth, Box2D: n^%.2f over all chains, n^%.2f from %ld masses\n",
                    fittedPower(boxIt->second, 0), fittedPower(boxIt->second, upper), upper);
    } else {
#ifdef ZEL_BENCH_BOX2D
        std::printf("Box2D's chain was not run (left out by the filter): no comparison.\n");
#else
        std::printf("Box2D is not installed (Debian package libbox2d-dev): no comparison.\n");
#endif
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
