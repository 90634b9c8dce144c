/*
 * Runs the calendar panel around one fetch of dated reminders. From it come the set of day starts
 * that answers the grid's questions, the list behind the table's rows, and the day on which the
 * fetch was made. Selecting a day, a reminder notification and a passed midnight all end in
 * _fetchDataForDate, which replaces this state and then reloads table and grid. That function
 * writes to the child views directly, so view() must have built them before a day is selected from
 * outside.
 */
#include "calendar/KTCalendarViewController.h"

#include "calendar/KTCalendarTableViewCell.h"
#include "calendar/KTCalendarView.h"
#include "model/KTDataModelNotifications.h"
#include "model/KTDispatch.h"
#include "platform/calendar/Calendar.h"
#include "platform/calendar/SystemEnvironment.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/TextFormat.h"
#include "platform/strings/Localized.h"
#include "platform/ui/scroll/ScrollView.h"
#include "platform/ui/table/IndexSet.h"
#include "platform/ui/table/TableColumn.h"
#include "platform/ui/table/TableView.h"
#include "service/KTCloudKitManaging.h"
#include "service/KTDateStrings.h"
#include "service/KTReminderManager.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTScreenNotifications.h"
#include "toolkit/KTScroller.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTView.h"

#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <functional>

namespace {

using platform::Calendar;
using platform::ui::Attribute;

constexpr double kZeroStateFontSize = 13;
constexpr double kDividerAlpha = 0.1;
constexpr double kDividerGap = 15;
constexpr double kDividerHeight = 2;
constexpr double kListGap = 17;
constexpr double kInitialListHeight = 1;
constexpr double kZeroStateGap = 22;
constexpr double kContentFraction = 0.96;
constexpr double kListTopInset = 15;
constexpr double kLowCompressionResistance = 250;
// How often the panel looks whether the day has changed under it.
constexpr int kDayCheckIntervalMs = 60 * 1000;

const QString kZeroStateColor = QStringLiteral("#9792AD");
const QString kZeroStateFormatKey = QStringLiteral("Calendar_Zero_State");
const QString kColumnIdentifier = QStringLiteral("column1");

// The panel's root: it reports its layout passes and keeps wheel events from the cards behind it.
class PanelRootView : public KTView {
public:
    explicit PanelRootView(std::function<void()> didLayout)
        : _didLayout(std::move(didLayout))
    {
    }

protected:
    void layoutSubviews() override
    {
        // The base class finishes its own pass first, so the callback comes after it.
        KTView::layoutSubviews();
        _didLayout();
    }
    void wheelEvent(QWheelEvent* event) override { event->accept(); }

private:
    std::function<void()> _didLayout;
};

// Start-of-day instants serve as day keys: two instants on the same day give the same value, so
// days can be compared and looked up by plain equality. Nothing comes back when the calendar finds
// no start.
std::optional<std::int64_t> startOfDay(std::int64_t instant)
{
    return Calendar::current().startOfDay(instant);
}

} // namespace

KTCalendarViewController::KTCalendarViewController()
    : KTCalendarViewController(KTReminderManager::sharedInstance())
{
}

KTCalendarViewController::KTCalendarViewController(KTReminderManager& manager)
    : _manager(manager)
    , _dayTimer(std::make_unique<QTimer>())
{
    // The timer is only set up here and starts in viewDidLoad, so a controller whose view is never
    // asked for does no periodic work.
    _dayTimer->setInterval(kDayCheckIntervalMs);
    connect(_dayTimer.get(), &QTimer::timeout, this, [this] { _checkDayChange(); });
}

KTCalendarViewController::~KTCalendarViewController()
{
    // The refetch observers hold a plain pointer to this object, so they go before anything else
    // is taken down. The table is then detached from its data source and delegate before the view
    // tree is deleted, so it can't ask for rows while it goes away. If a parent widget has already
    // deleted the root, the guarded pointer is null and the delete does nothing.
    _observers.clear();
    if (_tableView) {
        _tableView->setDataSource(nullptr);
        _tableView->setDelegate(nullptr);
    }
    delete _view.data();
}

KTView* KTCalendarViewController::view()
{
    if (!_view) {
        loadView();
        viewDidLoad();
    }
    return _view;
}

void KTCalendarViewController::loadView()
{
    _view = new PanelRootView([this] { viewDidLayout(); });
}

