/*
 * Lets the user pick a day and a time in a popover and hands the combined date to the delegate.
 * addViews() builds the pickers and buttons, addConstraints() lays them out and sets the heights
 * from the size hints, and viewDidAppear() makes the corrections that need real frames. Buttons
 * and keys end in the same two paths: confirming reports the date and then asks the popover's host
 * to close, cancelling just asks the host to close.
 */
#include "cards/KTSnoozePopoverViewController.h"

#include "cards/KTSnoozePopoverViewControllerDelegate.h"
#include "model/KTDate.h"
#include "service/KTDateHelper.h"
#include "service/KTDayAndTime.h"
#include "toolkit/KTBasePopoverViewControllerDelegate.h"
#include "toolkit/KTCalendarStyle.h"

#include "platform/strings/Localized.h"
#include "platform/ui/view/Anchor.h"
#include "platform/ui/view/View.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QKeyEvent>
#include <QPushButton>
#include <QHeaderView>
#include <QTableView>
#include <QTime>
#include <QTimeEdit>

#include <algorithm>
#include <cmath>

namespace {

using platform::ui::Attribute;
using platform::ui::View;

constexpr double kContainerTop = 22;
constexpr double kDatePickerTop = 12;
constexpr double kTimePickerTop = 12;
// Counts in the preferred height alone: the buttons hang from the bottom edge, so this gap has no
// constraint of its own.
constexpr double kButtonTop = 12;
constexpr double kButtonBottom = 14;
constexpr double kButtonSpacing = 14;
constexpr double kSideMargin = 8;
constexpr double kMinimumWidth = 256;
constexpr double kMinimumHeight = 280;
constexpr float kActionButtonCentreFraction = 0.5F;

// Tarn's card colours: the footer's purple for the month bar and the chosen
// day, the card's text greys for the days and the other months' days.
const QString kCalendarStyle = QStringLiteral(
    "QCalendarWidget QWidget#qt_calendar_navigationbar { background-color: #7A739A; }"
    "QCalendarWidget QToolButton { color: white; background: transparent; border: none; font-weight: bold; }"
    "QCalendarWidget QToolButton::menu-indicator { image: none; }"
    "QCalendarWidget QSpinBox { color: white; background: #7A739A; selection-background-color: #5E5880; }"
    "QCalendarWidget QAbstractItemView { color: #333333; background-color: white; outline: 0;"
    " selection-background-color: #7A739A; selection-color: white; }"
    "QCalendarWidget QAbstractItemView:disabled { color: #a8a8a8; }");

} // namespace

KTSnoozePopoverViewController::KTSnoozePopoverViewController() = default;

KTSnoozePopoverViewController::~KTSnoozePopoverViewController() = default;

KTSnoozePopoverViewControllerDelegate* KTSnoozePopoverViewController::delegate() const
{
    return _delegateObject ? _delegate : nullptr;
}

void KTSnoozePopoverViewController::setDelegate(KTSnoozePopoverViewControllerDelegate* delegate)
{
    _delegate = delegate;
    // Tracks the delegate's lifetime through its QObject side; one without that side would read
    // back as null from delegate().
    _delegateObject = dynamic_cast<QObject*>(delegate);
}

