/*
 * Runs the reminder list screen: two tables side by side, upcoming and completed, that share a
 * single row list. A fetch fills the source reminders and their folded titles; these are filtered
 * and grouped into rows on a serial queue, and the rows return to the main thread, where they
 * replace the old ones and the active table reloads. Segment changes, searches and store
 * notifications go through that path. Drags and some row actions also edit the row list directly,
 * so the table answers before the store is read again. The selected segment decides which table is
 * active and which fetch runs.
 */
#include "list/KTListViewController.h"

#include "list/KTOptionsMenu.h"
#include "list/KTSearchBar.h"
#include "list/KTTableHeaderCell.h"
#include "list/KTTableRowView.h"
#include "list/KTTableViewCell.h"
#include "model/KTDataModelNotifications.h"
#include "model/KTDispatch.h"
#include "platform/calendar/Calendar.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/SerialQueue.h"
#include "platform/core/TextFormat.h"
#include "platform/strings/Localized.h"
#include "platform/ui/animation/AnimationContext.h"
#include "platform/ui/image/Image.h"
#include "platform/ui/pasteboard/Pasteboard.h"
#include "platform/ui/scroll/ScrollView.h"
#include "platform/ui/table/TableColumn.h"
#include "platform/ui/table/TableView.h"
#include "platform/ui/view/ViewAnimator.h"
#include "service/KTCloudKitManaging.h"
#include "service/KTDateStrings.h"
#include "service/KTReminderHelper.h"
#include "service/KTReminderManager.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTHelpers.h"
#include "toolkit/KTScreenNotifications.h"
#include "toolkit/KTScroller.h"
#include "toolkit/KTSearchTextField.h"
#include "toolkit/KTSegmentControl.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTView.h"

#include <QIcon>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

using platform::ui::AnimationContext;
using platform::ui::Attribute;
using platform::ui::IndexSet;
using platform::ui::TableView;

constexpr double kToolbarHeight = 84;
constexpr double kToolbarWidthShare = 0.86;
constexpr double kToolbarItemsRaise = -10;
constexpr double kSearchButtonGap = -14;
constexpr double kSearchButtonPlacementPriority = 750;
constexpr double kSegmentHeight = 40;
constexpr double kSearchBarHeight = 24;
constexpr double kSearchBarHiddenOffset = -15;
constexpr double kZeroStateRaise = -25;
constexpr double kZeroStateFontSize = 16;
constexpr double kLowCompressionResistance = 250;
constexpr double kActionsBarHeight = 50;
constexpr double kBulkButtonSide = 48;
constexpr double kBulkCompleteOffset = -48;
constexpr double kBulkDeleteStartingOffset = 30;
constexpr double kBulkDeleteUpcomingOffset = 24;
constexpr double kToolbarGap = 80;
// The same share as a reminder row's in KTListGeometry, which gives the segments and the search
// bar the width of the rows.
constexpr double kContentShare = 0.86;
constexpr double kBottomInset = 20;
// The plain inset of 20 plus the 50 of the actions bar, so that the last row can be scrolled clear
// of it.
constexpr double kBottomInsetWithBar = 70;
constexpr double kAnimationDuration = 0.2;
constexpr int kSearchButtonSide = 24;

const QString kColumnIdentifier = QStringLiteral("column1");
const QString kActionsBarColor = QStringLiteral("#655b7e");
// Written by writeRowsWithIndexes and read back by movedRow; the pair lets a drop check that the
// row still holds the reminder the drag began with.
const QString kMovedRowKey = QStringLiteral("row");
const QString kMovedReminderKey = QStringLiteral("reminderID");

bool isHeading(const KTListRow& row)
{
    return std::holds_alternative<QString>(row);
}

QIcon iconNamed(const QString& name, int side)
{
    return QIcon(QPixmap::fromImage(platform::ui::Image::named(name).rendered(QSizeF(side, side), 2)));
}

QString headingFor(const KTListGrouping::Section& section)
{
    switch (section.kind) {
    case KTListGrouping::Kind::Default:
        return platform::Localized(QStringLiteral("List_Default_Section_Title"));
    case KTListGrouping::Kind::Location:
        return platform::Localized(QStringLiteral("List_Location_Section_Title"));
    case KTListGrouping::Kind::Day:
        return KTDateStrings::weekdayStringWithRelativeIfAppropriate(section.date);
    case KTListGrouping::Kind::Month:
    case KTListGrouping::Kind::Completed:
        return KTDateStrings::monthString(section.date);
    }
    return QString();
}

IndexSet allRows(const TableView& table)
{
    IndexSet rows;
    for (int row = 0; row < table.numberOfRows(); ++row) {
        rows.insert(row);
    }
    return rows;
}

} // namespace

KTListViewController::KTListViewController(KTListTableType type)
    : KTListViewController(type, KTReminderManager::sharedInstance())
{
}

KTListViewController::KTListViewController(KTListTableType type, KTReminderManager& manager)
    : _manager(manager)
    , _tableViewType(type)
    , _groupingQueue(std::make_unique<platform::dispatch::SerialQueue>())
{
    // The observers are live from here on, before any view exists, which is why fetchData and
    // onLeftButtonPress both check that the screen is ready.
    _addObservers();
}

KTListViewController::~KTListViewController()
{
    // Goes first so that no further notification starts a handler on a controller being torn down.
    _observers.clear();
    // The tables were given this object as data source and delegate and need not be gone yet, so
    // the ties are cut before the members they would ask for disappear. Both pointers are null
    // when the views were never prepared.
    for (TableView* table : {_upcomingTableView.data(), _completedTableView.data()}) {
        if (table) {
            table->setDataSource(nullptr);
            table->setDelegate(nullptr);
        }
    }
    // Groupings still queued finish here; their results find the screen gone.
    _groupingQueue.reset();
}

void KTListViewController::_addObservers()
{
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // Wraps a member function as a notification handler. A notification may be posted on another
    // thread, so the call is moved to the main thread, and the guarded pointer is tested there,
    // just before the call, rather than when the notification arrives.
    const auto onMain = [self = QPointer<KTListViewController>(this)](void (KTListViewController::*handler)()) {
        return [self, handler](const platform::Notification&) {
            KTRunOnMainThread([self, handler] {
                if (self) {
                    ((*self).*handler)();
                }
            });
        };
    };
    _observers.push_back(
        center.addObserver(KTListViewShouldSearchNotification, onMain(&KTListViewController::onLeftButtonPress)));
    _observers.push_back(
        center.addObserver(KTiCloudSyncFinishedNotification, onMain(&KTListViewController::fetchData)));
    _observers.push_back(center.addObserver(KTDatabaseDeDupedNotification, onMain(&KTListViewController::fetchData)));
}

