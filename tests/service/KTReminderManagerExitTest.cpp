#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace {

constexpr int kSeededReminders = 3000;
constexpr int kQuitDelaysMilliseconds[] = {0, 0, 2, 5, 10, 20, 40};
constexpr int kChildTimeoutMilliseconds = 120'000;

struct Outcome {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QString output;
};

Outcome runChild(const QProcessEnvironment& environment, const QStringList& arguments)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(TARN_REBUILD_AT_EXIT_CHILD), arguments);
    if (!child.waitForStarted() || !child.waitForFinished(kChildTimeoutMilliseconds)) {
        child.kill();
        child.waitForFinished();
        return {};
    }
    return {child.exitStatus(), child.exitCode(), QString::fromUtf8(child.readAllStandardOutput()).trimmed()};
}

} // namespace

// A quit while the alerts are rebuilt on their background queue ends
// cleanly: the rebuild meets no store, service, settings or defaults that
// the exit destroyed (under the address sanitizer a use after free would
// end the child with an error).
TEST(KTReminderManagerExitTest, QuittingDuringARebuildEndsCleanly)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));

    const Outcome seeded = runChild(environment, {QStringLiteral("seed"), QString::number(kSeededReminders)});
    ASSERT_EQ(seeded.status, QProcess::NormalExit);
    ASSERT_EQ(seeded.code, 0);

    int runningAtExit = 0;
    for (const int delay : kQuitDelaysMilliseconds) {
        SCOPED_TRACE(testing::Message() << "quit after " << delay << " ms");
        const Outcome quit = runChild(environment, {QStringLiteral("quit"), QString::number(delay)});
        EXPECT_EQ(quit.status, QProcess::NormalExit);
        EXPECT_EQ(quit.code, 0);
        runningAtExit += quit.output == QStringLiteral("running at exit") ? 1 : 0;
    }
    EXPECT_GT(runningAtExit, 0) << "no quit came while the rebuild ran";
}
