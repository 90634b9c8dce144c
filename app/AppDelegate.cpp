/*
 * Runs the application from launch to quit by wiring windows, settings, reminders and outside
 * events together. Events come in through Qt signals, the notification bus, the notification
 * centre and launch arguments, and mostly end in one of two actions: bring an interface forward,
 * or have the current tab container fetch. The main window decides which mode counts: where both
 * the main window and the panel's controller may exist, _tabWindow is tested first.
 * _setDefaultsIfNecessary has to run before anything that reads _userSettings or _userDefaults,
 * and the menu controller has to exist before either interface is built. Work that may finish
 * later or on another thread mostly holds a QPointer to the delegate and checks it on the main
 * thread before use.
 */
#include "app/AppDelegate.h"

#include "cards/KTCardViewController.h"
#include "toolkit/KTWindow.h"
#include "app/KTMenuBarWindowController.h"
#include "app/KTMenuViewController.h"
#include "app/KTPanel.h"
#include "app/KTStatusItemView.h"
#include "app/KTTabViewController.h"
#include "app/KTTabViewWindowController.h"

#include "model/KTDispatch.h"
#include "service/KTCloudKitManaging.h"
#include "service/KTReminderHelper.h"
#include "service/KTReminderManager.h"
#include "service/KTSettingsObject.h"
#include "service/KTUserDefaults.h"

#include "platform/application/StatusItem.h"
#include "platform/cloud/CloudError.h"
#include "platform/cloud/Share.h"
#include "platform/core/ApplicationNotifications.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/TextFormat.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/notifications/UserNotificationCenterDelegate.h"
#include "platform/strings/Localized.h"
#include "platform/ui/popover/Alert.h"

#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <utility>

namespace {

constexpr double kStatusItemLength = 42;
constexpr std::chrono::milliseconds kSetFrontAfterModeSwitchDelay(100);

const QString kURLImportFailure =
    QStringLiteral("Tarn was unable to create a reminder using the URL scheme tarn.create");
// "tarn:share?url=LINK": no host, so no reminder import takes it for a title.
const QString kShareLinkPath = QStringLiteral("share");
const QString kShareLinkQueryKey = QStringLiteral("url");
// The placeholder takes the error's own description, or "no connection" when a failure carries no
// error.
const QString kShareErrorLog = QStringLiteral("iCloud share error %@");

using platform::notifications::UserNotification;
using platform::notifications::UserNotificationCenter;

// Before a tab container is dropped: its card screen stops fetching and goes.
void stopCardScreen(KTTabViewController* tabs)
{
    // Null is accepted, so callers can pass on whatever their controller returns without testing
    // it first.
    if (!tabs) {
        return;
    }
    // The timer is stopped while the card screen still exists; after clearCardController this
    // pointer must not be used.
    if (KTCardViewController* cards = tabs->cardController()) {
        cards->invalidateUpdateTimer();
    }
    tabs->clearCardController();
}

} // namespace

// The centre holds its delegate weakly; this one lives with the application
// delegate and passes every call on to it.
class AppDelegate::NotificationCenterDelegate : public platform::notifications::UserNotificationCenterDelegate {
public:
    explicit NotificationCenterDelegate(AppDelegate& owner)
        : _owner(&owner)
    {
    }

    bool shouldPresentNotification(UserNotificationCenter& center, const UserNotification& notification) override
    {
        // With the owner gone the answer is still true, the same as the owner itself gives, so a
        // late notification is shown rather than swallowed.
        return !_owner || _owner->shouldPresentNotification(center, notification);
    }
    void didDeliverNotification(UserNotificationCenter& center, const UserNotification& notification) override
    {
        if (_owner) {
            _owner->didDeliverNotification(center, notification);
        }
    }
    void didActivateNotification(UserNotificationCenter& center, const UserNotification& notification) override
    {
        if (_owner) {
            _owner->didActivateNotification(center, notification);
        }
    }

private:
    // Becomes null when the delegate is destroyed, which covers a call that still reaches this
    // object after that.
    QPointer<AppDelegate> _owner;
};

// Only names the dock tile. The settings pointers, menu and windows stay null until the start-up
// methods have run.
AppDelegate::AppDelegate(const QString& desktopFileName, QObject* parent)
    : QObject(parent)
    , _dockTile(desktopFileName)
{
}

AppDelegate::~AppDelegate()
{
    // The observers go first: their handlers use the windows and controllers that are destroyed
    // after this body.
    _observers.clear();
    if (_menuBarIcon) {
        _menuBarIcon->remove();
    }
}

// Start-up.

void AppDelegate::applicationWillFinishLaunching()
{
    _setDefaultsIfNecessary();
}

