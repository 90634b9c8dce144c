/*
 * Drives the settings window through real clicks and key presses and checks three places after
 * each: the control, the shared KTSettingsObject and the values stored in KTUserDefaults. The
 * fixture resets the shared settings before each test, installs a scripted presenter that records
 * alerts, and opens a controller with a chosen cloud manager. Answers that arrive later, such as
 * the account status or a locale switch, are awaited by running the event loop. A helper shared by
 * the two font checks measures both panes and saves their screenshots.
 */
#include "preferences/KTSettingsWindowController.h"

#include "platform/calendar/SystemEnvironment.h"
#include "platform/core/NotificationCenter.h"
#include "platform/loginitem/LoginItem.h"
#include "platform/strings/Localized.h"
#include "platform/ui/popover/ScriptedAlertPresenter.h"
#include "service/KTDateFormatter.h"
#include "service/KTNoAccountCloudKitManager.h"
#include "service/KTSettingsObject.h"
#include "service/KTUserDefaults.h"
#include "tests/service/support/ApplicationBundleScope.h"
#include "tests/service/support/LaunchHelperBundleScope.h"
#include "tests/service/support/RecordingCloudKitManager.h"
#include "tests/support/EventLoop.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

using platform::Localized;
using platform::ui::ScriptedAlertPresenter;

// Expected texts come from the same string table as the window's, so the tests compare the choice
// of key and not the wording.
QString text(const char* key)
{
    return Localized(QString::fromLatin1(key));
}

// A screenshot beside the test binary, for a look.
void save(QWidget& widget, const QString& name)
{
    const QDir folder(QCoreApplication::applicationDirPath());
    EXPECT_TRUE(widget.grab().save(folder.filePath(name))) << name.toStdString();
}

// The locale for the scope, as the system would switch it.
class LocaleScope {
public:
    // The variable is set before refresh(), so that the refresh already meets the new locale. The
    // change applies to the whole process, which is why the scope has to end before other tests
    // run.
    explicit LocaleScope(const char* locale)
        : _previous(qEnvironmentVariable("LC_ALL"))
    {
        ::setenv("LC_ALL", locale, 1);
        platform::SystemEnvironment::refresh();
    }
    ~LocaleScope()
    {
        ::setenv("LC_ALL", _previous.toLocal8Bit().constData(), 1);
        platform::SystemEnvironment::refresh();
    }
    // A copy would restore the locale a second time, perhaps while another scope is still in
    // force.
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    // Read before the constructor's body overwrites the variable.
    QString _previous;
};

class KTSettingsWindowControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ownership moves to the installed presenter slot, so the raw pointer is taken first; the
        // tests read the recorded alerts through it until TearDown.
        auto presenter = std::make_unique<ScriptedAlertPresenter>();
        alerts = presenter.get();
        platform::ui::AlertPresenter::install(std::move(presenter));
        // The autostart entry is a file and may outlast a test that stopped halfway, so it is
        // removed before the settings are reset.
        platform::LoginItem::setEnabled(tests::kLaunchHelperIdentifier, false);
        // The settings as the first run leaves them, with iCloud off.
        settings.setShouldUseCloudKit(false);
        // The settings object is shared by all tests in the process, so each value a test relies
        // on is set here: next day for snooze, 8 and 18 for the hours, and completed reminders
        // deleted.
        settings.setSnoozeType(KTSnoozeTypeNextDay);
        settings.setShowInMenubar(false);
        settings.onSetStartAtLogin(false);
        settings.setShouldDeleteCompleted(true);
        settings.setShouldUseReturnKeyToSave(false);
        settings.setMorningHour(8);
        settings.setEveningHour(18);
        settings.save();
    }

    // The order matters: the controller goes first, then queued work runs while the presenter is
    // still installed, and the presenter goes last. After that, alerts must not be used.
    void TearDown() override
    {
        controller.reset();
        tests::drainMainQueue();
        platform::ui::AlertPresenter::install(nullptr);
    }

    // Without a manager given, the window gets one that has no account. The new controller is
    // built before the assignment destroys the earlier one, so a second call leaves references
    // from the first dangling.
    KTSettingsWindowController& open(std::shared_ptr<KTCloudKitManaging> cloud = nullptr)
    {
        if (!cloud) {
            cloud = std::make_shared<KTNoAccountCloudKitManager>();
        }
        controller = std::make_unique<KTSettingsWindowController>(std::move(cloud), settings);
        controller->showWindow();
        tests::drainMainQueue();
        return *controller;
    }

    // Declared ahead of the controller, so it is still there whenever the controller is destroyed.
    tests::ApplicationBundleScope bundle;
    ScriptedAlertPresenter* alerts = nullptr;
    // The live settings the window works on; defaults below shows what was stored. Tests check
    // both, since a control could change one and miss the other.
    KTSettingsObject& settings = KTSettingsObject::sharedSettings();
    KTUserDefaults& defaults = KTUserDefaults::sharedInstance();
    std::unique_ptr<KTSettingsWindowController> controller;
};

