// The repeat-date engine: the next occurrence of a daily, a weekly and a
// weekday reminder that started five years ago, beside the same question for
// one that needs a single step. Prints each pair's ratio at the end; with
// stepping instead of jumping the five-year cases would cost about 1,800 and
// 260 steps.
#include "service/KTDateAdditions.h"

#include "model/KTReminderTypes.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

namespace {

constexpr std::int64_t kCurrent = 1715666400000;         // 2024-05-14 08:00 in Europe/Berlin
constexpr std::int64_t kFiveYearsAgo = 1557730800000;    // 2019-05-13 09:00, a Monday
constexpr std::int64_t kYesterday = 1715583600000;       // 2024-05-13 09:00, a Monday
constexpr std::int64_t kLastWeekTuesday = 1715065200000; // 2024-05-07 09:00
constexpr std::int64_t kWednesday = 4;

void next(benchmark::State& state, std::int64_t start, std::uint64_t type, std::int64_t ordinal)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(KTDateAdditions::advanceDate(
            KTDate(start), type, 1, ordinal, KTAdvancementOptionNextAfterCurrentDate, 0, KTDate(kCurrent)));
    }
}

void DailyFiveYearsAgo(benchmark::State& state)
{
    next(state, kFiveYearsAgo, KTRepeatTypeDaily, 0);
}
void DailyOneStep(benchmark::State& state)
{
    next(state, kYesterday, KTRepeatTypeDaily, 0);
}
void WeeklyFiveYearsAgo(benchmark::State& state)
{
    next(state, kFiveYearsAgo, KTRepeatTypeWeekly, 0);
}
void WeeklyOneStep(benchmark::State& state)
{
    next(state, kLastWeekTuesday, KTRepeatTypeWeekly, 0);
}
void WeekdayFiveYearsAgo(benchmark::State& state)
{
    next(state, kFiveYearsAgo, KTRepeatTypeWeekly, kWednesday);
}
void WeekdayOneStep(benchmark::State& state)
{
    next(state, kLastWeekTuesday, KTRepeatTypeWeekly, kWednesday);
}

// Prints, after the usual table, how many times the single step each
// five-year question takes.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            _times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const std::pair<const char*, const char*> pairs[] = {{"DailyFiveYearsAgo", "DailyOneStep"},
                                                             {"WeeklyFiveYearsAgo", "WeeklyOneStep"},
                                                             {"WeekdayFiveYearsAgo", "WeekdayOneStep"}};
        for (const auto& [far, near] : pairs) {
            const auto farTime = _times[far];
            const auto nearTime = _times[near];
            if (farTime > 0 && nearTime > 0) {
                std::printf("ratio %-19s / %-14s = %.2fx\n", far, near, farTime / nearTime);
            }
        }
    }

private:
    std::map<std::string, double> _times;
};

} // namespace

BENCHMARK(DailyFiveYearsAgo)->Unit(benchmark::kMicrosecond);
BENCHMARK(DailyOneStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(WeeklyFiveYearsAgo)->Unit(benchmark::kMicrosecond);
BENCHMARK(WeeklyOneStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(WeekdayFiveYearsAgo)->Unit(benchmark::kMicrosecond);
BENCHMARK(WeekdayOneStep)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // The dates above are Berlin wall-clock times.
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
