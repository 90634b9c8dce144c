/*
 * Shows a reminder's checklist on a card and keeps the stored text in step with it. The views are
 * built, filled and then observed; after that, edits and ticks refresh the status line and the
 * Complete button and put off a timed save. A save compares the formatted text with
 * _loadedChecklist, hands a difference to the manager and queues it in _pendingSaves, so that its
 * echo is not mistaken for a change from elsewhere. Updates from elsewhere are loaded into the
 * text unless a local change is waiting. Done, completing and deleting all end in _dismiss, which
 * stops the timer and drops the observers before telling the delegate.
 */
#include "editor/KTChecklistViewController.h"

#include "cards/KTCardView.h"
#include "model/KTDataModelNotifications.h"
#include "model/KTDispatch.h"
#include "model/KTReminderObject.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/strings/Localized.h"
#include "platform/ui/animation/AnimationContext.h"
#include "platform/ui/image/Image.h"
#include "platform/ui/popover/Alert.h"
#include "platform/ui/text/AttributedString.h"
#include "service/KTReminderManager.h"
#include "service/KTSettingsObject.h"
#include "toolkit/KTBaseViewControllerDelegate.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTHelpers.h"
#include "toolkit/KTScroller.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

using platform::Localized;
using platform::ui::Attribute;

// The pending save looks at the clock this often, so that it follows clock changes.
constexpr std::int64_t kSaveRecheckInterval = 250;

constexpr double kCardShadowAlpha = 0.35;
constexpr QPointF kCardShadowOffset(0, 4);
constexpr double kCardShadowBlur = 3;

// The title's top and side inset each have a larger twin, which updateViewsForWindowResize picks
// in the extra large layout mode.
constexpr double kTitleTop = 26;
constexpr double kTitleTopExtraLarge = 40;
constexpr double kTitleInset = 36;
constexpr double kTitleInsetExtraLarge = 48;
// The two starting font sizes hold until _updateFontsAndSizingForNewWindowSize picks sizes that
// suit the window.
constexpr double kTitleStartingFontSize = 26;
constexpr double kStatusTop = 6;
constexpr double kStatusStartingFontSize = 11;
constexpr double kRuleTop = 26;
constexpr double kRuleHeight = 1;
// Negative because it is added to the card's bottom edge: the scroll view ends 8 above it.
constexpr double kScrollBottom = -8;
// Room for the Complete button (20 + 44 high) and a gap of 8 above it.
constexpr double kScrollBottomWithComplete = -72;
// The checklist starts this far below the rule and scrolls up to it.
constexpr QMarginsF kScrollInsets(0, 10, 0, 26);
constexpr QMarginsF kScrollerInsets(0, -10, 0, 0);
constexpr double kCompleteInset = 20;
constexpr double kCompleteHeight = 44;
constexpr double kCompleteFadeDuration = 0.2;
constexpr double kDoneFontSize = 15;
constexpr QSize kOptionsIconSize(22, 22);

constexpr KTFontSizeStyle kTitleSizeStyle = 0;
constexpr KTFontSizeStyle kStatusSizeStyle = 4;

const QString kTextColor = QStringLiteral("#333333");
const QString kStatusColor = QStringLiteral("#a8a8a8");
const QString kRuleColor = QStringLiteral("#f1f1f1");
const QString kOptionsImage = QStringLiteral("optionsIconToolbar");

// A plain Qt widget such as the status QLabel has no anchors or constraints of its own; they are
// reached through the view that stands for it.
platform::ui::View& node(QWidget& widget)
{
    return platform::ui::View::of(widget);
}

} // namespace

KTChecklistViewController::KTChecklistViewController(std::shared_ptr<KTReminderObject> reminder)
    : KTChecklistViewController(std::move(reminder), KTReminderManager::sharedInstance(),
                                KTSettingsObject::sharedSettings())
{
}

// A null reminder is replaced by a new one, so the other methods can use _reminder without a null
// check. They test its reminderID instead to tell whether there is something stored to load, save
// or complete.
KTChecklistViewController::KTChecklistViewController(std::shared_ptr<KTReminderObject> reminder,
                                                     KTReminderManager& manager, KTSettingsObject& settings)
    : _reminder(reminder ? std::move(reminder) : KTReminderObject::make())
    , _manager(manager)
    , _userSettings(settings)
    , _timer(std::make_unique<QTimer>())
{
    // Single shot, because _saveTimerCheck starts the next wait itself for as long as the save is
    // not due.
    _timer->setSingleShot(true);
    connect(_timer.get(), &QTimer::timeout, this, [this] { _saveTimerCheck(); });
}