const std::vector<KTListRow>& KTListViewController::rows() const
{
    // A shared empty list stands in until viewDidLoad creates the data source, so callers get a
    // valid reference without a null check.
    static const std::vector<KTListRow> none;
    return _remindersDataSource ? _remindersDataSource->reminders() : none;
}

TableView* KTListViewController::_activeTableView() const
{
    return _tableViewType != KTListTableTypeUpcoming ? _completedTableView : _upcomingTableView;
}

// View building.

void KTListViewController::viewDidLoad()
{
    KTBaseViewController::viewDidLoad();
    // Empty until the list tab opens: the shell fetches then, so a start
    // does not read the whole store for a hidden list before the first card.
    _remindersDataSource = std::make_unique<KTArrayDataSource>();
    // Reads the segment control and a constraint of the scroll view, so prepareViews and
    // setConstraints must have run by now.
    _setTableViewPositionWithAnimation(false);
}

void KTListViewController::_configureTable(TableView& table)
{
    table.setDataSource(this);
    table.setDelegate(this);
    table.addTableColumn(std::make_unique<platform::ui::TableColumn>(kColumnIdentifier));
    table.setSelectionHighlightStyle(platform::ui::SelectionHighlightStyle::None);
    table.setAllowsMultipleSelection(true);
    table.registerViewFactory(KTTableViewCell::kIdentifier, [] { return new KTTableViewCell; });
    table.registerViewFactory(KTTableHeaderCell::kIdentifier, [] { return new KTTableHeaderCell; });
    table.registerViewFactory(KTTableRowView::kIdentifier, [] { return new KTTableRowView; });
    table.setDoubleAction([this](TableView& clicked) { tableDoubleClicked(clicked); });
    // Lets eventFilter see the presses on the table, which is how the row a drag begins on becomes
    // known.
    table.installEventFilter(this);
}

