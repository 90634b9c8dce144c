#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// The console table, then how many times its baseline each measured
// benchmark takes. Times are compared in milliseconds by benchmark name;
// with repetitions, the median stands for the benchmark.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    using Pair = std::pair<std::string, std::string>; // measured, baseline

    explicit RatioReporter(std::vector<Pair> pairs)
        : _pairs(std::move(pairs))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) {
                continue;
            }
            const std::string name = run.run_name.function_name;
            if (median || !_medians.contains(name)) {
                _milliseconds[name] =
                    run.GetAdjustedRealTime() * 1000 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
            if (median) {
                _medians.insert({name, true});
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [measured, baseline] : _pairs) {
            const auto found = _milliseconds.find(measured);
            const auto base = _milliseconds.find(baseline);
            if (found != _milliseconds.end() && base != _milliseconds.end() && base->second > 0) {
                std::printf("ratio %-24s / %-24s = %.2fx\n", measured.c_str(), baseline.c_str(),
                            found->second / base->second);
            }
        }
    }

protected:
    // Milliseconds by benchmark name, for reporters that print more.
    const std::map<std::string, double>& milliseconds() const { return _milliseconds; }

private:
    std::vector<Pair> _pairs;
    std::map<std::string, double> _milliseconds;
    std::map<std::string, bool> _medians;
};

} // namespace bench