void AppDelegate::_setDefaultsIfNecessary()
{
    // Both pointers refer to process-wide objects that this class does not own, so they are never
    // deleted here.
    _userDefaults = &KTUserDefaults::sharedInstance();
    _userSettings = &KTSettingsObject::sharedSettings();
    if (!_userDefaults->onGetDidFinishTour()) {
        _userSettings->setDefaults();
    }
}

void AppDelegate::applicationDidFinishLaunching()
{
    // Covers a start that skipped applicationWillFinishLaunching; the steps below dereference both
    // settings pointers without a test.
    if (!_userSettings) {
        _setDefaultsIfNecessary();
    }
    // The interface comes before the fetch at the end, because _updateCardController does nothing
    // while there is no tab container.
    _prepareMainInterface();
    _addObservers();
    // With sync on, the clean-up waits for KTiCloudSyncFinishedNotification, so it works on the
    // reminders as they stand after the sync and not on older ones.
    if (!_userSettings->onGetCloudKitStatus()) {
        _cleanupReminders();
    }
    _setUpUserNotificationCenterDelegate();
    _updateCardController();
}

void AppDelegate::_setupForDockWithModeSwitch()
{
    // The delayed call may come after the delegate is gone; the QPointer is null then and the call
    // does nothing.
    QPointer<AppDelegate> self(this);
    platform::dispatch::mainAfter(kSetFrontAfterModeSwitchDelay, [self] {
        if (self) {
            self->setFront();
        }
    });
}

void AppDelegate::_prepareMainInterface()
{
    // Has to come first: both branches below dereference _menuBarController.
    _buildMenuBar();
    if (_userSettings->showInMenubar()) {
        _preparePopover();
    } else {
        _prepareWindow();
    }
}

void AppDelegate::_buildMenuBar()
{
    // Made once and kept through mode switches. The shortcuts window keeps a plain pointer to this
    // object, so replacing it would leave that pointer dangling.
    if (!_menuBarController) {
        _menuBarController = std::make_unique<KTMenuViewController>();
        // The dock menus read the editor's availability from here, so "New Reminder" is enabled
        // from the start.
        _menuBarController->setScreenAvailable(KTMenuViewController::Screen::Editor, true);
        _menuBarController->setScreenAvailable(KTMenuViewController::Screen::List, true);
    }
}

void AppDelegate::_prepareWindow()
{
    // A mode change may be announced while the window is already up; building again would throw
    // away the window in use.
    if (_tabWindow) {
        return;
    }
    _tabWindow = std::make_unique<KTTabViewWindowController>();
    // Without the delegate, the container's request to close would not reach
    // shouldCloseWindowWithCardController.
    if (KTTabViewController* tabs = _tabWindow->tabViewController()) {
        tabs->setDelegate(this);
    }
    KTWindow* window = _tabWindow->window();
    _addDockMenuToMenuBar(*_menuBarController->menuBarForWindow(window));
    _showMainWindow();
}

void AppDelegate::_addDockMenuToMenuBar(QMenuBar& menuBar)
{
    // Assigning destroys an earlier dock menu together with the actions it owns.
    _windowDockMenu = applicationDockMenu();
    // Below the items of the bar's menu of the same title (the application
    // menu), else as a menu of its own. The separator and the items belong to
    // the dock menu, so they leave the bar with it.
    for (QAction* entry : menuBar.actions()) {
        // Titles are compared as shown, after localization. Entries without a submenu are passed
        // over, and the first match ends the search, so the items are added once.
        if (QMenu* menu = entry->menu(); menu && menu->title() == _windowDockMenu->title()) {
            auto* separator = new QAction(_windowDockMenu.get());
            separator->setSeparator(true);
            menu->addAction(separator);
            menu->addActions(_windowDockMenu->actions());
            return;
        }
    }
    // QMenuBar::addMenu takes no ownership, so _windowDockMenu has to stay alive for as long as
    // the bar should show it.
    menuBar.addMenu(_windowDockMenu.get());
}

void AppDelegate::_preparePopover()
{
    // A second status item would only stand beside the first.
    if (_menuBarIcon) {
        return;
    }
    // The icon is created before the view and the menu because both are attached to it.
    _menuBarIcon = std::make_unique<platform::StatusItem>(kStatusItemLength);
    _statusItemView = std::make_unique<KTStatusItemView>(_menuBarIcon.get());
    _statusItemView->setAction([this] { togglePopover(); });
    _statusItemMenu = applicationDockMenu();
    // The icon gets a plain pointer; _statusItemMenu keeps the menu alive.
    _menuBarIcon->setMenu(_statusItemMenu.get());

    // Replaces the controller left over from an earlier spell in menu-bar mode, whose tab
    // container was cleared on leaving that mode.
    _menuBarWindow = std::make_unique<KTMenuBarWindowController>();
    _menuBarWindow->setDelegate(this);
    // There is no main window with a menu bar in this mode, so the panel's window carries the
    // menu's shortcuts itself.
    _menuBarController->addShortcutsToWidget(*_menuBarWindow->window());
    // An accessory application need not become active before its count shows.
    _updateBadgeIcon();
}

