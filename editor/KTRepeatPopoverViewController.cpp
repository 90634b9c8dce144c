/*
 * Shows a reminder's custom repeat in a stepper, a unit list and weekday check boxes, and writes
 * the user's changes back into it. Both change handlers follow one path: they store the new values
 * in the reminder, then call _updateViewsForReminder, which fills the controls from it, works out
 * the next date and reports to the delegate. The reminder is therefore the source for the
 * controls, while _selectedDayOrdinals mirrors its weekdays and has to change together with them.
 * The views must be built before the first update, which uses them without checking.
 */
#include "editor/KTRepeatPopoverViewController.h"

#include "editor/KTPopoverHeading.h"
#include "editor/KTRepeatPopoverViewControllerDelegate.h"
#include "model/KTReminderObject.h"
#include "model/KTReminderTypes.h"
#include "platform/strings/Localized.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/view/Anchor.h"
#include "service/KTDateAdditions.h"
#include "service/KTDateStrings.h"
#include "toolkit/KTBasePopoverViewControllerDelegate.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTFont.h"

#include <QLineEdit>

#include <algorithm>
#include <array>

namespace {

using platform::Localized;
using platform::ui::Attribute;
using platform::ui::View;

constexpr double kHeadingWidth = 70;
constexpr double kEveryLabelTop = 20;
constexpr double kRepeatOnLabelTop = 23;
constexpr double kFieldSpacing = 14;
constexpr double kUnitSelectorSpacing = 10;
constexpr double kUnitSelectorDrop = 1;
constexpr double kDayButtonWidthFraction = 0.3;
constexpr double kDayButtonSpacing = 10;
constexpr double kNextLabelTop = 20;
constexpr double kNextDateRaise = 2;
constexpr double kControlFontSize = 13;
constexpr double kNextDateFontSize = 13;
constexpr std::int64_t kMinimumInterval = 1;
constexpr std::int64_t kMaximumInterval = 999;
// Replaces an interval of 0 on the custom marker only; for other repeats 0 becomes
// kMinimumInterval.
constexpr std::uint64_t kMarkerDefaultInterval = 2;
constexpr std::int64_t kSunday = 1;
const QString kNextDateColor = QStringLiteral("#333333");

// The order is that of the unit rows, which the conversions between row and type rely on: row 0 is
// daily, row 1 weekly, row 3 yearly.
constexpr std::array<std::pair<const char*, const char*>, 4> kUnitKeys{{
    {"Days_Singular", "Days_Plural"},
    {"Weeks_Singular", "Weeks_Plural"},
    {"Months_Singular", "Months_Plural"},
    {"Years_Singular", "Years_Plural"},
}};

void activate(const platform::ui::ConstraintPtr& constraint)
{
    constraint->setActive(true);
}

} // namespace

KTRepeatPopoverViewController::KTRepeatPopoverViewController(const std::shared_ptr<KTReminderObject>& reminder)
    : _reminder(reminder)
    , _daySymbols(KTDateStrings::weekdayStrings())
{
    // addViews reads this list to set the check boxes, so it is filled before the views exist. A
    // null reminder, or one without weekdays, leaves it empty.
    if (reminder) {
        _selectedDayOrdinals = reminder->customRepeatDayOrdinals().value_or(std::vector<std::int64_t>());
    }
}

KTRepeatPopoverViewController::~KTRepeatPopoverViewController() = default;

KTRepeatPopoverViewControllerDelegate* KTRepeatPopoverViewController::delegate() const
{
    return _delegateObject ? _delegate : nullptr;
}

void KTRepeatPopoverViewController::setDelegate(KTRepeatPopoverViewControllerDelegate* delegate)
{
    _delegate = delegate;
    // A delegate that is no QObject leaves this pointer null, and delegate() then returns null as
    // if none were set.
    _delegateObject = dynamic_cast<QObject*>(delegate);
}

void KTRepeatPopoverViewController::viewDidLoad()
{
    KTBasePopoverViewController::viewDidLoad();
    // The flag covers this one update only. The update also reports to the delegate, so a delegate
    // set later misses the first report.
    _isInitialShowing = true;
    _updateViewsForReminder();
    _isInitialShowing = false;
}

