#pragma once

#include "model/KTDatabase.h"
#include "service/KTReminderManager.h"
#include "service/KTSettingsObject.h"
#include "service/KTUserDefaults.h"
#include "app/AppDelegate.h"

#include "platform/notifications/RecordingBackend.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/ui/popover/AlertPresenter.h"
#include "platform/ui/popover/ScriptedAlertPresenter.h"

#include "tests/service/support/ApplicationBundleScope.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ManualAnimationScope.h"
#include "tests/support/ReminderBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace tests {

// The application delegate on the shared service and store (emptied first),
// with a user-notification centre that only records, scripted alerts, a
// manual clock and animation driver, and a termination that is only counted. iCloud sync is off,
// the tour is finished and the quit notice is on, unless a test says otherwise.
class AppDelegateTest : public ::testing::Test {
protected:
    // 10 March 2026, 10:00 in Europe/Berlin.
    static constexpr std::int64_t kNow = 1773133200000;
    static constexpr std::int64_t kHour = 60 * 60 * 1000;

    AppDelegateTest()
        : animation(kNow)
    {
        auto recording = std::make_unique<platform::notifications::RecordingBackend>();
        backend = recording.get();
        center = std::make_shared<platform::notifications::UserNotificationCenter>(std::move(recording), std::nullopt);
        platform::notifications::UserNotificationCenter::setDefaultUserNotificationCenter(center);
        auto scripted = std::make_unique<platform::ui::ScriptedAlertPresenter>();
        alerts = scripted.get();
        platform::ui::AlertPresenter::install(std::move(scripted));

        settings().setShouldUseCloudKit(false);
        settings().setShowInMenubar(false);
        defaults().onSetDidFinishTour(true);
        defaults().onSetShouldShowQuitNotice(true);
        defaults().onSetDidUpdateNotificationCache(true);
        EXPECT_TRUE(KTDatabase::sharedDatabase().clearRemindersFromStore());
        settle();
    }

    ~AppDelegateTest() override
    {
        delegate.reset();
        settle();
        platform::notifications::UserNotificationCenter::setDefaultUserNotificationCenter(nullptr);
        platform::ui::AlertPresenter::install(nullptr);
    }

    static KTSettingsObject& settings() { return KTSettingsObject::sharedSettings(); }
    static KTUserDefaults& defaults() { return KTUserDefaults::sharedInstance(); }
    static KTReminderManager& manager() { return KTReminderManager::sharedInstance(); }

    // Starts the application in the mode asked for, as the program entry does.
    void launch(bool menuBar = false)
    {
        settings().setShowInMenubar(menuBar);
        delegate = std::make_unique<AppDelegate>();
        delegate->setTerminationHandler([this] { ++terminations; });
        delegate->applicationWillFinishLaunching();
        delegate->applicationDidFinishLaunching();
        settle();
    }

    // A dated reminder whose alert came an hour ago (a due card, counted by the badge).
    std::shared_ptr<KTReminderObject> storeDueReminder(const QString& title, std::int64_t hoursAgo = 1)
    {
        const KTDate date(kNow - hoursAgo * kHour);
        auto reminder = ReminderBuilder().titled(title).startingAt(date).firingAt(date).dueAt(date).build();
        manager().saveReminder(reminder, false);
        settle();
        return manager().fetchReminderWithReminderID(reminder->reminderID());
    }

    // Runs the main queue until the store and the notification queue have
    // answered everything issued so far.
    void settle()
    {
        KTDatabase::sharedDatabase().fetchRemindersForPredicate(std::nullopt, {}, false);
        drainMainQueue();
        manager().waitForNotificationQueue();
        drainMainQueue();
    }

    ApplicationBundleScope bundle;
    // Moves the clock on far enough for every running animation to end.
    void finishAnimations() { animation.advance(1000); }

    ManualAnimationScope animation;
    platform::notifications::RecordingBackend* backend = nullptr;
    std::shared_ptr<platform::notifications::UserNotificationCenter> center;
    platform::ui::ScriptedAlertPresenter* alerts = nullptr;
    std::unique_ptr<AppDelegate> delegate;
    int terminations = 0;
};

} // namespace tests