void KTCalendarViewController::viewDidLoad()
{
    // The order matters: the first fetch writes to the message, table and grid, so they must exist
    // by then. It uses today, the day _buildViews selects in the grid. The timer comes last, when
    // the fetch has recorded the day it compares with.
    _buildViews();
    _addObservers();
    _fetchDataForDate(KTDate::now());
    _dayTimer->start();
}

void KTCalendarViewController::_buildViews()
{
    KTView& root = *_view;

    _zeroState = new KTTextField;
    _zeroState->setFont(KTFont::appFontOfSize(kZeroStateFontSize));
    _zeroState->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    _zeroState->setWordWrap(true);
    KTColor::setTextColor(*_zeroState, KTColor::colorFromHexString(kZeroStateColor));
    _zeroState->setHidden(true);
    root.addSubview(*_zeroState);

    _calendarView = new KTCalendarView(&root);
    // The delegate is set before the selection, because selecting a day asks it which days have
    // reminders. No fetch has been made yet, so the answer is no for each day until viewDidLoad
    // fetches and reloads the grid.
    _calendarView->setDelegate(this);
    _calendarView->setDate(KTDate::now());
    _calendarView->setSelectedDate(KTDate::now());
    root.addSubview(*_calendarView);

    _calendarDivider = new KTView;
    _calendarDivider->setBackgroundColor(QColor::fromRgbF(1, 1, 1, kDividerAlpha));
    root.addSubview(*_calendarDivider);

    _scrollView = new platform::ui::ScrollView(&root);
    _scrollView->setVerticalScroller(new KTScroller);
    _scrollView->setHasVerticalScroller(true);
    _scrollView->setContentInsets(QMarginsF(0, kListTopInset, 0, 0));
    root.addSubview(*_scrollView);

    _tableView = new platform::ui::TableView;
    _tableView->setDataSource(this);
    _tableView->setDelegate(this);
    _tableView->addTableColumn(std::make_unique<platform::ui::TableColumn>(kColumnIdentifier));
    _tableView->setSelectionHighlightStyle(platform::ui::SelectionHighlightStyle::None);
    _tableView->registerViewFactory(KTCalendarTableViewCell::kIdentifier, [] { return new KTCalendarTableViewCell; });
    _tableView->setAction([this](platform::ui::TableView&) { tableClicked(); });
    _scrollView->setDocumentView(_tableView);

    KTCalendarView& grid = *_calendarView;
    grid.pin(Attribute::Top, root);
    grid.pin(Attribute::Leading, root);
    grid.pin(Attribute::Trailing, root);

    KTView& divider = *_calendarDivider;
    (divider.topAnchor() == grid.bottomAnchor() + kDividerGap)->setActive(true);
    // With the centring below, a grid 300 wide gives 288, leaving 6 points free on either side.
    // The list and the message use the same fraction, so their edges line up.
    divider.pin(Attribute::Width, grid, 0, kContentFraction);
    divider.pin(Attribute::CenterX, grid);
    divider.pinHeight(kDividerHeight);

    platform::ui::ScrollView& list = *_scrollView;
    (list.topAnchor() == grid.bottomAnchor() + kListGap)->setActive(true);
    list.pin(Attribute::Width, grid, 0, kContentFraction);
    list.pin(Attribute::CenterX, grid);
    // The height constraint is handed to the list so that its constant can be changed later
    // without pinning the height a second time.
    list.setHeightConstraint(list.pinHeight(kInitialListHeight));

    KTTextField& message = *_zeroState;
    (message.topAnchor() == list.topAnchor() + kZeroStateGap)->setActive(true);
    message.pin(Attribute::Width, grid, 0, kContentFraction);
    message.pin(Attribute::CenterX, grid);

    // A low resistance lets these views be squeezed below the size of their content, so long
    // content doesn't push the panel beyond the size it is given.
    for (platform::ui::View* view : {static_cast<platform::ui::View*>(&grid), static_cast<platform::ui::View*>(&list),
                                     static_cast<platform::ui::View*>(_tableView.data())}) {
        view->setContentCompressionResistancePriority(kLowCompressionResistance, Qt::Horizontal);
        view->setContentCompressionResistancePriority(kLowCompressionResistance, Qt::Vertical);
    }
}

