/*
 * Runs the application delegate in its window mode and checks what reaches it from outside:
 * launches, notifications, cloud pushes, URLs, menu commands and a second instance. Tests prepare
 * reminders and defaults, call launch(), send one such event, and then compare windows, alerts,
 * the badge or the reminder store. Much of the delegate's work is queued to the main thread, so a
 * check follows a drain of that queue or a wait on a condition. Where a test relaunches, the old
 * delegate is reset first, so what carries over comes from stored state. The alert, notification
 * and cloud doubles record what the delegate did and supply the answers a user or server would
 * give.
 */
#include "app/AppDelegate.h"

#include "cards/KTCardViewController.h"
#include "cards/KTSnoozeMenu.h"
#include "cards/KTStackView.h"
#include "cards/KTZeroStateView.h"
#include "editor/KTEditViewController.h"
#include "toolkit/KTImageView.h"
#include "toolkit/KTItemCountTextField.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTWindow.h"
#include "app/KTMenuViewController.h"
#include "app/KTTabViewController.h"
#include "app/KTTabViewWindowController.h"

#include "platform/application/ApplicationInstance.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/popover/Alert.h"

#include "tests/service/support/RecordingCloudKitManager.h"
#include "tests/app/AppDelegateTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QUuid>

#include <chrono>
#include <future>
#include <thread>

namespace {

using platform::notifications::UserNotification;

// The helpers look up the window and card controller at each call instead of keeping pointers, so
// they stay correct after the delegate is replaced or rebuilds its window. They need a launched
// delegate.
class AppDelegateDockTest : public tests::AppDelegateTest {
protected:
    // Dereferences tabWindow(), so it must not be called before launch() or while the application
    // is in menu-bar mode, when there is no tab window.
    KTWindow* window() const { return delegate->tabWindow()->window(); }
    KTCardViewController* cards() const { return delegate->activeCardController(); }

    // Gives no value when there is no card controller or no top card, so a wait can call it while
    // the cards are still changing.
    std::optional<QString> topReminderID() const
    {
        const auto top = cards() ? cards()->topCardReminder() : nullptr;
        return top ? top->reminderID() : std::nullopt;
    }

    // A delivered alert of the reminder, as the service schedules them.
    UserNotification deliver(const std::shared_ptr<KTReminderObject>& reminder, const QString& identifier)
    {
        UserNotification notification;
        notification.setIdentifier(identifier);
        notification.setTitle(reminder->title().value_or(QString()));
        notification.setHasActionButton(true);
        notification.setActionButtonTitle(QStringLiteral("Snooze"));
        // The reminder's identifier travels in the user info, which is how a click on the alert is
        // matched to its card. The reminder must have one, since the optional is dereferenced
        // unchecked.
        notification.setUserInfo({{KTNotificationReminderIDKey, *reminder->reminderID()}});
        center->deliverNotification(notification);
        settle();
        return notification;
    }

