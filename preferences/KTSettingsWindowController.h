#pragma once

#include "platform/core/CallbackList.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTTextField.h"

#include <QAction>
#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QToolBar>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class KTCloudKitManaging;
class KTSettingsObject;
class KTView;
class QWidget;

// Posted by the preferences, with no object, after they stored a new
// show-in-menu-bar value; the application switches modes on it.
inline const QString KTAppModeDidChangeNotification = QStringLiteral("com.velmora.KTAppModeDidChangeNotification");

// The preferences window: a toolbar with two panes, General (iCloud sync,
// menu-bar mode, start at login, deletion of old completed reminders,
// Return-to-save, the sync-cache reset) and Defaults (the snooze rule, the
// morning and evening hours). Every change is saved at once through the
// settings' save() and takes effect in the running application: the mode
// switch is announced after the save, the login item is switched at once,
// and the other values are read where they are used next.
//
// The controller reads the settings once, when made, and owns its window,
// which it builds at 340 x 300 content (taller or wider only when the
// texts need more room), centred on the primary screen, not resizable.
// Main thread only.
class KTSettingsWindowController : public QObject {
    Q_OBJECT

public:
    // Neither is owned; both must outlive the controller.
    KTSettingsWindowController(std::shared_ptr<KTCloudKitManaging> cloudManager, KTSettingsObject& settings);
    ~KTSettingsWindowController() override;

    // The window; its content view spans all of it, toolbar included.
    QWidget* window() const;
    // Shows the window (restored when minimized) and makes it key and front.
    void showWindow();
    // Runs when the window is about to close (the controller may be dropped
    // afterwards, though not from within the call).
    void setWindowWillClose(std::function<void()> handler) { _windowWillClose = std::move(handler); }

    QToolBar* toolbar() const { return _toolbar; }
    QAction* generalItem() const { return _generalItem; }
    QAction* defaultsItem() const { return _defaultsItem; }

    // General.
    KTButton* iCloudButton() const { return _iCloudButton; }
    KTButton* showInMenubarButton() const { return _showInMenubarButton; }
    KTButton* autoStartButton() const { return _autoStartButton; }
    KTButton* deleteCompletedButton() const { return _deleteCompletedButton; }
    KTButton* useReturnToSave() const { return _useReturnToSave; }
    KTButton* clearCacheButton() const { return _clearCacheButton; }
    // Defaults.
    KTTextField* snoozeSettingLabel() const { return _snoozeSettingLabel; }
    KTTextField* morningSettingLabel() const { return _morningSettingLabel; }
    KTTextField* eveningSettingLabel() const { return _eveningSettingLabel; }
    KTTextField* snoozeInstructions() const { return _snoozeInstructions; }
    QComboBox* snoozeSetting() const { return _snoozeSetting; }
    QComboBox* morningHour() const { return _morningHour; }
    QComboBox* eveningHour() const { return _eveningHour; }

    // Shows one pane's controls and hides the other's.
    void _showGeneralTab();
    void _showDefaultsTab();

    // The first content rectangle: x = ceil((screen width - 340) / 2),
    // y = (screen height - 300) / 2, 340 x 300; a missing screen counts as 0 x 0.
    static QRect _windowSize();
    static int _xOffset();
    // Row r of an hour popup stands for the stored hour r + 1 (1 to 24).
    static int _rowForHour(std::uint64_t hour);
    // The 24 hour rows: "1" to "24" in 24-hour form; else "Hour_Setting_Format"
    // with the 12-hour number and the AM symbol for 1 to 11 and 24, the PM
    // symbol for 12 to 23.
    static QStringList _hourTitles(bool twentyFourHour, const QString& amSymbol, const QString& pmSymbol);
    // Whether the current locale writes the short time without an AM or PM
    // symbol; measured with a formatter of its own, so no other user of a
    // shared formatter finds its format changed.
    static bool _determineIf24HourModeEnabled();

private:
    void _customize();
    void _prepareViews();
    void _setConstraints();
    void _updateViewsForSettings();
    void _updateHours();
    void _setPopupButtonValues();
    void _addObservers();
    void _timeDidChange();
    std::vector<QWidget*> _generalControls() const;
    std::vector<QWidget*> _defaultsControls() const;
    void _showPane(bool general);

    void onChangeSnoozeSetting();
    void _onChangeMorningSetting();
    void _onChangeEveningSetting();
    void oniCloudToggled();
    void _iCloudAccountUnavailable();
    void onDeleteCompletedToggled();
    void onUseReturnToggled();
    void onDockToggled();
    void onLoginToggled();
    void onClearCache();
    void _requiresiCloudSignIn();

    std::shared_ptr<KTCloudKitManaging> _cloudManager;
    KTSettingsObject& _settings;
    std::unique_ptr<KTView> _window;
    std::function<void()> _windowWillClose;

    QPointer<QToolBar> _toolbar;
    QPointer<QAction> _generalItem;
    QPointer<QAction> _defaultsItem;
    QPointer<KTButton> _showInMenubarButton;
    QPointer<KTButton> _autoStartButton;
    QPointer<KTButton> _deleteCompletedButton;
    QPointer<KTButton> _iCloudButton;
    QPointer<KTButton> _clearCacheButton;
    QPointer<KTButton> _useReturnToSave;
    QPointer<KTTextField> _snoozeSettingLabel;
    QPointer<KTTextField> _morningSettingLabel;
    QPointer<KTTextField> _eveningSettingLabel;
    QPointer<KTTextField> _snoozeInstructions;
    QPointer<QComboBox> _snoozeSetting;
    QPointer<QComboBox> _morningHour;
    QPointer<QComboBox> _eveningHour;

    std::vector<platform::Registration> _observers;
};
