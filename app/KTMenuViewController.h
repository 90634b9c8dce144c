#pragma once

#include "platform/core/CallbackList.h"
#include "preferences/KTKeyboardShortcutsWindowController.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The command notifications of the main menu, posted with object none.
inline const QString KTNewReminderMenuActionNotification =
    QStringLiteral("com.velmora.KTNewReminderMenuActionNotification");
inline const QString KTSaveCardMenuActionNotification = QStringLiteral("com.velmora.KTSaveCardMenuActionNotification");
inline const QString KTEditTopCardMenuActionNotification =
    QStringLiteral("com.velmora.KTEditTopCardMenuActionNotification");
inline const QString KTCompleteTopCardMenuActionNotification =
    QStringLiteral("com.velmora.KTCompleteTopCardMenuActionNotification");
inline const QString KTSkipTopCardMenuActionNotification =
    QStringLiteral("com.velmora.KTSkipTopCardMenuActionNotification");
inline const QString KTSnoozeTopCardMenuActionNotification =
    QStringLiteral("com.velmora.KTSnoozeTopCardMenuActionNotification");
inline const QString KTListViewMenuActionNotification = QStringLiteral("com.velmora.KTListViewMenuActionNotification");
inline const QString KTSettingsMenuActionNotification = QStringLiteral("com.velmora.KTSettingsMenuActionNotification");
inline const QString KTShowKeyboardShortcutsNotification =
    QStringLiteral("com.velmora.KTShowKeyboardShortcutsNotification");
inline const QString KTCloseWindowActionNotification = QStringLiteral("com.velmora.KTCloseWindowActionNotification");
inline const QString KTQuitActionNotification = QStringLiteral("com.velmora.KTQuitActionNotification");
inline const QString KTOpenWindowActionNotification = QStringLiteral("com.velmora.KTOpenWindowActionNotification");

// The key in the standard user defaults that may name the support web page
// in place of the built-in address.
inline const QString KTSupportPageURLKey = QStringLiteral("KTSupportPageURL");

// The application's main menu ("MainMenu"), built in code: the application
// menu, File, Edit, Cards and Help. Every command posts its notification on
// the main thread, with object none, and tests nothing; the six enable and
// disable notifications of the tab container switch the item groups.
//
// Items whose screen does not exist yet (add reminder, save and edit top
// card need the editor, show list needs the list) stay disabled whatever
// the notifications say, until setScreenAvailable() switches them on.
//
// One instance lives for the whole process; it owns its menus and actions.
// Main thread only.
class KTMenuViewController : public QObject {
    Q_OBJECT

public:
    // The screens some items lead to.
    enum class Screen {
        Editor, // add reminder, save, edit top card
        List,   // show list
    };

    KTMenuViewController();
    ~KTMenuViewController() override;

    // The menu of menus, object name "MainMenu": each of its actions is one
    // of the top-level menus.
    QMenu* mainMenu() const { return _mainMenu.get(); }
    // A new menu bar parented to the window (its menu bar when it is a
    // QMainWindow), holding the controller's menus.
    QMenuBar* menuBarForWindow(QWidget* window);
    // Adds every command to the widget, so its shortcuts work in that window
    // too (the menu-bar panel, which has no menu bar).
    void addShortcutsToWidget(QWidget& widget);

    // Whether the items leading to the screen may be enabled at all; off for
    // both at creation. Switching it on applies the last enable state the
    // notifications set.
    void setScreenAvailable(Screen screen, bool available);
    bool isScreenAvailable(Screen screen) const;

    // The keys bound to the command: the items' shortcuts and the tab
    // container's own keys, as the shortcuts window lists them.
    QList<QKeySequence> keyboardShortcuts(KTShortcutCommand command) const;

    // The support web page: the standard user defaults' KTSupportPageURLKey
    // when it holds an http(s) address, else the built-in one.
    static QUrl supportPageURL();

    // The items.
    QAction* tarnItem() const { return _tarnItem; }
    QAction* preferencesMenuItem() const { return _preferencesMenuItem; }
    QAction* keyboardShortcutsItem() const { return _keyboardShortcutsItem; }
    QAction* quitMenuItem() const { return _quitMenuItem; }
    QAction* addReminderMenuItem() const { return _addReminderMenuItem; }
    QAction* saveItem() const { return _saveItem; }
    QAction* closeItem() const { return _closeItem; }
    // Undo of the active window's undo manager; enabled while it can undo.
    QAction* undoItem() const { return _undoItem; }
    QAction* editItem() const { return _editItem; }
    QAction* completeItem() const { return _completeItem; }
    QAction* skipItem() const { return _skipItem; }
    QAction* snoozeItem() const { return _snoozeItem; }
    QAction* showListItem() const { return _showListItem; }
    QAction* helpMenuItem() const { return _helpMenuItem; }

signals:
    // After setScreenAvailable(), for the items of other menus that lead to a screen.
    void screenAvailabilityChanged();

private:
    void _buildMenus();
    void _setMenuItemActions();
    void _addObservers();
    void _setCardItemsEnabled(bool enabled);
    void _setEditItemsEnabled(bool enabled);
    void _setNewReminderItemsEnabled(bool enabled);
    void _applyEnabledStates();
    void _updateUndoItem();

    std::unique_ptr<QMenu> _mainMenu;
    std::vector<std::unique_ptr<QMenu>> _menus;

    QAction* _tarnItem = nullptr;
    QAction* _preferencesMenuItem = nullptr;
    QAction* _keyboardShortcutsItem = nullptr;
    QAction* _quitMenuItem = nullptr;
    QAction* _addReminderMenuItem = nullptr;
    QAction* _saveItem = nullptr;
    QAction* _closeItem = nullptr;
    QAction* _undoItem = nullptr;
    QAction* _editItem = nullptr;
    QAction* _completeItem = nullptr;
    QAction* _skipItem = nullptr;
    QAction* _snoozeItem = nullptr;
    QAction* _showListItem = nullptr;
    QAction* _helpMenuItem = nullptr;

    // The state the notifications last set, and what may be enabled at all.
    bool _cardItemsEnabled = true;
    bool _editItemsEnabled = false;
    bool _newReminderItemsEnabled = true;
    bool _editorAvailable = false;
    bool _listAvailable = false;

    QMetaObject::Connection _undoConnection;
    // The window whose undo manager the Undo item follows.
    QPointer<QWidget> _undoWindow;
    std::vector<platform::Registration> _observers;
};
