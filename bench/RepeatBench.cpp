// The repeat-date engine: the next occurrence of a daily, a weekly and a
// weekday reminder that started five years ago, beside the same question for
// one that needs a single step. Prints each pair's ratio at the end; with
// stepping instead of jumping the five-year cases would cost about 1,800 and
// 260 steps.
#include "service/KTDateAdditions.h"

#include "model/KTReminderTypes.h"

#include "bench/support/RatioReporter.h"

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
    bench::RatioReporter reporter({{"DailyFiveYearsAgo", "DailyOneStep"},
                                   {"WeeklyFiveYearsAgo", "WeeklyOneStep"},
                                   {"WeekdayFiveYearsAgo", "WeekdayOneStep"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
