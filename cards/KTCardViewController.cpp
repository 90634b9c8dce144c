/*
 * Keeps the ordered list of active reminders behind the card stack and turns card actions into
 * changes of that list, of the store and of the screen. A reload installs a first page at once and
 * leaves the rest to a background fetch, which uses `_listGeneration` to notice that the list
 * changed meanwhile. Complete and snooze take the top reminder out first and write to the manager
 * once the card has flown out; a skip stores the new order before it animates. Views are built in
 * `prepareViews`, tied together in `setConstraints` and later moved by changing constraint
 * constants. Deferred blocks that touch the screen first check a QPointer or `_lifetime`, since
 * the screen may be gone by then.
 */
#include "cards/KTCardViewController.h"

#include "cards/KTSnoozeMenu.h"
#include "cards/KTSnoozePopoverViewController.h"
#include "cards/KTStackView.h"
#include "cards/KTStackViewItem.h"
#include "cards/KTZeroStateView.h"
#include "model/KTDataModelNotifications.h"
#include "model/KTDispatch.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/TextFormat.h"
#include "platform/strings/Localized.h"
#include "platform/ui/animation/AnimationContext.h"
#include "platform/ui/events/UndoManager.h"
#include "platform/ui/image/Image.h"
#include "platform/ui/popover/Popover.h"
#include "platform/ui/view/ViewAnimator.h"
#include "service/KTCloudKitManaging.h"
#include "service/KTReminderManager.h"
#include "service/KTSettingsObject.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTGradientView.h"
#include "toolkit/KTHelpers.h"
#include "toolkit/KTImageView.h"
#include "toolkit/KTItemCountTextField.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTView.h"
#include "toolkit/KTWindow.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using platform::ui::AnimationContext;
using platform::ui::Attribute;
using platform::ui::View;

// Milliseconds, so five minutes between two timed reloads.
constexpr std::int64_t kUpdateInterval = 300 * 1000;
// A reload loads this many cards at once, more than the stack shows and a
// few quick completes take; the others follow from a background fetch this
// long after the last reload.
constexpr std::size_t kFirstLoadedCards = 20;
constexpr auto kRestOfListDelay = std::chrono::milliseconds(100);
// The refresh timer looks at the clock at least this often, so that a suspend
// or a change of the clock delays a reload by no more than that.
constexpr std::int64_t kUpdateRecheckInterval = 1000;

constexpr double kToolbarHeight = 90;
constexpr QSizeF kLogoSize(38, 13);
constexpr double kBadgeHeight = 20;
// Holds only until `_updateUI` measures the count and sets the real width.
constexpr double kBadgeStartingWidth = 1;
constexpr double kBadgeGap = 4;
// Equal to the badge's height, so that a single digit does not make it narrower than it is tall.
constexpr double kBadgeMinimumWidth = 20;
constexpr double kBadgePadding = 12;
constexpr double kToolbarFontSize = 11;
constexpr double kSyncLineGap = 4;
constexpr double kStatusFadeDuration = 0.2;
// The logo moves up to make room for the sync status line.
constexpr double kLogoRaisedOffset = -10.5;
// A reported sync problem stays readable this long before the line fades.
constexpr double kSyncProblemDelay = 2.8;

constexpr double kSnoozePopoverWidth = 256;

constexpr QSizeF kZeroStateSize(300, 400);
constexpr double kZeroStateOffset = 45;

// The room the calendar panel takes right of the cards, once the window is wide enough to share.
constexpr double kWindowSideRoom = 80;
// Equals `kPanelMinWindowWidth` less `kWindowSideRoom` (900 - 80), so the panel is shown at
// exactly the widths where the cards make room for it. Change the three together.
constexpr double kPanelMinUsableWidth = 820;
// Share of the usable width, held between the two gap limits below: 820 usable points give 20,
// raised to 34; 1600 give 40; 2400 or more give 60.
constexpr float kPanelGapFraction = 0.025f;
constexpr double kPanelMaxGap = 60;
constexpr double kPanelMinGap = 34;
constexpr double kEmptyStackShift = 10;
constexpr double kPanelMinWindowWidth = 900;
// Below the panel: the room the window keeps under the cards' top edge's mirror.
constexpr double kPanelBottomRoom = 22.5 + 20;
constexpr double kPanelListGap = 15;
constexpr double kPanelInitialHeight = 702;
constexpr double kPanelInitialWidth = 1;
// The panel stands above every card of the stack.
constexpr double kPanelZPosition = 1000;

// Given to a reminder that an undo brings back: no other rank can be larger.
constexpr std::int64_t kTopRank = std::numeric_limits<std::int64_t>::max();

const QString kSingularCountFormat = QStringLiteral("Item_Count_Accessibility_Label");
const QString kPluralCountFormat = QStringLiteral("Item_Count_Plural_Accessibility_Label");

QString countText(const QString& formatKey, std::size_t count)
{
    return platform::formatText(platform::Localized(formatKey), count);
}

// Where the calendar panel and the empty-stack view stand for a window size.
struct WindowPlacement {
    bool panelShown = false;
    double panelWidth = 0;
    double panelHeight = 0;
    // Height of the scroll view below the month grid, inside the panel.
    double listHeight = 0;
    // Offset of the panel's centre from the view's centre; positive is to the right.
    double panelX = 0;
    // Offset of the empty-stack view's centre from the stack's centre; negative is to the left.
    double emptyX = 0;
};

