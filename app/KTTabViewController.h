#pragma once

#include "platform/core/CallbackList.h"
#include "preferences/KTTourViewController.h"
#include "toolkit/KTBaseViewController.h"
#include "toolkit/KTBaseViewControllerDelegate.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTButtonDelegate.h"
#include "toolkit/KTGradientView.h"
#include "toolkit/KTScreenNotifications.h"
#include "toolkit/KTView.h"

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class KTCardViewController;
class KTListViewController;
class KTReminderObject;
class KTSettingsObject;
class KTTabViewControllerDelegate;
class QMenu;
class QWidget;

namespace platform {
class Notification;
}

namespace platform::ui {
class KeyEvent;
}

// The tab the tab container shows.
enum KTActiveTab : unsigned {
    KTActiveTabCards = 0,
    KTActiveTabList = 1,
};

// What an overlay is to the tab container: it decides the menu state the
// overlay announces, the card-gate and the Escape chain.
enum class KTOverlayKind {
    // The reminder editor: gates the card commands, the tab buttons and the
    // list toggle; enables save.
    Editor,
    // The checklist and sharing screens: disable the card commands.
    Screen,
    // The onboarding tour: disables the card commands; Escape goes past it
    // to the delegate, and it closes on "com.velmora.KTTourCompleteNotification".
    Tour,
};

// Posted by the tab container, object none; the main menu and the card
// stack follow them.
inline const QString KTDisableCardControllerMenuActionsNotification =
    QStringLiteral("com.velmora.KTDisableCardControllerMenuActionsNotification");
inline const QString KTEnableCardControllerMenuActionsNotification =
    QStringLiteral("com.velmora.KTEnableCardControllerMenuActionsNotification");
inline const QString KTDisableEditControllerMenuActionsNotification =
    QStringLiteral("com.velmora.KTDisableEditControllerMenuActionsNotification");
inline const QString KTEnableEditControllerMenuActionsNotification =
    QStringLiteral("com.velmora.KTEnableEditControllerMenuActionsNotification");
inline const QString KTDisableNewReminderMenuActionsNotification =
    QStringLiteral("com.velmora.KTDisableNewReminderMenuActionsNotification");
inline const QString KTEnableNewReminderMenuActionsNotification =
    QStringLiteral("com.velmora.KTEnableNewReminderMenuActionsNotification");
inline const QString KTSkipTopCardLeftMenuActionNotification =
    QStringLiteral("com.velmora.KTSkipTopCardLeftMenuActionNotification");

// The root content of the main window and of the menu-bar panel, one per
// owner: an 80-point toolbar on the left (add, cards, list and settings
// buttons), the content area with the tab screens, and over all of it at
// most one full-window overlay. It turns the card commands of the
// notification bus and its own keys into calls on the card screen, and
// announces through the six enable and disable notifications which menu
// commands apply. Main thread only: every view change runs there.
//
// While the tour flag is not set, the view is built with the first-run tour
// shown over it. A share request opens the sharing screen on a copy of the
// reminder. The editor always opens on a copy of a stored reminder, the top
// card's included, so that closing it without saving leaves every record of
// the reminder as it was; the checklist screen opens on the card's own record.
class KTTabViewController : public QObject, public KTBaseViewControllerDelegate, public KTButtonDelegate {
    Q_OBJECT

public:
    KTTabViewController();
    ~KTTabViewController() override;

    // The root view, built on first use (the toolbar, the tab screens, the
    // observers) with the card tab applied. The controller deletes it unless
    // a new parent widget has deleted it first.
    KTView* view();
    bool isViewLoaded() const { return _view != nullptr; }

    // Not owned. The delegate must also be a QObject: it is dropped when that goes.
    KTTabViewControllerDelegate* delegate() const;
    void setDelegate(KTTabViewControllerDelegate* delegate);

    // 0 (cards) at creation.
    unsigned activeTab() const { return _activeTab; }
    // Stores the tab and re-applies it (visibility, button states, menu
    // state, first responder). A tab whose screen is missing is ignored.
    void onSetActiveTab(unsigned tab);

    // The card screen; null before the view is built and once cleared.
    KTCardViewController* cardController() const;
    KTListViewController* listController() const;
    // Drops the card screen (the application delegate, on a mode switch,
    // after stopping its refresh timer). The card commands then do nothing.
    void clearCardController();
    // The card screen's fetchData(); nothing without one.
    void fetchData();

    // The chrome; null before the view is built.
    KTGradientView* container() const { return _container; }
    KTView* toolbar() const { return _toolbar; }
    KTView* fullWindowContainer() const { return _fullWindowContainer; }
    KTView* rule() const { return _rule; }
    KTButton* addButton() const { return _addButton; }
    KTButton* cardViewButton() const { return _cardViewButton; }
    KTButton* listViewButton() const { return _listViewButton; }
    KTButton* settingsButton() const { return _settingsButton; }