    bool isDelivered(const QString& identifier) const
    {
        // Asks the notification centre itself, so it also shows whether handling an alert has
        // taken it away.
        for (const UserNotification& notification : center->deliveredNotifications()) {
            if (notification.identifier() == identifier) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(AppDelegateDockTest, LaunchShowsTheMainWindowWhoseTitleFollowsTheCardCount)
{
    // Stored before the launch, so the first title already has to count them. The third reminder
    // is added while running to test the update.
    storeDueReminder(QStringLiteral("Water the plants"), 2);
    storeDueReminder(QStringLiteral("Call Ana"));
    launch();

    ASSERT_NE(delegate->tabWindow(), nullptr);
    EXPECT_EQ(delegate->menuBarIcon(), nullptr);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(window()->size(), QSize(400, 450));
    ASSERT_NE(cards(), nullptr);
    EXPECT_EQ(cards()->reminders().size(), 2u);
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("2 reminders"));

    storeDueReminder(QStringLiteral("Pay rent"));
    // The count follows the save through queued work, so the title is waited for and not read at
    // once.
    EXPECT_TRUE(tests::runUntil([&] { return window()->windowTitle() == QStringLiteral("3 reminders"); }));

    // Whatever thread the count comes from, the title changes on the main one.
    std::thread([] {
        platform::NotificationCenter::defaultCenter().post(KTReminderCountDidUpdateNotification,
                                                           QStringLiteral("1 reminder"));
    }).join();
    // The posting thread has been joined by now, yet the title is unchanged: the handler queued
    // its work instead of touching the window from that thread. Draining the queue then applies
    // it.
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("3 reminders"));
    tests::drainMainQueue();
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("1 reminder"));
}

TEST_F(AppDelegateDockTest, TheFirstLaunchWritesTheDefaultsAndShowsTheTourUntilItEnds)
{
    // Reads the delegate each time it is called, so the same lambda works for every relaunch
    // below.
    const auto tourShown = [this] {
        const KTTabViewController* tabs = delegate->tabWindow()->tabViewController();
        return tabs->hasOverlay() && tabs->overlayKind() == KTOverlayKind::Tour;
    };
    defaults().onSetDidFinishTour(false);
    // With these keys removed, the values checked after the launch must have been written or
    // supplied by it.
    defaults().defaults().remove(QStringLiteral("ktQuitNoticeKey"));
    defaults().defaults().remove(QStringLiteral("ktSnoozeSetting"));
    launch();
    EXPECT_FALSE(defaults().onGetDidFinishTour()) << "the tour sets it as it ends";
    EXPECT_TRUE(defaults().onGetShouldShowQuitNotice());
    EXPECT_EQ(defaults().onGetSnoozeSetting(), KTSnoozeTypeNextDay);
    EXPECT_TRUE(tourShown());

    // A launch before the tour ended shows it again and keeps the user's settings.
    defaults().onSetSnoozeSetting(KTSnoozeTypeOneHour);
    // Destroys the running delegate first. The one-hour snooze set above can then survive only if
    // the next launch leaves stored settings alone.
    delegate.reset();
    launch();
    EXPECT_EQ(defaults().onGetSnoozeSetting(), KTSnoozeTypeOneHour);
    EXPECT_TRUE(tourShown());
    // Its end closes it.
    platform::NotificationCenter::defaultCenter().post(KTTourCompleteNotification);
    // Closing the overlay is animated, so the animations are finished first and its removal is
    // still waited for.
    finishAnimations();
    EXPECT_TRUE(tests::runUntil([&] { return !delegate->tabWindow()->tabViewController()->hasOverlay(); }));

    // Once it has ended, later launches show none.
    defaults().onSetDidFinishTour(true);
    delegate.reset();
    launch();
    // The flag is now set, so the tour stays away, and the next line shows that the user's snooze
    // choice is still untouched.
    EXPECT_FALSE(tourShown());
    EXPECT_EQ(defaults().onGetSnoozeSetting(), KTSnoozeTypeOneHour);

    // A first-run flag that no longer reads counts as not finished: the tour
    // again, the settings kept.
    defaults().defaults().setString(QStringLiteral("\x01garbled"), QStringLiteral("com.velmora.didFinishTour"));
    delegate.reset();
    launch();
    EXPECT_TRUE(tourShown());
    EXPECT_EQ(defaults().onGetSnoozeSetting(), KTSnoozeTypeOneHour);
}

TEST_F(AppDelegateDockTest, TheBadgeCountsDueRemindersAndChangesOnTheMainThread)
{
    launch();
    EXPECT_EQ(delegate->dockTile().badgeLabel(), QString());

    storeDueReminder(QStringLiteral("One"));
    storeDueReminder(QStringLiteral("Two"));
    storeDueReminder(QStringLiteral("Three"));
    // Still ahead: not counted.
    storeDueReminder(QStringLiteral("Tomorrow"), -24);

    // A made-up label shows exactly when the badge is next written. It has to survive the post
    // from the other thread and change only when the main queue runs.
    delegate->dockTile().setBadgeLabel(QStringLiteral("stale"));
    std::thread([] { platform::NotificationCenter::defaultCenter().post(KTUpdateBadgeNotification); }).join();
    EXPECT_EQ(delegate->dockTile().badgeLabel(), QStringLiteral("stale"));
    tests::drainMainQueue();
    // Four reminders are stored and one of them lies a day ahead, which leaves three due.
    EXPECT_EQ(delegate->dockTile().badgeLabel(), QStringLiteral("3"));
}

TEST_F(AppDelegateDockTest, TheFirstCleanUpRebuildsEveryScheduledNotificationOnce)
{
    const KTDate tomorrow(kNow + 24 * kHour);
    // A reminder still to come, so a rebuild has at least one notification to schedule for it.
    auto ahead = tests::ReminderBuilder()
                     .titled(QStringLiteral("Dentist"))
                     .startingAt(tomorrow)
                     .firingAt(tomorrow)
                     .dueAt(tomorrow)
                     .build();
    manager().saveReminder(ahead, false);
    settle();
    // This notification carries no reminder identifier, and its date two days ahead keeps it in
    // the schedule. It is therefore gone at the end only if the launch removed it.
    UserNotification stale;
    stale.setIdentifier(QStringLiteral("left from an older version"));
    stale.setDeliveryDate(kNow + 48 * kHour);
    center->scheduleNotification(stale);
    // The cleared flag makes the launch do the rebuild. It turns true afterwards, which is the
    // signal the wait below looks for.
    defaults().onSetDidUpdateNotificationCache(false);

    launch();
    ASSERT_TRUE(tests::runUntil([&] {
        settle();
        return defaults().onGetDidUpdateNotificationCache();
    }));
    const auto scheduled = center->scheduledNotifications();
    // An empty schedule would let the loop below pass without checking anything.
    ASSERT_FALSE(scheduled.empty());
    for (const UserNotification& notification : scheduled) {
        // The stale notification has no such value, so it would fail here if the rebuild had
        // merely added to the schedule.
        EXPECT_EQ(notification.userInfoValue(KTNotificationReminderIDKey), ahead->reminderID());
    }
}

// One row of the quit test: the settings before the command, what the user does in the alert, and
// the expected outcome.
struct QuitCase {
    const char* name;
    bool sync;
    bool notice;
    // The states the suppression box is put into, in order, before a button is pressed. With true
    // and then false it ends up cleared.
    std::vector<bool> toggles;
    // The index of the button pressed: 0 is Quit and 1 is Cancel, as the button titles checked at
    // the end show. It is unused in rows without an alert.
    int answer;
    bool alertShown;
    bool terminates;
    // The stored notice setting after the command. Ticking the box turns it off even when the user
    // then cancels, as the fifth row shows.
    bool noticeAfter;
};

TEST_F(AppDelegateDockTest, QuitShowsTheNoticeOnlyWithSyncAndKeepsTheBoxsChoice)
{
    const std::vector<QuitCase> cases = {
        {"sync off", false, true, {}, 0, false, true, true},
        {"notice suppressed", true, false, {}, 0, false, true, false},
        {"quit from the notice", true, true, {}, 0, true, true, true},
        {"cancel", true, true, {}, 1, true, false, true},
        {"box ticked, then cancel", true, true, {true}, 1, true, false, false},
        {"box ticked and cleared, then quit", true, true, {true, false}, 0, true, true, true},
    };
    launch();
    for (const QuitCase& example : cases) {
        SCOPED_TRACE(example.name);
        settings().setShouldUseCloudKit(example.sync);
        defaults().onSetShouldShowQuitNotice(example.notice);
        // Alerts and terminations add up over the rows, so each row is judged by the difference
        // from its start.
        const std::size_t shownBefore = alerts->presentations().size();
        const int terminationsBefore = terminations;
        // An answer is queued only when an alert is expected. One left over from a row without an
        // alert would be taken by a later row.
        if (example.alertShown) {
            alerts->enqueueSuppressionToggles(example.toggles);
            alerts->enqueueAnswer(example.answer);
        }

        platform::NotificationCenter::defaultCenter().post(KTQuitActionNotification);
        tests::drainMainQueue();

        EXPECT_EQ(alerts->presentations().size() - shownBefore, example.alertShown ? 1u : 0u);
        EXPECT_EQ(terminations - terminationsBefore, example.terminates ? 1 : 0);
        EXPECT_EQ(defaults().onGetShouldShowQuitNotice(), example.noticeAfter);
    }
    // Guards the call to front() below. The first alert shown belongs to the third row, since the
    // first two quit without asking.
    ASSERT_FALSE(alerts->presentations().empty());
    const platform::ui::Alert& notice = alerts->presentations().front().alert;
    EXPECT_EQ(notice.messageText(), QStringLiteral("Quit Tarn?"));
    EXPECT_EQ(notice.buttonTitles(), (QStringList{QStringLiteral("Quit"), QStringLiteral("Cancel")}));
    EXPECT_EQ(notice.cancelButton(), 1);
    EXPECT_TRUE(notice.showsSuppressionButton());
    EXPECT_EQ(notice.alertStyle(), platform::ui::AlertStyle::Warning);
}

TEST_F(AppDelegateDockTest, ANotificationClickBringsItsReminderToTheTopAndItsButtonSnoozes)
{
    storeDueReminder(QStringLiteral("Oldest"), 3);
    storeDueReminder(QStringLiteral("Middle"), 2);
    storeDueReminder(QStringLiteral("Newest"), 1);
    launch();
    ASSERT_EQ(cards()->reminders().size(), 3u);
    // Taken as a copy, so the reminder stays at hand when the click reorders the cards.
    const auto bottom = cards()->reminders().back();
    // If this card were already on top, the click could not be seen to do anything.
    ASSERT_NE(topReminderID(), bottom->reminderID());

    deliver(bottom, QStringLiteral("alert-bottom"));
    backend->click(QStringLiteral("alert-bottom"));
    EXPECT_TRUE(tests::runUntil([&] { return topReminderID() == bottom->reminderID(); }));
    // Handling the click also withdraws the alert from the notification centre.
    EXPECT_FALSE(isDelivered(QStringLiteral("alert-bottom")));
    EXPECT_TRUE(window()->isVisible());

    // The second card after the reordering, so the snooze is seen to work on the alert's own
    // reminder and not just on the top card.
    const auto snoozed = cards()->reminders().at(1);
    deliver(snoozed, QStringLiteral("alert-snooze"));
    backend->pressActionButton(QStringLiteral("alert-snooze"));
    // The activation reaches the delegate a turn of the main queue later.
    // The default snooze: the next day.
    EXPECT_TRUE(tests::runUntil([&] {
        settle();
        const auto stored = manager().fetchReminderWithReminderID(snoozed->reminderID());
        // A bound and not an exact time: more than twelve hours ahead rules out the short snoozes,
        // such as one hour.
        return stored && stored->fire_date() && stored->fire_date()->milliseconds() > kNow + 12 * kHour;
    }));
    EXPECT_FALSE(isDelivered(QStringLiteral("alert-snooze")));
    // The snoozed reminder is no longer due, so the stack goes from three cards to two.
    EXPECT_TRUE(tests::runUntil([&] { return cards()->reminders().size() == 2; }));
}

TEST_F(AppDelegateDockTest, ACloudPushGoesToTheSyncByItsKind)
{
    // Records each call as a short text, so the test can compare what the sync was asked to do.
    auto cloud = std::make_shared<tests::RecordingCloudKitManager>();
    manager().setCloudKitManager(cloud);
    launch();

    // Three pushes to tell apart: one for a record, which must arrive with its record identifier,
    // one for shared changes, known by its subscription, and one with an unknown subscription,
    // which must lead to no call.
    platform::cloud::CloudNotification record;
    record.type = platform::cloud::CloudNotification::Type::Query;
    record.subscriptionID = QStringLiteral("reminders");
    record.recordID = platform::cloud::RecordID(QStringLiteral("r1"));
    platform::cloud::CloudNotification shared;
    shared.subscriptionID = QStringLiteral("shared-changes");
    platform::cloud::CloudNotification other;
    other.subscriptionID = QStringLiteral("something-else");
    for (const auto* push : {&record, &shared, &other}) {
        delegate->didReceiveRemoteNotification(*push);
        settle();
    }
    QStringList pushes;
    for (const QString& call : cloud->calls()) {
        // Ordinary sync requests may appear among the calls as well. They are dropped, so the
        // comparison covers the pushes alone, in their order.
        if (call != QStringLiteral("sync")) {
            pushes << call;
        }
    }
    EXPECT_EQ(pushes, (QStringList{QStringLiteral("push r1"), QStringLiteral("share-push")}));
}

TEST_F(AppDelegateDockTest, AURLStoresWithSyncOrOpensTheEditorAndAMalformedOneIsLogged)
{
    auto cloud = std::make_shared<tests::RecordingCloudKitManager>();
    manager().setCloudKitManager(cloud);
    launch();
    settings().setShouldUseCloudKit(true);

    // With silent=0 the reminder is stored directly and sent to the cloud. The title arrives
    // decoded, with %20 turned into a space.
    delegate->getUrl(QStringLiteral("tarn://Buy%20milk?a=1&silent=0"));
    settle();
    // The save is answered asynchronously, so the recorded calls are read only after one answer
    // has come.
    ASSERT_TRUE(cloud->waitForAnswers(1));
    EXPECT_EQ(cloud->calls(), QStringList{QStringLiteral("save Buy milk")});
    const auto stored = manager().fetchAllReminders();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front()->title(), QStringLiteral("Buy milk"));

