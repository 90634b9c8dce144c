#pragma once

#include "model/KTDatabase.h"
#include "service/KTReminderManager.h"
#include "service/KTSettingsObject.h"

#include "platform/notifications/RecordingBackend.h"
#include "platform/notifications/UserNotificationCenter.h"

#include "tests/service/support/RecordingCloudKitManager.h"
#include "tests/support/EventLoop.h"
#include "tests/support/StoreSabotage.h"
#include "tests/support/ManualClockScope.h"
#include "tests/support/ReminderBuilder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace tests {

// A reminder service on a store in a temporary file, a recording iCloud side,
// a user-notification centre that only records, and a manual clock.
class ServiceFixture : public ::testing::Test {
protected:
    // 10 March 2026, 10:00 in Europe/Berlin.
    static constexpr std::int64_t kNow = 1773133200000;
    static constexpr std::int64_t kMinute = 60 * 1000;
    static constexpr std::int64_t kHour = 60 * kMinute;
    static constexpr std::int64_t kDay = 24 * kHour;

    ServiceFixture()
        : clock(kNow)
        , database(std::make_unique<KTDatabase>(directory.filePath(QStringLiteral("Quenlow.sqlite")),
                                                qEnvironmentVariable("TARN_TEST_RESOURCES") +
                                                    QStringLiteral("/Quenlow.momd")))
        , cloud(std::make_shared<RecordingCloudKitManager>())
        , center(makeCenter(backend))
        , manager(std::make_unique<KTReminderManager>(*database, cloud, center))
    {
        KTSettingsObject::sharedSettings().setShouldUseCloudKit(false);
    }

    ~ServiceFixture() override
    {
        // The iCloud side's answers call into the service.
        cloud->waitUntilAnswered();
        manager.reset();
        tests::drainMainQueue();
    }

    static KTDate at(std::int64_t offset) { return KTDate(kNow + offset); }

    static std::shared_ptr<platform::notifications::UserNotificationCenter>
    makeCenter(platform::notifications::RecordingBackend*& backend)
    {
        auto recording = std::make_unique<platform::notifications::RecordingBackend>();
        backend = recording.get();
        return std::make_shared<platform::notifications::UserNotificationCenter>(std::move(recording), std::nullopt);
    }

    void setICloud(bool on) { KTSettingsObject::sharedSettings().setShouldUseCloudKit(on); }

    // Runs the main queue until the store and the iCloud side have answered
    // everything issued so far, and the store what those answers wrote.
    void settle()
    {
        database->fetchRemindersForPredicate(std::nullopt, {}, false);
        tests::drainMainQueue();
        cloud->waitUntilAnswered();
        database->fetchRemindersForPredicate(std::nullopt, {}, false);
        tests::drainMainQueue();
        manager->waitForNotificationQueue();
        tests::drainMainQueue();
    }

    void refuseWritesOfTitle(const QString& title)
    {
        tests::refuseWritesOfTitle(directory.filePath(QStringLiteral("Quenlow.sqlite")), title);
    }

    std::shared_ptr<KTReminderObject> stored(const std::optional<QString>& reminderID)
    {
        return manager->fetchReminderWithReminderID(reminderID);
    }

    tests::ManualClockScope clock;
    QTemporaryDir directory;
    std::unique_ptr<KTDatabase> database;
    std::shared_ptr<RecordingCloudKitManager> cloud;
    // Owned by the centre.
    platform::notifications::RecordingBackend* backend = nullptr;
    std::shared_ptr<platform::notifications::UserNotificationCenter> center;
    std::unique_ptr<KTReminderManager> manager;
};

} // namespace tests
