#pragma once
// Runs the registered Google Benchmarks and hands their timings to the caller, which prints
// its figures as "NAME.figure: value unit" lines.
#include <map>
#include <string>

namespace bench {

// Nanoseconds of real time per iteration, by benchmark name.
std::map<std::string, double> RunAll(int argc, char** argv);

void Figure(const std::string& name, double value, const std::string& unit);

}  // namespace bench
