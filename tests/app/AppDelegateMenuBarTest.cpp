/*
 * Tests the application delegate in menu-bar mode: what a launch creates, how the status item
 * opens the panel and counts due reminders, and what happens on a mode switch, a notification
 * click and a menu choice. The fixture adds access to the panel, mode switching and bulk storing
 * to the shared AppDelegateTest. Tests store reminders, launch with true for menu-bar mode, act,
 * and let the event loop run before they check the delegate's objects. The last test also renders
 * the panel and checks single pixels.
 */
#include "app/AppDelegate.h"

#include "cards/KTCardViewController.h"
#include "cards/KTSnoozeMenu.h"
#include "cards/KTStackView.h"
#include "cards/KTZeroStateView.h"
#include "toolkit/KTImageView.h"
#include "toolkit/KTItemCountTextField.h"
#include "toolkit/KTTextField.h"

#include "toolkit/KTWindow.h"
#include "app/KTMenuBarWindowController.h"
#include "app/KTMenuViewController.h"
#include "app/KTPanel.h"
#include "app/KTStatusItemView.h"
#include "app/KTTabViewController.h"
#include "app/KTTabViewWindowController.h"

#include "platform/application/StatusItem.h"
#include "platform/core/NotificationCenter.h"

#include "tests/app/AppDelegateTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QPointer>

namespace {

using platform::notifications::UserNotification;

class AppDelegateMenuBarTest : public tests::AppDelegateTest {
protected:
    KTMenuBarWindowController& panelController() const { return *delegate->menuBarWindow(); }
    KTCardViewController* panelCards() const
    {
        // The panel controller remains after a switch back to the window mode, but its tab
        // controller is then null, so null here means that the panel has no card screen.
        KTTabViewController* tabs = panelController().tabController();
        return tabs ? tabs->cardController() : nullptr;
    }

    void switchMode(bool menuBar)
    {
        // The setting is changed before the notification is posted, so whoever answers it already
        // finds the new mode.
        settings().setShowInMenubar(menuBar);
        platform::NotificationCenter::defaultCenter().post(KTAppModeDidChangeNotification);
        settle();
    }

