#pragma once
// Runs the registered Google Benchmarks and hands their timings to the caller, which prints
// its figures as "NAME.figure: value unit" lines.
#include <map>
#include <string>

namespace bench {

// Nanoseconds of real time per iteration, by benchmark name; for a benchmark run in
// repetitions, the median of its repetitions.
std::map<std::string, double> RunAll(int argc, char** argv);

void Figure(const std::string& name, double value, const std::string& unit);

// True when ORVIX_BENCH_SHORT is set to anything but "0": each program runs its whole code path
// with as few repetitions as still give a figure (CI's check that every benchmark runs), not
// figures to compare. Google Benchmarks then run for a minimal time.
bool Short();
// `full` repetitions, or `few` in the short form.
int Repetitions(int full, int few);

}  // namespace bench
