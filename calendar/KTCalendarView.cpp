/*
 * Shows one month as a grid of day cells under a title and a weekday header, filled out with days
 * of the neighbouring months. _date fixes the month shown and _selectedDate the marked day; both
 * are kept as starts of days. Changing month goes through setDate(), which refills the cells in
 * layoutCalendar() and then renews the title. A click marks the day, moves to its month if needed
 * and then tells the delegate. The view's height follows from its width during layout.
 */
#include "calendar/KTCalendarView.h"

#include "calendar/KTCalendarViewCell.h"
#include "calendar/KTCalendarViewDelegate.h"
#include "model/KTDispatch.h"
#include "platform/calendar/Calendar.h"
#include "platform/strings/Localized.h"
#include "platform/ui/image/Image.h"
#include "service/KTDateFormatter.h"
#include "service/KTSettingsObject.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTHelpers.h"
#include "toolkit/KTTextField.h"

#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {

using platform::Calendar;
using platform::CalendarUnit;
using platform::ui::Attribute;

// Holds until the first layout pass, when layoutSubviews() replaces it with the height computed
// from the width.
constexpr double kInitialHeight = 220;
constexpr double kHeaderSpacing = 20;
constexpr double kGridSpacing = 10;
// The fixed part of the height beyond the title, the header and the rows.
constexpr double kExtraHeight = 40 + 10;
// Slightly less than a seventh: seven columns take 0.99995 of the width, so the last one does not
// stick out through rounding up.
constexpr double kColumnFraction = 0.14285;
constexpr double kButtonSize = 30;
constexpr double kTitleKerning = 3.0;
constexpr double kPressedAlpha = 0.5;
constexpr double kOtherMonthAlpha = 0.4;
constexpr int kMonthsInYear = 12;
constexpr KTFontSizeStyle kTitleSizeStyle = 3;
constexpr KTFontSizeStyle kDaySizeStyle = 4;

const QString kPrevImage = QStringLiteral("leftArrow");
const QString kNextImage = QStringLiteral("rightArrow");
const QString kPrevLabelKey = QStringLiteral("Calendar_Prev_Label");
const QString kNextLabelKey = QStringLiteral("Calendar_Next_Label");

// The previous and next buttons: only their arrow, dimmed while pressed.
class ArrowButton : public KTButton {
public:
    // The button shows no text, so the label serves as tooltip and as the name read by assistive
    // tools.
    ArrowButton(const QString& imageName, const QString& labelKey)
        : _image(platform::ui::Image::named(imageName))
    {
        setFlat(true);
        setFocusPolicy(Qt::NoFocus);
        setToolTip(platform::Localized(labelKey));
        setAccessibleName(platform::Localized(labelKey));
    }

protected:
    // The base class is not called, so neither a button frame nor a focus mark is drawn.
    void paintEvent(QPaintEvent*) override
    {
        if (_image.isNull()) {
            return;
        }
        QSizeF size = _image.size();
        // Shrinks the image to fit but never enlarges it. In a 30 x 30 button, a 40 x 20 image is
        // bounded to 30 x 20 and scaled to 30 x 15, while a 12 x 20 image keeps its size.
        size.scale(size.boundedTo(QSizeF(rect().size())), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(QRectF(rect()).center());
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(isDown() ? kPressedAlpha : 1);
        _image.draw(painter, target);
    }

private:
    platform::ui::Image _image;
};

KTTextField* makeLabel()
{
    auto* label = new KTTextField;
    label->setAlignment(Qt::AlignCenter);
    KTColor::setTextColor(*label, Qt::white);
    return label;
}

KTPreferredFontSize preferredFontSize()
{
    return KTHelpers::preferredFontSizeForWindowSize(KTHelpers::windowSize());
}

std::optional<KTDate> startOfDay(const Calendar& calendar, const platform::DateComponents& day)
{
    // From the day's components: a day whose midnight a time change skips
    // still starts at its first instant.
    const std::optional<std::int64_t> instant = calendar.dateFromComponents(day);
    if (!instant) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> start = calendar.startOfDay(*instant);
    return start ? std::optional<KTDate>(KTDate(*start)) : std::nullopt;
}

} // namespace