TEST_F(KTSettingsWindowControllerTest, OpensOnTheGeneralPaneWithTheStoredSettings)
{
    // All three values differ from those in SetUp, so a window that showed fixed defaults would
    // fail.
    settings.setShouldDeleteCompleted(false);
    settings.setShouldUseReturnKeyToSave(true);
    settings.setSnoozeType(KTSnoozeTypeFifteenMinutes);
    KTSettingsWindowController& window = open();

    EXPECT_EQ(window.window()->windowTitle(), text("Tarn_Preferences_Label"));
    EXPECT_TRUE(window.generalItem()->isChecked());
    EXPECT_EQ(window.generalItem()->text(), text("Tarn_Preferences_General_Label"));
    EXPECT_EQ(window.defaultsItem()->text(), text("Tarn_Preferences_Defaults_Label"));
    EXPECT_FALSE(window.iCloudButton()->isHidden());
    // Both panes' controls exist from the start and a pane is shown by hiding the other's, so the
    // snooze choice can be read below even while it is hidden.
    EXPECT_TRUE(window.snoozeSetting()->isHidden());
    EXPECT_FALSE(window.iCloudButton()->isChecked());
    EXPECT_FALSE(window.deleteCompletedButton()->isChecked());
    EXPECT_TRUE(window.useReturnToSave()->isChecked());
    EXPECT_EQ(window.snoozeSetting()->currentText(), text("Snooze_15_minutes"));

    // Triggering the toolbar item takes the user's path; other tests call _showDefaultsTab
    // directly.
    window.defaultsItem()->trigger();
    EXPECT_TRUE(window.iCloudButton()->isHidden());
    EXPECT_TRUE(window.clearCacheButton()->isHidden());
    EXPECT_FALSE(window.snoozeSetting()->isHidden());
    EXPECT_FALSE(window.eveningHour()->isHidden());
    EXPECT_FALSE(window.generalItem()->isChecked());
}

TEST_F(KTSettingsWindowControllerTest, HourRowsReadAsTheClockDoesAndStoreOneToTwentyFour)
{
    // Someone else's format on the shared formatter stays as it was.
    KTDateFormatter::threadSafeFormatter().setDateFormat(QStringLiteral("EEEE"));
    KTSettingsWindowController& window = open();
    window._showDefaultsTab();
    // Read once the hour rows have been filled, so a format set for them and not put back would
    // show here.
    EXPECT_EQ(KTDateFormatter::threadSafeFormatter().dateFormat(), QStringLiteral("EEEE"));

    QComboBox& morning = *window.morningHour();
    QComboBox& evening = *window.eveningHour();
    ASSERT_EQ(morning.count(), 24);
    EXPECT_EQ(morning.currentText(), QStringLiteral("8 AM"));
    EXPECT_EQ(evening.currentText(), QStringLiteral("6 PM"));
    // Row i stands for hour i + 1: row 10 is 11, row 11 is 12 and so noon, and row 23 is 24, which
    // reads as midnight.
    EXPECT_EQ(morning.itemText(0), QStringLiteral("1 AM"));
    EXPECT_EQ(morning.itemText(10), QStringLiteral("11 AM"));
    EXPECT_EQ(morning.itemText(11), QStringLiteral("12 PM"));
    EXPECT_EQ(morning.itemText(23), QStringLiteral("12 AM"));

    // The row after "11 AM" stores 12; the last row stores 24.
    tests::pressKey(morning, Qt::Key_Down, 4);
    EXPECT_EQ(morning.currentText(), QStringLiteral("12 PM"));
    EXPECT_EQ(settings.morningHour(), 12u);
    EXPECT_EQ(defaults.onGetMorningHour(), 12u);
    // End goes to row 23, so midnight is stored as 24 and not as 0.
    tests::pressKey(evening, Qt::Key_End);
    EXPECT_EQ(evening.currentText(), QStringLiteral("12 AM"));
    EXPECT_EQ(settings.eveningHour(), 24u);
    EXPECT_EQ(defaults.onGetEveningHour(), 24u);

    // The system switches to a 24-hour locale while the window is open.
    {
        LocaleScope britain("en_GB.UTF-8");
        // The rows are rewritten through the event loop, so the test waits for one of them to
        // change. The last row is a clear sign, as it turns from "12 AM" to "24".
        ASSERT_TRUE(tests::runUntil([&] { return morning.itemText(23) == QStringLiteral("24"); }));
        EXPECT_EQ(morning.count(), 24);
        EXPECT_EQ(morning.itemText(0), QStringLiteral("1"));
        // The selection must survive the rewriting: the same rows stay current and just their
        // texts change.
        EXPECT_EQ(morning.currentText(), QStringLiteral("12"));
        EXPECT_EQ(evening.currentText(), QStringLiteral("24"));
    }
    // The scope has ended and the earlier locale is back, so the window must follow a second
    // switch as well as the first.
    ASSERT_TRUE(tests::runUntil([&] { return morning.itemText(23) == QStringLiteral("12 AM"); }));
    EXPECT_EQ(evening.currentText(), QStringLiteral("12 AM"));
}