KTChecklistViewController::~KTChecklistViewController()
{
    // The observer callbacks hold a bare this, so they have to go before the members they use.
    _observers.clear();
    _timer->stop();
}

platform::ui::View* KTChecklistViewController::card()
{
    return _cardView;
}

// Stays true between a change and its save, since a check that comes too early arms the timer
// again.
bool KTChecklistViewController::isSaveTimerValid() const
{
    return _timer->isActive();
}

// Building.

void KTChecklistViewController::viewDidLoad()
{
    KTBaseViewController::viewDidLoad();
    // The fields are filled before the observers are added and before the resize pass, which
    // measures the status text set here.
    _setReminderFields();
    _addObservers();
    updateViewsForWindowResize();
    _handleCompleteButtonVisibilityWithAnimation(false);
    // The text takes the keys once the screen is on its way in.
    KTRunOnMainThreadAfterDelay(
        [weakSelf = QPointer<KTChecklistViewController>(this)] {
            if (weakSelf && weakSelf->_checklist && !weakSelf->_closed) {
                weakSelf->_checklist->becomeFirstResponder();
            }
        },
        0);
}

// The scroll view and the Complete button are added to the container and not to the card, although
// setConstraints places them by the card's edges. The base class goes first, as the container is
// used right after it.
void KTChecklistViewController::prepareViews()
{
    KTBaseViewController::prepareViews();
    KTGradientView& container = *this->container();

    _cardView = new KTCardView;
    // The colour takes its alpha as a whole number up to 255: 0.35 * 255 = 89.25, rounded to 89.
    _cardView->setShadow(platform::ui::Shadow{QColor(0, 0, 0, int(std::round(kCardShadowAlpha * 255))),
                                              kCardShadowOffset, kCardShadowBlur});
    container.addSubview(*_cardView);

    _reminderTitle = new KTTextView;
    _reminderTitle->setReadOnly(true);
    _reminderTitle->setFont(KTFont::appFontOfSize(kTitleStartingFontSize));
    KTColor::setTextColor(*_reminderTitle, KTColor::colorFromHexString(kTextColor), QPalette::Text);
    _reminderTitle->setFocusPolicy(Qt::NoFocus);
    _cardView->addSubview(*_reminderTitle);

    _subtitleField = new QLabel;
    _subtitleField->setTextFormat(Qt::PlainText);
    _subtitleField->setFont(KTFont::appFontOfSize(kStatusStartingFontSize));
    KTColor::setTextColor(*_subtitleField, KTColor::colorFromHexString(kStatusColor));
    _subtitleField->setAutoFillBackground(false);
    _cardView->addSubview(node(*_subtitleField));

    _rule = new KTView;
    _rule->setBackgroundColor(KTColor::colorFromHexString(kRuleColor));
    _cardView->addSubview(*_rule);

    _scrollView = new platform::ui::ScrollView;
    _scrollView->setBackgroundColor(Qt::white);
    _scrollView->setVerticalScroller(new KTScroller);
    _scrollView->setAutohidesScrollers(true);
    _scrollView->setContentInsets(kScrollInsets);
    _scrollView->setScrollerInsets(kScrollerInsets);
    container.addSubview(*_scrollView);

    // The constructor with an argument also puts 10 points after every item, which the one without
    // arguments does not; false keeps the text editable.
    _checklist = new KTChecklistTextView(false);
    _scrollView->setDocumentView(_checklist);

    _completeButton = new KTLargeButton;
    _completeButton->onSetButtonType(0);
    _completeButton->onSetButtonLabel(Localized(QStringLiteral("Complete_Action")));
    connect(_completeButton, &QPushButton::clicked, this, [this] { onComplete(); });
    // Invisible is not enough: a transparent button could still be pressed, so it is disabled too
    // until _handleCompleteButtonVisibilityWithAnimation finds no open item.
    _completeButton->setAlpha(0);
    _completeButton->setEnabled(false);
    container.addSubview(*_completeButton);
}