KTCalendarView::KTCalendarView(QWidget* parent)
    : KTView(parent)
    , _date(toUTC(KTDate::now()))
    , _userSettings(&KTSettingsObject::sharedSettings())
{
    _calendarTitle = makeLabel();
    _prevButton = new ArrowButton(kPrevImage, kPrevLabelKey);
    _nextButton = new ArrowButton(kNextImage, kNextLabelKey);
    connect(_prevButton, &QPushButton::clicked, this, [this] { _prevMonth(); });
    connect(_nextButton, &QPushButton::clicked, this, [this] { _nextMonth(); });
    addSubview(*_calendarTitle);
    addSubview(*_prevButton);
    addSubview(*_nextButton);

    _calendarContainer = new KTView;
    addSubview(*_calendarContainer);
    // Taken by reference to the pointer, so that the new label is stored in the array and not in a
    // copy. The cells below are created the same way.
    for (KTTextField*& label : _dayLabels) {
        label = makeLabel();
        addSubview(*label);
    }
    for (auto& row : _dayCells) {
        for (KTCalendarViewCell*& cell : row) {
            cell = new KTCalendarViewCell;
            cell->setDelegate(this);
            connect(cell, &QPushButton::clicked, this, [this, cell] { dayClicked(*cell); });
            _calendarContainer->addSubview(*cell);
        }
    }

    setHeightConstraint(pinHeight(kInitialHeight));
    _calendarTitle->pin(Attribute::Top, *this);
    _calendarTitle->pin(Attribute::CenterX, *this);
    // The labels form a chain from the left edge, each starting where the previous one ends. They
    // use the same width fraction as the cells, which keeps the names above their columns.
    for (int column = 0; column < kColumns; ++column) {
        KTTextField& label = *_dayLabels[static_cast<std::size_t>(column)];
        (label.topAnchor() == _calendarTitle->bottomAnchor() + kHeaderSpacing)->setActive(true);
        label.pin(Attribute::Width, *this, 0, kColumnFraction);
        if (column == 0) {
            label.pin(Attribute::Left, *this);
        } else {
            (label.leftAnchor() == _dayLabels[static_cast<std::size_t>(column - 1)]->rightAnchor())->setActive(true);
        }
    }
    (_calendarContainer->topAnchor() == _dayLabels[0]->bottomAnchor() + kGridSpacing)->setActive(true);
    _calendarContainer->pin(Attribute::Left, *this);
    _calendarContainer->pin(Attribute::Right, *this);
    _calendarContainer->pin(Attribute::Bottom, *this);
    // The first cell's width sets the height of all the cells, which makes them square and the
    // rows equally high.
    KTCalendarViewCell& first = *_dayCells[0][0];
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            KTCalendarViewCell& cell = *dayCell(row, column);
            cell.pin(Attribute::Width, *_calendarContainer, 0, kColumnFraction);
            (cell.heightAnchor() == first.widthAnchor())->setActive(true);
            if (row == 0) {
                cell.pin(Attribute::Top, *_calendarContainer);
            } else {
                (cell.topAnchor() == dayCell(row - 1, column)->bottomAnchor())->setActive(true);
            }
            if (column == 0) {
                cell.pin(Attribute::Left, *_calendarContainer);
            } else {
                (cell.leftAnchor() == dayCell(row, column - 1)->rightAnchor())->setActive(true);
            }
        }
    }
    for (KTButton* button : {_prevButton.data(), _nextButton.data()}) {
        button->pinSize(QSizeF(kButtonSize, kButtonSize));
        button->setCenterYConstraint(button->pin(Attribute::CenterY, *_calendarTitle));
    }
    _prevButton->setLeadingConstraint(_prevButton->pin(Attribute::Leading, *this));
    _nextButton->setTrailingConstraint(_nextButton->pin(Attribute::Trailing, *this));

    _fillWeekdayHeader();
    // Fills the grid, the title and the fonts in one go, so the labels and cells must have been
    // created by now.
    setDate(KTDate::now());

    _layoutModeObservation = _userSettings->addObserverForKey(
        KTSettingsKey::windowLayoutMode,
        [view = QPointer<KTCalendarView>(this)](const QString&, platform::Observable::Change change) {
            // The observer is told about other stages of a change as well; acting on Did alone
            // means the fonts are chosen with the new mode in place.
            if (change != platform::Observable::Change::Did) {
                return;
            }
            // The fonts are applied on the main thread, possibly after this call has returned. The
            // view may be gone by then, hence the guarded pointer and the test inside.
            KTRunOnMainThread([view] {
                if (view) {
                    view->_applyFonts();
                }
            });
        });
}