    void storeDueReminders(int count)
    {
        std::vector<std::shared_ptr<KTReminderObject>> reminders;
        for (int index = 0; index < count; ++index) {
            // Every reminder lies at least an hour before kNow and is therefore due, and each is
            // one step earlier than the one before, so no two share a time.
            const KTDate date(kNow - kHour - index);
            // The identifiers start at due-0 on each call. Storing 9 and later 100 names due-0 to
            // due-8 a second time and adds due-9 to due-99.
            reminders.push_back(tests::ReminderBuilder()
                                    .titled(QStringLiteral("Due %1").arg(index))
                                    .withID(QStringLiteral("due-%1").arg(index))
                                    .startingAt(date)
                                    .firingAt(date)
                                    .dueAt(date)
                                    .build());
        }
        // The flag is shared with the completion block, so a block that runs after the wait has
        // timed out still writes to live memory. A failed ASSERT leaves only this helper; the
        // calling test goes on.
        auto done = std::make_shared<std::atomic<bool>>(false);
        KTDatabase::sharedDatabase().bulkUpdateReminders(reminders, false, true, [done](auto&&...) { *done = true; });
        ASSERT_TRUE(tests::runUntil([&] { return done->load(); }));
        settle();
    }
};

TEST_F(AppDelegateMenuBarTest, LaunchMakesAStatusItemAndAPanelButNoMainWindow)
{
    // Stored before the launch, so the panel's first load has to find it.
    storeDueReminder(QStringLiteral("Stretch"));
    launch(true);
    EXPECT_EQ(delegate->tabWindow(), nullptr);
    ASSERT_NE(delegate->menuBarIcon(), nullptr);
    EXPECT_FALSE(delegate->menuBarIcon()->isRemoved());
    ASSERT_NE(delegate->statusItemView(), nullptr);
    ASSERT_NE(panelCards(), nullptr);
    EXPECT_EQ(panelCards()->reminders().size(), 1u);
    EXPECT_FALSE(panelController().isShown());
    // The main menu's shortcuts work in the panel.
    EXPECT_TRUE(panelController().window()->actions().contains(delegate->menuBarController()->completeItem()));
    // The dock label is still set; the status item shows the count.
    EXPECT_EQ(delegate->dockTile().badgeLabel(), QStringLiteral("1"));
    EXPECT_EQ(delegate->statusItemView()->countText(), QStringLiteral("1"));

    // The status item's click toggles the panel, in layout mode 0.
    settings().setWindowLayoutMode(KTWindowLayoutModeLarge);
    // The layout mode was set to large just before, so finding it small after the click shows that
    // opening the panel changed it.
    emit delegate->menuBarIcon()->activated();
    EXPECT_TRUE(panelController().isShown());
    EXPECT_TRUE(panelController().window()->isVisible());
    EXPECT_EQ(settings().windowLayoutMode(), KTWindowLayoutModeSmall);
    EXPECT_TRUE(delegate->statusItemView()->isHighlighted());
    emit delegate->menuBarIcon()->activated();
    EXPECT_FALSE(panelController().isShown());
    EXPECT_FALSE(delegate->statusItemView()->isHighlighted());

    // Launching again brings the panel, where no tray may show the item.
    tests::runFor(std::chrono::milliseconds(300));
    delegate->handOverArguments({QStringLiteral("Tarn")});
    EXPECT_TRUE(panelController().isShown());
}

TEST_F(AppDelegateMenuBarTest, TheStatusItemCountsDueReminders)
{
    launch(true);
    KTStatusItemView& view = *delegate->statusItemView();
    int stored = 0;
    // The three cases are nothing due, which must show an empty text and not "0", a plain number,
    // and a count above 99, which is cut to "99+".
    for (const auto& [total, text] : {std::pair{0, ""}, std::pair{9, "9"}, std::pair{100, "99+"}}) {
        storeDueReminders(total);
        stored = total;
        // The count is refreshed on this notification. The main queue is drained afterwards so
        // that work queued by it is done before the texts are compared.
        platform::NotificationCenter::defaultCenter().post(KTUpdateBadgeNotification);
        tests::drainMainQueue();
        EXPECT_EQ(view.countText(), QString::fromLatin1(text)) << stored;
        EXPECT_EQ(delegate->menuBarIcon()->text(), QString::fromLatin1(text)) << stored;
    }
}

TEST_F(AppDelegateMenuBarTest, SwitchingModesTearsOneTabContainerDownAndBuildsTheOther)
{
    storeDueReminder(QStringLiteral("Existing"));
    launch();
    // A QPointer turns null when its object is destroyed, so the checks after the switch prove
    // that the window and its card screen were deleted and not merely hidden.
    QPointer<KTWindow> oldWindow = delegate->tabWindow()->window();
    QPointer<KTCardViewController> oldCards = delegate->activeCardController();
    ASSERT_TRUE(oldCards);
    ASSERT_TRUE(oldCards->isUpdateTimerValid());

    // To menu-bar mode: the window, its card screen, the screen's timer and
    // observers are gone; the panel has a card screen of its own.
    switchMode(true);
    EXPECT_EQ(delegate->tabWindow(), nullptr);
    EXPECT_FALSE(oldWindow);
    EXPECT_FALSE(oldCards);
    ASSERT_NE(delegate->menuBarIcon(), nullptr);
    QPointer<KTCardViewController> panelScreen = panelCards();
    ASSERT_TRUE(panelScreen);
    EXPECT_TRUE(panelScreen->isUpdateTimerValid());
    EXPECT_EQ(panelScreen->reminders().size(), 1u);

    // A change now reaches only the panel's screen.
    storeDueReminder(QStringLiteral("Added in menu-bar mode"));
    // The pointer is tested first because the screen could be destroyed while the loop runs; the
    // wait then fails instead of reading a dead object.
    EXPECT_TRUE(tests::runUntil([&] { return panelScreen && panelScreen->reminders().size() == 2; }));

    // And back: the status item is removed, the panel's screen goes, a new
    // main window shows with a new card screen.
    platform::StatusItem* item = delegate->menuBarIcon();
    // Taken before the switch, since the delegate returns null for the item afterwards and its
    // destruction could no longer be observed.
    QPointer<platform::StatusItem> itemPointer(item);
    switchMode(false);
    EXPECT_FALSE(itemPointer);
    EXPECT_EQ(delegate->menuBarIcon(), nullptr);
    EXPECT_EQ(delegate->statusItemView(), nullptr);
    EXPECT_FALSE(panelScreen);
    EXPECT_EQ(panelController().tabController(), nullptr);
    EXPECT_FALSE(panelController().window()->isVisible());
    ASSERT_NE(delegate->tabWindow(), nullptr);
    EXPECT_TRUE(delegate->tabWindow()->window()->isVisible());
    ASSERT_NE(delegate->activeCardController(), nullptr);
    // One reminder from before the launch and one added in menu-bar mode: the new screen must load
    // both from the store.
    EXPECT_EQ(delegate->activeCardController()->reminders().size(), 2u);
}

TEST_F(AppDelegateMenuBarTest, ANotificationClickShowsThePanelWithItsReminderOnTop)
{
    storeDueReminder(QStringLiteral("Oldest"), 3);
    storeDueReminder(QStringLiteral("Middle"), 2);
    storeDueReminder(QStringLiteral("Newest"), 1);
    launch(true);
    ASSERT_EQ(panelCards()->reminders().size(), 3u);
    // The last of the three is chosen, so that finding it on top later is the effect of the click
    // and not of the initial order.
    const auto bottom = panelCards()->reminders().back();

    UserNotification notification;
    notification.setIdentifier(QStringLiteral("alert"));
    // The reminder's identifier travels in the notification's user info and is the only link
    // between the click and the card.
    notification.setUserInfo({{KTNotificationReminderIDKey, *bottom->reminderID()}});
    center->deliverNotification(notification);
    settle();
    backend->click(QStringLiteral("alert"));
    ASSERT_TRUE(tests::runUntil([&] { return panelController().isShown(); }));
    finishAnimations();
    EXPECT_TRUE(panelController().window()->isVisible());
    // Waited for, as the card may reach the top only after the panel is shown. There may be no top
    // card for a moment, and the comparison goes by identifier because the object itself may be a
    // different one.
    EXPECT_TRUE(tests::runUntil([&] {
        const auto top = panelCards()->topCardReminder();
        return top && top->reminderID() == bottom->reminderID();
    }));
}

TEST_F(AppDelegateMenuBarTest, TheStatusItemsMenuHoldsTheDockMenu)
{
    launch(true);
    int requests = 0;
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        KTNewReminderMenuActionNotification, [&](const platform::Notification&) { ++requests; });
    QAction* item = nullptr;
    // The menu is searched among all widgets of the application. Requiring exactly one action
    // keeps a larger menu with the same entry from matching.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(widget);
            menu && menu->actions().size() == 1 && menu->actions().front()->text() == QStringLiteral("New Reminder")) {
            item = menu->actions().front();
        }
    }
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    // trigger runs the connected slots directly, so the count can be checked at once; exactly 1
    // also rules out a double post.
    item->trigger();
    EXPECT_EQ(requests, 1);
}

