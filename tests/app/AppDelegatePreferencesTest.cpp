/*
 * Drives the preferences and keyboard shortcuts windows through a launched application delegate,
 * and checks both the windows and the behaviour their controls change. Each test sets the stored
 * defaults it needs, calls launch(), and then acts by clicks, key presses, menu triggers or posted
 * notifications. Effects are read back from the delegate, the defaults or the reminder store,
 * usually after settle() has let queued work run. Defaults have to be set before launch() where
 * the test is about what the launch itself reads.
 */
#include "tests/app/AppDelegateTestSupport.h"

#include "app/KTMenuBarWindowController.h"
#include "app/KTMenuViewController.h"
#include "app/KTTabViewController.h"
#include "app/KTTabViewWindowController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/strings/Localized.h"
#include "preferences/KTSettingsWindowController.h"
#include "toolkit/KTWindow.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QPointer>

namespace {

class AppDelegatePreferencesTest : public tests::AppDelegateTest {
protected:
    // Posts as a menu command would and then settles, so a caller can look at the delegate's
    // windows on the next line without waiting itself.
    void post(const QString& name)
    {
        platform::NotificationCenter::defaultCenter().post(name);
        settle();
    }

    // The visible windows of the application's preferences.
    int openPreferencesWindows() const
    {
        int count = 0;
        // Counts by title and visibility over the whole application, so a second preferences
        // window would be found even if the delegate no longer pointed to it. Comparing
        // delegate->settings() alone could not show that.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() &&
                widget->windowTitle() == platform::Localized(QStringLiteral("Tarn_Preferences_Label"))) {
                ++count;
            }
        }
        return count;
    }
};

TEST_F(AppDelegatePreferencesTest, TheCommandAndTheSettingsButtonOpenOneWindowAndBringItForward)
{
    launch();
    // The controller is made on demand: a launch by itself leaves it null.
    ASSERT_EQ(delegate->settings(), nullptr);

    tests::click(*delegate->tabWindow()->tabViewController()->settingsButton());
    settle();
    // A QPointer turns null when its object is destroyed, which lets the end of this test watch
    // the controller go without touching freed memory.
    QPointer<KTSettingsWindowController> first = delegate->settings();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->window()->isVisible());
    EXPECT_EQ(openPreferencesWindows(), 1);
    // The menu's keys reach the window: Ctrl+W closes it, Ctrl+Q quits.
    EXPECT_TRUE(first->window()->actions().contains(delegate->menuBarController()->closeItem()));
    EXPECT_TRUE(first->window()->actions().contains(delegate->menuBarController()->quitMenuItem()));

    // Quickly again, by the menu: the same window comes forward.
    delegate->menuBarController()->preferencesMenuItem()->trigger();
    settle();
    EXPECT_EQ(delegate->settings(), first.data());
    EXPECT_EQ(openPreferencesWindows(), 1);

    // Closed, it goes; the next command makes a new one.
    first->window()->close();
    // The delegate lets go of the controller as the window closes, but the object itself may be
    // destroyed later, hence the wait on the next line.
    EXPECT_EQ(delegate->settings(), nullptr);
    ASSERT_TRUE(tests::runUntil([&] { return first.isNull(); }));
    post(KTSettingsMenuActionNotification);
    ASSERT_NE(delegate->settings(), nullptr);
    EXPECT_EQ(openPreferencesWindows(), 1);
}

TEST_F(AppDelegatePreferencesTest, TickingMenuBarModeSwitchesTheRunningApplicationAndTheWindowStays)
{
    launch();
    post(KTSettingsMenuActionNotification);
    // Held in a QPointer so that a mode switch which destroyed the controller would fail the
    // checks below instead of leaving a dangling pointer.
    QPointer<KTSettingsWindowController> preferences = delegate->settings();
    ASSERT_TRUE(preferences);

    tests::click(*preferences->showInMenubarButton());
    settle();
    EXPECT_TRUE(defaults().onGetShowInMenubar());
    // The two modes exclude each other: in menu-bar mode there is no tab window, and after
    // switching back there is no menu-bar icon.
    EXPECT_EQ(delegate->tabWindow(), nullptr);
    ASSERT_NE(delegate->menuBarIcon(), nullptr);
    ASSERT_NE(delegate->menuBarWindow(), nullptr);
    EXPECT_NE(delegate->menuBarWindow()->tabController(), nullptr);
    ASSERT_TRUE(preferences);
    EXPECT_EQ(delegate->settings(), preferences.data());
    EXPECT_TRUE(preferences->window()->isVisible());

    // The same button toggles, so a second click undoes the first and the delegate has to build
    // its tab window again.
    tests::click(*preferences->showInMenubarButton());
    settle();
    EXPECT_FALSE(defaults().onGetShowInMenubar());
    EXPECT_EQ(delegate->menuBarIcon(), nullptr);
    ASSERT_NE(delegate->tabWindow(), nullptr);
    EXPECT_TRUE(delegate->tabWindow()->window()->isVisible());
    EXPECT_TRUE(preferences && preferences->window()->isVisible());
}