void KTChecklistViewController::setConstraints()
{
    KTBaseViewController::setConstraints();
    setStartingConstraintsForCard();
    KTCardView& cardView = *_cardView;

    KTTextView& title = *_reminderTitle;
    // These constraints are kept on the title because updateViewsForWindowResize later changes
    // their constants; the status line, the rule and the scroll view hang from the title and move
    // along with it.
    title.setTopConstraint(title.pin(Attribute::Top, cardView, kTitleTop));
    title.setLeadingConstraint(title.pin(Attribute::Leading, cardView, kTitleInset));
    title.setTrailingConstraint(title.pin(Attribute::Trailing, cardView, -kTitleInset));

    platform::ui::View& status = node(*_subtitleField);
    (status.topAnchor() == title.bottomAnchor() + kStatusTop)->setActive(true);
    status.pin(Attribute::Leading, title);
    status.pin(Attribute::Trailing, title);
    status.setHeightConstraint(status.pinHeight(1));

    KTView& rule = *_rule;
    rule.setTopConstraint((rule.topAnchor() == status.bottomAnchor() + kRuleTop));
    rule.topConstraint()->setActive(true);
    rule.pin(Attribute::Leading, title);
    rule.pin(Attribute::Trailing, cardView);
    rule.pinHeight(kRuleHeight);

    platform::ui::ScrollView& scroll = *_scrollView;
    (scroll.topAnchor() == rule.bottomAnchor())->setActive(true);
    scroll.pin(Attribute::Leading, title);
    // The scroll view starts at the title's inset but runs to the card's own edge, which leaves
    // the space right of the text to the scroller.
    scroll.pin(Attribute::Trailing, cardView);
    scroll.setBottomConstraint(scroll.pin(Attribute::Bottom, cardView, kScrollBottom));
    // Low resistance lets the layout make the scroll view smaller than its content, which then
    // scrolls.
    scroll.setContentCompressionResistancePriority(250, Qt::Horizontal);
    scroll.setContentCompressionResistancePriority(250, Qt::Vertical);

    KTChecklistTextView& checklist = *_checklist;
    checklist.pin(Attribute::Top, *scroll.contentView());
    checklist.pin(Attribute::Leading, *scroll.contentView());
    // As wide as the title, not as the scroll view: on a card 400 wide with insets of 36 the lines
    // get 400 - 72 = 328.
    checklist.pin(Attribute::Width, title);
    // Only a starting value: the checklist sets this constraint to its fitting height after every
    // edit and layout, so it has to be handed over here.
    checklist.setHeightConstraint(checklist.pinHeight(1));

    KTLargeButton& complete = *_completeButton;
    complete.pin(Attribute::Leading, cardView, kCompleteInset);
    complete.pin(Attribute::Trailing, cardView, -kCompleteInset);
    complete.pin(Attribute::Bottom, cardView, -kCompleteInset);
    complete.pinHeight(kCompleteHeight);
    complete.setContentCompressionResistancePriority(250, Qt::Horizontal);

    _updateFontsAndSizingForNewWindowSize();
}

void KTChecklistViewController::customizeViews()
{
    platform::ui::AttributedString done(Localized(QStringLiteral("Done_Action")));
    done.setFont(KTFont::appFontOfSize(kDoneFontSize, KTFontWeightRegular));
    done.setForegroundColor(Qt::white);
    rightButton()->setAttributedTitle(done);

    KTButton& options = *leftButton();
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap picture =
        QPixmap::fromImage(platform::ui::Image::named(kOptionsImage).rendered(QSizeF(kOptionsIconSize), ratio));
    // Tells Qt how many pixels make a point. At a ratio of 2, a picture 44 pixels wide then counts
    // as 22 points; without this it would count as 44.
    picture.setDevicePixelRatio(ratio);
    options.setIcon(QIcon(picture));
    options.setIconSize(kOptionsIconSize);
    options.setToolTip(Localized(QStringLiteral("Checklist_Options_Label")));
    // Clicks on the options button arrive in didMouseClick, which needs the mouse position for the
    // menu; the button has no clicked connection here.
    options.setKtDelegate(this);

    configureOverlayToolbar(Localized(QStringLiteral("Checklist_Card_Title")), _userSettings.showInMenubar());

    // The shell fades the screen in.
    container()->setAlpha(0);
}