void KTRepeatPopoverViewController::addViews()
{
    KTBasePopoverViewController::addViews();
    View& content = View::of(*contentView());

    _everyLabel = new KTPopoverHeading(QStringLiteral("Custom_Repeat_Label"), Qt::AlignRight);
    content.addSubview(*_everyLabel);
    _repeatOnLabel = new KTPopoverHeading(QStringLiteral("Custom_Repeat_Repeat_On_label"), Qt::AlignRight);
    content.addSubview(*_repeatOnLabel);
    _nextAlertLabel = new KTPopoverHeading(QStringLiteral("Custom_Repeat_Next_Date"), Qt::AlignRight);
    _nextAlertLabel->setContentCompressionResistancePriority(250, Qt::Vertical);
    content.addSubview(*_nextAlertLabel);

    _intervalStepper = new KTStepper;
    _intervalStepper->setRange(kMinimumInterval, kMaximumInterval);
    _intervalStepper->setIntegerValue(kMinimumInterval);
    _intervalStepper->countField()->setFont(platform::ui::Font::systemFontOfSize(kControlFontSize));
    // Connected after the starting value is set, so that setting it cannot run the handler, which
    // reads the unit list created further down.
    connect(_intervalStepper, &KTStepper::valueChanged, this, &KTRepeatPopoverViewController::onRepeatOptionsChange);
    content.addSubview(*_intervalStepper);

    _customIntervalSelector = new QComboBox;
    _customIntervalSelector->setFont(platform::ui::Font::systemFontOfSize(kControlFontSize));
    for (const auto& keys : kUnitKeys) {
        _customIntervalSelector->addItem(Localized(QString::fromLatin1(keys.first)));
    }
    // Qt emits activated for the user's choices only, so the setCurrentIndex call in
    // _updateViewsForReminder does not come back through the handler.
    connect(_customIntervalSelector, &QComboBox::activated, this,
            &KTRepeatPopoverViewController::onRepeatOptionsChange);
    content.addSubview(View::of(*_customIntervalSelector));

    for (qsizetype index = 0; index < _daySymbols.size(); ++index) {
        auto* button = new KTButton;
        button->setButtonType(KTButtonType::Switch);
        button->setTitle(_daySymbols.at(index));
        // The symbols start at Sunday, so index 0 gets tag 1. The tag stays with its button
        // through the rotation below.
        button->setTag(index + 1);
        button->setChecked(std::find(_selectedDayOrdinals.begin(), _selectedDayOrdinals.end(), index + 1) !=
                           _selectedDayOrdinals.end());
        // Unlike toggled, clicked is not emitted by setChecked, so _resetDays can uncheck the
        // boxes without running onChangeDays.
        connect(button, &QPushButton::clicked, this, [this, button] { onChangeDays(*button); });
        content.addSubview(*button);
        _dayButtons.emplace_back(button);
    }
    // Monday first, Sunday last, as the check boxes stand.
    if (!_dayButtons.empty()) {
        // With seven days the tags 1 to 7 end up as 2, 3, 4, 5, 6, 7, 1. The constraints and the
        // tab order go by this position, not by the tag.
        std::rotate(_dayButtons.begin(), _dayButtons.begin() + 1, _dayButtons.end());
    }

    _nextAlertDate = new KTTextField;
    _nextAlertDate->setFont(KTFont::appFontOfSize(kNextDateFontSize));
    KTColor::setTextColor(*_nextAlertDate, KTColor::colorFromHexString(kNextDateColor));
    _nextAlertDate->setWordWrap(true);
    content.addSubview(*_nextAlertDate);

    QWidget::setTabOrder(_intervalStepper->countField(), _customIntervalSelector);
    if (!_dayButtons.empty()) {
        QWidget::setTabOrder(_customIntervalSelector, _dayButtons.front());
        for (std::size_t index = 1; index < _dayButtons.size(); ++index) {
            QWidget::setTabOrder(_dayButtons[index - 1], _dayButtons[index]);
        }
    }
}