void AppDelegate::_addObservers()
{
    // A second registration would run each handler twice for one notification.
    if (!_observers.empty()) {
        return;
    }
    auto& center = platform::NotificationCenter::defaultCenter();
    // Observers may be told on any thread; the delegate works on the main one.
    const auto onMain = [this](std::function<void(const platform::Notification&)> handler) {
        // The handler and the notification are copied into the closure, since it may run after the
        // poster has returned. The handlers capture a plain this; the test of self just before the
        // call is what makes that valid.
        return [self = QPointer<AppDelegate>(this), handler = std::move(handler)](const platform::Notification& note) {
            KTRunOnMainThread([self, handler, note] {
                if (self) {
                    handler(note);
                }
            });
        };
    };
    _observers.push_back(
        center.addObserver(KTReminderCountDidUpdateNotification, onMain([this](const platform::Notification& note) {
                               // A notification whose payload is not a QString leaves the title as
                               // it is.
                               if (const QString* title = note.objectAs<QString>()) {
                                   _updateWindowTitle(*title);
                               }
                           })));
    _observers.push_back(center.addObserver(KTSettingsMenuActionNotification,
                                            onMain([this](const platform::Notification&) { _showSettings(); })));
    _observers.push_back(center.addObserver(KTShowKeyboardShortcutsNotification,
                                            onMain([this](const platform::Notification&) { _showShortcuts(); })));
    _observers.push_back(center.addObserver(KTCloseWindowActionNotification,
                                            onMain([this](const platform::Notification&) { _closeActiveWindow(); })));
    _observers.push_back(
        center.addObserver(KTQuitActionNotification, onMain([this](const platform::Notification&) { quit(); })));
    // With sync on, this is where the clean-up that was left out at launch takes place.
    _observers.push_back(center.addObserver(KTiCloudSyncFinishedNotification,
                                            onMain([this](const platform::Notification&) { _cleanupReminders(); })));
    _observers.push_back(center.addObserver(KTAppModeDidChangeNotification,
                                            onMain([this](const platform::Notification&) { _appModeDidChange(); })));
    _observers.push_back(center.addObserver(KTUpdateBadgeNotification,
                                            onMain([this](const platform::Notification&) { _updateBadgeIcon(); })));
    _observers.push_back(center.addObserver(KTOpenWindowActionNotification,
                                            onMain([this](const platform::Notification&) { _openWindow(); })));
    // The success half of accepting a share. The completion passed in _acceptShare deals with
    // failures only, so without this observer the user would hear nothing of a success.
    _observers.push_back(
        center.addObserver(KTAcceptShareCompleteNotification, onMain([this](const platform::Notification& note) {
                               if (const auto* reminder = note.objectAs<std::shared_ptr<KTReminderObject>>()) {
                                   _acceptShareSuccessful(*reminder);
                               }
                           })));
    // Sits behind the guard at the top, so the Qt signal is connected once too.
    _watchApplicationState();
}

void AppDelegate::_watchApplicationState()
{
    // Starts from the real state, so a signal that merely repeats it is not taken for a change.
    _wasActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        const bool active = state == Qt::ApplicationActive;
        // Qt has several states that are not active. Going from inactive to hidden gives active ==
        // false with _wasActive == false, so the application is not reported as resigning twice.
        if (active == _wasActive) {
            return;
        }
        // Stored before anything is posted, because didActivateNotification reads it and has to
        // see the new state.
        _wasActive = active;
        auto& center = platform::NotificationCenter::defaultCenter();
        // Bus observers hear of the change before the delegate's own handler runs.
        if (active) {
            center.post(platform::ApplicationDidBecomeActiveNotification);
            applicationDidBecomeActive();
        } else {
            center.post(platform::ApplicationWillResignActiveNotification);
            applicationWillResignActive();
        }
    });
}

void AppDelegate::_setUpUserNotificationCenterDelegate()
{
    // Where no centre is available the application runs on without these callbacks.
    if (auto center = UserNotificationCenter::defaultUserNotificationCenter()) {
        _notificationCenterDelegate = std::make_shared<NotificationCenterDelegate>(*this);
        center->setDelegate(_notificationCenterDelegate);
    }
}

// Activation and later launches.