void KTChecklistViewController::configureAccessibilityValues()
{
    _reminderTitle->setAccessibleDescription(_reminderTitle->string());
    _subtitleField->setAccessibleDescription(_subtitleField->text());
    leftButton()->setAccessibleName(Localized(QStringLiteral("Options_Action")));
    rightButton()->setAccessibleName(Localized(QStringLiteral("Close_Action")));
}

void KTChecklistViewController::updateViewsForWindowResize()
{
    KTBaseViewController::updateViewsForWindowResize();
    // Without a checklist the views are not built yet and there is nothing to size.
    if (!_checklist) {
        return;
    }
    const QSizeF size = cardSize();
    // Rounded up so that a fraction of a point does not clip the line: a height of 13.2 becomes
    // 14.
    const double statusHeight = std::ceil(
        KTHelpers::_rectForText(_subtitleField->text(), _subtitleField->font(), size.width(), std::nullopt).height());
    const bool extraLarge = _userSettings.windowLayoutMode() == KTWindowLayoutModeExtraLarge;
    // The checklist keeps its own height at that of its lines.
    KTRunOnMainThread([weakSelf = QPointer<KTChecklistViewController>(this), statusHeight, extraLarge] {
        if (!weakSelf || !weakSelf->_checklist) {
            return;
        }
        KTChecklistViewController& self = *weakSelf;
        const double top = extraLarge ? kTitleTopExtraLarge : kTitleTop;
        const double inset = extraLarge ? kTitleInsetExtraLarge : kTitleInset;
        self._reminderTitle->topConstraint()->setConstant(top);
        // The gap above the rule follows the title's top distance, 26 or 40, so kRuleTop counts
        // only until the first pass through here.
        self._rule->topConstraint()->setConstant(top);
        node(*self._subtitleField).heightConstraint()->setConstant(statusHeight);
        self._reminderTitle->leadingConstraint()->setConstant(inset);
        self._reminderTitle->trailingConstraint()->setConstant(-inset);
        self.view()->layoutSubtreeIfNeeded();
    });
}

void KTChecklistViewController::_updateFontsAndSizingForNewWindowSize()
{
    KTRunOnMainThread([weakSelf = QPointer<KTChecklistViewController>(this)] {
        if (!weakSelf || !weakSelf->_reminderTitle) {
            return;
        }
        const KTPreferredFontSize preferred = KTHelpers::preferredFontSizeForWindowSize(KTHelpers::windowSize());
        weakSelf->_reminderTitle->setFont(KTFont::appFontWithSizeStyle(kTitleSizeStyle, preferred));
        QFont status = KTFont::appFontWithSizeStyle(kStatusSizeStyle, preferred);
        // Extra spacing for capitals, as _updateSubText sets the status in upper case. It is part
        // of the font, so it has to be set again each time a new font is made.
        status.setLetterSpacing(QFont::AbsoluteSpacing, platform::ui::AttributedString::kAllCapsKerning);
        weakSelf->_subtitleField->setFont(status);
    });
}

// Contents.

void KTChecklistViewController::_setReminderFields()
{
    // A reminder without an ID has nothing stored, so the title and the checklist stay as they
    // were built.
    if (!_reminder->reminderID()) {
        return;
    }
    _reminderTitle->setString(_reminder->title().value_or(QString()));
    _setChecklistText(_reminder->checklist());
    _updateSubText();
}

void KTChecklistViewController::_setChecklistText(const std::optional<QString>& checklist)
{
    // What the store holds is no change of the user's.
    _loading = true;
    _checklist->setChecklist(checklist);
    _loading = false;
    // Read back from the control instead of keeping the argument, because loading normalizes the
    // text: a stored line without a mark comes back with an open one, and empty items are gone.
    // Compared with the raw text, such a checklist would count as changed before the user touched
    // it.
    _loadedChecklist = _checklist->formattedChecklist();
}

void KTChecklistViewController::_updateSubText()
{
    _subtitleField->setText(_checklist->formattedChecklistStatusString().toUpper());
}