TEST_F(KTSettingsWindowControllerTest, EachBoxAndTheSnoozeChoiceAreSavedAtOnce)
{
    KTSettingsWindowController& window = open();
    // Pairs a check box with two readers, one for the live setting and one for the stored value.
    // The box belongs to the window, and the readers refer to the fixture, so neither may outlive
    // this test.
    struct Box {
        const char* name;
        KTButton* box;
        std::function<bool()> setting;
        std::function<bool()> stored;
    };
    const Box boxes[] = {
        {"delete completed", window.deleteCompletedButton(), [&] { return settings.shouldDeleteCompleted(); },
         [&] { return defaults.onGetDeleteCompleted(); }},
        {"Return saves", window.useReturnToSave(), [&] { return settings.shouldUseReturnKeyToSave(); },
         [&] { return defaults.onGetUseReturnKeyToSave(); }},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.name);
        // Taking the starting state from the box lets one loop serve both: delete completed goes
        // on, off, on, while Return saves goes off, on, off.
        const bool before = b.box->isChecked();
        tests::click(*b.box);
        EXPECT_EQ(b.box->isChecked(), !before);
        EXPECT_EQ(b.setting(), !before);
        EXPECT_EQ(b.stored(), !before);
        // The second click shows that both directions are saved, and leaves the setting as it was
        // found.
        tests::click(*b.box);
        EXPECT_EQ(b.setting(), before);
        EXPECT_EQ(b.stored(), before);
    }

    window._showDefaultsTab();
    // From next day, set in SetUp, one step down selects one hour, stored as 1, and another
    // selects fifteen minutes, stored as 2.
    tests::pressKey(*window.snoozeSetting(), Qt::Key_Down);
    EXPECT_EQ(window.snoozeSetting()->currentText(), text("Snooze_1_hour"));
    EXPECT_EQ(settings.snoozeType(), KTSnoozeTypeOneHour);
    EXPECT_EQ(defaults.onGetSnoozeSetting(), 1u);
    tests::pressKey(*window.snoozeSetting(), Qt::Key_Down);
    EXPECT_EQ(settings.snoozeType(), KTSnoozeTypeFifteenMinutes);
    EXPECT_EQ(defaults.onGetSnoozeSetting(), 2u);
}

TEST_F(KTSettingsWindowControllerTest, MenuBarModeIsSavedBeforeTheSwitchIsAnnounced)
{
    KTSettingsWindowController& window = open();
    // Filled from inside the notification. Reading the stored value after the click would not tell
    // whether it was saved before or after the announcement.
    QList<bool> storedAtAnnouncement;
    // The callback writes to the list by reference; the registration is declared after the list
    // and so is destroyed before it.
    const platform::Registration observer = platform::NotificationCenter::defaultCenter().addObserver(
        KTAppModeDidChangeNotification, [&](const platform::Notification& note) {
            EXPECT_FALSE(note.hasObject());
            storedAtAnnouncement << defaults.onGetShowInMenubar();
        });

    tests::click(*window.showInMenubarButton());
    // Comparing the whole list also fixes the count: one click gives exactly one announcement, and
    // two clicks give true, then false.
    EXPECT_EQ(storedAtAnnouncement, QList<bool>{true});
    EXPECT_TRUE(settings.showInMenubar());
    tests::click(*window.showInMenubarButton());
    EXPECT_EQ(storedAtAnnouncement, (QList<bool>{true, false}));
    EXPECT_FALSE(settings.showInMenubar());
}

