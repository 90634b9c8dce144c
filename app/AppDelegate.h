#pragma once

#include "app/KTMenuBarWindowControllerDelegate.h"
#include "app/KTTabViewControllerDelegate.h"
#include "preferences/KTKeyboardShortcutsWindowController.h"
#include "preferences/KTSettingsWindowController.h"
#include "service/KTCloudKitManaging.h"

#include "platform/application/DockTile.h"
#include "platform/core/CallbackList.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class KTCardViewController;
class KTMenuBarWindowController;
class KTMenuViewController;
class KTReminderManager;
class KTSettingsObject;
class KTStatusItemView;
class KTTabViewController;
class KTTabViewWindowController;
class KTUserDefaults;
class QMenu;
class QMenuBar;

namespace platform {
class StatusItem;
}

namespace platform::notifications {
class UserNotification;
class UserNotificationCenter;
} // namespace platform::notifications

// The scheme of the URLs that other programs create reminders with.
inline const QString KTURLScheme = QStringLiteral("tarn");

// The running application's top-level objects and its outside inputs. It
// starts the application in dock mode (one main window) or menu-bar mode (a
// status item with a drop-down panel), switches between them while running,
// builds the main menu, takes URLs of the "tarn" scheme, share links and
// later launches, answers the user-notification centre, shows the quit
// notice, keeps the badge and the status item's count, and turns the window
// commands of the notification bus into windows: the preferences window (one
// at a time, made anew after it closed) and the keyboard-shortcuts window.
//
// Main thread only; notifications posted on other threads are handled on
// the main thread.
class AppDelegate : public QObject, public KTTabViewControllerDelegate, public KTMenuBarWindowControllerDelegate {
    Q_OBJECT

public:
    // The dock tile announces the badge under the desktop entry's file name.
    explicit AppDelegate(const QString& desktopFileName = {}, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Start-up, in this order, before the event loop runs.
    // The first-run settings, while the tour has not been finished (they
    // never replace a stored value); the tour sets the flag when it ends.
    void applicationWillFinishLaunching();
    // Builds the menu and the interface of the current mode, observes the
    // bus, cleans up (iCloud sync off), becomes the centre's delegate and
    // fetches. (A click on a notification starts no program here, so no
    // launch comes from one.)
    void applicationDidFinishLaunching();

    // The application became active or is about to stop being so; also
    // posted on the bus as platform::ApplicationDidBecomeActiveNotification
    // and platform::ApplicationWillResignActiveNotification.
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    // The user launched the application again. With visible windows true;
    // otherwise brings the main window (in menu-bar mode the panel) back and
    // returns false.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // A later launch's arguments: a "tarn:" URL among them is imported,
    // anything else counts as a reopen.
    void handOverArguments(const QStringList& arguments);
    // The first argument that is a "tarn:" URL, as it was given (the title
    // is its host, whose case must stay).
    static std::optional<QString> schemeURLArgument(const QStringList& arguments);
    // The first argument that is a share link, as the share's own link: a
    // "tarn:share?url=LINK" link (LINK percent-encoded; empty when it names
    // none) or the cloud's link itself.
    static std::optional<QString> shareURLArgument(const QStringList& arguments);
    // Accepts the share the link leads to, with the account the sync uses,
    // and tells the user where its reminder now is, or why it cannot be
    // opened: no account, no connection, the user's own share, or the
    // server's reason.
    void openShareURL(const QString& shareURL);
    // The sync manager shares are accepted through; the process-wide one
    // unless set (tests).
    void setCloudKitManager(std::shared_ptr<KTCloudKitManaging> manager) { _cloudKitManager = std::move(manager); }
    // A new menu each time: "New Reminder", which opens the editor on a new
    // reminder. Its items also stand in the status item's menu (menu-bar
    // mode) or in the main window's application menu (dock mode).
    std::unique_ptr<QMenu> applicationDockMenu();
    // Posts "com.velmora.KTNewReminderMenuActionNotification".
    void createNewReminder();

    // The URL-scheme entry: imports the URL and opens the editor on the new
    // reminder or stores it with sync, as the URL asks; failures are logged.
    void getUrl(const QString& url);

    // The user-notification centre's calls.
    bool shouldPresentNotification(platform::notifications::UserNotificationCenter& center,
                                   const platform::notifications::UserNotification& notification);
    void didDeliverNotification(platform::notifications::UserNotificationCenter& center,
                                const platform::notifications::UserNotification& notification);
    void didActivateNotification(platform::notifications::UserNotificationCenter& center,
                                 const platform::notifications::UserNotification& notification);

    // The quit command: the quit notice with iCloud sync on unless
    // suppressed, otherwise terminates at once.
    void quit();
    // The status item's action: shows the panel or hides it.
    void togglePopover();
    // Brings the application's window (main window or panel) to the front.
    void setFront();

    // Escape with nothing open in the main window: leaves full screen.
    void shouldCloseWindowWithCardController(KTTabViewController& controller) override;
    KTStatusItemView* statusItemForMenuPopoverController(KTMenuBarWindowController& controller) override;

    // The objects of each mode; null in the other one.
    platform::StatusItem* menuBarIcon() const { return _menuBarIcon.get(); }
    KTStatusItemView* statusItemView() const { return _statusItemView.get(); }
    KTTabViewWindowController* tabWindow() const { return _tabWindow.get(); }
    // Kept once made, across mode switches (its tab container goes with them).
    KTMenuBarWindowController* menuBarWindow() const { return _menuBarWindow.get(); }
    KTMenuViewController* menuBarController() const { return _menuBarController.get(); }
    // The open preferences window's controller; null while it is closed.
    KTSettingsWindowController* settings() const { return _settings.get(); }
    // Made on the first keyboard-shortcuts command and kept.
    KTKeyboardShortcutsWindowController* shortcutsWindow() const { return _shortcutsWindow.get(); }
    platform::DockTile& dockTile() { return _dockTile; }
    // The card screen of the current mode's tab container, or null.
    KTCardViewController* activeCardController() const;

    // What terminating does; QCoreApplication::exit(0) unless set (tests).
    void setTerminationHandler(std::function<void()> handler) { _terminationHandler = std::move(handler); }

private:
    class NotificationCenterDelegate;

    void _setDefaultsIfNecessary();
    // After a switch to dock mode: the main window to the front 0.1 s later.
    void _setupForDockWithModeSwitch();
    void _prepareMainInterface();
    void _buildMenuBar();
    void _prepareWindow();
    void _addDockMenuToMenuBar(QMenuBar& menuBar);
    void _preparePopover();
    void _addObservers();
    void _watchApplicationState();
    void _setUpUserNotificationCenterDelegate();
    void _updateCardController();
    // The tab container of the current mode, or null.
    KTTabViewController* _activeTabController() const;
    // The main window to the front, or the panel dropped down when hidden.
    void _showInterface();
    void _showPopover();
    void _hidePopover();
    void _appModeDidChange();
    void _cleanMenuBarController();
    void _cleanCardWindowController();
    void _cleanupReminders();
    void _updateBadgeIcon();
    void _updateWindowTitle(const QString& title);
    // The preferences command: the open window to the front, else a new one.
    void _showSettings();
    // The keyboard-shortcuts command: the one window to the front.
    void _showShortcuts();
    void _closeActiveWindow();
    void _openWindow();
    void _showMainWindow();
    void _showQuitDialog();
    void _quit();
    void _clearPreviousNotifications(const platform::notifications::UserNotification& notification);
    std::shared_ptr<KTCloudKitManaging> _sharingManager() const;
    void _acceptShare(const QString& shareURL);
    void _acceptShareFailed(const std::optional<KTCloudKitError>& error);
    void _acceptShareSuccessful(const std::shared_ptr<KTReminderObject>& reminder);
    void _showShareAlert(const QString& messageKey, const QString& informativeText) const;

    KTSettingsObject* _userSettings = nullptr;
    KTUserDefaults* _userDefaults = nullptr;
    platform::DockTile _dockTile;

    std::unique_ptr<KTMenuViewController> _menuBarController;
    std::unique_ptr<KTTabViewWindowController> _tabWindow;
    // Owns the dock menu's items in the main window's menu bar.
    std::unique_ptr<QMenu> _windowDockMenu;
    std::unique_ptr<KTMenuBarWindowController> _menuBarWindow;
    std::unique_ptr<KTStatusItemView> _statusItemView;
    std::unique_ptr<platform::StatusItem> _menuBarIcon;
    std::unique_ptr<QMenu> _statusItemMenu;
    std::unique_ptr<KTSettingsWindowController> _settings;
    std::unique_ptr<KTKeyboardShortcutsWindowController> _shortcutsWindow;

    std::shared_ptr<NotificationCenterDelegate> _notificationCenterDelegate;
    std::vector<platform::Registration> _observers;
    bool _wasActive = false;
    // A clicked notification's reminder, shown on top again by the fetch of
    // becoming active.
    std::optional<QString> _reminderIDToShowWhenActive;
    std::function<void()> _terminationHandler;
    std::shared_ptr<KTCloudKitManaging> _cloudKitManager;
};