void AppDelegate::applicationDidBecomeActive()
{
    // Counted anew on each activation, as reminders can fall due while the application is in the
    // background.
    _updateBadgeIcon();
    // The exchange empties the field as it reads it, so a clicked reminder is put on top by one
    // activation and not by later ones. If there is no card screen the identifier is dropped.
    if (const std::optional<QString> reminderID = std::exchange(_reminderIDToShowWhenActive, std::nullopt)) {
        if (KTCardViewController* cards = activeCardController()) {
            cards->showReminderWithID(*reminderID);
        }
    }
    // Comes after showReminderWithID, so the fetch already knows which reminder belongs on top.
    _updateCardController();
    KTReminderManager::sharedInstance().clearDeliveredNotifications();
    // Here a window of the application taking the focus is what makes it
    // active: the main window comes forward unless the user chose another.
    QWidget* active = QApplication::activeWindow();
    if (_tabWindow && (active == nullptr || active == _tabWindow->window())) {
        _showMainWindow();
    }
}

void AppDelegate::applicationWillResignActive()
{
    _updateBadgeIcon();
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    // True tells the caller that the windows still have to be brought forward, as
    // handOverArguments does with setFront. False means that anything to be shown has been shown
    // here.
    if (hasVisibleWindows) {
        return true;
    }
    if (_tabWindow) {
        _showMainWindow();
    } else if (_menuBarWindow && _menuBarWindow->tabController()) {
        // A desktop without a tray leaves launching again as the only way to the panel.
        _showPopover();
    }
    return false;
}

void AppDelegate::handOverArguments(const QStringList& arguments)
{
    // Tested before the general scheme: "tarn:share?url=…" also starts with "tarn:" and would
    // otherwise be imported as a reminder.
    if (const std::optional<QString> shareURL = shareURLArgument(arguments)) {
        openShareURL(*shareURL);
        return;
    }
    if (const std::optional<QString> url = schemeURLArgument(arguments)) {
        getUrl(*url);
        return;
    }
    // In menu-bar mode with the panel hidden both flags are false, so the reopen drops the panel
    // down. With the panel shown the second is true, and setFront only raises it.
    const bool mainWindowVisible = _tabWindow && _tabWindow->window()->isVisible();
    // A panel fading out is on its way out: launching again brings it back.
    const bool panelVisible = _menuBarWindow && _menuBarWindow->isShown();
    if (applicationShouldHandleReopen(mainWindowVisible || panelVisible)) {
        setFront();
    }
}

std::optional<QString> AppDelegate::schemeURLArgument(const QStringList& arguments)
{
    // Only the scheme is looked at: a title with spaces makes no valid URL
    // host, and the import judges the rest.
    const QString prefix = KTURLScheme + u':';
    for (const QString& argument : arguments) {
        // Letter case matters neither for the match nor for the result: "TARN:Call" matches and is
        // returned exactly as typed.
        if (argument.startsWith(prefix, Qt::CaseInsensitive)) {
            return argument;
        }
    }
    return std::nullopt;
}

std::optional<QString> AppDelegate::shareURLArgument(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        // The cloud's own link is already what the caller needs and is returned unchanged.
        if (platform::cloud::Share::isShareURL(argument)) {
            return argument;
        }
        const QUrl url(argument);
        if (url.scheme().compare(KTURLScheme, Qt::CaseInsensitive) == 0 && url.host().isEmpty() &&
            url.path() == kShareLinkPath) {
            // Percent-encoding is undone, so "a%2Fb" comes back as "a/b". Without a "url" item the
            // value is an empty string, yet the optional is set: the argument still counts as a
            // share link and is not imported.
            return QUrlQuery(url).queryItemValue(kShareLinkQueryKey, QUrl::FullyDecoded);
        }
    }
    return std::nullopt;
}

std::unique_ptr<QMenu> AppDelegate::applicationDockMenu()
{
    auto menu = std::make_unique<QMenu>(platform::Localized(QStringLiteral("Dock_Item_Title")));
    QAction* item = menu->addAction(platform::Localized(QStringLiteral("Dock_New_Reminder")));
    // It opens the editor, so it follows the editor's availability.
    const auto followEditor = [this, item] {
        // Without a menu controller there is no availability to follow, and the item stays
        // disabled.
        item->setEnabled(_menuBarController &&
                         _menuBarController->isScreenAvailable(KTMenuViewController::Screen::Editor));
    };
    // The signal reports later changes only, so the state at creation is set by hand.
    followEditor();
    if (_menuBarController) {
        // The item is the connection's context object: when its menu is deleted, as happens on
        // mode switches, the connection ends and the lambda cannot touch a dead action.
        connect(_menuBarController.get(), &KTMenuViewController::screenAvailabilityChanged, item, followEditor);
    }
    // A capital N: Command-Shift-N, as the menu's key equivalent "N" reads.
    item->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    connect(item, &QAction::triggered, this, &AppDelegate::createNewReminder);
    return menu;
}

void AppDelegate::createNewReminder()
{
    // Only announces the command; no window is shown or raised from here.
    platform::NotificationCenter::defaultCenter().post(KTNewReminderMenuActionNotification);
}

