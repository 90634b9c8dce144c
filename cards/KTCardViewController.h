#pragma once

#include "cards/KTSnoozeMenu.h"
#include "cards/KTSnoozeMenuDelegate.h"
#include "cards/KTSnoozePopoverViewControllerDelegate.h"
#include "cards/KTStackView.h"
#include "cards/KTStackViewDelegate.h"
#include "cards/KTStackViewItemDelegate.h"
#include "cards/KTZeroStateView.h"
#include "calendar/KTCalendarViewController.h"
#include "model/KTDate.h"
#include "model/KTReminderObject.h"
#include "platform/core/CallbackList.h"
#include "platform/ui/popover/PopoverDelegate.h"
#include "toolkit/KTBasePopoverViewControllerDelegate.h"
#include "toolkit/KTBaseViewController.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTButtonDelegate.h"
#include "toolkit/KTGradientView.h"
#include "toolkit/KTImageView.h"
#include "toolkit/KTItemCountTextField.h"
#include "toolkit/KTScreenNotifications.h"
#include "toolkit/KTTextField.h"

#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class KTCloudKitManaging;
class KTReminderManager;
class KTSettingsObject;
class KTSnoozePopoverViewController;
class QTimer;

namespace platform::ui {
class Popover;
}

// Posted on the main thread after every status update; object: the window
// title (a QString) built from the number of cards.
inline const QString KTReminderCountDidUpdateNotification =
    QStringLiteral("com.velmora.KTReminderCountDidUpdateNotification");
// Posted by the list after it re-ranked its rows, without object.
inline const QString KTListViewUpdatedNotification = QStringLiteral("com.velmora.KTListViewUpdatedNotification");

