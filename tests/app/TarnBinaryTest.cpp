// The bundle's executable, run as the user starts it: twice in a row, and
// a second time while the first still runs.
#include "model/KTDatabase.h"
#include "service/KTReminderManager.h"
#include "service/KTUserDefaults.h"

#include "tests/service/support/ApplicationBundleScope.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ReminderBuilder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

constexpr int kRunTimeoutMilliseconds = 30000;

class TarnBinaryTest : public ::testing::Test {
protected:
    TarnBinaryTest()
    {
        // The instance's socket goes into a runtime directory of this test
        // alone; the rest of the private XDG folders is the test's own, so
        // the program sees the store the test fills.
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    }

    static QString executable()
    {
        return QDir(qEnvironmentVariable("TARN_TEST_RESOURCES")).filePath(QStringLiteral("../MacOS/Tarn"));
    }

    // Runs the program, built with the first-card probe, until it has drawn its first card; returns its report.
    QStringList runToFirstCard(const QString& frame = QStringLiteral("1"))
    {
        QProcess process;
        QProcessEnvironment env = environment;
        env.insert(QStringLiteral("TARN_TEST_QUIT_AFTER_FIRST_CARD"), frame);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(TARN_FIRST_CARD_PROBE_PATH), {});
        EXPECT_TRUE(process.waitForFinished(kRunTimeoutMilliseconds));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        const QString output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        return output.split(u' ');
    }

    tests::ApplicationBundleScope bundle;
    QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

TEST_F(TarnBinaryTest, StartsWithTheStackInItsMainWindowAndRestoresTheFrameNextTime)
{
    ASSERT_TRUE(QFileInfo(executable()).isExecutable());
    ASSERT_TRUE(KTDatabase::sharedDatabase().clearRemindersFromStore());
    auto reminder = tests::ReminderBuilder().titled(QStringLiteral("Water the plants")).build();
    KTReminderManager::sharedInstance().saveReminder(reminder, false);
    tests::drainMainQueue();

    // The very first launch shows the tour, in the tour's frame.
    KTUserDefaults::sharedInstance().onSetDidFinishTour(false);
    const QStringList tour = runToFirstCard();
    ASSERT_EQ(tour.size(), 6) << tour.join(u' ').toStdString();
    EXPECT_EQ(tour[3], QStringLiteral("430"));
    EXPECT_EQ(tour[4], QStringLiteral("540"));

    // Once the tour has been taken, the window's own frame.
    KTUserDefaults::sharedInstance().onSetDidFinishTour(true);
    const QStringList first = runToFirstCard();
    ASSERT_EQ(first.size(), 6) << first.join(u' ').toStdString();
    EXPECT_EQ(first[0], QStringLiteral("first-card"));
    EXPECT_EQ(first[3], QStringLiteral("400"));
    EXPECT_EQ(first[4], QStringLiteral("450"));
    EXPECT_EQ(first[5], QStringLiteral("1"));

    // The user moves and resizes the window, quits, and starts again.
    EXPECT_EQ(runToFirstCard(QStringLiteral("30,60,500,520")).mid(1, 4),
              (QStringList{QStringLiteral("30"), QStringLiteral("60"), QStringLiteral("500"), QStringLiteral("520")}));
    EXPECT_EQ(runToFirstCard().mid(1, 4),
              (QStringList{QStringLiteral("30"), QStringLiteral("60"), QStringLiteral("500"), QStringLiteral("520")}));
}

TEST_F(TarnBinaryTest, ASecondLaunchHandsItsURLToTheRunningProgramAndEnds)
{
    ASSERT_TRUE(KTDatabase::sharedDatabase().clearRemindersFromStore());
    QProcess first;
    // The probe's switch does nothing in the program users run: it keeps running.
    QProcessEnvironment withProbeSwitch = environment;
    withProbeSwitch.insert(QStringLiteral("TARN_TEST_QUIT_AFTER_FIRST_CARD"), QStringLiteral("1"));
    first.setProcessEnvironment(withProbeSwitch);
    first.start(executable(), {});
    ASSERT_TRUE(first.waitForStarted());
    const QString socket = QDir(runtime.path()).filePath(QStringLiteral("com.velmora.Quenlow-%1").arg(::getuid()));
    ASSERT_TRUE(tests::runUntil([&] { return QFileInfo::exists(socket); }));

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(executable(), {QStringLiteral("tarn://Buy%20Milk?silent=0")});
    ASSERT_TRUE(second.waitForFinished(kRunTimeoutMilliseconds));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    EXPECT_TRUE(tests::runUntil([&] {
        const auto stored = KTReminderManager::sharedInstance().fetchAllReminders();
        return stored.size() == 1 && stored.front()->title() == QStringLiteral("Buy Milk");
    }));
    first.kill();
    first.waitForFinished();
}

} // namespace