// The URL scheme.

void AppDelegate::getUrl(const QString& url)
{
    // A direct caller has not been through handOverArguments, so share links are sorted out here
    // as well.
    if (const std::optional<QString> shareURL = shareURLArgument({url})) {
        openShareURL(*shareURL);
        return;
    }
    KTReminderHelper::reminderFromURL(url, [this](bool shouldShowEditor,
                                                  const std::shared_ptr<KTReminderObject>& reminder,
                                                  const std::optional<KTError>& error) {
        // The reminder decides: when there is one, the error is not looked at.
        if (reminder) {
            if (shouldShowEditor) {
                // The tab container opens the editor on a copy; nothing is stored before Save.
                platform::NotificationCenter::defaultCenter().post(KTEditControllerRequestedNotification, reminder);
                // The request is posted first, so the editor has been asked for by the time the
                // window or panel comes forward.
                _showInterface();
            } else {
                KTReminderManager::sharedInstance().saveReminder(reminder, true);
            }
            return;
        }
        // With the failure reason "no title" the line ends in "tarn.create: no title"; without an
        // error the plain sentence is logged.
        const QString message =
            error ? platform::formatText(QStringLiteral("%@: %@"), kURLImportFailure, error->localizedFailureReason())
                  : kURLImportFailure;
        // The message goes in as an argument, not as the format, so percent signs from a URL are
        // not read as placeholders.
        platform::Log::write(QStringLiteral("%@"), message);
    });
}

// Share links.

std::shared_ptr<KTCloudKitManaging> AppDelegate::_sharingManager() const
{
    return _cloudKitManager ? _cloudKitManager : KTCloudKitManaging::sharedInstance();
}

void AppDelegate::openShareURL(const QString& shareURL)
{
    // Asked afresh: a link opened at launch comes before any pass has looked.
    QPointer<AppDelegate> self(this);
    // The answer may come later and on another thread, so it moves to the main thread and tests
    // the delegate there before showing anything.
    _sharingManager()->accountStatus(
        [self, shareURL](KTCloudKitAccountStatus status, const std::optional<KTCloudKitError>&) {
            KTRunOnMainThread([self, shareURL, status] {
                if (!self) {
                    return;
                }
                // Three outcomes: an available account goes on to accept, an undetermined status
                // is reported as a missing connection, and every other status leads to the iCloud
                // prompt.
                if (status == KTCloudKitAccountStatus::Available) {
                    self->_acceptShare(shareURL);
                } else if (status == KTCloudKitAccountStatus::CouldNotDetermine) {
                    self->_acceptShareFailed(std::nullopt);
                } else {
                    self->_showShareAlert(QStringLiteral("iCloud_Share_Prompt_Title"),
                                          platform::Localized(QStringLiteral("iCloud_Share_Prompt_Message_Mac")));
                }
            });
        });
}

void AppDelegate::_acceptShare(const QString& shareURL)
{
    QPointer<AppDelegate> self(this);
    // Each call of this completion is handled as a failure, even one with an empty error. Success
    // arrives separately as KTAcceptShareCompleteNotification.
    _sharingManager()->acceptShareWithURL(shareURL, [self](const std::optional<KTCloudKitError>& error) {
        KTRunOnMainThread([self, error] {
            if (self) {
                self->_acceptShareFailed(error);
            }
        });
    });
}

void AppDelegate::_acceptShareFailed(const std::optional<KTCloudKitError>& error)
{
    platform::Log::write(kShareErrorLog, error ? error->description : QStringLiteral("no connection"));
    // An empty error stands for a missing connection, both here and in openShareURL.
    if (!error) {
        _showShareAlert(QStringLiteral("iCloud_Share_Error_Title"),
                        platform::Localized(QStringLiteral("Error_Sync_Text_Connectivity")));
        return;
    }
    // The server refuses an owner's acceptance of their own share so.
    const bool ownShare =
        error->domain == platform::cloud::CloudError::domain() &&
        error->code == static_cast<std::int64_t>(platform::cloud::CloudErrorCode::ServerRejectedRequest);
    _showShareAlert(QStringLiteral("iCloud_Share_Error_Title"),
                    ownShare ? platform::Localized(QStringLiteral("iCloud_Share_Error_Owner_Message"))
                             : error->description);
}