void KTRepeatPopoverViewController::addConstraints()
{
    KTBasePopoverViewController::addConstraints();
    View& content = View::of(*contentView());
    View& every = *_everyLabel;
    View& repeatOn = *_repeatOnLabel;
    View& next = *_nextAlertLabel;
    KTStepper& stepper = *_intervalStepper;
    View& unit = View::of(*_customIntervalSelector);

    for (View* heading : {&every, &repeatOn, &next}) {
        heading->pinWidth(kHeadingWidth);
        heading->pin(Attribute::Leading, content);
    }
    every.pin(Attribute::Top, content, kEveryLabelTop);
    (repeatOn.topAnchor() == every.bottomAnchor() + kRepeatOnLabelTop)->setActive(true);

    (stepper.leadingAnchor() == every.trailingAnchor() + kFieldSpacing)->setActive(true);
    stepper.pin(Attribute::CenterY, every);
    (unit.leadingAnchor() == stepper.trailingAnchor() + kUnitSelectorSpacing)->setActive(true);
    unit.pin(Attribute::CenterY, stepper, kUnitSelectorDrop);

    const std::size_t count = _dayButtons.size();
    // With seven days half is 3: positions 0 to 4, Monday to Friday, stand on the left, and
    // positions 5 and 6, Saturday and Sunday, on the right.
    const std::size_t half = count / 2;
    for (std::size_t position = 0; position < count; ++position) {
        KTButton& button = *_dayButtons[position];
        // At least 30 % of the width, and wide enough for the longest weekday name of the locale.
        activate(button.widthAnchor() >= kDayButtonWidthFraction * content.widthAnchor());
        const bool leftColumn = position <= half + 1;
        if (leftColumn) {
            button.pin(Attribute::Left, stepper);
        } else {
            button.pin(Attribute::Right, content);
        }
        // The first button of each column lines up with the heading; each other button hangs below
        // the one before it.
        if (position == 0 || position == half + 2) {
            button.pin(Attribute::CenterY, repeatOn);
        } else {
            (button.topAnchor() == _dayButtons[position - 1]->bottomAnchor() + kDayButtonSpacing)->setActive(true);
        }
    }
    // The left column is the longer one, so the next date goes below its last button, Friday at
    // position 4 with seven days. The check keeps that index in range when there are fewer
    // buttons.
    if (count > half + 1) {
        (next.topAnchor() == _dayButtons[half + 1]->bottomAnchor() + kNextLabelTop)->setActive(true);
    }
    (_nextAlertDate->leadingAnchor() == next.trailingAnchor() + kFieldSpacing)->setActive(true);
    _nextAlertDate->pin(Attribute::CenterY, next, -kNextDateRaise);
    _nextAlertDate->pin(Attribute::Trailing, content);
}

void KTRepeatPopoverViewController::viewDidAppear()
{
    if (KTBasePopoverViewControllerDelegate* host = popoverDelegate()) {
        host->setPopoverHeight(kHeight);
    }
}

void KTRepeatPopoverViewController::resolveTransientRepeat(KTReminderObject& reminder)
{
    if (reminder.repeat_type() == KTRepeatTypeNone) {
        reminder.setRepeat_type(KTRepeatTypeDaily);
    } else if (reminder.repeat_type() == KTRepeatTypeCustom) {
        // A marker with interval 5 becomes daily every 5, one with interval 0 daily every 2.
        reminder.setRepeat_type(KTRepeatTypeDaily);
        if (reminder.customRepeatInterval() == 0) {
            reminder.setCustomRepeatInterval(kMarkerDefaultInterval);
        }
    }
}

std::uint64_t KTRepeatPopoverViewController::_customRepeatTypeForSelectedRow(int row)
{
    // Row 1 gives type 2 and row 3 type 4. The -1 of a combo box without a selection falls to
    // daily.
    return row >= 1 && row <= 3 ? static_cast<std::uint64_t>(row) + 1 : KTRepeatTypeDaily;
}

int KTRepeatPopoverViewController::_rowForCustomRepeatOption(std::uint64_t type)
{
    // Types without a unit row of their own, such as none and custom, show as days.
    return type >= KTRepeatTypeWeekly && type <= KTRepeatTypeYearly ? static_cast<int>(type) - 1 : 0;
}

void KTRepeatPopoverViewController::_sortDayOrdinals(std::vector<std::int64_t>& ordinals)
{
    std::sort(ordinals.begin(), ordinals.end(), [](std::int64_t first, std::int64_t second) {
        // The ordinals 1, 7, 2 become 2, 7, 1. Two Sundays compare as equivalent, as std::sort
        // requires of its ordering.
        if (first == kSunday || second == kSunday) {
            return second == kSunday && first != kSunday;
        }
        return first < second;
    });
}

void KTRepeatPopoverViewController::_resetDays()
{
    // Clears the mirror and the boxes but not the reminder's own weekdays, which
    // onRepeatOptionsChange removes itself.
    _selectedDayOrdinals.clear();
    for (const QPointer<KTButton>& button : _dayButtons) {
        button->setChecked(false);
    }
}

void KTRepeatPopoverViewController::_updateViewsForReminder()
{
    const std::shared_ptr<KTReminderObject> reminder = _reminder.lock();
    if (!reminder) {
        return;
    }
    // Weekdays belong to a weekly repeat only. A handler must therefore set the new type before it
    // calls this method, or the boxes are cleared.
    if (reminder->repeat_type() != KTRepeatTypeWeekly) {
        _resetDays();
    }
    if (_isInitialShowing) {
        resolveTransientRepeat(*reminder);
    }
    if (reminder->customRepeatInterval() == 0) {
        reminder->setCustomRepeatInterval(kMinimumInterval);
    }
    _intervalStepper->setIntegerValue(static_cast<std::int64_t>(reminder->customRepeatInterval()));

    const bool plural = _intervalStepper->integerValue() > 1;
    // The texts are replaced in place, so the rows keep their indexes: 1 shows the singular units,
    // 2 and above the plural.
    for (int row = 0; row < static_cast<int>(kUnitKeys.size()); ++row) {
        const auto& keys = kUnitKeys[static_cast<std::size_t>(row)];
        _customIntervalSelector->setItemText(row, Localized(QString::fromLatin1(plural ? keys.second : keys.first)));
    }
    _customIntervalSelector->setCurrentIndex(_rowForCustomRepeatOption(reminder->repeat_type()));

    _updateLabels();
    View::of(*view()).layoutSubtreeIfNeeded();
    // The values are read back from the reminder, so the receiver gets an interval of at least 1
    // and, on the first update, the resolved type.
    if (KTRepeatPopoverViewControllerDelegate* receiver = delegate()) {
        receiver->didSelectRepeatInterval(reminder->customRepeatInterval(), reminder->customRepeatDayOrdinals(),
                                          reminder->repeat_type());
    }
}