void KTListViewController::prepareViews()
{
    KTBaseViewController::prepareViews();
    KTGradientView& content = *container();

    const auto makeScrollView = [&content]() {
        auto* scrollView = new platform::ui::ScrollView;
        scrollView->setVerticalScroller(new KTScroller);
        scrollView->setHasVerticalScroller(true);
        scrollView->setAutohidesScrollers(true);
        content.addSubview(*scrollView);
        return scrollView;
    };
    _upcomingScrollView = makeScrollView();
    _completedScrollView = makeScrollView();
    _upcomingTableView = new TableView;
    _completedTableView = new TableView;
    _configureTable(*_upcomingTableView);
    _configureTable(*_completedTableView);
    _upcomingTableView->registerForDraggedTypes({KTMovedRowsType});
    _upcomingScrollView->setDocumentView(_upcomingTableView);
    _completedScrollView->setDocumentView(_completedTableView);

    const auto makeZeroState = [&content]() {
        auto* label = new KTTextField;
        label->setFont(KTFont::appFontOfSize(kZeroStateFontSize, KTFontWeightRegular));
        KTColor::setTextColor(*label, Qt::white);
        label->setText(platform::Localized(QStringLiteral("List_Zero_State")));
        label->setHidden(true);
        content.addSubview(*label);
        return label;
    };
    _upcomingZeroState = makeZeroState();
    _completedZeroState = makeZeroState();

    _actionsBar = new KTView;
    _actionsBar->setBackgroundColor(KTColor::colorFromHexString(kActionsBarColor));
    content.addSubview(*_actionsBar);
    const auto makeBulkButton = [this](const QString& image, const QString& tooltip,
                                       void (KTListViewController::*action)()) {
        auto* button = new KTButton;
        button->setFlat(true);
        button->setIcon(iconNamed(image, static_cast<int>(kBulkButtonSide)));
        button->setIconSize(QSize(static_cast<int>(kBulkButtonSide), static_cast<int>(kBulkButtonSide)));
        button->setToolTip(platform::Localized(tooltip));
        connect(button, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
        _actionsBar->addSubview(*button);
        return button;
    };
    _bulkCompleteButton = makeBulkButton(QStringLiteral("toolbar_completeIcon"), QStringLiteral("Complete_Action"),
                                         &KTListViewController::onBulkComplete);
    _bulkDeleteButton = makeBulkButton(QStringLiteral("toolbar_deleteIcon"), QStringLiteral("Delete_Action"),
                                       &KTListViewController::onBulkDelete);

    _segmentControl = new KTSegmentControl;
    _segmentControl->setDelegate(this);
    _segmentControl->onSetSelectedSegment(_tableViewType == KTListTableTypeUpcoming ? 0 : 1);
    toolbar()->addSubview(*_segmentControl);

    _searchBar = new KTSearchBar;
    _searchBar->setHidden(true);
    _searchBar->setAlpha(0);
    _searchBar->setDelegate(this);
    toolbar()->addSubview(*_searchBar);
}

void KTListViewController::setConstraints()
{
    KTBaseViewController::setConstraints();
    KTView& root = *view();
    KTGradientView& content = *container();
    KTView& bar = *toolbar();
    KTView& rule = *toolbarBorder();
    platform::ui::View& title = platform::ui::View::of(*controllerTitle());

    bar.topConstraint()->setConstant(0);
    bar.heightConstraint()->setConstant(kToolbarHeight);
    // The base class's width is switched off before its replacement is pinned, or the two widths
    // would contradict each other.
    bar.widthConstraint()->setActive(false);
    bar.setWidthConstraint(bar.pin(Attribute::Width, root, 0, kToolbarWidthShare));
    title.centerYConstraint()->setConstant(kToolbarItemsRaise);
    leftButton()->centerYConstraint()->setConstant(kToolbarItemsRaise);
    leftButton()->leadingConstraint()->setActive(false);
    rule.widthConstraint()->setActive(false);
    rule.pin(Attribute::Width, bar);

    KTSegmentControl& segments = *_segmentControl;
    segments.pin(Attribute::CenterX, rule);
    segments.pin(Attribute::Bottom, bar);
    segments.pinHeight(kSegmentHeight);
    // The width of 1 is a placeholder, as is the search bar's below: updateViewsForWindowResize
    // sets the real one once the window's size is known.
    segments.setWidthConstraint(segments.pinWidth(1));
    // Beside the segments where the toolbar has room, else at the toolbar's edge, never clipped by it.
    const platform::ui::ConstraintPtr besideSegments =
        leftButton()->leadingAnchor() == segments.leadingAnchor() + kSearchButtonGap;
    besideSegments->setPriority(kSearchButtonPlacementPriority);
    besideSegments->setActive(true);
    leftButton()->setLeadingConstraint(besideSegments);
    (leftButton()->leadingAnchor() >= bar.leadingAnchor())->setActive(true);

    KTSearchBar& search = *_searchBar;
    search.setCenterXConstraint(search.pin(Attribute::CenterX, rule, kSearchBarHiddenOffset));
    search.pin(Attribute::CenterY, title);
    search.pinHeight(kSearchBarHeight);
    search.setWidthConstraint(search.pinWidth(1));

    platform::ui::ScrollView& upcoming = *_upcomingScrollView;
    platform::ui::ScrollView& completed = *_completedScrollView;
    for (platform::ui::ScrollView* scroll : {&upcoming, &completed}) {
        scroll->pin(Attribute::Width, root);
        (scroll->topAnchor() == bar.bottomAnchor())->setActive(true);
        scroll->pin(Attribute::Bottom, root);
    }
    // This one constraint places both tables, since the completed scroll view starts where the
    // upcoming one ends. With a view 800 wide, a constant of 0 shows upcoming, and -800 moves it
    // out to the left and completed into its place.
    upcoming.setCenterXConstraint(upcoming.pin(Attribute::CenterX, content));
    (completed.leadingAnchor() == upcoming.trailingAnchor())->setActive(true);

    for (auto [label, scroll] :
         {std::pair{_upcomingZeroState.data(), &upcoming}, std::pair{_completedZeroState.data(), &completed}}) {
        label->pin(Attribute::CenterX, *scroll);
        label->pin(Attribute::CenterY, *scroll, kZeroStateRaise);
    }

    KTView& actions = *_actionsBar;
    actions.pin(Attribute::Width, root);
    actions.pinHeight(kActionsBarHeight);
    actions.pin(Attribute::CenterX, content);
    // Starts a full bar height below the content's bottom edge, out of sight;
    // _updateUIForSelectionCount brings the constant to 0.
    actions.setBottomConstraint(actions.pin(Attribute::Bottom, content, kActionsBarHeight));
    _bulkCompleteButton->pinSize({kBulkButtonSide, kBulkButtonSide});
    _bulkCompleteButton->pin(Attribute::CenterY, actions);
    _bulkCompleteButton->pin(Attribute::CenterX, actions, kBulkCompleteOffset);
    _bulkDeleteButton->pinSize({kBulkButtonSide, kBulkButtonSide});
    _bulkDeleteButton->pin(Attribute::CenterY, actions);
    _bulkDeleteButton->setCenterXConstraint(
        _bulkDeleteButton->pin(Attribute::CenterX, actions, kBulkDeleteStartingOffset));

    for (platform::ui::View* low :
         {static_cast<platform::ui::View*>(&upcoming), static_cast<platform::ui::View*>(&completed),
          static_cast<platform::ui::View*>(_upcomingTableView.data())}) {
        low->setContentCompressionResistancePriority(kLowCompressionResistance, Qt::Horizontal);
        low->setContentCompressionResistancePriority(kLowCompressionResistance, Qt::Vertical);
    }
}

void KTListViewController::customizeViews()
{
    KTButton& search = *leftButton();
    search.setIcon(iconNamed(QStringLiteral("searchButtonIcon"), kSearchButtonSide));
    search.setIconSize(QSize(kSearchButtonSide, kSearchButtonSide));
    search.setToolTip(platform::Localized(QStringLiteral("Action_Search")));
    search.setAccessibleName(platform::Localized(QStringLiteral("Action_Search")));
    rightButton()->setHidden(true);
    controllerTitle()->setText(platform::Localized(QStringLiteral("List_Controller_Title")));
    toolbarBorder()->setHidden(false);

    // Keyboard order: search, the two segments, then the table; _setTableViewPositionWithAnimation
    // puts the completed table last when that one slides in.
    QWidget::setTabOrder(leftButton(), &_segmentControl->leftButton());
    QWidget::setTabOrder(&_segmentControl->leftButton(), &_segmentControl->rightButton());
    QWidget::setTabOrder(&_segmentControl->rightButton(), _upcomingTableView);
}

// Fetching and grouping.

void KTListViewController::fetchData()
{
    if (!_remindersDataSource) {
        return;
    }
    KTReminderArray fetched = _tableViewType != KTListTableTypeUpcoming ? _manager.fetchAllCompletedReminders()
                                                                        : _manager.fetchAllIncompleteReminders();
    _setSourceReminders(fetched);
    // A fetch during a search must not bring back the reminders the search hid, so the stored text
    // is applied again to the new source list.
    if (_isSearchActive) {
        _filterRemindersWithSearchString(_activeSearchString);
        return;
    }
    setReminderData(fetched, [this] { _reloadActiveTable(); });
}

void KTListViewController::_setSourceReminders(KTReminderArray reminders)
{
    _sourceReminders = std::move(reminders);
    // _foldedTitles runs parallel to _sourceReminders, index for index, and is rebuilt with it.
    // Folding here once per fetch spares every keystroke the work. A reminder without a title
    // still gets an entry, so that the indexes stay aligned.
    _foldedTitles.clear();
    _foldedTitles.reserve(_sourceReminders.size());
    for (const auto& reminder : _sourceReminders) {
        _foldedTitles.push_back(foldedForSearch(reminder->title().value_or(QString())));
    }
}

void KTListViewController::_removeFromSource(const std::shared_ptr<KTReminderObject>& reminder)
{
    const std::optional<QString> id = reminder->reminderID();
    // Walks backwards so that an erase does not shift entries still to be visited: for three
    // entries the body sees 2, 1 and 0. The walk goes on after a match, because the same reminder
    // can be present as another object with the same identifier. Both lists lose the same index
    // and stay parallel.
    for (std::size_t index = _sourceReminders.size(); index-- > 0;) {
        const auto& candidate = _sourceReminders[index];
        if (candidate == reminder || (id && candidate->reminderID() == id)) {
            _sourceReminders.erase(_sourceReminders.begin() + static_cast<std::ptrdiff_t>(index));
            _foldedTitles.erase(_foldedTitles.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
}

void KTListViewController::setReminderData(const KTReminderArray& reminders, std::function<void()> completion)
{
    _resetDataWithReminders(reminders, std::move(completion));
}

void KTListViewController::_resetDataWithReminders(const KTReminderArray& reminders, std::function<void()> completion,
                                                   std::optional<QString> needle, std::vector<QString> foldedTitles)
{
    // The rows stay as they are until the new ones replace them in one step.
    const bool completed = _tableViewType == KTListTableTypeCompleted;
    // Time, week's end and calendar are fixed here, once, so that a grouping which waits in the
    // queue still judges each reminder by the same instant.
    const KTDate now = KTDate::now();
    const KTDate oneWeek = KTDateStrings::oneWeekFromToday();
    const platform::Calendar calendar = platform::Calendar::current();
    // The lambda owns copies of the reminder list and the titles, so the main thread may replace
    // its own while the queue works. Because the queue is serial, groupings run in the order they
    // were asked for, and after quick typing the last text is grouped last. The controller's
    // pointer is only passed through here and is tested on the main thread.
    _groupingQueue->async([self = QPointer<KTListViewController>(this), reminders, needle = std::move(needle),
                           titles = std::move(foldedTitles), completed, now, oneWeek, calendar,
                           completion = std::move(completion)] {
        KTReminderArray matches;
        // No needle means no filter. With one, the title and the reminder of the same index belong
        // together; the second bound covers a title list that is shorter.
        if (needle) {
            for (std::size_t index = 0; index < reminders.size() && index < titles.size(); ++index) {
                if (titles[index].contains(*needle)) {
                    matches.push_back(reminders[index]);
                }
            }
        }
        const KTReminderArray& grouped = needle ? matches : reminders;
        const auto sections = completed ? KTListGrouping::completedSections(grouped, calendar)
                                        : KTListGrouping::upcomingSections(grouped, now, oneWeek, calendar);
        std::vector<KTListRow> rows;
        for (const KTListGrouping::Section& section : sections) {
            // The heading goes in just before its reminders, giving the flat form the table needs:
            // two sections of two and one reminders become five rows, with headings at 0 and 3.
            rows.emplace_back(headingFor(section));
            rows.insert(rows.end(), section.reminders.begin(), section.reminders.end());
        }
        KTRunOnMainThread([self, rows = std::move(rows), completion] {
            if (self) {
                self->_applyRows(rows, completion);
            }
        });
    });
}

void KTListViewController::_applyRows(const std::vector<KTListRow>& rows, const std::function<void()>& completion)
{
    // The order matters. The selection is read while the table's row numbers still match the old
    // rows; then the rows are replaced, the completion reloads the table, and only after that can
    // identifiers be turned back into row numbers.
    const QSet<QString> selected = _selectedReminderIDs();
    _remindersDataSource->onSetReminders(rows);
    _showZeroStateIfNecessary();
    if (completion) {
        completion();
    }
    _restoreSelection(selected);
}

QSet<QString> KTListViewController::_selectedReminderIDs() const
{
    QSet<QString> ids;
    for (const auto& reminder : _selectedReminders()) {
        if (const std::optional<QString> id = reminder->reminderID()) {
            ids.insert(*id);
        }
    }
    return ids;
}

void KTListViewController::_restoreSelection(const QSet<QString>& ids)
{
    TableView* table = _activeTableView();
    const std::vector<KTListRow>& current = rows();
    // Only a table showing the new rows can take the selection by row.
    if (!table || table->numberOfRows() != static_cast<int>(current.size())) {
        return;
    }
    // Selected reminders that are no longer listed are simply not found, so they leave the
    // selection; with none left the empty set clears it.
    IndexSet keep;
    for (std::size_t row = 0; row < current.size() && !ids.isEmpty(); ++row) {
        if (const auto* reminder = std::get_if<std::shared_ptr<KTReminderObject>>(&current[row])) {
            if (const std::optional<QString> id = (*reminder)->reminderID(); id && ids.contains(*id)) {
                keep.insert(static_cast<int>(row));
            }
        }
    }
    if (keep != table->selectedRowIndexes()) {
        table->selectRowIndexes(keep, false);
    }
}

void KTListViewController::_reloadActiveTable()
{
    if (TableView* table = _activeTableView()) {
        _updateRowEstimate();
        table->reloadData();
    }
}

void KTListViewController::_updateRowEstimate()
{
    // A one-line title and subtitle give the height of a plain row. estimatedHeightOfRow hands it
    // out for reminders not measured yet, so it is refreshed before a reload and when the window's
    // size changes.
    const QString line = QStringLiteral("X");
    _rowEstimate = KTTableViewCell::sizeWithTexts(line, line, false);
}

void KTListViewController::_showZeroStateIfNecessary()
{
    const bool empty = rows().empty();
    // Both labels are switched together as the tables share one row list; each is centred on its
    // own scroll view and slides along with it.
    _upcomingZeroState->setHidden(!empty);
    _completedZeroState->setHidden(!empty);
}

// Table data source and delegate.

std::shared_ptr<KTReminderObject> KTListViewController::_reminderAtRow(int row) const
{
    const std::vector<KTListRow>& current = rows();
    // Null stands for a row out of range as well as for a heading, so callers can pass -1 or a row
    // past the end and need one test only.
    if (row < 0 || row >= static_cast<int>(current.size())) {
        return nullptr;
    }
    const auto* reminder = std::get_if<std::shared_ptr<KTReminderObject>>(&current[static_cast<std::size_t>(row)]);
    return reminder ? *reminder : nullptr;
}

int KTListViewController::numberOfRowsInTableView(TableView&)
{
    // The count does not depend on the table asking, since both read the one row list; only the
    // active one is reloaded when the list changes.
    return static_cast<int>(rows().size());
}

platform::ui::TableCellView* KTListViewController::viewForTableColumn(TableView& tableView, platform::ui::TableColumn*,
                                                                      int row)
{
    const std::vector<KTListRow>& current = rows();
    if (row < 0 || row >= static_cast<int>(current.size())) {
        return nullptr;
    }
    const KTListRow& entry = current[static_cast<std::size_t>(row)];
    if (const auto* heading = std::get_if<QString>(&entry)) {
        auto* cell = dynamic_cast<KTTableHeaderCell*>(tableView.makeView(KTTableHeaderCell::kIdentifier));
        if (cell) {
            cell->setHeading(*heading);
        }
        return cell;
    }
    const auto& reminder = std::get<std::shared_ptr<KTReminderObject>>(entry);
    auto* cell = dynamic_cast<KTTableViewCell*>(tableView.makeView(KTTableViewCell::kIdentifier));
    if (cell) {
        cell->onSetReminder(reminder);
        // Dragging is allowed only where a drop can lead somewhere: in the upcoming table, for the
        // undated and overdue reminders of the card stack.
        cell->setCanDrag(_tableViewType == KTListTableTypeUpcoming && _canDragReminder(reminder));
        cell->setDelegate(this);
    }
    return cell;
}

platform::ui::TableRowView* KTListViewController::rowViewForRow(TableView& tableView, int row)
{
    auto* rowView = dynamic_cast<KTTableRowView*>(tableView.makeView(KTTableRowView::kIdentifier));
    if (rowView) {
        rowView->setRow(row);
    }
    return rowView;
}

double KTListViewController::heightOfRow(TableView& tableView, int row)
{
    const std::vector<KTListRow>& current = rows();
    if (row < 0 || row >= static_cast<int>(current.size())) {
        return tableView.rowHeight();
    }
    const KTListRow& entry = current[static_cast<std::size_t>(row)];
    if (isHeading(entry)) {
        return row == 0 ? kFirstHeadingHeight : kHeadingHeight;
    }
    const auto& reminder = std::get<std::shared_ptr<KTReminderObject>>(entry);
    const KTReminderFields fields = reminder->snapshot();
    // A completed reminder is not laid out as snoozed, even if its snooze fields are still set.
    const bool snoozed = KTReminderObject::isSnoozedOf(fields) && !fields.completed_date;
    const QString title = fields.title.value_or(QString());
    const QString subtitle = KTReminderHelper::subtitleStringForReminder(reminder);
    // The height is remembered per reminder, texts, list width and font, so a change in any of
    // them measures again. The separator keeps the texts apart: without it a title "ab" with
    // subtitle "c" would share a key with "a" and "bc". A snoozed row gets a mark of its own,
    // because sizeWithTexts takes the snooze into account as well.
    platform::ui::RowHeightCache::Key key{
        reminder.get(), title + QChar(0x1f) + subtitle + (snoozed ? QStringLiteral("\x1fs") : QString()),
        KTHelpers::widthForListContainer(), KTTableViewCell::titleFont().key()};
    return _heights.height(key, [&] { return KTTableViewCell::sizeWithTexts(title, subtitle, snoozed); });
}

std::optional<double> KTListViewController::estimatedHeightOfRow(TableView&, int row)
{
    const std::vector<KTListRow>& current = rows();
    if (row < 0 || row >= static_cast<int>(current.size())) {
        return std::nullopt;
    }
    const auto* reminder = std::get_if<std::shared_ptr<KTReminderObject>>(&current[static_cast<std::size_t>(row)]);
    if (!reminder) {
        return row == 0 ? kFirstHeadingHeight : kHeadingHeight;
    }
    // Prefers the height last measured for this reminder, though its texts or the width may have
    // changed since; being an estimate it may be off, and heightOfRow gives the exact value.
    return _heights.latestHeight(reminder->get()).value_or(_rowEstimate);
}

IndexSet KTListViewController::selectionIndexesForProposedSelection(TableView&, const IndexSet& proposed)
{
    IndexSet allowed;
    for (int row : proposed) {
        // Headings are left out, so selecting a range across sections picks up only reminders and
        // the selection count equals the number of reminders.
        if (_reminderAtRow(row)) {
            allowed.insert(row);
        }
    }
    return allowed;
}

void KTListViewController::tableViewSelectionIsChanging(TableView& tableView)
{
    _updateUIForSelectionCount(tableView.numberOfSelectedRows());
}

void KTListViewController::tableViewSelectionDidChange(TableView& tableView)
{
    _updateUIForSelectionCount(tableView.numberOfSelectedRows());
}

// Segments, layout and the slide-in.

void KTListViewController::didChangeSegment(KTSegmentControl& control)
{
    // Set before anything else, since fetchData and _activeTableView go by this type. The
    // selections are cleared before the fetch so that _applyRows finds none to carry over.
    _tableViewType = control.selectedSegment() != 0 ? KTListTableTypeCompleted : KTListTableTypeUpcoming;
    _upcomingScrollView->setAccessibilityEnabled(_tableViewType == KTListTableTypeUpcoming);
    _completedScrollView->setAccessibilityEnabled(_tableViewType == KTListTableTypeCompleted);
    _upcomingTableView->deselectAll();
    _completedTableView->deselectAll();
    fetchData();
    _setTableViewPositionWithAnimation(true);
}

void KTListViewController::_setTableViewPositionWithAnimation(bool animated)
{
    const bool upcoming = _segmentControl->selectedSegment() == 0;
    // The scroll views are as wide as the view; their own frames may still be those of the last layout.
    const double target = upcoming ? 0 : -view()->frame().width();
    const platform::ui::ConstraintPtr centre = _upcomingScrollView->centerXConstraint();
    if (centre->constant() == target) {
        return;
    }
    // Settles pending layout changes first, so that only the slide is animated and not whatever
    // else was waiting.
    view()->layoutSubtreeIfNeeded();
    AnimationContext::runAnimationGroup(
        [this, centre, target, upcoming, animated](AnimationContext& context) {
            context.setDuration(animated ? kAnimationDuration : 0);
            centre->setConstant(target);
            view()->layoutSubtreeIfNeeded();
            _upcomingTableView->animator().setAlpha(upcoming ? 1 : 0);
            _completedTableView->animator().setAlpha(upcoming ? 0 : 1);
        },
        [self = QPointer<KTListViewController>(this)] {
            if (self) {
                self->_configureEditingToolbar();
            }
        });
    TableView* shown = upcoming ? _upcomingTableView.data() : _completedTableView.data();
    QWidget::setTabOrder(&_segmentControl->rightButton(), shown);
    if (platform::ui::ScrollView* scroll = upcoming ? _upcomingScrollView.data() : _completedScrollView.data()) {
        scroll->scrollPoint(QPointF(0, 0));
    }
}

QMarginsF KTListViewController::_contentInsets(int selectedCount) const
{
    // Two selected rows are the point at which the actions bar appears, so the bottom inset and
    // _updateUIForSelectionCount must use the same limit.
    return QMarginsF(_sideInset, 0, _sideInset, selectedCount >= 2 ? kBottomInsetWithBar : kBottomInset);
}

void KTListViewController::updateViewsForWindowResize()
{
    const QSizeF window = KTHelpers::windowSize();
    if (window.width() <= 0 || window.height() <= 0 || !isViewLoaded()) {
        return;
    }
    if (TableView* table = _activeTableView(); table && table->numberOfRows() > 0) {
        _updateRowEstimate();
        // Row heights depend on the container width, so a resize can put all of them out of date.
        // Duration 0 keeps the rows from sliding while the window is dragged.
        AnimationContext::runAnimationGroup([table](AnimationContext& context) {
            context.setDuration(0);
            table->noteHeightOfRowsWithIndexesChanged(allRows(*table));
        });
    }
    const double offset = _segmentControl->selectedSegment() == 0 ? 0 : -view()->frame().width();
    const double containerWidth = KTHelpers::widthForListContainer();
    // Half of what the window leaves beside the list: for a window of 800 and a container of 500,
    // (800 - 80 - 500) / 2 = 110 on each side.
    _sideInset = std::ceil((window.width() - kToolbarGap - containerWidth) / 2);
    const double contentWidth = std::ceil(kContentShare * containerWidth);
    const int selected = _activeTableView() ? _activeTableView()->numberOfSelectedRows() : 0;
    _searchBar->widthConstraint()->setConstant(contentWidth);
    _segmentControl->widthConstraint()->setConstant(contentWidth);
    for (TableView* table : {_upcomingTableView.data(), _completedTableView.data()}) {
        table->tableColumnWithIdentifier(kColumnIdentifier)->setWidth(containerWidth);
    }
    // Set without animation: the completed table's offset is a whole view width, so it has to
    // follow each resize or part of the upcoming table would show at the edge.
    _upcomingScrollView->centerXConstraint()->setConstant(offset);
    for (platform::ui::ScrollView* scroll : {_upcomingScrollView.data(), _completedScrollView.data()}) {
        scroll->setContentInsets(_contentInsets(selected));
        // The negative values cancel the content's side insets for the scroller, which so stays at
        // the edge of the view rather than beside the rows.
        scroll->setScrollerInsets(QMarginsF(-_sideInset, 0, -_sideInset, 0));
    }
    view()->layoutSubtreeIfNeeded();
}

void KTListViewController::animateContentInWithAnimation(bool animated)
{
    const platform::ui::ConstraintPtr centre = container()->centerXConstraint();
    // Placed one view width to the side and laid out there first; otherwise the animation would
    // have no starting point to slide in from.
    centre->setConstant(view()->frame().width());
    view()->layoutSubtreeIfNeeded();
    AnimationContext::runAnimationGroup([this, centre, animated](AnimationContext& context) {
        context.setDuration(animated ? kAnimationDuration : 0);
        centre->setConstant(0);
        view()->layoutSubtreeIfNeeded();
    });
}

// Selection and bulk actions.

void KTListViewController::_updateUIForSelectionCount(int count)
{
    controllerTitle()->setText(
        count < 2 ? platform::Localized(QStringLiteral("List_Controller_Title"))
                  : platform::formatText(platform::Localized(QStringLiteral("List_Controller_Selection_Title")),
                                         static_cast<unsigned long>(count)));
    for (platform::ui::ScrollView* scroll : {_upcomingScrollView.data(), _completedScrollView.data()}) {
        scroll->setContentInsets(_contentInsets(count));
    }
    const platform::ui::ConstraintPtr bottom = _actionsBar->bottomConstraint();
    const double target = count < 2 ? kActionsBarHeight : 0;
    // Going from two to three selected rows leaves the target at 0 and returns here; only crossing
    // between one and two starts the animation.
    if (bottom->constant() == target) {
        return;
    }
    AnimationContext::runAnimationGroup([this, bottom, target](AnimationContext& context) {
        context.setDuration(kAnimationDuration);
        bottom->setConstant(target);
        view()->layoutSubtreeIfNeeded();
    });
}

void KTListViewController::_configureEditingToolbar()
{
    const bool completed = _tableViewType == KTListTableTypeCompleted;
    // Completed reminders cannot be completed again, so only delete remains and moves to the
    // middle of the bar; for upcoming ones it sits beside the complete button.
    _bulkCompleteButton->setHidden(completed);
    _bulkDeleteButton->centerXConstraint()->setConstant(completed ? 0 : kBulkDeleteUpcomingOffset);
}

KTReminderArray KTListViewController::_selectedReminders() const
{
    KTReminderArray selected;
    if (TableView* table = _activeTableView()) {
        for (int row : table->selectedRowIndexes()) {
            if (auto reminder = _reminderAtRow(row)) {
                selected.push_back(std::move(reminder));
            }
        }
    }
    return selected;
}

void KTListViewController::onBulkComplete()
{
    const KTReminderArray selected = _selectedReminders();
    if (selected.empty()) {
        return;
    }
    for (const auto& reminder : selected) {
        _removeFromSource(reminder);
    }
    for (const auto& reminder : selected) {
        _manager.completeReminder(reminder, nullptr);
    }
    _activeTableView()->deselectAll();
    _updateUIForSelectionCount(0);
    fetchData();
    platform::NotificationCenter::defaultCenter().post(KTListViewUpdatedNotification);
}

void KTListViewController::onBulkDelete()
{
    const KTReminderArray selected = _selectedReminders();
    if (selected.empty()) {
        return;
    }
    // The fetch waits until the deletion reports back. Until then a search still filters
    // _sourceReminders, so the reminders are taken out now to keep them from turning up in its
    // results.
    for (const auto& reminder : selected) {
        _removeFromSource(reminder);
    }
    _manager.bulkDeleteReminders(selected, true, [self = QPointer<KTListViewController>(this)] {
        KTRunOnMainThread([self] {
            if (self) {
                self->_activeTableView()->deselectAll();
                self->_updateUIForSelectionCount(0);
                self->fetchData();
            }
        });
    });
    platform::NotificationCenter::defaultCenter().post(KTListViewUpdatedNotification);
}

void KTListViewController::tableDoubleClicked(TableView& tableView)
{
    // A double click on a heading or outside the rows yields null and does nothing. A copy of the
    // reminder goes out, not the listed object itself.
    if (auto reminder = _reminderAtRow(tableView.clickedRow())) {
        platform::NotificationCenter::defaultCenter().post(KTEditControllerRequestedNotification, reminder->copy());
    }
}

// Reordering.

bool KTListViewController::_canDragReminder(const std::shared_ptr<KTReminderObject>& reminder) const
{
    if (!reminder) {
        return false;
    }
    const KTReminderFields fields = reminder->snapshot();
    // The same rule KTListGrouping uses for its places section, so the rows that can be dragged
    // are the undated and overdue ones of the card stack.
    const bool place = fields.locationLatitude != 0.0 && fields.locationLongitude != 0.0;
    return !place && (!fields.fire_date || *fields.fire_date < KTDate::now());
}

int KTListViewController::_lastValidIndex() const
{
    // Only the first section holds the card stack's reminders, and only when it is the default one.
    const std::vector<KTListRow>& current = rows();
    // Row 0 is the heading, so 0 means that nothing can be moved. With a heading, three due
    // reminders and another heading, the walk stops at row 4 and returns 3.
    int last = 0;
    for (std::size_t row = 1; row < current.size(); ++row) {
        const auto reminder = _reminderAtRow(static_cast<int>(row));
        if (!reminder || !_canDragReminder(reminder)) {
            break;
        }
        last = static_cast<int>(row);
    }
    return last;
}

bool KTListViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: the table's own destruction sends events through here
    // while it is no longer a whole table.
    if (event->type() == QEvent::MouseButtonPress && watched == _upcomingTableView.data()) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // Remembered for writeRowsWithIndexes, which is given the set of rows but not the one
        // under the mouse.
        _grabbedRow = _upcomingTableView->rowAtPoint(press->position());
    }
    return KTBaseViewController::eventFilter(watched, event);
}

bool KTListViewController::writeRowsWithIndexes(TableView& tableView, const IndexSet& rows,
                                                platform::ui::Pasteboard& pasteboard)
{
    // An empty set must be turned away here, as the fallback below reads its last element.
    if (&tableView != _upcomingTableView.data() || _tableViewType != KTListTableTypeUpcoming || rows.empty()) {
        return false;
    }
    // The row under the press moves, whatever else is selected.
    const int grabbed = rows.count(_grabbedRow) ? _grabbedRow : *rows.rbegin();
    const auto reminder = _reminderAtRow(grabbed);
    // Row 0 is a heading and rows past _lastValidIndex are not ordered by hand, so neither may
    // start a drag.
    if (grabbed < 1 || grabbed > _lastValidIndex() || !reminder) {
        return false;
    }
    pasteboard.declareTypes({KTMovedRowsType}, this);
    pasteboard.setPropertyList(
        QVariantMap{{kMovedRowKey, grabbed}, {kMovedReminderKey, reminder->reminderID().value_or(QString())}},
        KTMovedRowsType);
    return true;
}

namespace {

// The dragged row when it still holds the reminder the drag began with, else -1.
int movedRow(const platform::ui::DraggingSession& info, const std::function<std::shared_ptr<KTReminderObject>(int)>& at)
{
    // The list may have been fetched anew while the drag was under way. The row number alone could
    // then name another reminder, so the identifier written at the start has to match too.
    const QVariantMap moved = info.draggingPasteboard().propertyListForType(KTMovedRowsType).toMap();
    bool ok = false;
    const int row = moved.value(kMovedRowKey).toInt(&ok);
    const auto reminder = ok ? at(row) : nullptr;
    if (!reminder || reminder->reminderID().value_or(QString()) != moved.value(kMovedReminderKey).toString()) {
        return -1;
    }
    return row;
}

} // namespace

platform::ui::DragOperation KTListViewController::validateDrop(TableView& tableView,
                                                               const platform::ui::DraggingSession& info,
                                                               int proposedRow, platform::ui::DropOperation)
{
    const auto at = [this](int row) { return _reminderAtRow(row); };
    // Drops from other sources or onto the completed table are refused, as the row number on the
    // pasteboard means something only in this table.
    if (info.draggingSource() != &tableView || &tableView != _upcomingTableView.data() || movedRow(info, at) < 0) {
        return platform::ui::DragOperation::None;
    }
    // Any gap of the first section: above its first reminder down to below its last.
    const int last = _lastValidIndex();
    // Gaps are numbered by the row below them. With a last valid row of 3 the gaps 1 to 4 are
    // accepted: 1 lies under the heading, 4 under the last reminder.
    if (proposedRow < 1 || proposedRow > last + 1 || last < 1) {
        return platform::ui::DragOperation::None;
    }
    tableView.setDropRow(proposedRow, platform::ui::DropOperation::Above);
    return platform::ui::DragOperation::Move;
}

bool KTListViewController::acceptDrop(TableView& tableView, const platform::ui::DraggingSession& info, int row,
                                      platform::ui::DropOperation)
{
    const auto at = [this](int candidate) { return _reminderAtRow(candidate); };
    const int from = movedRow(info, at);
    const int last = _lastValidIndex();
    if (info.draggingSource() != &tableView || &tableView != _upcomingTableView.data() || from < 1 || row < 1 ||
        row > last + 1) {
        return false;
    }
    // The gap is counted before the row leaves: below it, the gap moves up by one.
    const int to = row > from ? row - 1 : row;
    // With from 2, a drop in gap 5 gives 4: erasing row 2 pulls old row 5 to index 4, and the
    // insert goes in front of it. Gaps 2 and 3 both give 2 and leave the rows alone.
    if (to != from) {
        std::vector<KTListRow>& current = _remindersDataSource->reminders();
        // Copied out before the erase; the list and the table then make the same move, so their
        // row numbers keep matching without a reload.
        KTListRow moved = current[static_cast<std::size_t>(from)];
        current.erase(current.begin() + from);
        current.insert(current.begin() + to, std::move(moved));
        tableView.beginUpdates();
        tableView.moveRowAtIndex(from, to);
        tableView.endUpdates();
    }
    _bulkSort();
    return true;
}

void KTListViewController::_bulkSort()
{
    KTReminderArray ranked;
    const int last = _lastValidIndex();
    // Row 0 is the heading and yields null, so the ranking starts with the first reminder and
    // follows the rows from top to bottom.
    for (int row = 0; row <= last; ++row) {
        if (auto reminder = _reminderAtRow(row)) {
            ranked.push_back(std::move(reminder));
        }
    }
    _manager.bulkSortAndUpdate(ranked, true);
    platform::NotificationCenter::defaultCenter().post(KTListViewUpdatedNotification);
}

// The row menu.

void KTListViewController::didRequestOptionsForCell(KTTableViewCell& cell, KTButton& optionButton, QMouseEvent& event)
{
    if (!cell.reminder()) {
        return;
    }
    delete _optionsMenu.data();
    _optionsMenu = new KTOptionsMenu(cell.reminder(), &cell, view());
    _optionsMenu->setAttribute(Qt::WA_DeleteOnClose);
    _optionsMenu->setKtDelegate(this);
    _optionsMenu->popup(optionButton.mapToGlobal(event.position().toPoint()));
}

int KTListViewController::_rowOfReminder(const std::shared_ptr<KTReminderObject>& reminder) const
{
    // A reminder without an identifier is matched by object only; otherwise two that both lack one
    // would count as the same.
    const std::optional<QString> id = reminder ? reminder->reminderID() : std::nullopt;
    const std::vector<KTListRow>& current = rows();
    for (std::size_t row = 0; row < current.size(); ++row) {
        if (const auto* candidate = std::get_if<std::shared_ptr<KTReminderObject>>(&current[row])) {
            if (*candidate == reminder || (id && (*candidate)->reminderID() == id)) {
                return static_cast<int>(row);
            }
        }
    }
    return -1;
}

void KTListViewController::_removeRowOfReminder(const std::shared_ptr<KTReminderObject>& reminder)
{
    const int row = _rowOfReminder(reminder);
    TableView* table = _activeTableView();
    // A reminder's row is at least 1, as a heading stands above it, which also makes index - 1
    // below valid.
    if (row < 1 || !table) {
        return;
    }
    std::vector<KTListRow>& current = _remindersDataSource->reminders();
    const auto index = static_cast<std::size_t>(row);
    // A heading whose only reminder goes has to go with it. For heading, A, heading, B, removing A
    // at row 1 finds headings on both sides, so rows 1 and 0 are erased, the higher one first so
    // that the lower index still holds.
    const bool alone = isHeading(current[index - 1]) && (index + 1 == current.size() || isHeading(current[index + 1]));
    current.erase(current.begin() + row);
    if (alone) {
        current.erase(current.begin() + row - 1);
    }
    // The sliding removal covers a single row that the table knows about. When the heading went
    // too, or the table has no such row, a full reload is used.
    if (current.empty() || alone || row >= table->numberOfRows()) {
        _reloadActiveTable();
        _showZeroStateIfNecessary();
        return;
    }
    table->beginUpdates();
    table->removeRowsAtIndexes({row}, platform::ui::RowAnimation::SlideUp);
    table->endUpdates();
}

void KTListViewController::shouldCompleteWithReminder(const std::shared_ptr<KTReminderObject>& reminder,
                                                      KTTableViewCell*)
{
    if (!reminder) {
        return;
    }
    // The row goes at once, before the store is touched, so the user sees the effect without
    // waiting for the fetch and grouping that end this method.
    _removeRowOfReminder(reminder);
    _removeFromSource(reminder);
    _manager.completeReminder(reminder, nullptr);
    platform::NotificationCenter::defaultCenter().post(KTUserUpdatedReminderNotification, reminder);
    // A repeating reminder comes back under its next date.
    fetchData();
}

void KTListViewController::shouldUndoCompleteWithReminder(const std::shared_ptr<KTReminderObject>& reminder,
                                                          KTTableViewCell*)
{
    if (!reminder) {
        return;
    }
    _removeRowOfReminder(reminder);
    _removeFromSource(reminder);
    _manager.undoCompletionForReminder(reminder);
    platform::NotificationCenter::defaultCenter().post(KTUserUpdatedReminderNotification, reminder);
    fetchData();
}

void KTListViewController::shouldUndoSnoozeWithReminder(const std::shared_ptr<KTReminderObject>& reminder,
                                                        KTTableViewCell*)
{
    if (!reminder) {
        return;
    }
    // The row is not taken out first, as it is when completing or deleting; the fetch regroups the
    // reminder under whatever section its fields then call for.
    _manager.undoSnoozeForReminder(reminder);
    platform::NotificationCenter::defaultCenter().post(KTUserUpdatedReminderNotification, reminder);
    fetchData();
}

void KTListViewController::shouldShareWithReminder(const std::shared_ptr<KTReminderObject>& reminder, KTTableViewCell*)
{
    if (reminder) {
        platform::NotificationCenter::defaultCenter().post(KTShareControllerRequestedNotification, reminder);
    }
}

void KTListViewController::shouldDeleteWithReminder(const std::shared_ptr<KTReminderObject>& reminder, KTTableViewCell*)
{
    if (!reminder) {
        return;
    }
    _removeRowOfReminder(reminder);
    // No fetch follows here, so this is what keeps the reminder out of searches until the next
    // fetch replaces the source list.
    _removeFromSource(reminder);
    _manager.deleteReminder(reminder, true);
    platform::NotificationCenter::defaultCenter().post(KTUserDeletedReminderNotification, reminder);
}

void KTListViewController::shouldCopyWithReminder(const std::shared_ptr<KTReminderObject>& reminder, KTTableViewCell*)
{
    if (!reminder) {
        return;
    }
    platform::ui::Pasteboard& pasteboard = platform::ui::Pasteboard::generalPasteboard();
    pasteboard.clearContents();
    pasteboard.setString(KTReminderHelper::reminderAsString(reminder), platform::ui::Pasteboard::stringType);
}

// Search.

QString KTListViewController::foldedForSearch(const QString& text)
{
    // Compatibility decomposition splits a letter from its accent, the loop drops the accent, and
    // case folding evens out capitals: "Café" becomes "cafe". Titles and the search text go
    // through the same steps, so either spelling finds the other.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar character : decomposed) {
        if (character.category() != QChar::Mark_NonSpacing) {
            folded.append(character);
        }
    }
    return folded.toCaseFolded();
}

void KTListViewController::onLeftButtonPress()
{
    if (isViewLoaded()) {
        onSetIsSearchActive(true);
    }
}

void KTListViewController::onSetIsSearchActive(bool active)
{
    // Stored before the animation starts, because its completion compares this flag with the
    // direction it was started for.
    _isSearchActive = active;
    _animateSearchWithVisibility(active);
}

void KTListViewController::_animateSearchWithVisibility(bool visible)
{
    view()->layoutSubtreeIfNeeded();
    QLabel* title = controllerTitle();
    KTButton* search = leftButton();
    if (visible) {
        // What fades in must be unhidden before the animation, and what fades out is hidden only
        // in the completion; a hidden view would show no fade.
        _searchBar->setHidden(false);
        _searchBar->searchField()->setFocus(Qt::OtherFocusReason);
        _searchBar->centerXConstraint()->setConstant(0);
    } else {
        title->setHidden(false);
        search->setHidden(false);
        _searchBar->centerXConstraint()->setConstant(kSearchBarHiddenOffset);
    }
    AnimationContext::runAnimationGroup(
        [this, visible, title, search](AnimationContext& context) {
            context.setDuration(kAnimationDuration);
            _searchBar->animator().setAlpha(visible ? 1 : 0);
            platform::ui::View::of(*title).animator().setAlpha(visible ? 0 : 1);
            search->animator().setAlpha(visible ? 0 : 1);
            view()->layoutSubtreeIfNeeded();
        },
        [self = QPointer<KTListViewController>(this), visible] {
            // Opening and closing the search within 0.2 seconds leaves the first animation's
            // completion outdated. Without this test it would hide the title while the search is
            // already closing.
            if (!self || self->_isSearchActive != visible) {
                return;
            }
            if (visible) {
                self->controllerTitle()->setHidden(true);
                self->leftButton()->setHidden(true);
            } else {
                self->_searchBar->setHidden(true);
            }
        });
}

void KTListViewController::searchViewTextDidChange(KTSearchBar&, const QString& text)
{
    _activeSearchString = text;
    _filterRemindersWithSearchString(text);
}

void KTListViewController::searchViewDidCancel(KTSearchBar&)
{
    // The button was hidden when the search finished opening, so it is shown before it is given
    // the focus.
    leftButton()->setHidden(false);
    leftButton()->setFocus(Qt::OtherFocusReason);
    onSetIsSearchActive(false);
    _activeSearchString.reset();
}

void KTListViewController::_filterRemindersWithSearchString(const std::optional<QString>& text)
{
    // With no text every source reminder is grouped again, without a needle and without copying
    // the titles.
    if (!text || text->isEmpty()) {
        _resetDataWithReminders(_sourceReminders, [this] { _reloadActiveTable(); });
        return;
    }
    // Matched on the grouping queue with the titles folded at the fetch.
    _resetDataWithReminders(
        _sourceReminders, [this] { _reloadActiveTable(); }, foldedForSearch(*text), _foldedTitles);
}