TEST_F(KTSettingsWindowControllerTest, StartAtLoginSwitchesTheAutostartEntryAndShowsWhatItDid)
{
    // The same identifier that SetUp switches off, so the file is expected to be absent at the
    // start.
    const QString entry = platform::LoginItem::entryPath(tests::kLaunchHelperIdentifier).value();
    {
        // The login helper is in place for this block alone; the part after it relies on the
        // helper being gone.
        tests::LaunchHelperBundleScope helper;
        KTSettingsWindowController& window = open();
        ASSERT_FALSE(window.autoStartButton()->isChecked());

        tests::click(*window.autoStartButton());
        EXPECT_TRUE(QFileInfo(entry).isFile());
        EXPECT_TRUE(window.autoStartButton()->isChecked());
        EXPECT_TRUE(defaults.onGetStartAtLogin());

        tests::click(*window.autoStartButton());
        EXPECT_FALSE(QFileInfo::exists(entry));
        EXPECT_FALSE(window.autoStartButton()->isChecked());
        EXPECT_FALSE(defaults.onGetStartAtLogin());
    }
    // A bundle without its login helper: nothing can start at login.
    KTSettingsWindowController& window = open();
    tests::click(*window.autoStartButton());
    EXPECT_FALSE(QFileInfo::exists(entry));
    // The click itself would check the box, so finding it unchecked shows that the window went
    // back to what really happened.
    EXPECT_FALSE(window.autoStartButton()->isChecked());
    EXPECT_FALSE(settings.startAtLogin());
    EXPECT_FALSE(defaults.onGetStartAtLogin());
}

TEST_F(KTSettingsWindowControllerTest, ICloudWithoutAnAccountAsksToSignInAndTurnsBackOff)
{
    KTSettingsWindowController& window = open();
    // No events are run between this click and the next checks, so they see the state before any
    // queued answer.
    tests::click(*window.iCloudButton());
    // Stored on at once, before the account answers.
    EXPECT_TRUE(window.iCloudButton()->isChecked());
    EXPECT_TRUE(settings.onGetCloudKitStatus());
    EXPECT_EQ(defaults.onGetiCloudSetting(), 1u);

    // The account's answer comes through the event loop. The assertion also stops the test here if
    // no alert was shown, since front() on an empty list is undefined.
    ASSERT_TRUE(tests::runUntil([&] { return alerts->presentations().size() == 1; }));
    const platform::ui::Alert& alert = alerts->presentations().front().alert;
    EXPECT_EQ(alert.messageText(), text("iCloud_Prompt_Title"));
    EXPECT_EQ(alert.informativeText(), text("iCloud_Prompt_Message_Mac"));
    EXPECT_EQ(alert.buttonTitles(), QStringList{text("Okay_Action")});
    EXPECT_EQ(alert.alertStyle(), platform::ui::AlertStyle::Warning);
    // The refusal has to be undone in all three places; a stored 1 left behind would disagree with
    // the box.
    EXPECT_FALSE(window.iCloudButton()->isChecked());
    EXPECT_FALSE(settings.onGetCloudKitStatus());
    EXPECT_EQ(defaults.onGetiCloudSetting(), 0u);
}

TEST_F(KTSettingsWindowControllerTest, ICloudWithAnAccountStaysOnAndOffNeedsNoAnswer)
{
    // The test keeps its own share of the manager, so it can count requests after the window has
    // received it.
    auto cloud = std::make_shared<tests::RecordingCloudKitManager>();
    cloud->setAccountStatus(KTCloudKitAccountStatus::Available);
    KTSettingsWindowController& window = open(cloud);

    tests::click(*window.iCloudButton());
    ASSERT_EQ(cloud->accountStatusRequests(), 1);
    // That no alert appears can't be awaited as a condition, so the event loop runs for a fixed
    // time in which a late one would show up.
    tests::runFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(alerts->presentations().empty());
    EXPECT_TRUE(window.iCloudButton()->isChecked());
    EXPECT_EQ(defaults.onGetiCloudSetting(), 1u);

    tests::click(*window.iCloudButton());
    // The count is still 1, from switching on; asking again would make it 2.
    EXPECT_EQ(cloud->accountStatusRequests(), 1) << "switching off asks nothing";
    EXPECT_FALSE(settings.onGetCloudKitStatus());
    EXPECT_EQ(defaults.onGetiCloudSetting(), 0u);
}