KTCalendarView::~KTCalendarView()
{
    _layoutModeObservation.reset();
}

KTCalendarViewDelegate* KTCalendarView::delegate() const
{
    // A QObject delegate that has gone is no delegate.
    if (_delegateObject.isNull() && dynamic_cast<QObject*>(_delegate) != nullptr) {
        return nullptr;
    }
    return _delegate;
}

void KTCalendarView::setDelegate(KTCalendarViewDelegate* delegate)
{
    _delegate = delegate;
    _delegateObject = dynamic_cast<QObject*>(delegate);
}

KTCalendarViewCell* KTCalendarView::dayCell(int row, int column) const
{
    return _dayCells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void KTCalendarView::setDate(KTDate date)
{
    // _date is set first because both calls below read it. The selection is left alone, so a
    // selected day is marked again when its month comes back.
    _date = toUTC(date);
    layoutCalendar();
    _updateTitle();
}

// Marks the day if it is among those on display, but does not turn to its month. The events of the
// dated cells are asked for again at the same time.
void KTCalendarView::setSelectedDate(KTDate date)
{
    _selectedDate = toUTC(date);
    const Calendar calendar = Calendar::current();
    KTCalendarViewDelegate* owner = delegate();
    for (const auto& row : _dayCells) {
        for (KTCalendarViewCell* cell : row) {
            const std::optional<KTDate>& day = cell->representedDate();
            cell->setSelected(day && calendar.isDate(day->milliseconds(), _selectedDate->milliseconds(),
                                                     CalendarUnit::Day));
            if (day && owner) {
                cell->setHasEvents(owner->hasEventsForDate(*day));
            }
        }
    }
}

// Keeps the month and the selection. Header and grid are refreshed together because both place
// their columns by the calendar's first weekday, and a change of it must reach both.
void KTCalendarView::reloadCalendar()
{
    _fillWeekdayHeader();
    layoutCalendar();
}

void KTCalendarView::_fillWeekdayHeader()
{
    const QStringList symbols = KTDateFormatter::threadSafeFormatter().shortStandaloneWeekdaySymbols();
    for (int index = 0; index < symbols.size() && index < kColumns; ++index) {
        // The symbols are listed from weekday 1, so index + 1 is the weekday number that
        // colForDay() turns into a column.
        _dayLabels[static_cast<std::size_t>(colForDay(index + 1))]->setText(symbols[index].toUpper());
    }
}

void KTCalendarView::layoutCalendar()
{
    // Everything is cleared first, so that if the first of the month cannot be determined, the
    // grid stays empty and does not show the previous month.
    for (const auto& row : _dayCells) {
        for (KTCalendarViewCell* cell : row) {
            cell->setRepresentedDate(std::nullopt);
            cell->setSelected(false);
            cell->setHasEvents(false);
        }
    }

    const Calendar calendar = Calendar::current();
    const std::optional<KTDate> first = currentMonthWithDay(1);
    if (!first) {
        return;
    }
    // The number of cells before the 1st, which is also its column. A weekday that cannot be
    // determined counts as 1.
    const int leading = colForDay(calendar.component(CalendarUnit::Weekday, first->milliseconds()).value_or(1));
    const int last = lastDayOfTheMonth();
    const int previousLast = lastDayOfPreviousMonth();
    KTCalendarViewDelegate* owner = delegate();
    int day = 1;
    int nextDay = 1;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            std::optional<KTDate> date;
            if (row == 0 && column < leading) {
                // Counts up to the last day of the previous month. With 3 leading cells and a last
                // day of 30, columns 0 to 2 get 28, 29 and 30.
                date = prevMonthWithDay(previousLast - leading + 1 + column);
            } else if (day <= last) {
                // The counter moves on even if no date comes back, so a day that fails leaves its
                // own cell empty and does not shift the ones after it.
                date = currentMonthWithDay(day++);
            } else {
                date = nextMonthWithDay(nextDay++);
            }
            KTCalendarViewCell& cell = *dayCell(row, column);
            cell.setRepresentedDate(date);
            if (!date) {
                continue;
            }
            // Selection is restored from _selectedDate, since the cells were cleared above and now
            // stand for other days.
            cell.setSelected(_selectedDate &&
                             calendar.isDate(date->milliseconds(), _selectedDate->milliseconds(), CalendarUnit::Day));
            cell.setHasEvents(owner && owner->hasEventsForDate(*date));
            cell.setAlpha(isRepresentedDateCurrentMonth(*date) ? 1.0 : kOtherMonthAlpha);
        }
    }
    _applyFonts();
}

