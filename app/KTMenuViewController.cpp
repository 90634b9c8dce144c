/*
 * Builds the main menu and links its items to the rest of the application through notifications.
 * Commands go out when an action is triggered; enable and disable notifications come back in, each
 * setting one group flag. _applyEnabledStates() then derives the item states from those flags and
 * the screen availability flags. Undo and Help stand apart: Undo calls the active window's undo
 * manager and follows its state, and Help opens a web page. The actions are shared by the menu
 * bars and widgets they are added to, so one change of state shows everywhere.
 */
#include "app/KTMenuViewController.h"

#include "model/KTDispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/strings/Localized.h"
#include "platform/ui/events/UndoManager.h"
#include "app/KTTabViewController.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

const QString kMainMenuName = QStringLiteral("MainMenu");
const QUrl kBuiltInSupportPage(QStringLiteral("https://www.velmora.com/tarn/support"));

void post(const QString& name)
{
    platform::NotificationCenter::defaultCenter().post(name);
}

} // namespace

// _buildMenus() has to come first, since the later steps use the actions it creates. The last two
// calls put the starting state in place without waiting for a notification or a focus change:
// Complete, Skip and Snooze begin enabled, while Save, New Reminder, Edit and Show List begin
// disabled.
KTMenuViewController::KTMenuViewController()
{
    _buildMenus();
    _setMenuItemActions();
    _addObservers();
    _applyEnabledStates();
    _updateUndoItem();
}

KTMenuViewController::~KTMenuViewController()
{
    _observers.clear();
}