TEST_F(KTSettingsWindowControllerTest, ClearCacheEmptiesTheSyncTokensWhateverTheSwitchAndConfirms)
{
    for (const bool iCloud : {false, true}) {
        SCOPED_TRACE(iCloud ? "iCloud on" : "iCloud off");
        // Set before open(), so each round's window starts with the switch in the state under
        // test.
        settings.setShouldUseCloudKit(iCloud);
        // The tokens are filled with something first; otherwise finding them empty after the click
        // would prove nothing.
        const QByteArray token("token");
        defaults.onSetPrivateDBToken(token);
        defaults.onSetPrivateZoneToken(token);
        defaults.onSetSharedDBToken(token);
        defaults.onSetSharedZoneToken(token);
        defaults.onSetLastSyncDate(KTDate(1'700'000'000'000));
        defaults.onSetDidRunPrivateZoneMigration(true);
        // This value and the two after it must outlive the clearing. They are checked as unchanged
        // below, so wiping all stored values would fail the test.
        defaults.onSetUseriCloudIdentityToken(QByteArray("identity"));
        defaults.onSetDidClearCacheForTwoOh(true);
        defaults.onSetiCloudNotificationID(QStringLiteral("subscription"));
        // The presenter collects alerts over both rounds, so each round counts from here: from 0
        // to 1, then from 1 to 2.
        const std::size_t alertsBefore = alerts->presentations().size();

        KTSettingsWindowController& window = open();
        tests::click(*window.clearCacheButton());

        EXPECT_FALSE(defaults.onGetPrivateDBToken());
        EXPECT_FALSE(defaults.onGetPrivateZoneToken());
        EXPECT_FALSE(defaults.onGetSharedDBToken());
        EXPECT_FALSE(defaults.onGetSharedZoneToken());
        EXPECT_FALSE(defaults.onGetLastSyncDate());
        EXPECT_FALSE(defaults.onGetDidRunPrivateZoneMigration());
        EXPECT_EQ(defaults.onGetUseriCloudIdentityToken(), QByteArray("identity"));
        EXPECT_TRUE(defaults.onGetDidClearCacheForTwoOh());
        EXPECT_EQ(defaults.onGetiCloudNotificationID(), QStringLiteral("subscription"));

        // Exactly one new alert, which also makes sure that back() below belongs to this round.
        ASSERT_EQ(alerts->presentations().size(), alertsBefore + 1);
        const platform::ui::Alert& alert = alerts->presentations().back().alert;
        EXPECT_EQ(alert.messageText(), text("Clear_Cache_Action_Complete"));
        EXPECT_EQ(alert.buttonTitles(), QStringList{text("Okay_Action")});
        EXPECT_EQ(alert.alertStyle(), platform::ui::AlertStyle::Informational);
    }
}