void KTCalendarView::dayClicked(KTCalendarViewCell& clicked)
{
    if (!clicked.representedDate()) {
        return;
    }
    for (const auto& row : _dayCells) {
        for (KTCalendarViewCell* cell : row) {
            cell->setSelected(false);
        }
    }
    clicked.setSelected(true);
    // Stored before the month changes: stepMonth() refills the grid, after which the clicked cell
    // may stand for another day, and the refill needs _selectedDate to mark the right one.
    _selectedDate = clicked.representedDate();

    const Calendar calendar = Calendar::current();
    const platform::DateComponents shown = calendar.components(_date.milliseconds());
    const platform::DateComponents chosen = calendar.components(_selectedDate->milliseconds());
    // Year and month become one running number, so that the turn of the year compares correctly:
    // December 2024 is 24300 and January 2025 is 24301.
    const int shownMonth = shown.year.value_or(0) * kMonthsInYear + shown.month.value_or(0);
    const int chosenMonth = chosen.year.value_or(0) * kMonthsInYear + chosen.month.value_or(0);
    // A single step is enough, because the grid shows no days beyond the neighbouring months.
    if (chosenMonth > shownMonth) {
        stepMonth(1);
    } else if (chosenMonth < shownMonth) {
        stepMonth(-1);
    }
    // Told last, so that the delegate finds the view already on the chosen day's month.
    if (KTCalendarViewDelegate* owner = delegate()) {
        owner->didSelectDate(*_selectedDate);
    }
}

void KTCalendarView::stepMonth(int step)
{
    // Goes to the 1st, which exists in any month; keeping the day would fail when stepping from
    // the 31st to a shorter month. If no date results, the view stays where it is.
    if (const std::optional<KTDate> first = _dayOfMonthOffset(step, 1)) {
        setDate(*first);
    }
}

// Compares year and month, so the same month of another year does not count as current.
bool KTCalendarView::isRepresentedDateCurrentMonth(KTDate date)
{
    const Calendar calendar = Calendar::current();
    const platform::DateComponents shown = calendar.components(_date.milliseconds());
    const platform::DateComponents other = calendar.components(date.milliseconds());
    return shown.year == other.year && shown.month == other.month;
}

// Columns are counted from the calendar's first weekday, with negative results wrapped to the end.
// If the week starts on weekday 2, weekday 4 lands in column 2 and weekday 1 gives -1, hence
// column 6.
int KTCalendarView::colForDay(int weekday)
{
    const int column = weekday - Calendar::current().firstWeekday();
    return column < 0 ? column + kColumns : column;
}

// Gives the start of a day in the month shown, moved by monthOffset. From December, +1 makes month
// 13, which becomes month 1 of the next year; from January, -1 makes 0, which becomes month 12 of
// the year before. The day is passed on unchecked, so callers must pass one that exists in that
// month.
std::optional<KTDate> KTCalendarView::_dayOfMonthOffset(int monthOffset, int day) const
{
    const Calendar calendar = Calendar::current();
    const platform::DateComponents shown = calendar.components(_date.milliseconds());
    if (!shown.year || !shown.month) {
        return std::nullopt;
    }
    // Months carry over into the neighbouring years.
    int year = *shown.year;
    int month = *shown.month + monthOffset;
    while (month > kMonthsInYear) {
        month -= kMonthsInYear;
        ++year;
    }
    while (month < 1) {
        month += kMonthsInYear;
        --year;
    }
    return startOfDay(calendar, {.era = shown.era, .year = year, .month = month, .day = day});
}

