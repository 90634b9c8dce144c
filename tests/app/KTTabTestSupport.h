#pragma once

#include "model/KTDatabase.h"
#include "platform/core/NotificationCenter.h"
#include "service/KTSettingsObject.h"
#include "service/KTUserDefaults.h"
#include "toolkit/KTBaseViewController.h"
#include "toolkit/KTBaseViewControllerDelegate.h"
#include "tests/service/support/ApplicationBundleScope.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ReminderBuilder.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QStringList>

#include <atomic>
#include <memory>
#include <vector>

namespace tests {

// Records, in order, the posts of the names it listens to.
class PostRecorder {
public:
    explicit PostRecorder(const QStringList& names)
    {
        for (const QString& name : names) {
            _registrations.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                name, [this](const platform::Notification& notification) {
                    posts.append(notification.name());
                    objectless = objectless && !notification.hasObject();
                }));
        }
    }

    int count(const QString& name) const { return static_cast<int>(posts.count(name)); }
    void clear() { posts.clear(); }

    QStringList posts;
    bool objectless = true;

private:
    std::vector<platform::Registration> _registrations;
};

// A full-window screen that closes itself on its left button, like the
// editor and the sharing screen do.
class TestOverlay : public KTBaseViewController {
public:
    void onLeftButtonPress() override
    {
        ++leftButtonPresses;
        if (closesOnLeftButton && delegate()) {
            delegate()->didDismissController(*this);
        }
    }

    int leftButtonPresses = 0;
    bool closesOnLeftButton = true;
};

// The shared store holds exactly the three reminders "First", "Second" and
// "Third" (in that rank order), the built bundle is the main bundle, iCloud
// is off and the tour counts as finished.
class SharedStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KTSettingsObject::sharedSettings().setShouldUseCloudKit(false);
        KTSettingsObject::sharedSettings().setShowInMenubar(false);
        KTUserDefaults::sharedInstance().onSetDidFinishTour(true);
        KTDatabase& database = KTDatabase::sharedDatabase();
        ASSERT_TRUE(database.clearRemindersFromStore());
        std::vector<std::shared_ptr<KTReminderObject>> reminders;
        const QStringList titles{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")};
        for (int index = 0; index < titles.size(); ++index) {
            auto reminder = ReminderBuilder().titled(titles[index]).withID(QStringLiteral("id-%1").arg(index)).build();
            reminder->setRank(titles.size() - index);
            reminders.push_back(reminder);
        }
        auto done = std::make_shared<std::atomic<bool>>(false);
        database.bulkUpdateReminders(reminders, false, true, [done](auto&&...) { *done = true; });
        ASSERT_TRUE(runUntil([&] { return done->load(); }));
        drainMainQueue();
    }

    void TearDown() override { drainMainQueue(); }

    ApplicationBundleScope bundle;
};

} // namespace tests