void AppDelegate::_acceptShareSuccessful(const std::shared_ptr<KTReminderObject>& reminder)
{
    const std::optional<KTDate> due = reminder->onGetDueDate();
    // The stack is the fallback, and completion outranks the due date: a completed reminder due
    // tomorrow is reported as completed. The comparison with now is strict, so one without a due
    // date, or due at this very millisecond, is reported in the stack.
    QString where = QStringLiteral("Shared_Reminder_In_Stack");
    if (reminder->completed_date()) {
        where = QStringLiteral("Shared_Reminder_In_Completed");
    } else if (due && due->milliseconds() > KTDate::now().milliseconds()) {
        where = QStringLiteral("Shared_Reminder_In_Upcoming");
    }
    platform::ui::Alert alert;
    alert.setMessageText(platform::Localized(QStringLiteral("Shared_Reminder_Added")));
    alert.setInformativeText(platform::Localized(where));
    alert.setAlertStyle(platform::ui::AlertStyle::Informational);
    // Modal: the call returns once the alert is dismissed. The parent is null when no window of
    // the application is active.
    alert.runModal(QApplication::activeWindow());
}

// The two texts are treated differently: messageKey is looked up here, while informativeText is
// shown as it comes, since it may be an error's description that has no key.
void AppDelegate::_showShareAlert(const QString& messageKey, const QString& informativeText) const
{
    platform::ui::Alert alert;
    alert.setMessageText(platform::Localized(messageKey));
    alert.setInformativeText(informativeText);
    alert.setAlertStyle(platform::ui::AlertStyle::Warning);
    alert.runModal(QApplication::activeWindow());
}

// User notifications.

bool AppDelegate::shouldPresentNotification(UserNotificationCenter&, const UserNotification&)
{
    // Holds for every notification, so one that arrives while the application is active is
    // presented too.
    return true;
}

void AppDelegate::didDeliverNotification(UserNotificationCenter&, const UserNotification& notification)
{
    // Without an iCloud account no record or shared-database push arrives;
    // any other push asks for a fetch.
    if (notification.isRemote()) {
        _updateCardController();
    }
    _clearPreviousNotifications(notification);
    _updateBadgeIcon();
    _updateCardController();
}

void AppDelegate::_clearPreviousNotifications(const UserNotification& notification)
{
    // The value is passed on as found, so a notification without the key hands over no identifier.
    KTReminderManager::sharedInstance().removePreviousNagNotificationsForReminderID(
        notification.userInfoValue(KTNotificationReminderIDKey));
}

void AppDelegate::didActivateNotification(UserNotificationCenter& center, const UserNotification& notification)
{
    // Read first, while the notification has not yet been removed from the centre.
    const std::optional<QString> reminderID = notification.userInfoValue(KTNotificationReminderIDKey);
    center.removeDeliveredNotification(notification);
    // The action button means snooze. The reminder is not opened afterwards, hence the early
    // return.
    if (notification.activationType() == UserNotification::ActivationType::ActionButtonClicked) {
        KTReminderManager& manager = KTReminderManager::sharedInstance();
        manager.snoozeReminder(manager.fetchReminderWithReminderID(reminderID));
        // Does nothing in menu-bar mode, so snoozing there leaves the panel closed.
        _showMainWindow();
        return;
    }
    // Without a card screen there is nowhere to show the reminder, and the interface is not
    // brought forward either.
    KTCardViewController* cards = activeCardController();
    if (!cards) {
        return;
    }
    // A notification without an identifier still opens the interface and fetches, but no card is
    // picked out.
    if (reminderID) {
        cards->showReminderWithID(*reminderID);
        // Becoming active fetches again, which must keep the reminder on top.
        _reminderIDToShowWhenActive = _wasActive ? std::nullopt : reminderID;
    }
    _showInterface();
    // The fetch that moves the reminder up: an application that already is
    // active does not become so, and one that is not may be refused the focus.
    _updateCardController();
}

// Fetches and housekeeping.

void AppDelegate::_updateCardController()
{
    // Null before the interface is built and after a container has been dropped; there is nothing
    // to fetch into then.
    if (KTTabViewController* tabs = _activeTabController()) {
        tabs->fetchData();
    }
}

KTTabViewController* AppDelegate::_activeTabController() const
{
    // The order matters: after a switch to dock mode the panel's controller still exists but its
    // tab container has been cleared, so asking it first would give no container although the main
    // window has one.
    return _tabWindow       ? _tabWindow->tabViewController()
           : _menuBarWindow ? _menuBarWindow->tabController()
                            : nullptr;
}

KTCardViewController* AppDelegate::activeCardController() const
{
    KTTabViewController* tabs = _activeTabController();
    return tabs != nullptr ? tabs->cardController() : nullptr;
}