void KTRepeatPopoverViewController::_updateLabels()
{
    const std::shared_ptr<KTReminderObject> reminder = _reminder.lock();
    // Cleared first, so that no old date stays when the method returns early or finds no next
    // date.
    _nextAlertDate->clear();
    // Without a start date there is no series to look ahead in.
    if (!reminder || !reminder->start_date()) {
        return;
    }
    const KTDate start = *reminder->start_date();
    const std::uint64_t interval = std::max<std::uint64_t>(reminder->customRepeatInterval(), kMinimumInterval);
    std::optional<KTDate> next;
    // Chosen weekdays need the search through the weeks, which returns a list whose first date is
    // shown. Without them, a weekly repeat included, the start date is advanced by whole units of
    // the type.
    if (!_selectedDayOrdinals.empty()) {
        const std::vector<KTDate> dates = KTDateAdditions::advanceToNextWeekWithDate(
            start, interval, reminder->customRepeatDayOrdinals().value_or(std::vector<std::int64_t>()),
            KTAdvancementOptionNextAfterCurrentDate, 0, KTDate::now());
        if (!dates.empty()) {
            next = dates.front();
        }
    } else {
        next = KTDateAdditions::advanceDate(start, reminder->repeat_type(), interval, 0,
                                            KTAdvancementOptionNextAfterCurrentDate, 0);
    }
    if (next) {
        _nextAlertDate->setText(KTDateStrings::dateAsShortStringWithWeekdayAndIntegerDayMonthYear(*next));
    }
}

void KTRepeatPopoverViewController::onRepeatOptionsChange()
{
    const std::shared_ptr<KTReminderObject> reminder = _reminder.lock();
    if (!reminder) {
        return;
    }
    // Both controls are read whichever one changed, so interval and type are stored as a pair.
    reminder->setCustomRepeatInterval(static_cast<std::uint64_t>(_intervalStepper->integerValue()));
    reminder->setRepeat_type(_customRepeatTypeForSelectedRow(_customIntervalSelector->currentIndex()));
    // Leaving the weekly unit drops the weekdays for good: going back to weeks starts with no box
    // checked. A new interval within weeks keeps them.
    if (reminder->repeat_type() != KTRepeatTypeWeekly) {
        reminder->setCustomRepeatDayOrdinals(std::nullopt);
        _selectedDayOrdinals.clear();
    }
    _updateViewsForReminder();
}

void KTRepeatPopoverViewController::onChangeDays(KTButton& sender)
{
    const std::shared_ptr<KTReminderObject> reminder = _reminder.lock();
    if (!reminder) {
        return;
    }
    // Clicking a day turns any other repeat into a weekly one and keeps the interval: every 3 days
    // with Wednesday clicked becomes every 3 weeks on Wednesday. The type has to change before the
    // update below, which would otherwise uncheck the clicked box.
    if (reminder->repeat_type() != KTRepeatTypeWeekly) {
        reminder->setCustomRepeatDayOrdinals(std::vector<std::int64_t>());
        reminder->setRepeat_type(KTRepeatTypeWeekly);
    }
    const std::int64_t ordinal = sender.tag();
    // Removing the ordinal first serves both cases: an unchecked day is gone, and a checked one
    // cannot be listed twice. With 2 and 4 chosen, checking Sunday gives 2, 4, 1.
    std::erase(_selectedDayOrdinals, ordinal);
    if (sender.isChecked()) {
        _selectedDayOrdinals.push_back(ordinal);
        _sortDayOrdinals(_selectedDayOrdinals);
    }
    // Unchecking the last day stores no list rather than an empty one; the type stays weekly.
    reminder->setCustomRepeatDayOrdinals(_selectedDayOrdinals.empty()
                                             ? std::nullopt
                                             : std::optional<std::vector<std::int64_t>>(_selectedDayOrdinals));
    _updateViewsForReminder();
}