std::optional<KTDate> KTCalendarView::currentMonthWithDay(int day) const
{
    return _dayOfMonthOffset(0, day);
}

std::optional<KTDate> KTCalendarView::prevMonthWithDay(int day) const
{
    return _dayOfMonthOffset(-1, day);
}

std::optional<KTDate> KTCalendarView::nextMonthWithDay(int day) const
{
    return _dayOfMonthOffset(1, day);
}

int KTCalendarView::lastDayOfTheMonth() const
{
    return _lastDayOfMonth(_date);
}

int KTCalendarView::lastDayOfPreviousMonth() const
{
    const std::optional<KTDate> first = prevMonthWithDay(1);
    // Without a previous month the result is 0, which is no valid day.
    return first ? _lastDayOfMonth(*first) : 0;
}

int KTCalendarView::_lastDayOfMonth(KTDate date)
{
    const std::optional<platform::UnitRange> range =
        Calendar::current().rangeOfUnit(CalendarUnit::Day, CalendarUnit::Month, date.milliseconds());
    // The range gives the first day and the count, so the last day is 1 + 30 - 1 = 30 for a month
    // of thirty days.
    return range ? range->location + range->length - 1 : 0;
}

// Moves the date to the start of its day in the current calendar, and does not convert it to
// another time zone. If no start can be found, the date comes back unchanged.
KTDate KTCalendarView::toUTC(KTDate date)
{
    const Calendar calendar = Calendar::current();
    const platform::DateComponents parts = calendar.components(date.milliseconds());
    return startOfDay(calendar, {.era = parts.era, .year = parts.year, .month = parts.month, .day = parts.day})
        .value_or(date);
}

void KTCalendarView::layoutSubviews()
{
    KTView::layoutSubviews();
    // Six square rows under the title and the header; set in layout, never while drawing.
    const float width = static_cast<float>(frame().width());
    // Cells are as high as they are wide, so the rows take width / 7 * 6: a width of 280 gives
    // 240. With a header of 36 and the fixed 50 the view becomes 326 high.
    const float rows = std::ceil(width / kColumns * kRows);
    const float header = std::ceil(static_cast<float>(_calendarTitle->sizeHint().height()) +
                                   static_cast<float>(_dayLabels[0]->sizeHint().height()));
    const double height = rows + header + kExtraHeight;
    // Setting the height can bring on another layout pass. That pass computes the same value and
    // stops here, so the layout settles.
    if (heightConstraint() && heightConstraint()->constant() != height) {
        heightConstraint()->setConstant(height);
    }
}

void KTCalendarView::wheelEvent(QWheelEvent* event)
{
    // Accepting the event without acting on it keeps Qt from passing it to the parent, so the
    // wheel over the calendar does not scroll what lies around it.
    event->accept();
}

void KTCalendarView::_applyFonts()
{
    const KTPreferredFontSize preferred = preferredFontSize();
    const QFont dayFont = KTFont::appFontWithSizeStyle(kDaySizeStyle, preferred);
    QFont titleFont = KTFont::appFontWithSizeStyle(kTitleSizeStyle, preferred);
    // The spacing belongs to the font being compared, so it has to be set before the test below;
    // otherwise the title's font would differ on each call.
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, kTitleKerning);
    if (_calendarTitle->font() != titleFont) {
        _calendarTitle->setFont(titleFont);
    }
    for (KTTextField* label : _dayLabels) {
        if (label->font() != dayFont) {
            label->setFont(dayFont);
        }
    }
    for (const auto& row : _dayCells) {
        for (KTCalendarViewCell* cell : row) {
            if (cell->font() != dayFont) {
                cell->setFont(dayFont);
            }
            // The disc's inset follows the layout mode.
            cell->update();
        }
    }
    // The title's and header's size hints depend on the fonts, so the height has to be computed
    // again in layoutSubviews().
    setNeedsLayout();
}

void KTCalendarView::_updateTitle()
{
    _calendarTitle->setText(KTDateFormatter::monthAndYearStringForDate(_date).toUpper());
}