    // Without silent, or with a value other than 0, the editor opens filled from the URL; nothing is stored
    // before Save.
    std::shared_ptr<KTReminderObject> requested;
    // Declared after requested, which its callback writes to, so it is destroyed before that
    // variable.
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        KTEditControllerRequestedNotification, [&](const platform::Notification& notification) {
            if (const auto* reminder = notification.objectAs<std::shared_ptr<KTReminderObject>>()) {
                requested = *reminder;
            }
        });
    KTTabViewController& tabs = *delegate->tabWindow()->tabViewController();
    for (const QString& url : {QStringLiteral("tarn://Call%20Ana?n=about%20Friday"),
                               QStringLiteral("tarn://Call%20Ana?n=about%20Friday&silent=1")}) {
        SCOPED_TRACE(url.toStdString());
        // Cleared in each round, so a reminder left from the first URL cannot satisfy the check
        // for the second.
        requested.reset();
        delegate->getUrl(url);
        settle();
        ASSERT_TRUE(requested);
        ASSERT_TRUE(tabs.isEditorShown());
        // The cast gives null if the overlay is some other controller, and the assertion after it
        // stops the test before the pointer is used.
        auto* editor = qobject_cast<KTEditViewController*>(tabs.overlayController());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->reminderTitle()->string(), QStringLiteral("Call Ana"));
        EXPECT_EQ(editor->reminderNotes()->string(), QStringLiteral("about Friday"));
        EXPECT_NE(editor->reminder(), requested) << "the editor works on a copy";
        EXPECT_EQ(manager().fetchAllReminders().size(), 1u);
        // The left button leaves the editor without saving, so the store must still hold just the
        // one reminder from the first URL.
        editor->onLeftButtonPress();
        // The overlay goes away through animations that may start late, so each try finishes those
        // running before looking again.
        ASSERT_TRUE(tests::runUntil([&] {
            finishAnimations();
            return !tabs.hasOverlay();
        }));
        tests::runFor(std::chrono::milliseconds(150));
        finishAnimations();
    }
    EXPECT_EQ(manager().fetchAllReminders().size(), 1u);

    // Saved from the editor, it is stored once.
    delegate->getUrl(QStringLiteral("tarn://Call%20Ben"));
    settle();
    ASSERT_TRUE(tabs.isEditorShown());
    // The right button saves. The count rises from one to exactly two, which shows that the editor
    // stores its copy once.
    tabs.overlayController()->onRightButtonPress();
    ASSERT_TRUE(tests::runUntil([&] { return manager().fetchAllReminders().size() == 2u; }));

    const QString failure = QStringLiteral("Tarn was unable to create a reminder using the URL scheme tarn.create: ");
    // Two ways to fail: the first URL has notes but no title before the question mark, and the
    // second has a raw space where %20 would be needed.
    for (const auto& [url, reason] :
         {std::pair{QStringLiteral("tarn://?n=notes"), QStringLiteral("There was an error parsing the URL")},
          std::pair{QStringLiteral("tarn://Buy milk"),
                    QStringLiteral("There was an error creating a URL from the given string")}}) {
        // Made anew in each round, so the list below holds the messages of one URL and must
        // consist of exactly one entry.
        platform::Log::Capture log;
        delegate->getUrl(url);
        settle();
        EXPECT_EQ(log.messages(), QStringList{failure + reason}) << url.toStdString();
    }
    EXPECT_EQ(manager().fetchAllReminders().size(), 2u);
    settings().setShouldUseCloudKit(false);
    manager().setCloudKitManager(nullptr);
}