TEST_F(AppDelegatePreferencesTest, TheSnoozeChoiceMorningHourAndDeleteCompletedTakeEffectAtTheirNextUse)
{
    // Both settings start at values the test then moves away from, so a control that did nothing
    // would be noticed.
    settings().setSnoozeType(KTSnoozeTypeNextDay);
    settings().setShouldDeleteCompleted(true);
    launch();
    post(KTSettingsMenuActionNotification);
    // The reference stays usable because nothing in this test closes the preferences window.
    KTSettingsWindowController& preferences = *delegate->settings();

    // "15 Minutes", then the next snooze of a card.
    preferences._showDefaultsTab();
    tests::pressKey(*preferences.snoozeSetting(), Qt::Key_End);
    const auto due = storeDueReminder(QStringLiteral("Call back"));
    ASSERT_TRUE(manager().snoozeReminder(due));
    // The reminder is fetched anew on each try, because the snooze reaches the store later. The
    // expected time is 15 * 60 * 1000 = 900,000 ms after kNow.
    ASSERT_TRUE(tests::runUntil([&] {
        settle();
        const auto stored = manager().fetchReminderWithReminderID(due->reminderID());
        return stored && stored->fire_date() && stored->fire_date()->milliseconds() == kNow + 15 * 60 * 1000;
    }));

    // "1 Day" and a 6 AM morning: an undated card snoozes to tomorrow at six.
    tests::pressKey(*preferences.snoozeSetting(), Qt::Key_Home);
    tests::pressKey(*preferences.morningHour(), Qt::Key_Home);
    // Home fixes the starting point, so five steps down reach the sixth entry whatever hour was
    // selected before. The text check below confirms which hour that is.
    tests::pressKey(*preferences.morningHour(), Qt::Key_Down, 5);
    ASSERT_EQ(preferences.morningHour()->currentText(), QStringLiteral("6 AM"));
    auto undated = tests::ReminderBuilder().titled(QStringLiteral("Someday")).build();
    manager().saveReminder(undated, false);
    settle();
    ASSERT_TRUE(manager().snoozeReminder(manager().fetchReminderWithReminderID(undated->reminderID())));
    // Fourteen hours to midnight plus six in the morning make the 20 hours expected here. A plain
    // 24-hour snooze would miss, so this proves the morning hour was used.
    ASSERT_TRUE(tests::runUntil([&] {
        settle();
        const auto stored = manager().fetchReminderWithReminderID(undated->reminderID());
        // 10:00 today to 06:00 tomorrow.
        return stored && stored->fire_date() && stored->fire_date()->milliseconds() == kNow + 20 * kHour;
    }));

    // Completed reminders kept: the next clean-up leaves an old one alone.
    preferences._showGeneralTab();
    // The click below toggles, so it turns deletion off only if the box starts out ticked.
    ASSERT_TRUE(preferences.deleteCompletedButton()->isChecked());
    tests::click(*preferences.deleteCompletedButton());
    auto old = tests::ReminderBuilder()
                   .titled(QStringLiteral("Done long ago"))
                   .completedAt(KTDate(kNow - 90 * 24 * kHour))
                   .build();
    manager().saveReminder(old, false);
    settle();
    // The clean-up is called directly, so the surviving reminder shows that it reads the setting
    // at the time of the call and not as it was at launch.
    manager().removeCompletedRemindersIfEnabled();
    settle();
    EXPECT_NE(manager().fetchReminderWithReminderID(old->reminderID()), nullptr);
}