void AppDelegate::_cleanupReminders()
{
    KTReminderManager& manager = KTReminderManager::sharedInstance();
    // Completed reminders go first, so the notification pass below works on what remains.
    manager.removeCompletedRemindersIfEnabled();
    // The usual path once the cache flag is set: stale notifications are removed and the rest
    // brought up to date, with nobody waiting for the end.
    if (_userDefaults->onGetDidUpdateNotificationCache()) {
        manager.removeStaleLocalNotifications();
        manager.updateLocalNotificationsIfNecessaryWithCompletion(nullptr);
        return;
    }
    // Once after installation: every scheduled notification is made afresh.
    if (auto center = UserNotificationCenter::defaultUserNotificationCenter()) {
        // Emptying the whole schedule makes the separate removal of stale entries unnecessary on
        // this path.
        center->setScheduledNotifications({});
    }
    QPointer<AppDelegate> self(this);
    // The flag is stored only when the update reports its end. If the application quits before
    // that, the next clean-up starts over from an empty schedule.
    manager.updateLocalNotificationsIfNecessaryWithCompletion([self] {
        if (self) {
            self->_userDefaults->onSetDidUpdateNotificationCache(true);
        }
    });
}

void AppDelegate::_updateBadgeIcon()
{
    // The badge and the count are interface: both change on the main thread,
    // whichever thread announced the change.
    QPointer<AppDelegate> self(this);
    KTRunOnMainThread([self] {
        if (!self) {
            return;
        }
        const std::int64_t count = KTReminderManager::sharedInstance().numberOfActiveReminders();
        // A negative count becomes 0 before the conversion; -1 cast to an unsigned 64-bit number
        // would show as 18446744073709551615.
        const std::uint64_t shown = count > 0 ? static_cast<std::uint64_t>(count) : 0;
        // A count of 3 gives "3"; zero gives an empty label instead of "0".
        self->_dockTile.setBadgeLabel(shown > 0 ? QString::number(shown) : QString());
        // The view exists in menu-bar mode only; in dock mode the dock tile alone carries the
        // count.
        if (self->_statusItemView) {
            self->_statusItemView->setCount(shown);
        }
    });
}

// Modes.

void AppDelegate::togglePopover()
{
    if (!_menuBarWindow) {
        return;
    }
    _menuBarWindow->isShown() ? _hidePopover() : _showPopover();
}

void AppDelegate::_showInterface()
{
    // Unlike togglePopover this never hides anything: a panel that is already shown is left as it
    // is.
    if (_tabWindow) {
        _showMainWindow();
    } else if (_menuBarWindow && !_menuBarWindow->isShown()) {
        _showPopover();
    }
}

void AppDelegate::_showPopover()
{
    // Written before the panel drops down, so the small layout is already set when it appears.
    // Callers have to make sure that _menuBarWindow exists; it is not tested here.
    _userSettings->setWindowLayoutMode(KTWindowLayoutModeSmall);
    _menuBarWindow->onSetShown(true);
    // Has to follow onSetShown(true), because setFront skips a panel that is not shown.
    setFront();
}

void AppDelegate::_hidePopover()
{
    _menuBarWindow->onSetShown(false);
}

void AppDelegate::setFront()
{
    // A hidden panel is not opened from here; only one already shown is raised and given the
    // focus.
    if (_tabWindow) {
        _showMainWindow();
    } else if (_menuBarWindow && _menuBarWindow->isShown()) {
        _menuBarWindow->window()->raise();
        _menuBarWindow->window()->activateWindow();
    }
}

void AppDelegate::_appModeDidChange()
{
    // The new mode's objects are made before the old ones go, so both sets exist for a moment. If
    // the mode has not really changed, the prepare step finds its objects in place and returns
    // early.
    _prepareMainInterface();
    if (_userSettings->showInMenubar()) {
        _cleanCardWindowController();
    } else {
        _cleanMenuBarController();
        _setupForDockWithModeSwitch();
    }
}

void AppDelegate::_cleanMenuBarController()
{
    if (_menuBarIcon) {
        _menuBarIcon->remove();
    }
    if (_menuBarWindow) {
        // The panel is closed before its content is taken away, so it is not left on screen empty.
        _menuBarWindow->close();
        stopCardScreen(_menuBarWindow->tabController());
        // Only the container goes. The controller stays, which is why other methods test for its
        // container as well.
        _menuBarWindow->clearTabController();
    }
    // The view was built on the icon's pointer and goes before it; the menu, which the icon was
    // given, goes last.
    _statusItemView.reset();
    _menuBarIcon.reset();
    _statusItemMenu.reset();
}

void AppDelegate::_cleanCardWindowController()
{
    if (!_tabWindow) {
        return;
    }
    // From the outside in: close the window, stop its card screen, drop the container, then the
    // controller. The dock menu goes last, since its actions stood in that window's menu bar.
    _tabWindow->window()->close();
    stopCardScreen(_tabWindow->tabViewController());
    _tabWindow->clearTabViewController();
    _tabWindow.reset();
    _windowDockMenu.reset();
}

// Windows.

void AppDelegate::_updateWindowTitle(const QString& title)
{
    // In menu-bar mode there is no title bar to update, and the text is dropped.
    if (_tabWindow) {
        _tabWindow->window()->setWindowTitle(title);
    }
}