// Works on numbers alone and changes no view. Heights can come out negative in a low window or
// under a tall month grid; `updateViewsForWindowResize` replaces those with 1.
WindowPlacement placementForWindow(const QSizeF& window, KTWindowLayoutMode mode, double gridHeight)
{
    const double width = window.width();
    const double height = window.height();
    const bool large = mode == KTWindowLayoutModeExtraLarge;
    const double usable = width - kWindowSideRoom;
    const double gap0 = std::floor(kPanelGapFraction * float(usable));
    const QSizeF card = KTStackView::cardSizeFor(width, height, large);
    // The room above a card centred in the window. With a height of 800 and a card of 400 it is
    // 200, which leaves the panel 800 - 200 - 42.5, rounded up to 558.
    const double top = std::ceil(float((height - card.height()) / 2));

    WindowPlacement placement;
    placement.panelShown = width >= kPanelMinWindowWidth;
    placement.panelWidth = KTStackView::calendarPanelWidth(usable, width, large);
    placement.panelHeight = std::ceil(float(height - top - kPanelBottomRoom));
    placement.listHeight = std::ceil(float(placement.panelHeight - gridHeight - kPanelListGap));
    // In a narrower window both offsets stay 0, so the empty-stack view keeps to the middle.
    // Otherwise the two move apart: with a gap of 40, a panel of 300 and a card of 400, the empty
    // view goes to 10 - 170 = -160 and the panel to 20 + 200 = 220.
    if (placement.panelShown && usable >= kPanelMinUsableWidth) {
        const double gap = std::max(std::min(gap0, kPanelMaxGap), kPanelMinGap);
        placement.emptyX = kEmptyStackShift - std::ceil(float((gap + placement.panelWidth) / 2));
        placement.panelX = std::ceil(float(gap / 2 + card.width() / 2));
    }
    return placement;
}

} // namespace

KTCardViewController::KTCardViewController()
    : KTCardViewController(KTReminderManager::sharedInstance(), KTCloudKitManaging::sharedInstance(),
                           KTSettingsObject::sharedSettings())
{
}

// Takes its services from outside. The manager must outlive this screen, because a background
// fetch may still be using it after the screen has gone.
KTCardViewController::KTCardViewController(KTReminderManager& manager, std::shared_ptr<KTCloudKitManaging> cloudManager,
                                           KTSettingsObject& settings)
    : _manager(manager)
    , _cloudManager(std::move(cloudManager))
    , _userSettings(settings)
    , _updateTimer(std::make_unique<QTimer>())
    , _restOfListTimer(std::make_unique<QTimer>())
{
    // Both timers fire once per start; `_timerCheck` arms this one again after each look at the
    // clock.
    _updateTimer->setSingleShot(true);
    connect(_updateTimer.get(), &QTimer::timeout, this, [this] { _timerCheck(); });
    _restOfListTimer->setSingleShot(true);
    _restOfListTimer->setInterval(kRestOfListDelay);
    connect(_restOfListTimer.get(), &QTimer::timeout, this, [this] { _fetchDataInTheBackground(); });
}

KTCardViewController::~KTCardViewController()
{
    // Once reset, no observer runs on any thread; blocks already sent to the
    // main thread find the lifetime expired.
    _observations.clear();
    _lifetime.reset();
    _updateTimer->stop();
    _restOfListTimer->stop();
    if (_snoozePopover) {
        // Cut first, so that destroying the popover cannot call back into a screen that is being
        // torn down.
        _snoozePopover->setDelegate(nullptr);
        _snoozePopover.reset();
    }
    _snoozeController.reset();
    // The cards and the stack view call this screen; they go while it is still whole.
    if (isViewLoaded()) {
        // Removed before the delete, so that events sent while the view is destroyed no longer
        // come through `eventFilter`.
        view()->removeEventFilter(this);
        delete view();
    }
}

// Reloading.

void KTCardViewController::fetchData()
{
    // Stored reminders come first, so the cards do not wait for the sync. Restarting the timer
    // here makes a reload asked for by hand push back the next timed one.
    _fetchDataFromTheDatabase();
    _syncWithiCloud();
    restartTimer();
}

void KTCardViewController::_fetchDataFromTheDatabase()
{
    // The cards the stack shows at once, the rest behind them in the
    // background: a reload holds up the main thread no longer with
    // thousands of reminders than with a few.
    KTStackPage page = _manager.fetchFirstActiveRemindersWithDefaultSort(kFirstLoadedCards);
    const std::size_t loaded = page.reminders.size();
    // A total that is negative or smaller than the page counts as nothing left; the unsigned
    // subtraction below would otherwise wrap to a huge number. With 5000 active reminders, 20 are
    // loaded and 4980 remain.
    const std::size_t total = page.total > 0 ? static_cast<std::size_t>(page.total) : 0;
    const std::size_t unloaded = total > loaded ? total - loaded : 0;
    _installReminders(std::move(page.reminders), unloaded);
    // Reloads come in bursts (launch, activation): one fetch of the rest after the last of them.
    if (unloaded > 0) {
        // Starting a running QTimer restarts its delay, which is what folds a burst into one
        // fetch.
        _restOfListTimer->start();
    }
}