TEST_F(AppDelegatePreferencesTest, TheShortcutsWindowIsMadeOnceAndNamesTheKeysTheMenuBinds)
{
    launch();
    delegate->menuBarController()->keyboardShortcutsItem()->trigger();
    settle();
    KTKeyboardShortcutsWindowController* shortcuts = delegate->shortcutsWindow();
    ASSERT_NE(shortcuts, nullptr);
    EXPECT_TRUE(shortcuts->window()->isVisible());

    const KTMenuViewController& menu = *delegate->menuBarController();
    const auto& keys = shortcuts->shortcutValues();
    // Finds a command's position in commands() and reads the text one place further on in
    // shortcutValues(). The command at index 0, for example, has its keys at index 1.
    const auto row = [&](KTShortcutCommand command) {
        const auto& commands = KTKeyboardShortcutsWindowController::commands();
        for (std::size_t i = 0; i < commands.size(); ++i) {
            if (commands[i].first == command) {
                return keys[i + 1]->text();
            }
        }
        // A command missing from the list gives an empty text, which fails the comparison below.
        return QString();
    };
    // Compared with the shortcut the menu item really carries, so the window and the menu cannot
    // drift apart. The literal on the next check then pins the spelling.
    EXPECT_EQ(row(KTShortcutCommand::NewReminder),
              menu.addReminderMenuItem()->shortcut().toString(QKeySequence::NativeText));
    EXPECT_EQ(row(KTShortcutCommand::NewReminder), QStringLiteral("Ctrl+N"));
    EXPECT_EQ(row(KTShortcutCommand::SaveReminder), QStringLiteral("Ctrl+S"));
    EXPECT_EQ(row(KTShortcutCommand::EditTopCard), QStringLiteral("Ctrl+`"));
    EXPECT_EQ(row(KTShortcutCommand::CompleteTopCard), QStringLiteral("Ctrl+Up"));
    EXPECT_EQ(row(KTShortcutCommand::SkipTopCard), QStringLiteral("Ctrl+Left or Ctrl+Right"));
    EXPECT_EQ(row(KTShortcutCommand::SnoozeTopCard), QStringLiteral("Ctrl+Down"));
    EXPECT_EQ(row(KTShortcutCommand::UndoLastAction), QStringLiteral("Ctrl+Z"));
    EXPECT_EQ(row(KTShortcutCommand::Search), QStringLiteral("Ctrl+F"));
    EXPECT_EQ(row(KTShortcutCommand::ToggleList), QStringLiteral("Ctrl+L"));
    EXPECT_EQ(row(KTShortcutCommand::Exit), QStringLiteral("Esc"));
    EXPECT_EQ(row(KTShortcutCommand::OpenPreferences), QStringLiteral("Ctrl+,"));

    // Closed and asked for again, quickly twice: the same window comes back.
    shortcuts->window()->close();
    post(KTShowKeyboardShortcutsNotification);
    post(KTShowKeyboardShortcutsNotification);
    // The same pointer after closing shows that this controller is kept and shown again, unlike
    // the settings controller, which goes when its window closes.
    EXPECT_EQ(delegate->shortcutsWindow(), shortcuts);
    EXPECT_TRUE(shortcuts->window()->isVisible());
}

TEST_F(AppDelegatePreferencesTest, TheWindowOfTheFirstLaunchKeepsItsFrameOnceTheTourHasEnded)
{
    // With no stored frame and the tour unfinished, the launch counts as a first one and takes the
    // tour's size.
    platform::UserDefaults::standard().remove(KTWindowAutoSaveName);
    defaults().onSetDidFinishTour(false);
    launch();
    KTWindow* window = delegate->tabWindow()->window();
    EXPECT_EQ(window->size(), QSize(430, 540)) << "the tour's frame";

    // Resized during the tour: not kept.
    window->resize(460, 560);
    // That something is not saved can only be seen by waiting. Saving follows a resize with some
    // delay, so checking at once would prove nothing.
    tests::runFor(std::chrono::milliseconds(400));
    EXPECT_FALSE(platform::UserDefaults::standard().dataForKey(KTWindowAutoSaveName));

    // Resized after it: kept for the next launch.
    platform::NotificationCenter::defaultCenter().post(KTTourCompleteNotification);
    defaults().onSetDidFinishTour(true);
    // This size differs from both earlier ones, 430 by 540 and 460 by 560, so finding it after the
    // relaunch shows which resize was stored.
    window->resize(500, 520);
    ASSERT_TRUE(tests::runUntil(
        [] { return platform::UserDefaults::standard().dataForKey(KTWindowAutoSaveName).has_value(); }));
    // The old delegate is destroyed before the next launch, so the size can reach the new window
    // only through the stored frame.
    delegate.reset();
    launch();
    EXPECT_EQ(delegate->tabWindow()->window()->size(), QSize(500, 520));
}

} // namespace