// Titles are looked up once, while building. The order of the calls here is the order of the menus
// and items on screen.
void KTMenuViewController::_buildMenus()
{
    using platform::Localized;
    _mainMenu = std::make_unique<QMenu>();
    _mainMenu->setObjectName(kMainMenuName);

    const auto addMenu = [this](const QString& titleKey) {
        // QMenu::addMenu() does not take ownership of a menu passed to it, so _menus keeps it
        // alive. The returned pointer stays good while the vector grows, because only the
        // unique_ptr moves, not the menu.
        auto& menu = _menus.emplace_back(std::make_unique<QMenu>(Localized(titleKey)));
        _mainMenu->addMenu(menu.get());
        return menu.get();
    };
    const auto addItem = [this](QMenu* menu, const QString& titleKey, const QKeySequence& shortcut) {
        // Parented to the controller, not to the menu, because the same action is later added to
        // other widgets too. An empty key sequence leaves the item without a shortcut.
        auto* action = new QAction(Localized(titleKey), this);
        action->setShortcut(shortcut);
        menu->addAction(action);
        return action;
    };

    QMenu* application = addMenu(QStringLiteral("Main_Menu_Application_Title"));
    _tarnItem = addItem(application, QStringLiteral("Main_Menu_Show_Window_Label"), {});
    application->addSeparator();
    _preferencesMenuItem =
        addItem(application, QStringLiteral("Tarn_Preferences_Menu_Label"), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    _keyboardShortcutsItem = addItem(application, QStringLiteral("Tarn_KeyboardShortcuts_Title"), {});
    application->addSeparator();
    _quitMenuItem = addItem(application, QStringLiteral("Tarn_Quit_label"), QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* file = addMenu(QStringLiteral("Main_Menu_File_Title"));
    _addReminderMenuItem =
        addItem(file, QStringLiteral("Main_Menu_New_Reminder_Label"), QKeySequence(Qt::CTRL | Qt::Key_N));
    _saveItem = addItem(file, QStringLiteral("Main_Menu_Save_Label"), QKeySequence(Qt::CTRL | Qt::Key_S));
    file->addSeparator();
    _closeItem = addItem(file, QStringLiteral("Main_Menu_Close_Label"), QKeySequence(Qt::CTRL | Qt::Key_W));

    QMenu* edit = addMenu(QStringLiteral("Main_Menu_Edit_Title"));
    _undoItem = addItem(edit, QStringLiteral("Main_Menu_Undo_Label"), QKeySequence(Qt::CTRL | Qt::Key_Z));

    QMenu* cards = addMenu(QStringLiteral("Main_Menu_Cards_Title"));
    _editItem =
        addItem(cards, QStringLiteral("Main_Menu_Edit_Top_Card_Label"), QKeySequence(Qt::CTRL | Qt::Key_QuoteLeft));
    cards->addSeparator();
    _completeItem = addItem(cards, QStringLiteral("Main_Menu_Complete_Label"), QKeySequence(Qt::CTRL | Qt::Key_Up));
    _skipItem = addItem(cards, QStringLiteral("Main_Menu_Skip_Label"), QKeySequence(Qt::CTRL | Qt::Key_Right));
    _snoozeItem = addItem(cards, QStringLiteral("Main_Menu_Snooze_Label"), QKeySequence(Qt::CTRL | Qt::Key_Down));
    cards->addSeparator();
    _showListItem = addItem(cards, QStringLiteral("Main_Menu_Show_List_Label"), QKeySequence(Qt::CTRL | Qt::Key_L));

    QMenu* help = addMenu(QStringLiteral("Main_Menu_Help_Title"));
    _helpMenuItem = addItem(help, QStringLiteral("Tarn_Help_Support_Label"), {});
}

void KTMenuViewController::_setMenuItemActions()
{
    // A new item that only posts a notification needs just a row here. Undo and Help are connected
    // separately below because they act directly.
    const std::pair<QAction*, QString> commands[] = {
        {_addReminderMenuItem, KTNewReminderMenuActionNotification},
        {_saveItem, KTSaveCardMenuActionNotification},
        {_editItem, KTEditTopCardMenuActionNotification},
        {_completeItem, KTCompleteTopCardMenuActionNotification},
        {_skipItem, KTSkipTopCardMenuActionNotification},
        {_snoozeItem, KTSnoozeTopCardMenuActionNotification},
        {_showListItem, KTListViewMenuActionNotification},
        {_preferencesMenuItem, KTSettingsMenuActionNotification},
        {_keyboardShortcutsItem, KTShowKeyboardShortcutsNotification},
        {_closeItem, KTCloseWindowActionNotification},
        {_quitMenuItem, KTQuitActionNotification},
        {_tarnItem, KTOpenWindowActionNotification},
    };
    for (const auto& [item, name] : commands) {
        // The name is captured by copy, since the table is gone once this function returns.
        connect(item, &QAction::triggered, this, [name] { post(name); });
    }
    connect(_helpMenuItem, &QAction::triggered, this, [] { QDesktopServices::openUrl(supportPageURL()); });
    connect(_undoItem, &QAction::triggered, this, [] {
        // The window is looked up at the moment of the trigger; with no active window the command
        // does nothing.
        if (QWidget* window = QApplication::activeWindow()) {
            platform::ui::UndoManager::forWidget(*window).undo();
        }
    });
    // The undo item follows the undo manager of whichever window is active.
    connect(qApp, &QApplication::focusChanged, this, [this] { _updateUndoItem(); });
}

void KTMenuViewController::_addObservers()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    // Ties one notification to one setter and the value to pass it, so an enable and disable pair
    // shares a setter. The handlers hold their captures by value because they run long after this
    // function has returned.
    const auto observe = [&](const QString& name, void (KTMenuViewController::*setter)(bool), bool enabled) {
        // The items change on the main thread whoever posts.
        _observers.push_back(center.addObserver(
            name, [weakSelf = QPointer<KTMenuViewController>(this), setter, enabled](const platform::Notification&) {
                KTRunOnMainThread([weakSelf, setter, enabled] {
                    // Tested inside the main-thread block, because the controller may be destroyed
                    // between the post and the block's run.
                    if (weakSelf) {
                        (weakSelf.data()->*setter)(enabled);
                    }
                });
            }));
    };
    observe(KTDisableCardControllerMenuActionsNotification, &KTMenuViewController::_setCardItemsEnabled, false);
    observe(KTEnableCardControllerMenuActionsNotification, &KTMenuViewController::_setCardItemsEnabled, true);
    observe(KTDisableEditControllerMenuActionsNotification, &KTMenuViewController::_setEditItemsEnabled, false);
    observe(KTEnableEditControllerMenuActionsNotification, &KTMenuViewController::_setEditItemsEnabled, true);
    observe(KTDisableNewReminderMenuActionsNotification, &KTMenuViewController::_setNewReminderItemsEnabled, false);
    observe(KTEnableNewReminderMenuActionsNotification, &KTMenuViewController::_setNewReminderItemsEnabled, true);
}

void KTMenuViewController::_setCardItemsEnabled(bool enabled)
{
    _cardItemsEnabled = enabled;
    _applyEnabledStates();
}

void KTMenuViewController::_setEditItemsEnabled(bool enabled)
{
    _editItemsEnabled = enabled;
    _applyEnabledStates();
}

void KTMenuViewController::_setNewReminderItemsEnabled(bool enabled)
{
    _newReminderItemsEnabled = enabled;
    _applyEnabledStates();
}

// Recomputes every gated item from the five flags, so it does not matter in which order
// notifications and screen changes arrive. Save, for example, needs both _editItemsEnabled and
// _editorAvailable: an enable notification that comes before the editor exists is kept in its flag
// and takes effect later. A disabled action ignores its shortcut as well, so this governs the
// keyboard too.
void KTMenuViewController::_applyEnabledStates()
{
    _editItem->setEnabled(_cardItemsEnabled && _editorAvailable);
    _completeItem->setEnabled(_cardItemsEnabled);
    _snoozeItem->setEnabled(_cardItemsEnabled);
    _skipItem->setEnabled(_cardItemsEnabled);
    _saveItem->setEnabled(_editItemsEnabled && _editorAvailable);
    _addReminderMenuItem->setEnabled(_newReminderItemsEnabled && _editorAvailable);
    // The list has no notification of its own; it is switched together with New Reminder.
    _showListItem->setEnabled(_newReminderItemsEnabled && _listAvailable);
}

// The conditional yields a reference to one of the two flags, and the assignment writes to that
// one. Anything other than Editor counts as List, here and in isScreenAvailable(), so a third
// screen would need both changed. The signal goes out after the items are updated, so listeners
// read the new state, and it is sent even if the value did not change.
void KTMenuViewController::setScreenAvailable(Screen screen, bool available)
{
    (screen == Screen::Editor ? _editorAvailable : _listAvailable) = available;
    _applyEnabledStates();
    emit screenAvailabilityChanged();
}

bool KTMenuViewController::isScreenAvailable(Screen screen) const
{
    return screen == Screen::Editor ? _editorAvailable : _listAvailable;
}

// Runs on every focus change and returns early while the active window stays the same. A null
// window never takes that early return: _undoWindow also reads null once its window is destroyed,
// and the item must still be disabled then.
void KTMenuViewController::_updateUndoItem()
{
    QWidget* window = QApplication::activeWindow();
    // Focus moves within one window far more often than between windows.
    if (window != nullptr && window == _undoWindow) {
        return;
    }
    _undoWindow = window;
    // Without this the previous window's manager would go on switching the item. On the first run
    // the connection is empty and disconnecting it does nothing.
    disconnect(_undoConnection);
    if (!window) {
        _undoItem->setEnabled(false);
        return;
    }
    platform::ui::UndoManager& manager = platform::ui::UndoManager::forWidget(*window);
    _undoConnection = connect(&manager, &platform::ui::UndoManager::canUndoChanged, _undoItem, &QAction::setEnabled);
    // The signal reports only later changes, so the present state has to be read once here.
    _undoItem->setEnabled(manager.canUndo());
}

// The window owns the bar through its parent link; passing null leaves the bar to the caller. Each
// bar is new but holds the same menu actions, so several windows can show the same menus.
QMenuBar* KTMenuViewController::menuBarForWindow(QWidget* window)
{
    auto* bar = new QMenuBar(window);
    for (QAction* menu : _mainMenu->actions()) {
        bar->addAction(menu);
    }
    if (auto* mainWindow = qobject_cast<QMainWindow*>(window)) {
        mainWindow->setMenuBar(bar);
    }
    return bar;
}

// Looks only at the direct entries of each menu, so commands placed in a submenu would have to be
// added separately. The widget does not take ownership of the actions.
void KTMenuViewController::addShortcutsToWidget(QWidget& widget)
{
    for (const auto& menu : _menus) {
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                widget.addAction(action);
            }
        }
    }
}