// Reads the whole list on a new serial queue and installs it on the main thread, provided that
// this is still the newest such fetch and the list has not changed since it began.
void KTCardViewController::_fetchDataInTheBackground()
{
    // The query waits for the store; the main thread should not.
    KTReminderManager* manager = &_manager;
    // The queue's block uses only the captured manager; `this` is not touched until the main
    // thread has found the lifetime still alive.
    std::weak_ptr<int> lifetime = _lifetime;
    // Numbers the request: when two fetches overlap, the older one finds a higher count and drops
    // its result.
    const std::uint64_t fetch = ++_backgroundFetches;
    const std::uint64_t generation = _listGeneration;
    KTRunOnNewSerialQueue([this, manager, lifetime, fetch, generation] {
        KTReminderArray fetched = manager->fetchAllActiveRemindersWithDefaultSort(true);
        KTRunOnMainThread([this, lifetime, fetch, generation, fetched = std::move(fetched)]() mutable {
            // The lifetime is tested first because the second test already reads a member of the
            // screen.
            if (!lifetime.lock() || fetch != _backgroundFetches) {
                return;
            }
            // The list changed while the store answered: ask again after the change.
            if (generation != _listGeneration) {
                _fetchDataInTheBackground();
                return;
            }
            _installReminders(std::move(fetched));
        });
    });
}

// Replaces the whole list. `unloaded` is the number of active reminders the store holds beyond
// those passed in; 0 marks the list as complete.
void KTCardViewController::_installReminders(std::vector<std::shared_ptr<KTReminderObject>> reminders,
                                             std::size_t unloaded)
{
    _reminders = std::move(reminders);
    _unloadedCount = unloaded;
    // Makes a background fetch that started before this point ask again instead of overwriting the
    // newer list.
    ++_listGeneration;
    if (unloaded == 0) {
        // With the complete list in place, a pending fetch of the rest has nothing to add.
        _restOfListTimer->stop();
    }
    _moveRequestedReminderToTopIfNecessary();
    KTRunOnMainThread([self = QPointer<KTCardViewController>(this)] {
        if (self) {
            self->_renderStack();
            self->_updateUI();
        }
    });
}

// Puts the reminder asked for through `showReminderWithID` in front. The request stays open while
// unloaded cards might include it; it is dropped once the reminder has been moved, or when a
// complete list lacks it.
void KTCardViewController::_moveRequestedReminderToTopIfNecessary()
{
    if (!_reminderIDToShowOnTop) {
        return;
    }
    const auto found = std::find_if(_reminders.begin(), _reminders.end(), [this](const auto& reminder) {
        return reminder->reminderID() == _reminderIDToShowOnTop;
    });
    if (found != _reminders.end()) {
        // Moves one element and keeps the order of the others: with C requested, A B C D becomes C
        // A B D.
        std::rotate(_reminders.begin(), found, found + 1);
    } else if (_unloadedCount > 0) {
        // It may be among the cards still to come.
        return;
    }
    _reminderIDToShowOnTop.reset();
}

// Fetches the missing reminders on the calling thread, for an action that needs the whole order
// now. It does nothing when the list is complete, and it does not render: the caller does that.
void KTCardViewController::_completeReminderList()
{
    if (_unloadedCount == 0) {
        return;
    }
    _reminders = _manager.fetchAllActiveRemindersWithDefaultSort(true);
    _unloadedCount = 0;
    ++_listGeneration;
    _restOfListTimer->stop();
    _moveRequestedReminderToTopIfNecessary();
}

void KTCardViewController::_renderStack()
{
    if (_stackView) {
        _stackView->renderStackWithAnimation(false);
    }
}

void KTCardViewController::_reminderAdded(const std::shared_ptr<KTReminderObject>& reminder)
{
    // Completed and future reminders are not part of the active stack, so adding one needs no
    // reload. A null reminder says nothing about its state and therefore does cause a fetch.
    if (reminder && (reminder->completed_date() || reminder->isFutureReminder())) {
        return;
    }
    _fetchDataInTheBackground();
}

void KTCardViewController::_syncWithiCloud()
{
    // Cleared before the sync starts, so that a problem from an earlier run does not pick the text
    // or the delay for this one.
    _didErrorOnSync = false;
    _didTimeoutOnSync = false;
    _syncWasUnreachable = false;
    _cloudManager->syncChangesFromCloudKit();
}

void KTCardViewController::_syncComplete()
{
    // The order changes for the next render; the cards stay as they are until then.
    _moveRequestedReminderToTopIfNecessary();
}

void KTCardViewController::showReminderWithID(const QString& reminderID)
{
    // Only noted here: the card moves with the next install of a list or when a sync finishes.
    _reminderIDToShowOnTop = reminderID;
}

// The refresh timer.

void KTCardViewController::restartTimer()
{
    // The deadline is a time on the clock, not a timer length; the timer merely wakes up to
    // compare the two.
    _nextUpdate = platform::Clock::now() + kUpdateInterval;
    _armTimer();
}

void KTCardViewController::_armTimer()
{
    // With 300000 ms to go the timer sleeps 1000, with 250 ms to go it sleeps 250, and a deadline
    // already past gives 0 rather than a negative interval.
    const std::int64_t wait = std::clamp<std::int64_t>(_nextUpdate - platform::Clock::now(), 0, kUpdateRecheckInterval);
    _updateTimer->start(std::chrono::milliseconds(wait));
}