void KTCalendarViewController::_addObservers()
{
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // Capturing the bare pointer relies on the registrations being kept in _observers, which the
    // destructor clears first.
    const auto refetch = [this](const platform::Notification&) { _scheduleRefetch(); };
    for (const QString& name :
         {KTiCloudSyncFinishedNotification, KTUserUpdatedReminderNotification, KTUserDeletedReminderNotification,
          KTUserAddedReminderNotification, KTReminderObjectAddedNotification, KTReminderObjectUpdatedNotification,
          KTReminderObjectRemovedNotification}) {
        _observers.push_back(center.addObserver(name, refetch));
    }
    // Unlike the reminder observers, this one hops to the main thread, and the hop may run after
    // the controller is gone; hence the guarded pointer, tested inside the hop.
    _observers.push_back(center.addObserver(
        platform::SystemEnvironment::currentLocaleDidChangeNotification,
        [self = QPointer<KTCalendarViewController>(this)](const platform::Notification&) {
            // The change may be noticed on any thread.
            KTRunOnMainThread([self] {
                if (self) {
                    self->clockDidChange();
                }
            });
        }));
}

void KTCalendarViewController::_scheduleRefetch()
{
    // A sync or a bulk change announces many reminders at once; one fetch serves them all.
    if (_refetchScheduled) {
        return;
    }
    // If ten notifications arrive before the delayed call runs, the first sets the flag, the other
    // nine return above, and one fetch follows.
    _refetchScheduled = true;
    KTRunOnMainThreadAfterDelay(
        [self = QPointer<KTCalendarViewController>(this)] {
            if (self) {
                // The flag is cleared before the fetch, so a notification posted while fetching
                // schedules another round and isn't lost.
                self->_refetchScheduled = false;
                self->_remindersWereUpdated();
            }
        },
        0);
}

void KTCalendarViewController::_remindersWereUpdated()
{
    if (_calendarView) {
        // The selected day is kept, whatever changed in the store; today stands in only when the
        // grid has no selection.
        _fetchDataForDate(_calendarView->selectedDate().value_or(KTDate::now()));
    }
}

void KTCalendarViewController::clockDidChange()
{
    if (_calendarView) {
        _calendarView->reloadCalendar();
    }
}

void KTCalendarViewController::_checkDayChange()
{
    const std::optional<std::int64_t> today = startOfDay(KTDate::now().milliseconds());
    // After a fetch on Monday at 23:59, _fetchDay is Monday 00:00. The first tick past midnight
    // finds Tuesday 00:00 and fetches, which moves _fetchDay on, so later ticks stay quiet.
    // Testing for a difference, not for a later day, also catches a clock set back. The selection
    // doesn't move to the new day.
    if (_fetchDay && today && *today != _fetchDay->milliseconds()) {
        _remindersWereUpdated();
    }
}

void KTCalendarViewController::didSelectDate(KTDate date)
{
    _fetchDataForDate(date);
}

// Answers from the set built by the last fetch without going to the manager, so the grid can ask
// for many cells cheaply.
bool KTCalendarViewController::hasEventsForDate(KTDate date)
{
    const std::optional<std::int64_t> day = startOfDay(date.milliseconds());
    return day && _daysWithReminders.count(*day) > 0;
}

// All derived state is replaced before the views are told to reload, because table and grid call
// back into this object for rows, heights and marked days, and must find the results of the same
// fetch.
void KTCalendarViewController::_fetchDataForDate(KTDate date)
{
    _reminders = _manager.fetchAllRemindersWithDates();
    _daysWithReminders.clear();
    for (const auto& reminder : _reminders) {
        const std::optional<KTDate> fire = reminder->fire_date();
        // A reminder needs both a start date and a fire date to count. _remindersForDate applies
        // the same test, so a marked day and its list agree on which reminders belong.
        if (!reminder->start_date() || !fire) {
            continue;
        }
        if (const std::optional<std::int64_t> day = startOfDay(fire->milliseconds())) {
            _daysWithReminders.insert(*day);
        }
    }
    const std::optional<std::int64_t> today = startOfDay(KTDate::now().milliseconds());
    _fetchDay = today ? std::optional<KTDate>(KTDate(*today)) : std::nullopt;
    _remindersForCurrentDay = _remindersForDate(date);

    // The message is rewritten even when it stays hidden, so it names the right day whenever it is
    // shown.
    _zeroState->setText(platform::formatText(platform::Localized(kZeroStateFormatKey),
                                             KTDateStrings::dateAsMonthAndDay(date)));
    _zeroState->setHidden(!_remindersForCurrentDay.empty());
    _tableView->reloadData();
    _calendarView->reloadCalendar();
}