void AppDelegate::_showSettings()
{
    if (!_settings) {
        _settings = std::make_unique<KTSettingsWindowController>(KTCloudKitManaging::sharedInstance(), *_userSettings);
        // The menu's keys (close, quit, preferences…) work in this window too.
        _menuBarController->addShortcutsToWidget(*_settings->window());
        _settings->setWindowWillClose([this] {
            // The window is closing inside its own handler: it goes once that has returned.
            if (_settings) {
                // release() empties _settings at once, so the next preferences command builds a
                // new window even if the old one has not been deleted yet. deleteLater leaves the
                // deletion to the event loop.
                _settings.release()->deleteLater();
            }
        });
    }
    _settings->showWindow();
}

void AppDelegate::_showShortcuts()
{
    if (!_shortcutsWindow) {
        // The plain pointer holds because the menu controller is created once, is never replaced,
        // and is declared before the shortcuts window, so it is destroyed after it.
        const KTMenuViewController* menu = _menuBarController.get();
        _shortcutsWindow = std::make_unique<KTKeyboardShortcutsWindowController>(
            [menu](KTShortcutCommand command) { return menu->keyboardShortcuts(command); });
        _menuBarController->addShortcutsToWidget(*_shortcutsWindow->window());
    }
    _shortcutsWindow->showWindow();
}

void AppDelegate::_closeActiveWindow()
{
    // The key window is the one the user is looking at: the panel, the main
    // window or any other of the application's windows.
    if (QWidget* key = QApplication::activeWindow()) {
        key->close();
    } else if (_tabWindow) {
        _tabWindow->window()->close();
    }
}

void AppDelegate::_openWindow()
{
    // Menu-bar mode ignores this command; the panel is not opened in its place.
    if (_tabWindow) {
        _showMainWindow();
    }
}

void AppDelegate::_showMainWindow()
{
    if (!_tabWindow) {
        return;
    }
    KTWindow* window = _tabWindow->window();
    // Shown first, since a hidden window can be neither raised nor activated.
    window->show();
    window->raise();
    window->activateWindow();
}

void AppDelegate::shouldCloseWindowWithCardController(KTTabViewController&)
{
    // The window is not closed here, whatever the method's name suggests; outside full screen the
    // request has no effect.
    if (_tabWindow && _tabWindow->window()->isFullScreen()) {
        _tabWindow->window()->toggleFullScreen();
    }
}

KTStatusItemView* AppDelegate::statusItemForMenuPopoverController(KTMenuBarWindowController&)
{
    return _statusItemView.get();
}

// Quitting.

void AppDelegate::quit()
{
    // Both conditions have to hold: with sync off, or once the notice has been suppressed,
    // quitting goes ahead without a question.
    if (_userSettings->onGetCloudKitStatus() && _userDefaults->onGetShouldShowQuitNotice()) {
        QPointer<AppDelegate> self(this);
        KTRunOnMainThread([self] {
            if (self) {
                self->_showQuitDialog();
            }
        });
    } else {
        _quit();
    }
}

void AppDelegate::_showQuitDialog()
{
    platform::ui::Alert alert;
    const int quitButton = alert.addButton(platform::Localized(QStringLiteral("Quit_Prompt_Main_Action")));
    // Marked as the cancel button, so dismissing the alert counts as not quitting.
    alert.setCancelButton(alert.addButton(platform::Localized(QStringLiteral("Quit_Prompt_Main_Subaction"))));
    alert.setShowsSuppressionButton(true);
    alert.setSuppressionButtonTitle(platform::Localized(QStringLiteral("Quit_Prompt_Suppression_Label")));
    // The handler captures the process-wide defaults rather than the delegate. The value is
    // inverted: ticking the box passes true and stores false, and the next quit() skips the
    // dialog. That holds even if this dialog is then cancelled.
    KTUserDefaults* defaults = _userDefaults;
    // Stored on every toggle, whichever button follows.
    alert.setSuppressionHandler([defaults](bool checked) { defaults->onSetShouldShowQuitNotice(!checked); });
    alert.setMessageText(platform::Localized(QStringLiteral("Quit_Prompt_Title")));
    alert.setInformativeText(platform::Localized(QStringLiteral("Quit_Prompt")));
    alert.setAlertStyle(platform::ui::AlertStyle::Warning);
    // Any result other than the quit button leaves the application running.
    if (alert.runModal(QApplication::activeWindow()) == quitButton) {
        _quit();
    }
}

void AppDelegate::_quit()
{
    if (_terminationHandler) {
        _terminationHandler();
    } else {
        // Ends the event loop with code 0; before the loop has started, this call has no effect.
        QCoreApplication::exit(0);
    }
}