void KTCardViewController::_timerCheck()
{
    const std::int64_t now = platform::Clock::now();
    if (now >= _nextUpdate) {
        // `fetchData` sets a new deadline and arms the timer itself, hence the return.
        fetchData();
        return;
    }
    // The deadline is never set further ahead than the interval, so a longer wait means that the
    // clock moved. Set back by an hour, it would otherwise hold up the reload for an hour more.
    if (_nextUpdate - now > kUpdateInterval) {
        // The clock was set back: wait the interval from here.
        _nextUpdate = now + kUpdateInterval;
    }
    _armTimer();
}

void KTCardViewController::invalidateUpdateTimer()
{
    // Timed reloads stay off until `restartTimer` runs again, which a call of `fetchData` also
    // brings about.
    _updateTimer->stop();
}

bool KTCardViewController::isUpdateTimerValid() const
{
    return _updateTimer->isActive();
}

// Status display.

QString KTCardViewController::windowTitle() const
{
    const std::size_t count = reminderCount();
    return countText(count == 1 ? kSingularCountFormat : kPluralCountFormat, count);
}

void KTCardViewController::configureAccessibilityValues()
{
    if (_itemCount) {
        const std::size_t count = reminderCount();
        _itemCount->setAccessibleName(countText(count <= 1 ? kSingularCountFormat : kPluralCountFormat, count));
    }
}

// Brings the badge, the logo, the empty-stack view, the accessible texts and the window title's
// observers in line with the current count. Call it after each change of the list; before the
// views exist it does nothing.
void KTCardViewController::_updateUI()
{
    if (!_itemCount) {
        return;
    }
    KTView& root = *view();
    // Settles pending layout first, so that the pass inside the animation group below deals with
    // just the changes made here.
    root.layoutSubtreeIfNeeded();
    const std::size_t count = reminderCount();
    const QString text = platform::formatText(QStringLiteral("%lu"), count);
    _itemCount->setText(text);
    const double textWidth =
        KTHelpers::_rectForText(text, _itemCount->font(), std::numeric_limits<double>::infinity(), std::nullopt)
            .width();
    // A text 6 points wide would give 18 and is raised to 20; one of 14 gives 26. In the second
    // case the logo then moves left by (14 + 12 + 4) / 2 = 15 points, half of what the gap and the
    // badge add.
    _itemCount->widthConstraint()->setConstant(std::max(kBadgeMinimumWidth, textWidth + kBadgePadding));
    // Logo, gap and badge stand centred together.
    _logoView->centerXConstraint()->setConstant(count > 0 ? -(textWidth + kBadgePadding + kBadgeGap) / 2 : 0);
    AnimationContext::runAnimationGroup([&](AnimationContext& context) {
        context.setDuration(kStatusFadeDuration);
        _itemCount->animator().setAlpha(count > 0 ? 1 : 0);
        root.layoutSubtreeIfNeeded();
    });
    _zeroState->setHidden(count > 0);
    toolbarBorder()->setHidden(count > 0);
    if (count == 0) {
        _zeroState->animateIn();
    }
    configureAccessibilityValues();
    // The title travels as the notification's object, so a receiver need not know this controller.
    platform::NotificationCenter::defaultCenter().post(KTReminderCountDidUpdateNotification, windowTitle());
}

// Card actions.

std::shared_ptr<KTReminderObject> KTCardViewController::_takeTopReminderForFlyOut()
{
    // Takes the front reminder out of the list before its card flies out, so that the stack view
    // already sees the next one in front. Null means that nothing was taken. On success the caller
    // must start the fly-out and write the change to the store when it ends.
    if (_reminders.empty() || !_stackView) {
        return nullptr;
    }
    if (!_stackAcceptsActions()) {
        return nullptr;
    }
    std::shared_ptr<KTReminderObject> top = _reminders.front();
    _reminders.erase(_reminders.begin());
    // Without this, a background fetch begun before the removal could install a list that still
    // holds the reminder.
    ++_listGeneration;
    return top;
}

bool KTCardViewController::_stackAcceptsActions() const
{
    // An action the stack view cannot start is dropped there; the list must
    // then stay as it is, so that the top card keeps showing the reminder
    // the next action reaches.
    return _stackView && _stackView->shouldRespondToActions() && !_stackView->isAnimating();
}

void KTCardViewController::shouldCompleteTopCard()
{
    const std::shared_ptr<KTReminderObject> reminder = _takeTopReminderForFlyOut();
    if (!reminder) {
        return;
    }
    // The store is changed only when the card has left. The block shares ownership of the
    // reminder, which is no longer in the list by then.
    _stackView->completeTopCardWithCompletion([self = QPointer<KTCardViewController>(this), reminder] {
        if (!self) {
            return;
        }
        // For a repeating reminder the undo belongs to the stored history copy.
        self->_manager.completeReminder(reminder, [self](const std::shared_ptr<KTReminderObject>& undoable) {
            if (self && undoable) {
                self->_registerUndo(undoable->reminderID());
            }
        });
        self->_updateUI();
    });
}

void KTCardViewController::shouldSnoozeTopCard()
{
    _snoozeTopCard(std::nullopt);
}