// Shows or hides the Complete button and makes room for it by moving the scroll view's bottom
// between -8 and -72. The controller is held weakly, so nothing happens if it has gone by the time
// the block runs.
void KTChecklistViewController::_handleCompleteButtonVisibilityWithAnimation(bool animated)
{
    KTRunOnMainThread([weakSelf = QPointer<KTChecklistViewController>(this), animated] {
        if (!weakSelf || !weakSelf->_completeButton) {
            return;
        }
        KTChecklistViewController& self = *weakSelf;
        // An empty checklist has no open item either, so it offers the button as well.
        const bool noneOpen = self._checklist->numberOfActiveItems() == 0;
        self._scrollView->bottomConstraint()->setConstant(noneOpen ? kScrollBottomWithComplete : kScrollBottom);
        self._completeButton->setEnabled(noneOpen);
        platform::ui::AnimationContext::runAnimationGroup([&](platform::ui::AnimationContext& context) {
            context.setDuration(animated ? kCompleteFadeDuration : 0);
            self._completeButton->setAlpha(noneOpen ? 1 : 0);
            // Laid out inside the group, so that the scroll view's new bottom takes effect
            // together with the fade.
            self.container()->layoutSubtreeIfNeeded();
        });
    });
}

// Changes and saving.

void KTChecklistViewController::_addObservers()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    _observers.push_back(_userSettings.addObserverForKey(
        KTSettingsKey::windowLayoutMode, [this](const auto&...) { _updateFontsAndSizingForNewWindowSize(); }));
    _observers.push_back(
        center.addObserver(KTReminderObjectUpdatedNotification,
                           [this](const platform::Notification& notification) { _reminderUpdated(notification); }));
    // Both names are needed: ticking a button posts only the first and typing only the second. An
    // edit that posts both runs the handler twice, which does no more than refresh again and
    // restart the delay.
    for (const QString& name : {KTChecklistCheckUpdatedNotification, KTChecklistTextViewUpdatedNotification}) {
        _observers.push_back(
            center.addObserver(name, [this](const platform::Notification&) { _checklistCheckUpdated(); }));
    }
}

void KTChecklistViewController::_checklistCheckUpdated()
{
    // Loading a checklist posts the same notification as a tick. Without the _loading test,
    // showing stored text would mark it as a local change and start a save.
    if (_closed || _loading) {
        return;
    }
    _handleCompleteButtonVisibilityWithAnimation(true);
    _updateSubText();
    _beginTimerToSave();
    // The line being typed stays in sight.
    _scrollView->layoutSubtreeIfNeeded();
    // The cursor rectangle counts from the corner of the text's viewport, while the scroll view
    // needs it in the checklist's coordinates: a cursor at y 40 in a viewport that starts 10 down
    // lies at 50. The layout comes first, so that a line just added already has its room.
    platform::ui::TextView& text = *_checklist->textView();
    _scrollView->scrollRectToVisible(
        QRectF(text.cursorRect()).translated(text.viewport()->mapTo(_checklist, QPoint())));
}

// Each change moves the due time to a full delay from now, so a run of quick edits ends in one
// save. _didModifyLocally keeps updates from elsewhere from replacing the text until then.
void KTChecklistViewController::_beginTimerToSave()
{
    _saveDue = platform::Clock::now() + kSaveDelay;
    _didModifyLocally = true;
    _armSaveTimer();
}

void KTChecklistViewController::_armSaveTimer()
{
    // Waits for the rest of the delay, but no longer than one check interval. With 900
    // milliseconds left it waits 250, with 100 left it waits 100, and when the time has passed it
    // waits 0.
    const std::int64_t wait = std::clamp<std::int64_t>(_saveDue - platform::Clock::now(), 0, kSaveRecheckInterval);
    _timer->start(std::chrono::milliseconds(wait));
}

// Runs at every check and not just at the due time. If the clock jumps ahead, the save comes at
// the next check, at most about 250 milliseconds later.
void KTChecklistViewController::_saveTimerCheck()
{
    const std::int64_t now = platform::Clock::now();
    if (now >= _saveDue) {
        _saveChecklist();
        return;
    }
    // More time left than a whole delay is possible only after the clock went back. Set back by an
    // hour, it would otherwise hold up the save for that hour.
    if (_saveDue - now > kSaveDelay) {
        // The clock was set back: wait the delay from here.
        _saveDue = now + kSaveDelay;
    }
    _armSaveTimer();
}

void KTChecklistViewController::_stopSaveTimer()
{
    _timer->stop();
}

// Compares stored forms, so an added empty line is no difference, and neither is a tick set and
// taken away again.
bool KTChecklistViewController::_differsFromLoaded() const
{
    return _checklist && _checklist->formattedChecklist() != _loadedChecklist;
}

