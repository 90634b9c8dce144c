#pragma once

#include "list/KTListGrouping.h"
#include "list/KTOptionsMenu.h"
#include "list/KTSearchBar.h"
#include "list/KTOptionsMenuDelegate.h"
#include "list/KTSearchBarDelegate.h"
#include "list/KTTableViewCellDelegate.h"
#include "platform/core/CallbackList.h"
#include "platform/ui/table/RowHeightCache.h"
#include "platform/ui/table/TableViewDataSource.h"
#include "platform/ui/table/TableViewDelegate.h"
#include "service/KTArrayDataSource.h"
#include "toolkit/KTBaseViewController.h"
#include "platform/ui/scroll/ScrollView.h"
#include "platform/ui/table/TableView.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTSegmentControl.h"
#include "toolkit/KTSegmentControlDelegate.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTView.h"

#include <QPointer>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>
#include <set>
#include <vector>

class KTReminderManager;

namespace platform::dispatch {
class SerialQueue;
}

enum KTListTableType : unsigned {
    KTListTableTypeUpcoming = 0,
    KTListTableTypeCompleted = 1,
};

// The private pasteboard type of a row dragged within the upcoming table.
inline const QString KTMovedRowsType = QStringLiteral("MOVED_ROWS_TYPE");

// The list tab: every upcoming reminder in sections (due and undated, places,
// each day of the coming week, each later month) or every completed one by
// month, in two tables side by side that a segment control slides between.
// Grouping runs on a queue of the list's own; its result replaces the rows
// in one step on the main thread, and the selection is kept by reminder
// identifier across it. Two or more selected rows show a counting title and
// a bar to complete or delete them all. The due and undated reminders are
// reordered by drag, which ranks them in the card stack. A search filters
// titles, ignoring case and diacritics, and stays across refetches. Every
// change goes through the reminder service. Main thread only.
class KTListViewController : public KTBaseViewController,
                             public platform::ui::TableViewDataSource,
                             public platform::ui::TableViewDelegate,
                             public KTSegmentControlDelegate,
                             public KTTableViewCellDelegate,
                             public KTOptionsMenuDelegate,
                             public KTSearchBarDelegate {
public:
    static constexpr double kFirstHeadingHeight = 60;
    static constexpr double kHeadingHeight = 50;

    explicit KTListViewController(KTListTableType type);
    KTListViewController(KTListTableType type, KTReminderManager& manager);
    ~KTListViewController() override;

    KTListTableType tableViewType() const { return _tableViewType; }
    // The rows shown: headings and reminders, every heading followed by a reminder.
    const std::vector<KTListRow>& rows() const;
    // The reminders of the active segment as last fetched.
    const KTReminderArray& sourceReminders() const { return _sourceReminders; }

    KTSegmentControl* segmentControl() const { return _segmentControl; }
    platform::ui::ScrollView* upcomingScrollView() const { return _upcomingScrollView; }
    platform::ui::ScrollView* completedScrollView() const { return _completedScrollView; }
    platform::ui::TableView* upcomingTableView() const { return _upcomingTableView; }
    platform::ui::TableView* completedTableView() const { return _completedTableView; }
    platform::ui::TableView* _activeTableView() const;
    KTTextField* upcomingZeroState() const { return _upcomingZeroState; }
    KTTextField* completedZeroState() const { return _completedZeroState; }
    KTSearchBar* searchBar() const { return _searchBar; }
    KTView* actionsBar() const { return _actionsBar; }
    KTButton* bulkCompleteButton() const { return _bulkCompleteButton; }
    KTButton* bulkDeleteButton() const { return _bulkDeleteButton; }
    bool isSearchActive() const { return _isSearchActive; }
    const std::optional<QString>& activeSearchString() const { return _activeSearchString; }
    // The options menu last opened, while it lives.
    KTOptionsMenu* optionsMenu() const { return _optionsMenu; }

    // Re-reads the active segment and regroups it (or re-applies the search).
    void fetchData();
    // Regroups the reminders; the completion runs once the rows are applied.
    void setReminderData(const KTReminderArray& reminders, std::function<void()> completion);
    // The container slides in from the right.
    void animateContentInWithAnimation(bool animated) override;
    // Widths and insets for the window size; row heights re-noted.
    void updateViewsForWindowResize() override;
    // Opens the search.
    void onLeftButtonPress() override;

    void viewDidLoad() override;
    void prepareViews() override;
    void setConstraints() override;
    void customizeViews() override;

    void didChangeSegment(KTSegmentControl& control) override;

    int numberOfRowsInTableView(platform::ui::TableView& tableView) override;
    platform::ui::TableCellView* viewForTableColumn(platform::ui::TableView& tableView,
                                                    platform::ui::TableColumn* column, int row) override;
    platform::ui::TableRowView* rowViewForRow(platform::ui::TableView& tableView, int row) override;
    double heightOfRow(platform::ui::TableView& tableView, int row) override;
    // A heading's is its height; a reminder's is its last measured height,
    // or that of a row of one-line texts.
    std::optional<double> estimatedHeightOfRow(platform::ui::TableView& tableView, int row) override;
    platform::ui::IndexSet selectionIndexesForProposedSelection(platform::ui::TableView& tableView,
                                                                const platform::ui::IndexSet& proposed) override;
    void tableViewSelectionIsChanging(platform::ui::TableView& tableView) override;
    void tableViewSelectionDidChange(platform::ui::TableView& tableView) override;

    // Drags of the due and undated reminders within the upcoming table. The
    // pasteboard carries the grabbed row and its reminder's identifier; a
    // drop whose row no longer holds that reminder is refused.
    bool writeRowsWithIndexes(platform::ui::TableView& tableView, const platform::ui::IndexSet& rows,
                              platform::ui::Pasteboard& pasteboard) override;
    platform::ui::DragOperation validateDrop(platform::ui::TableView& tableView,
                                             const platform::ui::DraggingSession& info, int proposedRow,
                                             platform::ui::DropOperation proposedDropOperation) override;
    bool acceptDrop(platform::ui::TableView& tableView, const platform::ui::DraggingSession& info, int row,
                    platform::ui::DropOperation dropOperation) override;

    // The selection display for n selected rows.
    void _updateUIForSelectionCount(int count);
    void _configureEditingToolbar();
    void onBulkComplete();
    void onBulkDelete();
    // A double click on a reminder asks for the editor with a copy of it.
    void tableDoubleClicked(platform::ui::TableView& tableView);
    // Whether the reminder may be dragged: undated or due, not a place.
    bool _canDragReminder(const std::shared_ptr<KTReminderObject>& reminder) const;
    // The last row of the first section when it holds the due and undated reminders, else 0.
    int _lastValidIndex() const;

    void didRequestOptionsForCell(KTTableViewCell& cell, KTButton& optionButton, QMouseEvent& event) override;
    void shouldCompleteWithReminder(const std::shared_ptr<KTReminderObject>& reminder, KTTableViewCell* cell) override;
    void shouldUndoCompleteWithReminder(const std::shared_ptr<KTReminderObject>& reminder,
                                        KTTableViewCell* cell) override;
    void shouldUndoSnoozeWithReminder(const std::shared_ptr<KTReminderObject>& reminder,
                                      KTTableViewCell* cell) override;
    void shouldShareWithReminder(const std::shared_ptr<KTReminderObject>& reminder, KTTableViewCell* cell) override;
    void shouldDeleteWithReminder(const std::shared_ptr<KTReminderObject>& reminder, KTTableViewCell* cell) override;
    void shouldCopyWithReminder(const std::shared_ptr<KTReminderObject>& reminder, KTTableViewCell* cell) override;

    void onSetIsSearchActive(bool active);
    void searchViewTextDidChange(KTSearchBar& bar, const QString& text) override;
    void searchViewDidCancel(KTSearchBar& bar) override;

    // Case and diacritics folded away, for matching.
    static QString foldedForSearch(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _addObservers();
    // Groups the reminders on the grouping queue, with their headings; with a
    // needle, only those whose folded title (at the same index) holds it.
    void _resetDataWithReminders(const KTReminderArray& reminders, std::function<void()> completion,
                                 std::optional<QString> needle = std::nullopt, std::vector<QString> foldedTitles = {});
    void _applyRows(const std::vector<KTListRow>& rows, const std::function<void()>& completion);
    void _reloadActiveTable();
    // The height of a row of one-line texts at the current window size, the estimate of rows not yet measured.
    void _updateRowEstimate();
    // The identifiers of the selected reminders, and the rows that hold them
    // selected again once the table shows new rows: a regroup keeps the selection.
    QSet<QString> _selectedReminderIDs() const;
    void _restoreSelection(const QSet<QString>& ids);
    void _showZeroStateIfNecessary();
    void _setTableViewPositionWithAnimation(bool animated);
    void _filterRemindersWithSearchString(const std::optional<QString>& text);
    void _animateSearchWithVisibility(bool visible);
    void _setSourceReminders(KTReminderArray reminders);
    void _removeFromSource(const std::shared_ptr<KTReminderObject>& reminder);
    KTReminderArray _selectedReminders() const;
    std::shared_ptr<KTReminderObject> _reminderAtRow(int row) const;
    // The row of the reminder with the identifier, -1 when none.
    int _rowOfReminder(const std::shared_ptr<KTReminderObject>& reminder) const;
    // Takes the reminder's row (and its heading when alone) out of the table.
    void _removeRowOfReminder(const std::shared_ptr<KTReminderObject>& reminder);
    void _bulkSort();
    QMarginsF _contentInsets(int selectedCount) const;
    void _configureTable(platform::ui::TableView& table);

    KTReminderManager& _manager;
    KTListTableType _tableViewType;
    std::unique_ptr<KTArrayDataSource> _remindersDataSource;
    KTReminderArray _sourceReminders;
    // The titles of the fetched list folded for the search, computed once per fetch.
    std::vector<QString> _foldedTitles;
    QPointer<KTSegmentControl> _segmentControl;
    QPointer<platform::ui::ScrollView> _upcomingScrollView;
    QPointer<platform::ui::ScrollView> _completedScrollView;
    QPointer<platform::ui::TableView> _upcomingTableView;
    QPointer<platform::ui::TableView> _completedTableView;
    QPointer<KTTextField> _upcomingZeroState;
    QPointer<KTTextField> _completedZeroState;
    QPointer<KTSearchBar> _searchBar;
    QPointer<KTView> _actionsBar;
    QPointer<KTButton> _bulkCompleteButton;
    QPointer<KTButton> _bulkDeleteButton;
    QPointer<KTOptionsMenu> _optionsMenu;
    bool _isSearchActive = false;
    std::optional<QString> _activeSearchString;
    // The row a press last grabbed in the upcoming table, for the drag it may start.
    int _grabbedRow = -1;
    double _sideInset = 0;
    platform::ui::RowHeightCache _heights;
    double _rowEstimate = 0;
    std::unique_ptr<platform::dispatch::SerialQueue> _groupingQueue;
    std::vector<platform::Registration> _observers;
};