// Shared by the plain snooze, the menu and the custom picker. Without a date the manager's
// one-argument call decides how long the reminder sleeps.
void KTCardViewController::_snoozeTopCard(std::optional<KTDate> date)
{
    const std::shared_ptr<KTReminderObject> reminder = _takeTopReminderForFlyOut();
    if (!reminder) {
        return;
    }
    _stackView->snoozeTopCardWithCompletion([self = QPointer<KTCardViewController>(this), reminder, date] {
        if (!self) {
            return;
        }
        if (date) {
            self->_manager.snoozeReminder(reminder, date);
        } else {
            self->_manager.snoozeReminder(reminder);
        }
        self->_updateUI();
        self->_registerUndo(reminder->reminderID());
    });
}

void KTCardViewController::shouldSkipTopCard(bool left)
{
    // Set before the skip because the stack view learns the direction by asking `shouldSkipLeft`.
    _skipLeft = left;
    shouldSkipTopCard();
}

// Sends the top card to the back of the list. Unlike complete and snooze, it stores the change
// before the animation starts, since the reminder stays in the list.
void KTCardViewController::shouldSkipTopCard()
{
    if (!_stackAcceptsActions()) {
        return;
    }
    // The new order is stored for every card.
    _completeReminderList();
    // A lone card has no other to go behind. This is tested after loading the rest, so the number
    // is that of the complete list.
    if (_reminders.size() < 2) {
        return;
    }
    const std::shared_ptr<KTReminderObject> skipped = _reminders.front();
    // A B C becomes B C A. With 20 of 50 cards loaded, A would land in place 20 rather than 50,
    // which is why the list is completed first.
    std::rotate(_reminders.begin(), _reminders.begin() + 1, _reminders.end());
    ++_listGeneration;
    _manager.bulkSortAndUpdate(_reminders, true);
    _stackView->skipTopCard();
    _updateUI();
    _registerUndo(skipped->reminderID());
    _skipLeft = false;
}

void KTCardViewController::shouldEditTopCard()
{
    if (!_reminders.empty()) {
        platform::NotificationCenter::defaultCenter().post(KTEditControllerRequestedNotification, _reminders.front());
    }
}

std::shared_ptr<KTReminderObject> KTCardViewController::topCardReminder() const
{
    return _reminders.empty() ? nullptr : _reminders.front();
}

// Puts one undo step on the undo manager found through the view, so both an ID and a loaded view
// are needed. The block keeps the ID rather than the reminder, and the undo looks up its current
// state.
void KTCardViewController::_registerUndo(const std::optional<QString>& reminderID)
{
    if (!reminderID || !isViewLoaded()) {
        return;
    }
    platform::ui::UndoManager::forWidget(*view()).registerUndo(
        this, [self = QPointer<KTCardViewController>(this), reminderID = *reminderID] {
            if (self) {
                self->undoLastReminderActionWithID(reminderID);
            }
        });
}

void KTCardViewController::undoLastReminderActionWithID(const QString& reminderID)
{
    const std::shared_ptr<KTReminderObject> reminder = _manager.fetchReminderWithReminderID(reminderID);
    if (!reminder) {
        return;
    }
    // Set before the manager is called, so that whichever branch runs hands over a reminder that
    // already carries the top rank.
    reminder->setRank(kTopRank);
    // The reminder's state tells which action to take back: snoozed means a snooze, a completion
    // date means a completion. What remains is a skip, where the new rank is the whole undo.
    if (reminder->onGetIsSnoozed()) {
        _manager.undoSnoozeForReminder(reminder);
    } else if (reminder->completed_date()) {
        _manager.undoCompletionForReminder(reminder);
    } else {
        _manager.updateReminder(reminder, true, true);
    }
    // Reads the list again from the store, without a sync and without moving the refresh deadline.
    _fetchDataFromTheDatabase();
}

// The stack view's data source.

unsigned KTCardViewController::numberOfItemsInStack()
{
    // Counts the loaded reminders only; after a reload of a long list that is 20 until the rest
    // arrives.
    return unsigned(_reminders.size());
}

// The index does not matter because the cards start out alike; their content comes from
// `reminderForObjectAtIndex`. The card is returned without a parent.
KTStackViewCard* KTCardViewController::viewForIndex(unsigned)
{
    auto* item = new KTStackViewItem;
    item->setDelegate(this);
    return item;
}

std::shared_ptr<KTReminderObject> KTCardViewController::reminderForObjectAtIndex(unsigned index)
{
    // The stack can have more card places than there are reminders; null marks a place without
    // one.
    return index < _reminders.size() ? _reminders[index] : nullptr;
}

bool KTCardViewController::shouldRespondToScrollAndGestures()
{
    // Scrolling and gestures rest while the snooze popover exists, so the card it belongs to is
    // not swiped away beneath it. `popoverDidClose` empties the member and lets them through
    // again.
    return !_snoozePopover;
}

bool KTCardViewController::shouldSkipLeft()
{
    return _skipLeft;
}

// The snooze menu and the custom snooze popover.

void KTCardViewController::shouldShowSnoozeForCell(KTStackViewItem& cell, KTButton&, QMouseEvent& event)
{
    auto* menu = new KTSnoozeMenu(cell.reminder(), &cell, _manager, view());
    menu->setKtDelegate(this);
    // Made for one right click: it goes once it has closed and its choice has been handled.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    _snoozeMenu = menu;
    // `popup` returns while the menu is still open, so the menu has to live on the heap and
    // outlast this call.
    menu->popup(event.globalPosition().toPoint());
}