TEST_F(AppDelegateDockTest, ASecondLaunchHandsItsURLToTheRunningInstance)
{
    launch();
    // A fresh identifier in the name keeps this run from meeting another test run or an installed
    // application under the same name.
    const QString name = QStringLiteral("tarn-test-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    platform::ApplicationInstance first(name);
    ASSERT_TRUE(first.claim({QStringLiteral("Tarn")}));
    // The delegate is the receiver, so Qt drops the connection when it is destroyed.
    QObject::connect(&first, &platform::ApplicationInstance::activated, delegate.get(),
                     &AppDelegate::handOverArguments);

    // A later launch waits for the running instance's answer, which comes
    // from this thread's event loop.
    const auto launchWith = [&name](const QStringList& arguments) {
        // Name and arguments are copied into the task. The argument list is a temporary at the
        // call site and may be gone before the other thread reads it.
        return std::async(std::launch::async, [name, arguments] {
            platform::ApplicationInstance later(name);
            return later.claim(arguments);
        });
    };
    auto second = launchWith({QStringLiteral("Tarn"), QStringLiteral("tarn://Buy%20Milk?silent=0")});
    // Polls with a zero timeout instead of calling get() straight away. A blocking wait would stop
    // the event loop that has to answer the claim, and neither side could go on.
    ASSERT_TRUE(tests::runUntil([&] { return second.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    // False tells the later launch that another instance already runs and has been handed its
    // arguments.
    EXPECT_FALSE(second.get());
    EXPECT_TRUE(tests::runUntil([&] {
        settle();
        return manager().fetchAllReminders().size() == 1;
    }));
    // The title keeps its case: the URL reaches the import as it was given.
    EXPECT_EQ(manager().fetchAllReminders().front()->title(), QStringLiteral("Buy Milk"));

    // A launch without a URL brings the hidden main window back.
    window()->close();
    // Makes sure the window really was hidden, or its being visible at the end would prove
    // nothing.
    ASSERT_FALSE(window()->isVisible());
    auto third = launchWith({QStringLiteral("Tarn")});
    ASSERT_TRUE(tests::runUntil([&] { return third.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_FALSE(third.get());
    EXPECT_TRUE(tests::runUntil([&] { return window()->isVisible(); }));
}

TEST_F(AppDelegateDockTest, EscapeLeavesFullScreenByTheWindowsRealState)
{
    launch();
    KTTabViewController& tabs = *delegate->tabWindow()->tabViewController();

    // Wide enough for the largest layout, yet not in full screen: stays as it is.
    settings().setWindowLayoutMode(KTWindowLayoutModeExtraLarge);
    // The layout mode alone must not count as full screen: here the operation has nothing to
    // leave, and the window stays in its normal state.
    tabs.cancelOperation();
    tests::drainMainQueue();
    EXPECT_FALSE(window()->isFullScreen());

    window()->toggleFullScreen();
    // The window may enter full screen a little after the request, so the state is waited for
    // before the operation is tried.
    ASSERT_TRUE(tests::runUntil([&] { return window()->isFullScreen(); }));
    tabs.cancelOperation();
    EXPECT_TRUE(tests::runUntil([&] { return !window()->isFullScreen(); }));
    EXPECT_TRUE(window()->isVisible());
}

TEST_F(AppDelegateDockTest, TheCloseCommandClosesTheKeyWindow)
{
    launch();
    // A plain widget on the stack. Closing it merely hides it, as it is not set to delete itself,
    // so its visibility can still be read afterwards.
    QWidget other;
    other.setWindowTitle(QStringLiteral("Another window"));
    other.show();
    other.activateWindow();
    // The close command goes by the active window, and activation may take effect later. Posting
    // too soon could close the wrong one.
    ASSERT_TRUE(tests::runUntil([&] { return QApplication::activeWindow() == &other; }));

    platform::NotificationCenter::defaultCenter().post(KTCloseWindowActionNotification);
    tests::drainMainQueue();
    EXPECT_FALSE(other.isVisible());
    // The main window must stay open here, since it was not the active one.
    EXPECT_TRUE(window()->isVisible());

    window()->activateWindow();
    ASSERT_TRUE(tests::runUntil([&] { return QApplication::activeWindow() == window(); }));
    platform::NotificationCenter::defaultCenter().post(KTCloseWindowActionNotification);
    tests::drainMainQueue();
    // Now that the main window is active, the same command closes it. It is hidden and not
    // destroyed, so it can still be asked.
    EXPECT_FALSE(window()->isVisible());

    // The open-window command brings it back.
    platform::NotificationCenter::defaultCenter().post(KTOpenWindowActionNotification);
    tests::drainMainQueue();
    EXPECT_TRUE(window()->isVisible());
}

TEST_F(AppDelegateDockTest, TheDockMenuAsksForANewReminderFromTheWindowsMenuBar)
{
    launch();
    int requests = 0;
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        KTNewReminderMenuActionNotification, [&](const platform::Notification&) { ++requests; });

    // The caller owns the returned menu, and its actions live no longer than it does.
    const std::unique_ptr<QMenu> menu = delegate->applicationDockMenu();
    EXPECT_EQ(menu->title(), QStringLiteral("Tarn"));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("New Reminder"));
    EXPECT_TRUE(menu->actions().front()->isEnabled());
    menu->actions().front()->trigger();
    // Read straight after the trigger without draining the queue, so the request has to be posted
    // within the trigger itself.
    EXPECT_EQ(requests, 1);

    // In the window, the item stands last in the application menu, which
    // is the only menu of that title.
    QAction* inWindow = nullptr;
    int menusTitledTarn = 0;
    for (QAction* entry : window()->menuBar()->actions()) {
        // An entry of a menu bar may have no menu, so that is tested before the title is read.
        if (entry->menu() && entry->menu()->title() == QStringLiteral("Tarn")) {
            ++menusTitledTarn;
            // Taking the last action checks the item's place as well as its presence: the text
            // below fails if anything stands after it.
            inWindow = entry->menu()->actions().back();
        }
    }
    EXPECT_EQ(menusTitledTarn, 1);
    ASSERT_NE(inWindow, nullptr);
    EXPECT_EQ(inWindow->text(), QStringLiteral("New Reminder"));
    inWindow->trigger();
    EXPECT_EQ(requests, 2);

    // Through a switch to menu-bar mode and back the application menu gains
    // the item once, not once per switch.
    settings().setShowInMenubar(true);
    // Changing the setting alone does not switch the mode here. The notification tells the
    // delegate to apply it, and it is posted after each change.
    platform::NotificationCenter::defaultCenter().post(KTAppModeDidChangeNotification);
    settle();
    settings().setShowInMenubar(false);
    platform::NotificationCenter::defaultCenter().post(KTAppModeDidChangeNotification);
    settle();
    int items = 0;
    // The menu bar is fetched again through window(), because the switch to menu-bar mode gives up
    // the tab window. The action found earlier must not be used from here on.
    for (QAction* entry : window()->menuBar()->actions()) {
        if (entry->menu() && entry->menu()->title() == QStringLiteral("Tarn")) {
            for (QAction* action : entry->menu()->actions()) {
                items += action->text() == QStringLiteral("New Reminder") ? 1 : 0;
            }
        }
    }
    // An item added again at each switch would give more than one here, and one lost with the old
    // window would give none.
    EXPECT_EQ(items, 1);
}

} // namespace