// Menu commands are read from the live actions, so a shortcut changed in _buildMenus() shows up
// here by itself. A command without a case yields an empty list.
QList<QKeySequence> KTMenuViewController::keyboardShortcuts(KTShortcutCommand command) const
{
    switch (command) {
    case KTShortcutCommand::NewReminder:
        return _addReminderMenuItem->shortcuts();
    case KTShortcutCommand::SaveReminder:
        return _saveItem->shortcuts();
    case KTShortcutCommand::EditTopCard:
        return _editItem->shortcuts();
    case KTShortcutCommand::CompleteTopCard:
        return _completeItem->shortcuts();
    case KTShortcutCommand::SkipTopCard:
        // Skip has two keys, the tab container's own one first and then the menu item's.
        return QList<QKeySequence>{KTTabViewController::skipLeftShortcut()} + _skipItem->shortcuts();
    case KTShortcutCommand::SnoozeTopCard:
        return _snoozeItem->shortcuts();
    case KTShortcutCommand::UndoLastAction:
        return _undoItem->shortcuts();
    case KTShortcutCommand::Search:
        return {KTTabViewController::searchShortcut()};
    case KTShortcutCommand::ToggleList:
        return _showListItem->shortcuts();
    case KTShortcutCommand::Exit:
        return {KTTabViewController::cancelShortcut()};
    case KTShortcutCommand::OpenPreferences:
        return _preferencesMenuItem->shortcuts();
    }
    return {};
}

// The stored value is used only if it parses strictly, has the scheme http or https and names a
// host. A value with no scheme, or with another one such as file, falls back to the built-in page,
// because openUrl() would pass it to whatever program handles that scheme.
QUrl KTMenuViewController::supportPageURL()
{
    const std::optional<QString> stored = platform::UserDefaults::standard().stringForKey(KTSupportPageURLKey);
    if (stored) {
        const QUrl url(*stored, QUrl::StrictMode);
        if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) &&
            !url.host().isEmpty()) {
            return url;
        }
    }
    return kBuiltInSupportPage;
}