void KTCardViewController::shouldSnoozeWithReminder(const std::shared_ptr<KTReminderObject>&, QWidget*,
                                                    std::optional<KTDate> date)
{
    // The reminder passed in is not used: a snooze from the menu acts on the card that is on top
    // when the choice arrives.
    _snoozeTopCard(date);
}

void KTCardViewController::didSelectSnoozeDate(KTDate date)
{
    _snoozeTopCard(date);
}

// Opens the date picker beside the card's snooze button. A request is ignored while a popover is
// still open, or when the widget is not a stack item with such a button.
void KTCardViewController::didRequestCustomSnoozePickerWithStackItem(QWidget* stackItem)
{
    auto* item = qobject_cast<KTStackViewItem*>(stackItem);
    if (_snoozePopover || !item || !item->snoozeButton()) {
        return;
    }
    // The controller comes first because its view is the popover's content. The delegates are set
    // before `show`, so that the calls it leads to find them in place.
    _snoozeController = std::make_unique<KTSnoozePopoverViewController>();
    _snoozeController->setDelegate(this);
    _snoozeController->setPopoverDelegate(this);
    _snoozePopover = std::make_unique<platform::ui::Popover>();
    _snoozePopover->setContentWidget(_snoozeController->view());
    _snoozePopover->setBehavior(platform::ui::PopoverBehavior::Transient);
    _snoozePopover->setDelegate(this);
    KTButton* button = item->snoozeButton();
    _snoozePopover->show(QRectF(button->rect()), button, platform::ui::RectEdge::MaxX);
}

void KTCardViewController::setPopoverHeight(double height)
{
    if (_snoozePopover) {
        // Wider than usual when the system's font needs it for the month's seven columns.
        const double width = _snoozeController ? _snoozeController->preferredContentSize().width() : 0;
        // A preferred width of 240 gives 256, one of 280 stays 280. Heights reported while there
        // is no popover are ignored.
        _snoozePopover->setContentSize(QSizeF(std::max(kSnoozePopoverWidth, width), height));
    }
}

void KTCardViewController::dismissPopoverController(KTBasePopoverViewController&)
{
    _closeSnoozePopover();
}

void KTCardViewController::_closeSnoozePopover()
{
    if (_snoozePopover) {
        _snoozePopover->close();
    }
}

bool KTCardViewController::popoverShouldClose(platform::ui::Popover&)
{
    // Answers no to each close the popover asks about; the picker's own closing goes through
    // `_closeSnoozePopover`.
    return false;
}

void KTCardViewController::popoverDidShow(platform::ui::Popover&)
{
    if (_snoozeController) {
        _snoozeController->viewDidAppear();
    }
}

void KTCardViewController::popoverDidClose(platform::ui::Popover&)
{
    // The popover and its controller may still be on the stack (a button's
    // action asked to close); they go on a later turn of the main queue.
    std::shared_ptr<platform::ui::Popover> popover(std::move(_snoozePopover));
    // Shared pointers because the deferred block may have to be copied, which a captured unique
    // pointer would forbid. Moving them out empties the members now, so a new popover can open
    // before the old one is destroyed.
    std::shared_ptr<KTSnoozePopoverViewController> controller(std::move(_snoozeController));
    popover->setDelegate(nullptr);
    KTRunOnMainThreadAfterDelay(
        [popover, controller]() mutable {
            // The popover goes first, as its content is the view of the controller released after
            // it.
            popover.reset();
            controller.reset();
        },
        0);
}

// The sync status line.

void KTCardViewController::_toggleLoading(bool loading)
{
    // Notifications of the sync's state can arrive before the label has been built.
    if (!_syncingLabel) {
        return;
    }
    if (loading) {
        // The state is read again because the sync may have ended since the call was made; then
        // the line is not raised for nothing.
        if (_cloudManager->isSyncing()) {
            _syncingLabel->setText(platform::Localized(QStringLiteral("Default_Sync_Text")));
            _animateToolbarLoadingState(true);
        }
        return;
    }
    // One problem is shown even if several flags are set: an error goes before a timeout, and a
    // timeout before a missing connection. With no flag set the text stays and the line just
    // fades.
    if (_didErrorOnSync) {
        _syncingLabel->setText(platform::Localized(QStringLiteral("Error_Sync_Text")));
    } else if (_didTimeoutOnSync) {
        _syncingLabel->setText(platform::Localized(QStringLiteral("Error_Sync_Text_Timeout")));
    } else if (_syncWasUnreachable) {
        _syncingLabel->setText(platform::Localized(QStringLiteral("Error_Sync_Text_Connectivity")));
    }
    _animateToolbarLoadingState(false);
}

void KTCardViewController::_animateToolbarLoadingState(bool show)
{
    // Read now rather than in the block, because the delay has to be chosen before the block is
    // queued.
    const bool problem = _didErrorOnSync || _didTimeoutOnSync || _syncWasUnreachable;
    KTRunOnMainThreadAfterDelay(
        [self = QPointer<KTCardViewController>(this), show] {
            if (!self || !self->_logoView) {
                return;
            }
            KTView& toolbar = *self->toolbar();
            // Finishes earlier layout before the logo's constant changes, so that the pass in the
            // group starts from where things stand.
            toolbar.layoutSubtreeIfNeeded();
            self->_logoView->centerYConstraint()->setConstant(show ? kLogoRaisedOffset : 0);
            AnimationContext::runAnimationGroup([&](AnimationContext& context) {
                context.setDuration(kStatusFadeDuration);
                toolbar.setNeedsLayout();
                toolbar.layoutSubtreeIfNeeded();
                self->_syncingLabel->animator().setAlpha(show ? 1 : 0);
            });
        },
        problem ? kSyncProblemDelay : 0);
}