// The card screen: the active reminders as a stack of cards that the user
// completes, snoozes or skips, with undo on the window's undo manager, a
// snooze menu and a custom snooze popover, a toolbar with the logo, a count
// badge and a sync status line, and the empty-stack view when no card is
// left. It reloads on the store's notifications, every 300 seconds after the
// last fetchData(), and when asked; every fetchData() also starts an iCloud
// pass. Main thread only; the sync manager may report on any thread.
class KTCardViewController : public KTBaseViewController,
                             public KTStackViewDelegate,
                             public KTStackViewItemDelegate,
                             public KTSnoozePopoverViewControllerDelegate,
                             public KTBasePopoverViewControllerDelegate,
                             public KTSnoozeMenuDelegate,
                             public KTButtonDelegate,
                             private platform::ui::PopoverDelegate {
public:
    // On the shared reminder service, sync manager and settings.
    KTCardViewController();
    // On the given service, sync manager and settings, which must outlive the screen.
    KTCardViewController(KTReminderManager& manager, std::shared_ptr<KTCloudKitManaging> cloudManager,
                         KTSettingsObject& settings);
    ~KTCardViewController() override;

    // Reloads the stack from the store (a reminder asked for by
    // showReminderWithID on top), starts an iCloud pass and restarts the
    // refresh timer.
    void fetchData();

    // Flies the top card up and completes its reminder, or down and snoozes
    // it by the snooze setting, then registers the undo. Nothing on an empty
    // stack, nor while the stack cannot take the request (still animating,
    // or actions disabled): the reminder then stays where it is.
    void shouldCompleteTopCard() override;
    void shouldSnoozeTopCard() override;
    // With two reminders or more: moves the top one to the end, stores the
    // new order, slides the card aside and registers the undo. Nothing while
    // the stack cannot take the request, as for a complete.
    void shouldSkipTopCard() override;
    // The same, the card sliding out to the left when asked.
    void shouldSkipTopCard(bool left);
    // Posts KTEditControllerRequestedNotification with the top reminder.
    void shouldEditTopCard() override;
    // Pops up the snooze menu for the card at the event.
    void shouldShowSnoozeForCell(KTStackViewItem& cell, KTButton& snoozeButton, QMouseEvent& event) override;

    // The top card's reminder; null on an empty stack.
    std::shared_ptr<KTReminderObject> topCardReminder() const;
    // The next reload (or the end of the next iCloud pass) moves that
    // reminder to the top, when it is among the active ones.
    void showReminderWithID(const QString& reminderID);
    // Brings back the reminder a complete, snooze or skip took away, on top
    // of the stack; nothing when it is no longer stored.
    void undoLastReminderActionWithID(const QString& reminderID);

    // The refresh timer; the shell stops it on teardown, fetchData() starts it again.
    void invalidateUpdateTimer();
    bool isUpdateTimerValid() const;

    // The working list in stack order; index 0 is the top card. A reload
    // takes the first cards at once and the rest from a background fetch:
    // until that arrives the list holds only the first of reminderCount().
    const std::vector<std::shared_ptr<KTReminderObject>>& reminders() const { return _reminders; }
    // How many cards the stack holds, loaded or not.
    std::size_t reminderCount() const { return _reminders.size() + _unloadedCount; }

    // The views, built when the view loads; null before.
    KTStackView* stackView() const { return _stackView; }
    KTZeroStateView* zeroState() const { return _zeroState; }
    // The calendar panel, above the cards; shown in windows 900 points wide or more.
    KTCalendarViewController* calendarController() const { return _calendarController.get(); }
    KTItemCountTextField* itemCount() const { return _itemCount; }
    KTTextField* syncingLabel() const { return _syncingLabel; }
    KTImageView* logoView() const { return _logoView; }
    // The snooze menu while it is open.
    KTSnoozeMenu* snoozeMenu() const { return _snoozeMenu; }
    // The custom snooze popover and its controller while it is open.
    platform::ui::Popover* snoozePopover() const { return _snoozePopover.get(); }
    KTSnoozePopoverViewController* snoozeController() const { return _snoozeController.get(); }

    // The window title: "Item_Count_Accessibility_Label" for exactly one
    // card, "Item_Count_Plural_Accessibility_Label" otherwise.
    QString windowTitle() const;

    // KTStackViewDelegate.
    unsigned numberOfItemsInStack() override;
    KTStackViewCard* viewForIndex(unsigned index) override;
    std::shared_ptr<KTReminderObject> reminderForObjectAtIndex(unsigned index) override;
    // NO while the custom snooze popover is open.
    bool shouldRespondToScrollAndGestures() override;
    bool shouldSkipLeft() override;

    // KTSnoozeMenuDelegate: the menu is offered on the top card only, so
    // both snooze the top card.
    void shouldSnoozeWithReminder(const std::shared_ptr<KTReminderObject>& reminder, QWidget* stackItem,
                                  std::optional<KTDate> date) override;
    // Opens the custom snooze popover at the card's snooze button, unless one is open.
    void didRequestCustomSnoozePickerWithStackItem(QWidget* stackItem) override;

    // KTSnoozePopoverViewControllerDelegate: snoozes the top card to the date.
    void didSelectSnoozeDate(KTDate date) override;

    // KTBasePopoverViewControllerDelegate: the open popover's content
    // becomes 256 wide and that high.
    void setPopoverHeight(double height) override;
    // Closes the open popover.
    void dismissPopoverController(KTBasePopoverViewController& controller) override;

    // Base controller hooks.
    void viewDidLoad() override;
    void prepareViews() override;
    void setConstraints() override;
    // Places the empty-stack view for the window size.
    void updateViewsForWindowResize() override;
    // The badge's accessibility label: "Item_Count_Accessibility_Label" for
    // zero or one card, the plural format otherwise.
    void configureAccessibilityValues() override;
    // Sent when the view is first shown: places the views and moves the focus to the stack.
    void viewDidAppear();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // PopoverDelegate: the popover never closes by itself.
    bool popoverShouldClose(platform::ui::Popover& popover) override;
    void popoverDidShow(platform::ui::Popover& popover) override;
    void popoverDidClose(platform::ui::Popover& popover) override;

    void addObservers();
    void _fetchDataFromTheDatabase();
    void _fetchDataInTheBackground();
    void _installReminders(std::vector<std::shared_ptr<KTReminderObject>> reminders, std::size_t unloaded = 0);
    // Loads the cards a reload left for the background fetch, now.
    void _completeReminderList();
    void _moveRequestedReminderToTopIfNecessary();
    void _syncWithiCloud();
    void _syncComplete();
    void restartTimer();
    void _armTimer();
    void _timerCheck();
    void _updateUI();
    void _renderStack();
    void _reminderAdded(const std::shared_ptr<KTReminderObject>& reminder);
    void _snoozeTopCard(std::optional<KTDate> date);
    // Whether the stack view will start a fly-out or a skip now.
    bool _stackAcceptsActions() const;
    // Takes the top reminder off the list when the stack view will fly its card out; null otherwise.
    std::shared_ptr<KTReminderObject> _takeTopReminderForFlyOut();
    void _registerUndo(const std::optional<QString>& reminderID);
    void _toggleLoading(bool loading);
    void _animateToolbarLoadingState(bool show);
    void _didChangeFullScreen();
    void _closeSnoozePopover();

    KTReminderManager& _manager;
    std::shared_ptr<KTCloudKitManaging> _cloudManager;
    KTSettingsObject& _userSettings;

    std::vector<std::shared_ptr<KTReminderObject>> _reminders;
    // The cards after _reminders that the background fetch is to bring.
    std::size_t _unloadedCount = 0;
    // Counts the list's changes, so that a background fetch started before
    // one is not installed over it; and the background fetches, so that only
    // the latest of them installs.
    std::uint64_t _listGeneration = 0;
    std::uint64_t _backgroundFetches = 0;
    std::optional<QString> _reminderIDToShowOnTop;
    bool _skipLeft = false;
    // Set on the sync manager's queues, read on the main thread.
    std::atomic<bool> _didErrorOnSync = false;
    std::atomic<bool> _didTimeoutOnSync = false;
    std::atomic<bool> _syncWasUnreachable = false;

    QPointer<KTStackView> _stackView;
    QPointer<KTZeroStateView> _zeroState;
    std::unique_ptr<KTCalendarViewController> _calendarController;
    QPointer<KTItemCountTextField> _itemCount;
    QPointer<KTTextField> _syncingLabel;
    QPointer<KTImageView> _logoView;
    QPointer<KTSnoozeMenu> _snoozeMenu;
    std::unique_ptr<KTSnoozePopoverViewController> _snoozeController;
    std::unique_ptr<platform::ui::Popover> _snoozePopover;

    std::unique_ptr<QTimer> _updateTimer;
    std::unique_ptr<QTimer> _restOfListTimer;
    // When the refresh timer fires next, on platform::Clock.
    std::int64_t _nextUpdate = 0;
    bool _hasAppeared = false;

    // Blocks sent to the main thread from other threads hold it weakly: the
    // screen is gone when it has expired.
    std::shared_ptr<int> _lifetime = std::make_shared<int>(0);
    std::vector<platform::Registration> _observations;
};
