// One device of the two-process sync test, as the application sets it up:
// the cloud settings of its profile (its own HOME), the sync manager made
// from them on the real queue, its own store and service. It runs a full
// pass, then does what it is told, and prints the titles its store holds.
//
// Usage: sync_process_child STORE_DIRECTORY MODEL_PATH DEVICE SERVER [add TITLE]
//   SERVER: embedded:DIRECTORY or postgresql:HOST:PORT:DATABASE:PASSWORD_FILE
#include "sync/KTCloudKitManager.h"

#include "model/KTDatabase.h"
#include "service/KTReminderManager.h"
#include "service/KTSettingsObject.h"

#include "platform/cloud/PostgresPasswordFile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/defaults/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kWaitMilliseconds = 30'000;
constexpr int kPollMilliseconds = 20;
const auto kAccount = QStringLiteral("alice");

// Writes the profile's cloud settings, as the user would have set them.
bool configure(const QString& device, const QString& server)
{
    platform::UserDefaults settings(QStringLiteral("cloud"));
    settings.setString(kAccount, QStringLiteral("CloudAccount"));
    settings.setString(device, QStringLiteral("CloudDevice"));
    settings.setString(QStringLiteral("iCloud.com.velmora.QuenlowCloudKit"),
                       QStringLiteral("CloudContainerIdentifier"));
    const QStringList parts = server.split(QLatin1Char(':'));
    if (parts.value(0) == QStringLiteral("embedded") && parts.size() == 2) {
        settings.setString(parts[1], QStringLiteral("CloudDirectory"));
        return true;
    }
    if (parts.value(0) != QStringLiteral("postgresql") || parts.size() != 5) {
        return false;
    }
    settings.setString(QStringLiteral("postgresql"), QStringLiteral("CloudServer"));
    settings.setString(parts[1], QStringLiteral("CloudPostgresHost"));
    settings.setInteger(parts[2].toInt(), QStringLiteral("CloudPostgresPort"));
    settings.setString(parts[3], QStringLiteral("CloudPostgresDatabase"));
    // The test server's password file stands in for the profile's own.
    const QString passwords = platform::cloud::PostgresPasswordFile::defaultPath();
    QDir().mkpath(QFileInfo(passwords).absolutePath());
    QFile::remove(passwords);
    return QFile::copy(parts[4], passwords) &&
           QFile::setPermissions(passwords, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Runs the event loop until the condition holds; false after the wait.
bool waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > kWaitMilliseconds) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, kPollMilliseconds);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5 && arguments.size() != 7) {
        std::fprintf(stderr, "usage: sync_process_child STORE_DIRECTORY MODEL_PATH DEVICE SERVER [add TITLE]\n");
        return 2;
    }
    if (!configure(arguments[3], arguments[4])) {
        std::fprintf(stderr, "bad server: %s\n", qPrintable(arguments[4]));
        return 2;
    }
    KTSettingsObject::sharedSettings().setShouldUseCloudKit(true);
    const auto manager = KTCloudKitManager::makeFromSettings();
    if (!manager) {
        return 3;
    }
    KTDatabase database(QDir(arguments[1]).filePath(QStringLiteral("Quenlow.sqlite")), arguments[2]);
    KTReminderManager reminders(database, manager);
    manager->attachStore(&reminders, &database);

    int finished = 0;
    auto observation = platform::NotificationCenter::defaultCenter().addObserver(
        KTiCloudSyncFinishedNotification, [&finished](const platform::Notification&) { ++finished; });
    manager->syncChangesFromCloudKit();
    if (!waitFor([&] { return finished > 0 && !manager->isSyncing(); })) {
        std::fprintf(stderr, "the pass did not finish\n");
        return 4;
    }
    if (arguments.size() == 7) {
        auto reminder = KTReminderObject::make();
        reminder->setTitle(arguments[6]);
        reminders.saveReminder(reminder, true);
        // Done once the server has it.
        if (!waitFor([&] {
                const auto stored = reminders.fetchReminderWithReminderID(reminder->reminderID());
                return stored && stored->didPersistToiCloud();
            })) {
            std::fprintf(stderr, "the reminder did not reach the server\n");
            return 5;
        }
    }
    for (const auto& reminder : reminders.fetchAllReminders()) {
        std::printf("%s\n", qPrintable(reminder->title().value_or(QString())));
    }
    std::fflush(stdout);
    return 0;
}