// Writes the text only if it differs from what was last loaded or saved. The timer, the Done
// button and two of the menu actions come here; the timer is stopped first, so an early save is
// not followed by a second one.
void KTChecklistViewController::_saveChecklist()
{
    _stopSaveTimer();
    _didModifyLocally = false;
    if (!_reminder->reminderID() || !_differsFromLoaded()) {
        // Changed and changed back: nothing to write; what the store got meanwhile shows now.
        if (_reminder->reminderID() && _reminder->checklist() != _loadedChecklist) {
            _setChecklistText(_reminder->checklist());
            _updateSubText();
            _handleCompleteButtonVisibilityWithAnimation(true);
        }
        return;
    }
    const std::optional<QString> checklist = _checklist->formattedChecklist();
    _reminder->setChecklist(checklist);
    // The saved text becomes the new base of comparison, so calling this again without another
    // change writes nothing.
    _loadedChecklist = checklist;
    // Queued before the manager is called, so that an update posted during the call already finds
    // its value here.
    _pendingSaves.push_back(checklist);
    _manager.updateReminder(_reminder, true, true);
}

// Puts the text into the reminder without asking the manager to store it and without queuing an
// echo; onComplete passes the same reminder on right afterwards.
bool KTChecklistViewController::_writeChecklistIntoReminder()
{
    if (!_differsFromLoaded()) {
        return false;
    }
    _reminder->setChecklist(_checklist->formattedChecklist());
    return true;
}

void KTChecklistViewController::_reminderUpdated(const platform::Notification& notification)
{
    const auto* object = notification.objectAs<std::shared_ptr<KTReminderObject>>();
    // Reminders are matched by ID and not by pointer, so an update that carries another object for
    // the same reminder counts too.
    if (_closed || !object || !*object || !_reminder->reminderID() ||
        (*object)->reminderID() != _reminder->reminderID()) {
        return;
    }
    const std::optional<QString> stored = (*object)->checklist();
    // The echo of a save of ours carries what it wrote; the saves before it have had theirs.
    const auto echo = std::find(_pendingSaves.begin(), _pendingSaves.end(), stored);
    if (echo != _pendingSaves.end()) {
        // With A, B and C waiting, an update that carries B removes A and B and leaves C. An
        // update equal to none of them comes from elsewhere and is handled below.
        _pendingSaves.erase(_pendingSaves.begin(), echo + 1);
        return;
    }
    _reminderTitle->setString((*object)->title().value_or(QString()));
    if (_didModifyLocally) {
        // The user's waiting change stays on screen and is saved in its time.
        return;
    }
    // No local change is waiting at this point, so replacing the text loses nothing the user
    // typed.
    _setChecklistText(stored);
    _updateSubText();
    _handleCompleteButtonVisibilityWithAnimation(true);
}

// Actions.

void KTChecklistViewController::onRightButtonPress()
{
    // Saves now, because _dismiss stops the timer and a change still waiting for it would be lost.
    _saveChecklist();
    _dismiss();
}

void KTChecklistViewController::didMouseClick(KTButton& button, QMouseEvent& event)
{
    if (&button != leftButton()) {
        return;
    }
    _buildOptionsMenu().popup(event.globalPosition().toPoint());
}

// Offers just the actions that would have an effect: with two open items and one ticked all three,
// with only ticked items just the removal, with no items none.
QMenu& KTChecklistViewController::_buildOptionsMenu()
{
    const unsigned open = _checklist->numberOfActiveItems();
    const unsigned ticked = _checklist->numberOfInactiveItems();
    // Kept in a member because popup returns while the menu is still open; a local menu would be
    // destroyed at once. The previous menu goes when the next one is built.
    _optionsMenu = std::make_unique<QMenu>(Localized(QStringLiteral("Checklist_Options_Label")));
    QMenu& menu = *_optionsMenu;
    if (open > 0) {
        connect(menu.addAction(Localized(QStringLiteral("Create_Cards_From_Checklist_Items"))), &QAction::triggered,
                this, [this] { _createCardsForChecklist(); });
    }
    if (open > 0 && ticked > 0) {
        connect(menu.addAction(Localized(QStringLiteral("Move_Incomplete_Checklist_Items_Top"))), &QAction::triggered,
                this, [this] { _moveIncompleteToTopForChecklist(); });
    }
    if (ticked > 0) {
        connect(menu.addAction(Localized(QStringLiteral("Remove_Completed_Checklist_Items"))), &QAction::triggered,
                this, [this] { _removeCompletedFromChecklist(); });
    }
    return menu;
}