void KTSnoozePopoverViewController::addViews()
{
    KTBasePopoverViewController::addViews();
    _container = new QWidget;
    _container->setAccessibleName(platform::Localized(QStringLiteral("Snooze_Select_Date")).toUpper());
    View::of(*contentView()).addSubview(View::of(*_container));

    // Read once for both pickers, so that the day and the time belong to the same moment even when
    // the hour ahead crosses midnight.
    const KTDate start = KTDateHelper::todayPlusOneHour();
    _datePicker = new QCalendarWidget;
    _datePicker->setFirstDayOfWeek(KTDayAndTime::firstDayOfWeek());
    _datePicker->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Short names would be cut off in a grid as narrow as the popover.
    _datePicker->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    _datePicker->setSelectedDate(KTDayAndTime::dayOfDate(start));
    KTCalendarStyle::apply(*_datePicker, kCalendarStyle);
    View::of(*_container).addSubview(View::of(*_datePicker));

    _timePicker = new QTimeEdit;
    _timePicker->setDisplayFormat(QStringLiteral("HH:mm"));
    _timePicker->setFrame(false);
    _timePicker->setTime(KTDayAndTime::timeOfDate(start));
    View::of(*_container).addSubview(View::of(*_timePicker));

    _cancelButton = new QPushButton(platform::Localized(QStringLiteral("Cancel_Action")));
    _cancelButton->setAutoDefault(false);
    connect(_cancelButton, &QPushButton::clicked, this, &KTSnoozePopoverViewController::cancelPressed);
    View::of(*contentView()).addSubview(View::of(*_cancelButton));

    _actionButton = new QPushButton(platform::Localized(QStringLiteral("Snooze_Action")));
    connect(_actionButton, &QPushButton::clicked, this, &KTSnoozePopoverViewController::actionPressed);
    View::of(*contentView()).addSubview(View::of(*_actionButton));

    // The four calls form a ring: day, time, Cancel, Snooze and back to the day. They come after
    // the widgets have joined the view, because Qt orders focus within one window.
    QWidget::setTabOrder(_datePicker, _timePicker);
    QWidget::setTabOrder(_timePicker, _cancelButton);
    QWidget::setTabOrder(_cancelButton, _actionButton);
    QWidget::setTabOrder(_actionButton, _datePicker);

    // A popover is no dialog and its pickers keep Return and Escape for
    // themselves, so the keys are taken before any widget in the view sees them.
    qApp->installEventFilter(this);
}

void KTSnoozePopoverViewController::addConstraints()
{
    KTBasePopoverViewController::addConstraints();
    View& content = View::of(*contentView());
    View& container = View::of(*_container);
    View& datePicker = View::of(*_datePicker);
    View& timePicker = View::of(*_timePicker);
    View& cancelButton = View::of(*_cancelButton);
    View& actionButton = View::of(*_actionButton);

    container.pin(Attribute::Width, content);
    container.pin(Attribute::CenterX, content);
    container.pin(Attribute::Top, content, kContainerTop);
    // Starts at 0 as a placeholder; the constraint is kept so that _applySizeHints() can set the
    // real height, as with the calendar's below.
    _containerHeight = container.pinHeight(0);

    datePicker.pin(Attribute::CenterX, container);
    // Centred and 16 narrower than the container, which leaves 8 on either side.
    datePicker.pin(Attribute::Width, container, -2 * kSideMargin);
    datePicker.pin(Attribute::Top, container, kDatePickerTop);
    _datePickerHeight = datePicker.pinHeight(0);
    timePicker.pin(Attribute::CenterX, container);
    (timePicker.topAnchor() == datePicker.bottomAnchor() + kTimePickerTop)->setActive(true);

    // Centred for now and remembered on the view, because viewDidAppear() shifts the button once
    // its width is known. Cancel is tied to its leading edge and moves along.
    actionButton.setCenterXConstraint(actionButton.pin(Attribute::CenterX, content));
    actionButton.pin(Attribute::Bottom, content, -kButtonBottom);
    (cancelButton.trailingAnchor() == actionButton.leadingAnchor() - kButtonSpacing)->setActive(true);
    cancelButton.pin(Attribute::CenterY, actionButton);
    // Must stay after both heights are pinned, since it writes to those two constraints.
    _applySizeHints();
}

QSizeF KTSnoozePopoverViewController::_calendarSize() const
{
    // The calendar's own hint can be smaller than its grid: the grid's rows
    // and columns never shrink below the header's smallest section, which
    // grows with the font.
    QSizeF size = _datePicker->sizeHint();
    // The grid is an inner child of Qt's calendar; if none is found, the plain hint stands.
    if (const auto* grid = _datePicker->findChild<QTableView*>()) {
        const double frame = 2 * grid->frameWidth();
        // What the calendar needs outside its grid, such as the month bar. It is clamped at 0
        // below, so that a grid hinting larger than the whole calendar does not reduce the sum.
        const QSize beside = _datePicker->sizeHint() - grid->sizeHint();
        size.setWidth(
            std::max(size.width(), grid->model()->columnCount() * grid->horizontalHeader()->minimumSectionSize() +
                                       frame + std::max(0, beside.width())));
        size.setHeight(
            std::max(size.height(), grid->model()->rowCount() * grid->verticalHeader()->minimumSectionSize() + frame +
                                        std::max(0, beside.height())));
    }
    return size;
}

