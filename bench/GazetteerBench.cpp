// Place completion over the whole gazetteer the build writes (GeoNames'
// cities): one keystroke's completion, as the picker's completer runs it
// for each fragment the user types, beside a linear scan of the folded
// names for the same fragments (word prefixes, the twelve most populous
// kept). Also the load of the file with its index beside reading the
// file alone, with the heap the loaded gazetteer holds.
#include "platform/location/Gazetteer.h"
#include "platform/location/SearchFolding.h"

#include "bench/support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <malloc.h>

#include <vector>

namespace {

using platform::location::Gazetteer;
using platform::location::SearchFolding;

constexpr std::size_t kLimit = 12;
const QString kPath = QStringLiteral(TARN_RESOURCES_PATH "/Gazetteer.tsv");

// Keystrokes of a few searches, single letters (the widest ranges) included.
const QStringList& keystrokes()
{
    static const QStringList typed = [] {
        QStringList fragments;
        for (const QString& word :
             {QStringLiteral("Berlin"), QStringLiteral("sao paulo"), QStringLiteral("Saint-Étienne"),
              QStringLiteral("New York"), QStringLiteral("Kraków"), QStringLiteral("Paris")}) {
            for (qsizetype length = 1; length <= word.size(); ++length) {
                fragments.append(word.left(length));
            }
        }
        return fragments;
    }();
    return typed;
}

const Gazetteer& gazetteer()
{
    static const std::shared_ptr<const Gazetteer> loaded = Gazetteer::load(kPath);
    if (!loaded) {
        std::fprintf(stderr, "no gazetteer at %s\n", qPrintable(kPath));
        std::abort();
    }
    return *loaded;
}

void CompletionKeystroke(benchmark::State& state)
{
    const Gazetteer& places = gazetteer();
    const QStringList& fragments = keystrokes();
    qsizetype next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(places.complete(fragments[next], std::nullopt, kLimit));
        next = (next + 1) % fragments.size();
    }
}

// The widest keystroke: a first letter, thousands of names to rank.
void CompletionFirstLetter(benchmark::State& state)
{
    const Gazetteer& places = gazetteer();
    for (auto _ : state) {
        benchmark::DoNotOptimize(places.complete(QStringLiteral("s"), std::nullopt, kLimit));
    }
}

void LinearScanKeystroke(benchmark::State& state)
{
    const Gazetteer& places = gazetteer();
    const QStringList& fragments = keystrokes();
    qsizetype next = 0;
    for (auto _ : state) {
        const QString query = SearchFolding::fold(fragments[next]);
        std::vector<std::uint32_t> found;
        // The places stand most populous first, so the first twelve found are the ones kept.
        for (std::uint32_t index = 0; index < places.size() && found.size() < kLimit; ++index) {
            const QString& name = places.foldedName(index);
            for (qsizetype start = 0; start < name.size(); ++start) {
                const bool wordStart = start == 0 || name[start - 1] == QLatin1Char(' ');
                if (wordStart && QStringView(name).mid(start).startsWith(query)) {
                    found.push_back(index);
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(found);
        next = (next + 1) % fragments.size();
    }
}

void LoadGazetteer(benchmark::State& state)
{
    std::size_t heap = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        std::shared_ptr<const Gazetteer> loaded = Gazetteer::load(kPath);
        heap = mallinfo2().uordblks - before;
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["heap_MB"] = static_cast<double>(heap) / (1024 * 1024);
    state.counters["places"] = static_cast<double>(gazetteer().size());
}

void ReadFileOnly(benchmark::State& state)
{
    for (auto _ : state) {
        QFile file(kPath);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    }
}

} // namespace

BENCHMARK(CompletionKeystroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(CompletionFirstLetter)->Unit(benchmark::kMicrosecond);
BENCHMARK(LinearScanKeystroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadGazetteer)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ReadFileOnly)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter({{"CompletionKeystroke", "LinearScanKeystroke"},
                                   {"CompletionFirstLetter", "LinearScanKeystroke"},
                                   {"LoadGazetteer", "ReadFileOnly"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
