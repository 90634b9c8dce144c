#pragma once

#include "calendar/KTCalendarView.h"
#include "calendar/KTCalendarViewDelegate.h"
#include "model/KTReminderObject.h"
#include "platform/core/CallbackList.h"
#include "platform/ui/scroll/ScrollView.h"
#include "platform/ui/table/TableView.h"
#include "platform/ui/table/TableViewDataSource.h"
#include "platform/ui/table/TableViewDelegate.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTView.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <set>
#include <vector>

class KTReminderManager;
class QTimer;

// The calendar panel beside the card stack: the month grid, a thin divider
// and the reminders whose alert time still ahead falls on the selected day,
// earliest first, or a one-line message when the day has none. A click on a
// row asks for the editor on that reminder. It fetches again when a sync
// finishes, when the user or the store adds, changes or removes a reminder
// (once per turn of the main loop however many arrive) and when the day
// changes; a locale change only rewrites the grid. The card screen places
// and sizes the view; the panel sizes nothing of its own but its rows, and
// takes every wheel event over it. Main thread only.
class KTCalendarViewController : public QObject,
                                 public KTCalendarViewDelegate,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate {
public:
    // Points the table column is narrower than the scroll view, room for the scroller.
    static constexpr double kColumnInset = 6;

    explicit KTCalendarViewController(KTReminderManager& manager);
    KTCalendarViewController();
    ~KTCalendarViewController() override;

    // The root view, built on first use; the controller deletes it unless a
    // new parent widget has deleted it first.
    KTView* view();
    bool isViewLoaded() const { return _view != nullptr; }

    KTCalendarView* calendarView() const { return _calendarView; }
    KTView* calendarDivider() const { return _calendarDivider; }
    // Its stored height constraint sets the list's height; 1 point at first.
    platform::ui::ScrollView* scrollView() const { return _scrollView; }
    platform::ui::TableView* tableView() const { return _tableView; }
    KTTextField* zeroState() const { return _zeroState; }
    const std::vector<std::shared_ptr<KTReminderObject>>& reminders() const { return _reminders; }
    const std::vector<std::shared_ptr<KTReminderObject>>& remindersForCurrentDay() const
    {
        return _remindersForCurrentDay;
    }

    void didSelectDate(KTDate date) override;
    bool hasEventsForDate(KTDate date) override;

    int numberOfRowsInTableView(platform::ui::TableView& tableView) override;
    platform::ui::TableCellView* viewForTableColumn(platform::ui::TableView& tableView,
                                                    platform::ui::TableColumn* column, int row) override;
    double heightOfRow(platform::ui::TableView& tableView, int row) override;

    // The table's action: a click on a row posts the editor request with its reminder.
    void tableClicked();
    // Fetches again for the selected day.
    void _remindersWereUpdated();
    // Rewrites the grid for the current locale.
    void clockDidChange();
    // Fetches again when the day of the last fetch has passed.
    void _checkDayChange();

private:
    void loadView();
    void viewDidLoad();
    void viewDidLayout();
    void _buildViews();
    void _addObservers();
    void _scheduleRefetch();
    void _fetchDataForDate(KTDate date);
    std::vector<std::shared_ptr<KTReminderObject>> _remindersForDate(KTDate date) const;
    double _columnWidth() const;

    KTReminderManager& _manager;
    QPointer<KTView> _view;
    QPointer<KTCalendarView> _calendarView;
    QPointer<KTView> _calendarDivider;
    QPointer<platform::ui::ScrollView> _scrollView;
    QPointer<platform::ui::TableView> _tableView;
    QPointer<KTTextField> _zeroState;
    std::vector<std::shared_ptr<KTReminderObject>> _reminders;
    std::vector<std::shared_ptr<KTReminderObject>> _remindersForCurrentDay;
    // The starts of the days the last fetch has reminders on.
    std::set<std::int64_t> _daysWithReminders;
    // The start of the day the last fetch was made on.
    std::optional<KTDate> _fetchDay;
    double _measuredWidth = 0;
    bool _refetchScheduled = false;
    std::vector<platform::Registration> _observers;
    std::unique_ptr<QTimer> _dayTimer;
};