TEST_F(AppDelegateMenuBarTest, ScreenshotOfThePanelWithThreeReminders)
{
    storeDueReminder(QStringLiteral("Buy groceries for the weekend"), 3);
    storeDueReminder(QStringLiteral("Call the dentist"), 2);
    storeDueReminder(QStringLiteral("Send the quarterly report"), 1);
    launch(true);
    delegate->togglePopover();
    finishAnimations();
    tests::runFor(std::chrono::milliseconds(200));
    // Run a second time to end animations that began during the pause, as a half-finished one
    // would change the pixels below.
    finishAnimations();
    KTPanel* panel = panelController().window();
    ASSERT_TRUE(panel->isVisible());
    const QString folder = QCoreApplication::applicationDirPath();
    // Rendered from the widget and not copied from the screen, so areas left unpainted keep an
    // alpha of 0 instead of showing the desktop.
    const QImage shot = panel->grab().toImage();
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/menubar-panel.png")));
    // Rounded corners and the arrow stand out against the desktop behind.
    for (const QPoint corner : {QPoint(0, 10), QPoint(399, 10), QPoint(0, 499), QPoint(399, 499)}) {
        EXPECT_EQ(qAlpha(shot.pixel(corner)), 0) << corner.x() << "," << corner.y();
    }
    // At height 3 the panel is clear beside the arrow and opaque at arrowX, which shows that the
    // arrow is drawn where the background view says. The point in the middle confirms that the
    // body is filled.
    EXPECT_EQ(qAlpha(shot.pixel(100, 3)), 0);
    EXPECT_EQ(qAlpha(shot.pixel(panelController().backgroundView()->arrowX(), 3)), 255);
    EXPECT_EQ(qAlpha(shot.pixel(200, 250)), 255);
}

} // namespace