void KTSnoozePopoverViewController::_applySizeHints()
{
    // The box grows with the calendar at the font in use instead of cutting
    // weeks or the time field off.
    const double calendarHeight = _calendarSize().height();
    _datePickerHeight->setConstant(calendarHeight);
    // A calendar 200 high and a time field of 24 give 12 + 200 + 12 + 24 = 248.
    _containerHeight->setConstant(kDatePickerTop + calendarHeight + kTimePickerTop + _timePicker->sizeHint().height());
}

// Needs addViews() and addConstraints() to have run: it measures the widgets and reads the
// container height that _applySizeHints() stored.
QSizeF KTSnoozePopoverViewController::preferredContentSize() const
{
    const double calendarWidth = _calendarSize().width() + 2 * kSideMargin;
    const double buttonWidth = _cancelButton->sizeHint().width() + kButtonSpacing + _actionButton->sizeHint().width();
    // The Snooze button starts on the centre line; both halves must hold it.
    const double buttonsWidth =
        2 * std::max<double>(_actionButton->sizeHint().width(), buttonWidth / 2) + 2 * kSideMargin;
    // The content view, where the pickers stand, takes a share of the popover's width.
    const double width =
        std::max({kMinimumWidth, calendarWidth / kContentWidthFraction, buttonsWidth / kContentWidthFraction});
    const double buttonHeight = std::max(_cancelButton->sizeHint().height(), _actionButton->sizeHint().height());
    // With a container of 248 and buttons 28 high: 22 + 248 + 12 + 28 + 14 = 324, which beats the
    // minimum of 280.
    const double height = std::max(kMinimumHeight, kContainerTop + _containerHeight->constant() + kButtonTop +
                                                       buttonHeight + kButtonBottom);
    // Rounded up, so that a fraction of a point never cuts content off.
    return {std::ceil(width), std::ceil(height)};
}

void KTSnoozePopoverViewController::viewDidAppear()
{
    View& actionButton = View::of(*_actionButton);
    // The button's frame is read next and holds its final width only after a layout pass.
    View::of(*view()).layoutSubtreeIfNeeded();
    const auto halfWidth = static_cast<float>(actionButton.frame().width()) * kActionButtonCentreFraction;
    // Moving the centre right by half the width puts the leading edge on the centre line: a button
    // 91 wide gives 45.5, rounded up to 46. The constant is set, not added to, so a second
    // appearance does not push it further.
    actionButton.centerXConstraint()->setConstant(std::ceil(halfWidth));
    _actionButton->setDefault(true);
    if (KTBasePopoverViewControllerDelegate* host = popoverDelegate()) {
        host->setPopoverHeight(preferredContentSize().height());
    }
}

// Installed on the application, so it sees the events of every widget; each test lets through what
// is not a plain Return, Enter or Escape inside this popover. Returning true keeps the key from
// the focused widget, so Return confirms even while a picker or Cancel has the focus.
bool KTSnoozePopoverViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Without the content view the root view is not loaded, or gone.
    if (event->type() != QEvent::KeyPress || !contentView()) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    // isAncestorOf() stops at window borders, so keys typed in a separate popup window, such as
    // the calendar's month menu, stay with that popup.
    if (!widget || (widget != view() && !view()->isAncestorOf(widget))) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad's Enter carries KeypadModifier and has to pass; combinations such as Shift+Return
    // are left to the widgets.
    if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier) {
        return false;
    }
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        actionPressed();
        return true;
    case Qt::Key_Escape:
        cancelOperation();
        return true;
    default:
        return false;
    }
}

KTDate KTSnoozePopoverViewController::selectedDate() const
{
    return KTDayAndTime::dateWithDay(_datePicker->selectedDate(), _timePicker->time());
}

void KTSnoozePopoverViewController::actionPressed()
{
    if (KTSnoozePopoverViewControllerDelegate* receiver = delegate()) {
        // Reported before the popover is dismissed, while the pickers that selectedDate() reads
        // still exist.
        receiver->didSelectSnoozeDate(selectedDate());
    }
    _dismiss();
}

void KTSnoozePopoverViewController::cancelPressed()
{
    _dismiss();
}

void KTSnoozePopoverViewController::cancelOperation()
{
    cancelPressed();
}

// Closing is left to the host, which may let go of this controller, so callers touch no member
// after this call. Without a host nothing happens.
void KTSnoozePopoverViewController::_dismiss()
{
    if (KTBasePopoverViewControllerDelegate* host = popoverDelegate()) {
        host->dismissPopoverController(*this);
    }
}