// Building the views.

void KTCardViewController::viewDidLoad()
{
    KTBaseViewController::viewDidLoad();
    addObservers();
    // The filter watches for the view's first show event, which leads to `viewDidAppear`.
    view()->installEventFilter(this);
}

void KTCardViewController::prepareViews()
{
    // The base class goes first: the toolbar, title, buttons and container used below come from
    // it.
    KTBaseViewController::prepareViews();
    KTView& toolbar = *this->toolbar();
    controllerTitle()->setHidden(true);
    toolbarBorder()->setHidden(true);
    leftButton()->setHidden(true);
    rightButton()->setHidden(true);

    _logoView = new KTImageView;
    _logoView->setImage(platform::ui::Image::named(QStringLiteral("tarn_logo")));
    toolbar.addSubview(*_logoView);

    _itemCount = new KTItemCountTextField;
    _itemCount->setAlignment(Qt::AlignCenter);
    KTColor::setTextColor(*_itemCount, Qt::white);
    _itemCount->setFont(KTFont::appFontOfSize(kToolbarFontSize, KTFontWeightDemiBold));
    // Invisible until `_updateUI` has a count above zero to show.
    _itemCount->setAlpha(0);
    toolbar.addSubview(*_itemCount);

    _syncingLabel = new KTTextField;
    KTColor::setTextColor(*_syncingLabel, Qt::white);
    _syncingLabel->setFont(KTFont::appFontOfSize(kToolbarFontSize, KTFontWeightRegular));
    _syncingLabel->setText(platform::Localized(QStringLiteral("Default_Sync_Text")));
    _syncingLabel->setAlpha(0);
    toolbar.addSubview(*_syncingLabel);

    _stackView = new KTStackView;
    container()->addSubview(*_stackView);

    _zeroState = new KTZeroStateView;
    _zeroState->setHidden(true);
    container()->addSubview(*_zeroState);

    _calendarController = std::make_unique<KTCalendarViewController>(_manager);
    KTView& panel = *_calendarController->view();
    // Hidden until the window's size is known; `updateViewsForWindowResize` decides whether there
    // is room.
    panel.setHidden(true);
    panel.setZPosition(kPanelZPosition);
    // The panel lives inside the stack view, so its place in front of the cards depends on the z
    // position just set.
    _stackView->addSubview(panel);
}

void KTCardViewController::setConstraints()
{
    KTBaseViewController::setConstraints();
    KTGradientView& container = *this->container();
    KTView& toolbar = *this->toolbar();
    KTView& border = *toolbarBorder();

    // The toolbar spans the top 90 points; its rule, shown only on an empty stack, spans the toolbar.
    toolbar.topConstraint()->setConstant(0);
    toolbar.heightConstraint()->setConstant(kToolbarHeight);
    // The existing width has to be switched off before the new one takes its place, or both would
    // apply at once.
    border.widthConstraint()->setActive(false);
    border.setWidthConstraint(border.pin(Attribute::Width, toolbar));

    KTImageView& logo = *_logoView;
    // Both centre constraints are stored on the logo because they move later: the horizontal one
    // with the badge's width, the vertical one with the sync line.
    logo.setCenterXConstraint(logo.pin(Attribute::CenterX, container));
    logo.setCenterYConstraint(logo.pin(Attribute::CenterY, toolbar));
    logo.pinSize(kLogoSize);

    KTItemCountTextField& badge = *_itemCount;
    badge.setHeightConstraint(badge.pinHeight(kBadgeHeight));
    badge.setWidthConstraint(badge.pinWidth(kBadgeStartingWidth));
    (badge.leadingAnchor() == logo.trailingAnchor() + kBadgeGap)->setActive(true);
    badge.pin(Attribute::CenterY, logo);

    KTTextField& syncLine = *_syncingLabel;
    // The line hangs below the logo, so raising the logo carries it up as well.
    syncLine.pin(Attribute::CenterX, toolbar);
    (syncLine.topAnchor() == logo.bottomAnchor() + kSyncLineGap)->setActive(true);

    KTStackView& stack = *_stackView;
    stack.pinEdges(container);
    // The five cards are made and rendered once the stack has its place.
    stack.onSetDelegate(this);

    KTZeroStateView& empty = *_zeroState;
    empty.pinSize(kZeroStateSize);
    empty.setCenterXConstraint(empty.pin(Attribute::CenterX, stack));
    empty.pin(Attribute::CenterY, stack, kZeroStateOffset);

    KTView& panel = *_calendarController->view();
    // Centred on the whole view with a zero offset for now. This constraint and the two sizes
    // below get their real values from `updateViewsForWindowResize`.
    panel.setCenterXConstraint(panel.pin(Attribute::CenterX, *view()));
    panel.pin(Attribute::Bottom, *view());
    panel.setHeightConstraint(panel.pinHeight(kPanelInitialHeight));
    panel.setWidthConstraint(panel.pinWidth(kPanelInitialWidth));
}