void KTChecklistViewController::_moveIncompleteToTopForChecklist()
{
    _didModifyLocally = true;
    // Loading the new order posts the check notification, which starts the save delay; the save in
    // the completion stops that timer and writes at once. If the open items were already on top,
    // the text is unchanged and nothing is written.
    _checklist->moveActiveItemsToTheTopWithCompletion([weakSelf = QPointer<KTChecklistViewController>(this)] {
        if (weakSelf) {
            weakSelf->_saveChecklist();
        }
    });
}

void KTChecklistViewController::_removeCompletedFromChecklist()
{
    _didModifyLocally = true;
    // When every item was ticked, the load leaves nothing and posts nothing, so the status line
    // and the button are refreshed here by hand.
    _checklist->removeCompletedItemsWithCompletion([weakSelf = QPointer<KTChecklistViewController>(this)] {
        if (!weakSelf) {
            return;
        }
        // Nothing left is announced by no one.
        weakSelf->_updateSubText();
        weakSelf->_handleCompleteButtonVisibilityWithAnimation(true);
        weakSelf->_saveChecklist();
    });
}

void KTChecklistViewController::_createCardsForChecklist()
{
    platform::ui::Alert alert;
    alert.setAlertStyle(platform::ui::AlertStyle::Informational);
    alert.setMessageText(Localized(QStringLiteral("Create_Cards_Delete_Prompt")));
    const int complete = alert.addButton(Localized(QStringLiteral("Complete_Action")));
    const int remove = alert.addButton(Localized(QStringLiteral("Delete_Action")));
    alert.setCancelButton(alert.addButton(Localized(QStringLiteral("Cancel_Action"))));
    const int answer = alert.runModal(view()->window());
    // The answer is matched with the numbers addButton gave out. Any other answer, Cancel
    // included, creates no cards and leaves the checklist alone.
    if (answer == complete) {
        _createChecklistAndComplete();
    } else if (answer == remove) {
        _createChecklistAndDelete();
    }
}

void KTChecklistViewController::_createChecklistItems()
{
    // Only open items become reminders: with "milk" and "eggs" open and "bread" ticked, two are
    // saved, each with the item's text as its title.
    for (const QString& text : _checklist->activeItems()) {
        std::shared_ptr<KTReminderObject> reminder = KTReminderObject::make();
        reminder->setTitle(text);
        _manager.saveReminder(reminder, true);
    }
}

void KTChecklistViewController::_createChecklistAndComplete()
{
    _createChecklistItems();
    onComplete();
}

void KTChecklistViewController::_createChecklistAndDelete()
{
    _createChecklistItems();
    // A change still waiting is dropped, since the reminder it would be written to is about to be
    // deleted.
    _stopSaveTimer();
    if (_reminder->reminderID()) {
        _manager.deleteReminder(_reminder, true);
    }
    KTRunOnMainThread([weakSelf = QPointer<KTChecklistViewController>(this)] {
        if (weakSelf) {
            weakSelf->_dismiss();
        }
    });
}

void KTChecklistViewController::onComplete()
{
    // Stopped first, so that no timed save follows the completion.
    _stopSaveTimer();
    if (!_reminder->reminderID()) {
        _dismiss();
        return;
    }
    // The ticks still waiting for the timer go with the completion.
    _writeChecklistIntoReminder();
    _didModifyLocally = false;
    // The screen closes only once the manager calls back, and that step is passed to the main
    // thread because it touches the views' owner.
    _manager.completeReminder(_reminder, [weakSelf = QPointer<KTChecklistViewController>(this)](const auto&) {
        KTRunOnMainThread([weakSelf] {
            if (weakSelf) {
                weakSelf->_dismiss();
            }
        });
    });
}

void KTChecklistViewController::_dismiss()
{
    if (_closed) {
        return;
    }
    // Set before anything else, so that a second call, for instance from a completion that arrives
    // after Done was pressed, returns early and the delegate is told once.
    _closed = true;
    _stopSaveTimer();
    _observers.clear();
    if (KTBaseViewControllerDelegate* delegate = this->delegate()) {
        // Comes last, with the timer and the observers already gone; no member is used after it,
        // so the delegate may let go of the controller here.
        delegate->didDismissController(*this);
    }
}
