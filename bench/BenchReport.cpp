/*
 * Runs the registered benchmarks through a console reporter that also records one real time per
 * benchmark name. RunAll prepares the arguments, runs everything and returns the recorded map,
 * from which a program computes what it prints with Figure.
 */
#include "bench/BenchReport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>
#include <vector>

namespace bench {

namespace {
class Collector : public benchmark::ConsoleReporter {
public:
    Collector() : ConsoleReporter(OO_Tabular) {}
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            // Named as registered: an explicit repetition count adds "/repeats:N" to the name.
            std::string name = run.run_name.str();
            // Cuts just the repetition part: "BM_X/repeats:9" becomes "BM_X", and
            // "BM_X/repeats:9/real_time" becomes "BM_X/real_time".
            if (const auto at = name.find("/repeats:"); at != std::string::npos) {
                const auto end = name.find('/', at + 1);
                name.erase(at, end == std::string::npos ? std::string::npos : end - at);
            }
            // A failed run leaves no time, so its name may be absent from the map.
            if (run.error_occurred) continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                times[name] = run.GetAdjustedRealTime();
                // Once a median is stored, later single runs of that name no longer overwrite it.
                medians_.insert(name);
            } else if (run.run_type == Run::RT_Iteration && !medians_.count(name)) {
                times[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::set<std::string> medians_;
};
}  // namespace

bool Short() {
    const char* value = std::getenv("ORVIX_BENCH_SHORT");
    return value && *value && std::string_view(value) != "0";
}

int Repetitions(int full, int few) {
    return Short() ? few : full;
}

std::map<std::string, double> RunAll(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    // Given last, so that it wins over a minimum time on the command line.
    char shortTime[] = "--benchmark_min_time=0.005";
    if (Short()) args.push_back(shortTime);
    int count = static_cast<int>(args.size());
    // argv arrays end with a null pointer; it is added after counting, so count leaves it out.
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    return collector.times;
}

void Figure(const std::string& name, double value, const std::string& unit) {
    std::printf("%s: %.3f %s\n", name.c_str(), value, unit.c_str());
    std::fflush(stdout);
}

}  // namespace bench
