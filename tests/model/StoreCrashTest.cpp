/*
 * Kills a child process that keeps adding reminders, then checks that the store it leaves behind
 * is intact and complete. The child reports each successful add on standard output; the test
 * collects these titles and compares them with what a reopened database returns. All trials share
 * one store file and one growing set of titles, so each trial also checks again what earlier ones
 * committed.
 */
#include "model/KTDatabase.h"
#include "model/KTReminderKeys.h"

#include "platform/sql/Connection.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <chrono>
#include <random>
#include <thread>

namespace {

constexpr int kTrials = 20;
constexpr int kEarliestKillMilliseconds = 5;
constexpr int kLatestKillMilliseconds = 250;
// Must match the prefix the child prints; otherwise nothing is collected and the final size check
// fails.
const QString kCommitted = QStringLiteral("committed ");

QString modelPath()
{
    return qEnvironmentVariable("TARN_TEST_RESOURCES") + QStringLiteral("/Quenlow.momd");
}

} // namespace

// A process killed at any moment leaves a store that opens, passes SQLite's
// full integrity check and holds every reminder whose add reported success.
TEST(StoreCrashTest, AStoreKilledAtRandomMomentsKeepsEveryCommittedReminder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString store = dir.filePath(QStringLiteral("Quenlow.sqlite"));
    const unsigned seed = std::random_device{}();
    // A failure prints the seed, from which the same kill delays can be drawn again.
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(kEarliestKillMilliseconds, kLatestKillMilliseconds);

    QSet<QString> committed;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(TARN_STORE_CRASH_CHILD), {store, modelPath(), QString::number(trial)});
        ASSERT_TRUE(child.waitForStarted());
        // Every other trial is killed while the store may still be opening or migrating.
        if (trial % 2 == 1) {
            // Waiting for output first makes the delay count from a reported add rather than from
            // the process start.
            ASSERT_TRUE(child.waitForReadyRead(10'000)) << "the child committed nothing";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        child.kill();
        ASSERT_TRUE(child.waitForFinished());
        // The child has no normal end, so a regular exit means it stopped by itself, for instance
        // over wrong arguments.
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const QString text = QString::fromUtf8(line);
            // A line the kill cut short was never complete, so never reported.
            if (text.startsWith(kCommitted)) {
                committed.insert(text.sliced(kCommitted.size()));
            }
        }

        {
            // The inner scope closes this connection before KTDatabase opens the same file.
            QString error;
            auto connection = platform::sql::Connection::open(store, &error);
            ASSERT_TRUE(connection) << error.toStdString();
            auto check = connection->prepare(QStringLiteral("PRAGMA integrity_check"));
            ASSERT_EQ(check.step(), platform::sql::Statement::StepResult::Row);
            EXPECT_EQ(check.text(0), QStringLiteral("ok"));
        }
        KTDatabase reopened(store, modelPath());
        QSet<QString> stored;
        for (const auto& reminder : reopened.fetchRemindersForPredicate(std::nullopt, {}, true).reminders) {
            stored.insert(reminder->title().value_or(QString()));
        }
        // Only this direction counts: the kill may fall between a commit and its report, so the
        // store may hold extra titles. Titles contain trial and sequence numbers, so no two
        // reminders share one.
        const QSet<QString> lost = committed - stored;
        EXPECT_TRUE(lost.isEmpty()) << lost.size() << " committed reminders lost, among them "
                                    << lost.values().value(0).toStdString();
    }
    // Guards against passing with nothing to compare: 20 trials must yield at least 21 titles.
    EXPECT_GT(committed.size(), kTrials) << "the children had time to commit";
}