// Registers for everything that changes the list, the status line or the layout. The returned
// handles stay in `_observations`, and clearing that ends the callbacks, which is why the plain
// `this` captured here is enough for them.
void KTCardViewController::addObservers()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    const auto reload = [this](const platform::Notification&) { _fetchDataFromTheDatabase(); };
    for (const QString& name : {KTDatabaseDeDupedNotification, KTListViewUpdatedNotification,
                                KTReminderObjectUpdatedNotification, KTReminderObjectRemovedNotification}) {
        _observations.push_back(center.addObserver(name, reload));
    }
    _observations.push_back(
        center.addObserver(KTReminderObjectAddedNotification, [this](const platform::Notification& notification) {
            // A notification without a reminder is passed on as null, which `_reminderAdded`
            // answers with a fetch.
            const auto* reminder = notification.objectAs<std::shared_ptr<KTReminderObject>>();
            _reminderAdded(reminder ? *reminder : nullptr);
        }));
    _observations.push_back(center.addObserver(KTiCloudSyncFinishedNotification,
                                               [this](const platform::Notification&) { _syncComplete(); }));

    // The sync manager reports on its own queues: these only set their flag there.
    _observations.push_back(center.addObserver(KTiCloudSyncFatalErrorNotification,
                                               [this](const platform::Notification&) { _didErrorOnSync = true; }));
    _observations.push_back(center.addObserver(KTiCloudSyncTimeoutErrorNotification,
                                               [this](const platform::Notification&) { _didTimeoutOnSync = true; }));
    _observations.push_back(center.addObserver(KTiCloudSyncUnreachableErrorNotification,
                                               [this](const platform::Notification&) { _syncWasUnreachable = true; }));

    for (const QString& name : {KTWindowWillEnterFullScreenNotification, KTWindowDidExitFullScreenNotification}) {
        _observations.push_back(
            center.addObserver(name, [this](const platform::Notification&) { _didChangeFullScreen(); }));
    }

    // The block sent on to the main thread can outlast the observation, so it needs this guard in
    // addition to the stored handle.
    std::weak_ptr<int> lifetime = _lifetime;
    _observations.push_back(_cloudManager->addObserverForKey(
        KTCloudKitIsSyncingKey, [this, lifetime](const QString&, platform::Observable::Change change) {
            // The observer is called around a change; before it has happened the old value would
            // still be read.
            if (change != platform::Observable::Change::Did) {
                return;
            }
            // On the setter's thread: nothing is touched before the main thread.
            KTRunOnMainThread([this, lifetime] {
                if (lifetime.lock()) {
                    // Asks for the state again, so that a block that runs late shows the current
                    // one and not the one that queued it.
                    _toggleLoading(_cloudManager->isSyncing());
                }
            });
        }));
}

void KTCardViewController::_didChangeFullScreen()
{
    _renderStack();
    updateViewsForWindowResize();
}

// Turns the first show of the view into one call of `viewDidAppear`. The flag keeps later shows
// from repeating it, and the event is passed on to the base class in either case.
bool KTCardViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: the view's own destruction sends events through here
    // while it is no longer a whole view.
    if (event->type() == QEvent::Show && !_hasAppeared && isViewLoaded() && watched == view()) {
        _hasAppeared = true;
        // After the show has been handled, when the view has its window.
        KTRunOnMainThreadAfterDelay(
            [self = QPointer<KTCardViewController>(this)] {
                if (self) {
                    self->viewDidAppear();
                }
            },
            0);
    }
    return KTBaseViewController::eventFilter(watched, event);
}

void KTCardViewController::viewDidAppear()
{
    updateViewsForWindowResize();
    if (_stackView) {
        // Lets the stack receive key presses without a click on it first.
        _stackView->setFocus(Qt::OtherFocusReason);
    }
}

void KTCardViewController::updateViewsForWindowResize()
{
    const QSizeF window = KTHelpers::windowSize();
    // A size of zero means that there is no window to measure yet; placing views by it would give
    // meaningless offsets.
    if (window.width() == 0 || window.height() == 0 || !_zeroState) {
        return;
    }
    const WindowPlacement placement = placementForWindow(window, _userSettings.windowLayoutMode(),
                                                         _calendarController->calendarView()->bounds().height());
    // The placement is copied into the block, so the values belong together even if the window
    // changes before it runs.
    KTRunOnMainThread([self = QPointer<KTCardViewController>(this), placement] {
        if (!self || !self->_zeroState) {
            return;
        }
        KTView& panel = *self->_calendarController->view();
        panel.setHidden(!placement.panelShown);
        // A low window can give a negative height; 1 keeps the constraint valid.
        panel.heightConstraint()->setConstant(placement.panelHeight < 0 ? 1 : placement.panelHeight);
        self->_calendarController->scrollView()->heightConstraint()->setConstant(
            placement.listHeight < 0 ? 1 : placement.listHeight);
        panel.centerXConstraint()->setConstant(placement.panelX);
        panel.widthConstraint()->setConstant(placement.panelWidth);
        self->_stackView->setCalendarPanelShown(placement.panelShown);
        self->_zeroState->centerXConstraint()->setConstant(placement.emptyX);
        // Its fonts follow the window's width even when its own size stays.
        self->_zeroState->setNeedsLayout();
        self->view()->layoutSubtreeIfNeeded();
    });
    configureAccessibilityValues();
}
