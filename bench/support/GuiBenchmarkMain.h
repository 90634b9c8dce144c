#pragma once

#include "bench/support/RatioReporter.h"

#include "platform/core/Bundle.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>
#include <vector>

namespace bench {

// The main of a benchmark of screens: offscreen, in a pinned time zone, with
// the build tree's bundle for resources and settings in a temporary home, so
// that nothing reaches the user's own. Reports each pair's ratio.
inline int runGuiBenchmarks(int argc, char** argv, std::vector<RatioReporter::Pair> ratios)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    QTemporaryDir home;
    ::setenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))).constData(), 1);
    ::setenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))).constData(), 1);
    QApplication application(argc, argv);
    platform::Bundle::overrideMainBundlePath(QDir::cleanPath(QStringLiteral(TARN_RESOURCES_PATH "/../..")));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