    // Overlays. At most one is shown; a screen closing (from the start of its
    // closing) no longer counts.
    bool hasOverlay() const { return _overlay != nullptr; }
    KTBaseViewController* overlayController() const { return _overlay.get(); }
    KTOverlayKind overlayKind() const { return _overlayKind; }
    bool isEditorShown() const { return hasOverlay() && _overlayKind == KTOverlayKind::Editor; }

    // Opens the overlay over the whole view, animated: takes it, becomes its
    // delegate, posts the menu state of its kind and adds it. Refused (the
    // overlay is dropped, false returned) while another overlay is shown and
    // before the view is built.
    bool showOverlay(std::unique_ptr<KTBaseViewController> overlay, KTOverlayKind kind);
    // The checklist screen on the reminder itself (not a copy), as the
    // card's "com.velmora.KTChecklistRequestedNotification" asks.
    bool showChecklistControllerWithReminder(const std::shared_ptr<KTReminderObject>& reminder);

    // Adds a screen: the shown overlay into the full-window container, any
    // other child into the content area. Its container starts hidden when
    // asked, its content animates in, and its container fades in (0.25 s,
    // at once without animation); once an overlay has faded in, the content
    // area and the toolbar are hidden.
    void _addController(KTBaseViewController& child, bool shouldAnimate, bool shouldHideContainer);
    // Closes an overlay: the target's content area and toolbar show again
    // and the top's content animates out; 0.1 s later its container fades
    // out (0.25 s, at once without animation), then its view is removed, the
    // full-window container is hidden when nothing else is in it, and the
    // completion runs.
    void popTopController(KTBaseViewController& top, KTTabViewController& target, bool animated,
                          std::function<void()> completion);
    // The shown editor, checklist or sharing screen closes with animation;
    // the tab is applied again once it has gone, unless another overlay was
    // opened meanwhile. Anything else is ignored.
    void didDismissController(KTBaseViewController& controller) override;

    // Opens the editor on the reminder (a new one for null), unless an
    // overlay is shown. The caller hands over a new reminder or a copy.
    bool showEditControllerWithReminder(std::shared_ptr<KTReminderObject> reminder);
    // The add button and the new-reminder command: the editor on a new reminder.
    void _clickedAddButton();

    // The settings button: in dock mode posts
    // "com.velmora.KTSettingsMenuActionNotification"; in menu-bar mode pops
    // up the settings menu at the click.
    void didMouseClick(KTButton& button, QMouseEvent& event) override;
    // The menu-bar mode settings menu, built on first use; owned by the controller.
    QMenu* settingsMenu();

    // Ctrl+F (search) and Ctrl+Left (skip to the left on the card tab).
    // False for every other key, which goes on to the parent.
    bool keyDown(const platform::ui::KeyEvent& event);
    // The keys keyDown() and cancelOperation() answer, as the shortcuts window lists them.
    static QKeySequence searchShortcut() { return QKeySequence(Qt::CTRL | Qt::Key_F); }
    static QKeySequence skipLeftShortcut() { return QKeySequence(Qt::CTRL | Qt::Key_Left); }
    static QKeySequence cancelShortcut() { return QKeySequence(Qt::Key_Escape); }
    // Escape: the shown overlay's left-button action (not the tour's), else
    // the delegate's shouldCloseWindowWithCardController. Always handled.
    bool cancelOperation();

private:
    void _prepareViews();
    void _setConstraints();
    void _addControllers();
    void _addObservers();
    void _showTourIfNecessary();
    void _updateViewsForActiveTab();
    void _postMenuStateForOverlay(KTOverlayKind kind);
    bool _cardGateIsOpen() const;
    void _completeTopCardIfPossible();
    void _editTopCardIfPossible();
    void _showCardEditor(const platform::Notification& notification);
    void _snoozeTopCardIfPossible();
    void _skipTopCardIfPossible(bool left);
    void _completeTour();
    void _closeOverlay();
    void _clickedCardViewButton();
    void _clickedListViewButton();
    // Unless an editor is shown: the card tab from the list tab, else the list button's action.
    void _toggleListIfPossible();

    KTSettingsObject* _userSettings;
    KTTabViewControllerDelegate* _delegate = nullptr;
    QPointer<QObject> _delegateObject;
    unsigned _activeTab = KTActiveTabCards;

    QPointer<KTView> _view;
    QPointer<KTGradientView> _container;
    QPointer<KTView> _toolbar;
    QPointer<KTView> _fullWindowContainer;
    QPointer<KTView> _rule;
    QPointer<KTButton> _addButton;
    QPointer<KTButton> _cardViewButton;
    QPointer<KTButton> _listViewButton;
    QPointer<KTButton> _settingsButton;
    std::unique_ptr<QMenu> _settingsMenu;

    std::unique_ptr<KTCardViewController> _cardController;
    std::unique_ptr<KTListViewController> _listController;
    std::unique_ptr<KTBaseViewController> _overlay;
    KTOverlayKind _overlayKind = KTOverlayKind::Screen;
    // Overlays on their way out, kept until their closing has finished.
    std::vector<std::unique_ptr<KTBaseViewController>> _closing;
    std::vector<platform::Registration> _observers;
};