// Every control inside the window, its text whole, the column in order.
void expectLaidOut(KTSettingsWindowController& window, const char* shot)
{
    QWidget& root = *window.window();
    // Maps a widget's rectangle into window coordinates, so that controls with different parents
    // can be compared.
    const auto frame = [&root](QWidget* widget) { return QRect(widget->mapTo(&root, QPoint()), widget->size()); };
    const QRect bounds = root.rect();
    const QRect toolbar = frame(window.toolbar());
    EXPECT_EQ(toolbar.top(), 0);
    EXPECT_EQ(toolbar.width(), bounds.width());

    window._showGeneralTab();
    // Switching the pane leaves layout pending; rendering the window settles it before positions
    // are read.
    root.grab();
    // Listed from top to bottom, because each control is measured against the one before it.
    const QWidget* column[] = {window.iCloudButton(),          window.showInMenubarButton(), window.autoStartButton(),
                               window.deleteCompletedButton(), window.useReturnToSave(),     window.clearCacheButton()};
    EXPECT_EQ(frame(window.iCloudButton()).top(), 100);
    EXPECT_GT(frame(window.iCloudButton()).top(), toolbar.bottom());
    for (std::size_t i = 0; i < std::size(column); ++i) {
        // mapTo and size don't change the widget; the cast is there because the helper takes a
        // pointer to non-const.
        const QRect f = frame(const_cast<QWidget*>(column[i]));
        SCOPED_TRACE(column[i]->metaObject()->className() + std::to_string(i));
        EXPECT_TRUE(bounds.contains(f)) << f.x() << "," << f.y() << " " << f.width() << "x" << f.height();
        // A control narrower than its size hint would cut its text.
        EXPECT_GE(f.width(), column[i]->sizeHint().width());
        if (i > 0) {
            const QRect above = frame(const_cast<QWidget*>(column[i - 1]));
            // The gap is 15: a control at top 100 and 24 high has bottom() 123, so the next must
            // start at 139.
            EXPECT_EQ(f.top(), above.bottom() + 1 + 15);
            EXPECT_EQ(f.left(), above.left());
        }
    }
    EXPECT_GE(root.width() - frame(window.deleteCompletedButton()).right(), 20);
    save(root, QStringLiteral("%1-general.png").arg(QLatin1String(shot)));

    window._showDefaultsTab();
    root.grab();
    const QRect label = frame(window.snoozeSettingLabel());
    const QRect snooze = frame(window.snoozeSetting());
    const QRect note = frame(window.snoozeInstructions());
    const QRect morning = frame(window.morningHour());
    const QRect evening = frame(window.eveningHour());
    // Centres are whole pixels, so two rows of different heights may differ by one and still count
    // as aligned.
    EXPECT_LE(std::abs(label.center().y() - snooze.center().y()), 1);
    EXPECT_EQ(label.left(), 40);
    EXPECT_EQ(snooze.top(), 100);
    EXPECT_EQ(snooze.left(), label.right() + 1 + 10);
    EXPECT_EQ(snooze.width(), 180);
    EXPECT_EQ(note.top(), snooze.bottom() + 1 + 10);
    EXPECT_EQ(note.left(), snooze.left());
    EXPECT_EQ(note.width(), 180);
    // The note wraps within the popup's width of 180, so its height has to hold the wrapped lines
    // and not a single one.
    EXPECT_GE(note.height(), window.snoozeInstructions()->heightForWidth(180));
    EXPECT_EQ(morning.top(), note.bottom() + 1 + 15);
    EXPECT_EQ(evening.top(), morning.bottom() + 1 + 15);
    for (const QRect& popup : {morning, evening}) {
        EXPECT_EQ(popup.left(), snooze.left());
        EXPECT_EQ(popup.width(), 180);
    }
    for (auto [hourLabel, popup] :
         {std::pair{window.morningSettingLabel(), morning}, std::pair{window.eveningSettingLabel(), evening}}) {
        const QRect f = frame(hourLabel);
        // The labels share their right edge, next to the popups, while their left edges vary with
        // the length of the text.
        EXPECT_EQ(f.right(), label.right());
        EXPECT_LE(std::abs(f.center().y() - popup.center().y()), 1);
        EXPECT_GE(f.width(), hourLabel->sizeHint().width());
    }
    for (const QRect& f : {label, snooze, note, morning, evening}) {
        EXPECT_TRUE(bounds.contains(f)) << f.x() << "," << f.y() << " " << f.width() << "x" << f.height();
    }
    save(root, QStringLiteral("%1-defaults.png").arg(QLatin1String(shot)));
}

TEST_F(KTSettingsWindowControllerTest, BothPanesFitTheWindowAtTheUsualAndADesktopFont)
{
    KTSettingsWindowController& window = open();
    // The window may grow for its texts, so 340 by 300 is the least it may measure; _windowSize
    // below gives exactly that base size.
    EXPECT_GE(window.window()->width(), 340);
    EXPECT_GE(window.window()->height(), 300);
    EXPECT_EQ(window.window()->minimumSize(), window.window()->maximumSize()) << "not resizable";
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The left edge is rounded up and the top rounded down: a screen 1367 wide gives 513.5 and so
    // 514, and one 769 high gives 234.5 and so 234.
    EXPECT_EQ(KTSettingsWindowController::_windowSize(),
              QRect(static_cast<int>(std::ceil((screen.width() - 340) / 2.0f)), (screen.height() - 300) / 2, 340, 300));
    // Grown for its texts, it stays centred.
    EXPECT_LE(std::abs(window.window()->geometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(window.window()->geometry().center().y() - screen.center().y()), 1);
    expectLaidOut(window, "preferences");

    // A desktop's larger interface font reaches the toolbar and the controls' chrome.
    const QFont previous = QApplication::font();
    QFont desktop(QStringLiteral("DejaVu Sans"));
    desktop.setPixelSize(17);
    QApplication::setFont(desktop);
    // Opened after the font change, so the window is built with the larger font. This replaces the
    // first controller, and window must not be used from here on.
    KTSettingsWindowController& large = open();
    expectLaidOut(large, "preferences-desktop-font");
    QApplication::setFont(previous);
}

} // namespace