// For Tuesday, a fetch of Tuesday 18:00, Tuesday 09:00 and Monday 08:00 gives 09:00, then 18:00.
// No sort is done, so the result depends on the order of the fetch.
std::vector<std::shared_ptr<KTReminderObject>> KTCalendarViewController::_remindersForDate(KTDate date) const
{
    // The fetch is latest first; the day's list reads earliest first.
    const Calendar calendar = Calendar::current();
    std::vector<std::shared_ptr<KTReminderObject>> day;
    for (auto it = _reminders.rbegin(); it != _reminders.rend(); ++it) {
        const std::optional<KTDate> fire = (*it)->fire_date();
        if ((*it)->start_date() && fire &&
            calendar.isDate(fire->milliseconds(), date.milliseconds(), platform::CalendarUnit::Day)) {
            day.push_back(*it);
        }
    }
    return day;
}

int KTCalendarViewController::numberOfRowsInTableView(platform::ui::TableView&)
{
    return static_cast<int>(_remindersForCurrentDay.size());
}

platform::ui::TableCellView* KTCalendarViewController::viewForTableColumn(platform::ui::TableView& tableView,
                                                                          platform::ui::TableColumn*, int row)
{
    auto* cell = dynamic_cast<KTCalendarTableViewCell*>(tableView.makeView(KTCalendarTableViewCell::kIdentifier));
    // A row outside the current list still gets a cell, but no reminder is put into it.
    if (cell && row >= 0 && row < numberOfRowsInTableView(tableView)) {
        cell->onSetReminder(_remindersForCurrentDay[static_cast<std::size_t>(row)]);
    }
    return cell;
}

double KTCalendarViewController::heightOfRow(platform::ui::TableView& tableView, int row)
{
    // Outside the list there is no reminder to measure, so the table's standard row height is
    // used. Real rows are measured at _columnWidth(), which viewDidLayout also gives to the
    // column, so text wraps at the width it was measured for.
    if (row < 0 || row >= numberOfRowsInTableView(tableView)) {
        return tableView.rowHeight();
    }
    return KTCalendarTableViewCell::sizeWithModel(_remindersForCurrentDay[static_cast<std::size_t>(row)],
                                                  _columnWidth());
}

void KTCalendarViewController::tableClicked()
{
    const int row = _tableView->clickedRow();
    // A click that hit no row, or a row number the list no longer covers, is dropped before it is
    // used as an index.
    if (row < 0 || row >= numberOfRowsInTableView(*_tableView)) {
        return;
    }
    platform::NotificationCenter::defaultCenter().post(KTEditControllerRequestedNotification,
                                                       _remindersForCurrentDay[static_cast<std::size_t>(row)]);
}

double KTCalendarViewController::_columnWidth() const
{
    // A scroll view 288 wide leaves a column of 282. Before the first layout its width may be
    // under 6, and the clamp keeps the result from going negative.
    return std::max(0.0, _scrollView->frame().width() - kColumnInset);
}

void KTCalendarViewController::viewDidLayout()
{
    // Rows are measured at the column's width: a new width measures them again.
    const double width = _columnWidth();
    if (platform::ui::TableColumn* column = _tableView->tableColumnWithIdentifier(kColumnIdentifier)) {
        if (column->width() != width) {
            column->setWidth(width);
        }
    }
    // Remeasuring happens only when the width differs from the last one measured, so repeated
    // passes at the same width cost nothing and a pass caused by new row heights doesn't start
    // another round. The new width is stored before the table is told, so a nested pass already
    // sees it.
    if (width != _measuredWidth) {
        _measuredWidth = width;
        platform::ui::IndexSet rows;
        for (int row = 0; row < _tableView->numberOfRows(); ++row) {
            rows.insert(row);
        }
        if (!rows.empty()) {
            _tableView->noteHeightOfRowsWithIndexesChanged(rows);
        }
    }
}
