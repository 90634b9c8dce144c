/*
 * Runs the card on which a reminder is made or changed, either for a date or for a place. Its
 * controls write straight into the shared reminder, except for the title and notes, which stay in
 * their text views until saving. After a change of date or repeat,
 * _updateViewsForReminderWithAnimation reads the reminder back into the controls and chooses the
 * rows to show, then _updateTextHeightsAndScrollViewWithAnimation sizes the card. The popovers
 * work on the same reminder and report back through delegate calls. Views made in prepareViews
 * must exist before they are constrained or filled.
 */
#include "editor/KTEditViewController.h"

#include "cards/KTCardView.h"
#include "editor/KTDatePopoverViewController.h"
#include "editor/KTEditSegmentControl.h"
#include "editor/KTRepeatPopoverViewController.h"
#include "location/KTLegacyLocationPopoverViewController.h"
#include "location/KTLocationManager.h"
#include "location/KTLocationPopoverViewController.h"
#include "model/KTDispatch.h"
#include "model/KTReminderTypes.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/TextFormat.h"
#include "platform/strings/Localized.h"
#include "platform/ui/animation/AnimationContext.h"
#include "platform/ui/image/Image.h"
#include "platform/ui/popover/Popover.h"
#include "platform/ui/scroll/ClipView.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/TextLayout.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/view/Anchor.h"
#include "service/KTDateHelper.h"
#include "service/KTDayAndTime.h"
#include "service/KTReminderHelper.h"
#include "service/KTReminderManager.h"
#include "service/KTSettingsObject.h"
#include "toolkit/KTBaseViewControllerDelegate.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTGradientView.h"
#include "toolkit/KTHelpers.h"
#include "toolkit/KTScroller.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QIcon>
#include <QLabel>
#include <QTextCursor>

#include <algorithm>
#include <cmath>

namespace {

using platform::Localized;
using platform::ui::AnimationContext;
using platform::ui::Attribute;
using platform::ui::View;

// The commands and checklist changes the editor follows, posted by the main menu and the checklist control.
const QString kSaveCardMenuActionNotification = QStringLiteral("com.velmora.KTSaveCardMenuActionNotification");

// The smallest activation radius of a place reminder, in metres.
constexpr std::int64_t kMinute = 60 * 1000;

// Toolbar.
constexpr double kToolbarTitleFontSize = 15;
constexpr double kTitleRaise = -15;
constexpr double kToggleTypeFontSize = 13;
constexpr double kToggleTypeBelowTitle = -3;
constexpr double kToggleTypeCornerRadius = 13;
constexpr double kToggleTypeBackgroundAlpha = 0.15;
constexpr double kToolbarTopDock = 20;
constexpr double kToolbarTopMenuBar = 10;
constexpr QSize kCloseIconSize(24, 24);

// Card.
constexpr double kCardShadowAlpha = 0.35;
constexpr QPointF kCardShadowOffset(0, 4);
constexpr double kCardShadowBlur = 3;
constexpr double kScrollCornerRadius = 10;

// Layout-mode values: top margin and title inset; the date container is inset by half.
constexpr double kTopMargin = 26;
constexpr double kExtraLargeTopMargin = 40;
constexpr double kTitleInset = 36;
constexpr double kExtraLargeTitleInset = 48;

// The date container and its rows.
constexpr double kContainerCornerRadius = 6;
constexpr double kSwitchRowHeight = 44;
constexpr double kRowInset = 18;
constexpr double kRowTop = 10;
constexpr double kRowHeight = 30;
constexpr double kLabelWidth = 90;
constexpr double kFieldSpacing = 8;
constexpr double kTimeSpacing = 4;
constexpr double kPlaceNameSpacing = 12;
constexpr double kSelectorSpacing = 2;
constexpr double kPlusSpacing = 10;
constexpr double kFieldDrop = 1;
constexpr double kSelectorDrop = 3;
constexpr QSizeF kSmallButtonSize(16, 16);
constexpr double kPopoutAbove = 20;
constexpr double kPopoutLeft = 16;
constexpr double kStartingWidth = 100;
constexpr double kStartingHeight = 1;
constexpr double kLabelFontSize = 13;
constexpr double kSwitchTitleFontSize = 11;
constexpr double kSystemControlFontSize = 13;

// Below the date container.
constexpr double kSegmentTop = 26;
constexpr double kSegmentHeight = 30;
constexpr double kNotesBelowRule = 14;
constexpr double kChecklistBelowRule = 15;

// Heights: the container's, and the content around the texts.
constexpr double kContainerUndated = 44;
constexpr double kContainerDated = 125;
constexpr double kContainerRepeating = 155;
constexpr double kContainerPlace = 110;
constexpr double kContentBelowTexts = 104 + 30 + 15;
constexpr double kContentAroundCalendar = 52 + 40;
constexpr double kHeightAnimationDuration = 0.2;
// The width the rows beside the labels leave: 90 + 36 + 40 + 36 + 16.
constexpr double kRowWidthReserve = 218;
constexpr double kTextWidthReserve = 72;
// The caret is kept this far above the scroll view's bottom.
constexpr double kCaretMargin = 30;

const QString kTextColor = QStringLiteral("#333333");
const QString kTimeColor = QStringLiteral("#686868");
const QString kPlaceholderColor = QStringLiteral("#a8a8a8");
const QString kRowBackground = QStringLiteral("#fafafa");
const QString kContainerBorder = QStringLiteral("#eaeaea");
const QString kRule1Color = QStringLiteral("#eaeaea");
const QString kRule2Color = QStringLiteral("#f1f1f1");
const QString kBorderlessButtonStyle = QStringLiteral("QPushButton { border: none; background: transparent; }");

// Pairs the text key of a repeat menu row with the repeat type stored for it. The position in
// kRepeatRows is the row number: row 2 is the weekly entry. The order here, the menu filled in
// prepareViews and the lookup in onToggleRepeat must therefore stay in step.
struct RepeatRow {
    const char* key;
    std::uint64_t type;
};
constexpr std::array<RepeatRow, 5> kRepeatRows{{
    {"Repeat_None", KTRepeatTypeNone},
    {"Repeat_Daily", KTRepeatTypeDaily},
    {"Repeat_Weekly", KTRepeatTypeWeekly},
    {"Repeat_Monthly", KTRepeatTypeMonthly},
    {"Repeat_Yearly", KTRepeatTypeYearly},
}};
// The row after the fixed ones, so it must equal the size of kRepeatRows: five entries take rows 0
// to 4 and the custom entry takes row 5.
constexpr int kCustomRepeatRow = 5;

QColor hex(const QString& color)
{
    return KTColor::colorFromHexString(color);
}

KTVerticallyCenteredTextField* rowLabel(const QString& key, Qt::Alignment alignment, bool withBackground)
{
    auto* label = new KTVerticallyCenteredTextField;
    label->setText(Localized(key));
    label->setFont(KTFont::appFontOfSize(kLabelFontSize));
    KTColor::setTextColor(*label, hex(kTextColor));
    label->setAlignment(alignment | Qt::AlignVCenter);
    if (withBackground) {
        label->setBackgroundColor(hex(kRowBackground));
    }
    return label;
}

// The picture is rendered for the screen's pixel ratio and then marked with it, so that Qt draws
// it at its size in points: at a ratio of 2, a picture of 32 by 32 pixels still covers 16 by 16
// points. Without an application object the ratio is taken as 1.
KTButton* pictureButton(const QString& image, const QString& tooltipKey)
{
    auto* button = new KTButton;
    button->setFlat(true);
    button->setStyleSheet(kBorderlessButtonStyle);
    // Tab reaches the button but a click does not focus it, so using it with the mouse leaves the
    // focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap picture = QPixmap::fromImage(platform::ui::Image::named(image).rendered(kSmallButtonSize, ratio));
    picture.setDevicePixelRatio(ratio);
    button->setIcon(QIcon(picture));
    button->setIconSize(kSmallButtonSize.toSize());
    button->setToolTip(Localized(tooltipKey));
    return button;
}

KTDatePicker* dateField(KTDatePickerElements elements, KTDatePickerStyle style, const QString& color,
                        const QString& tooltipKey)
{
    auto* picker = new KTDatePicker(elements, style);
    picker->setFont(KTFont::appFontOfSize(kLabelFontSize));
    QPalette palette = picker->palette();
    palette.setColor(QPalette::Text, hex(color));
    palette.setColor(QPalette::Base, hex(kRowBackground));
    picker->setPalette(palette);
    picker->setToolTip(Localized(tooltipKey));
    return picker;
}

KTTextView* textView(const QString& placeholderKey)
{
    auto* view = new KTTextView;
    view->onSetPlacehoder(Localized(placeholderKey));
    view->onSetPlaceholderColor(hex(kPlaceholderColor));
    KTColor::setTextColor(*view, hex(kTextColor), QPalette::Text);
    view->setUndoRedoEnabled(true);
    return view;
}

// A date cut to its minute: every time zone in use is offset from UTC by whole minutes.
KTDate cutToMinute(KTDate date)
{
    const std::int64_t milliseconds = date.milliseconds();
    // In C++ the remainder of a negative number is negative, so a minute is added and the
    // remainder taken again to cut downwards before 1970 as well. 90500 ms leaves 30500 and
    // becomes 60000; -1 ms gives -1, then 59999, and becomes -60000.
    const std::int64_t remainder = ((milliseconds % kMinute) + kMinute) % kMinute;
    return KTDate(milliseconds - remainder);
}

// Comparing two anchors with == only describes a constraint; it takes effect once active. This
// serves the constraints whose pointer nobody needs later, while those that are adjusted
// afterwards are stored in their view.
void activate(const platform::ui::ConstraintPtr& constraint)
{
    constraint->setActive(true);
}

} // namespace

KTEditViewController::KTEditViewController(std::shared_ptr<KTReminderObject> reminder)
    : KTEditViewController(std::move(reminder), KTReminderManager::sharedInstance(), KTSettingsObject::sharedSettings())
{
}

// A null reminder is replaced by a fresh one, so _reminder can be used without checks from here
// on. The starting mode is read from _reminder, not from the parameter, which has been moved from
// by then; this needs _reminder to be declared before _activeReminderType, since members are
// initialised in declaration order. A latitude of 0.0 means that no place is set.
KTEditViewController::KTEditViewController(std::shared_ptr<KTReminderObject> reminder, KTReminderManager& manager,
                                           KTSettingsObject& settings)
    : _reminder(reminder ? std::move(reminder) : KTReminderObject::make())
    , _manager(manager)
    , _userSettings(settings)
    , _activeReminderType(_reminder->locationLatitude() != 0.0 ? KTEditorReminderTypePlace : KTEditorReminderTypeDate)
{
}

KTEditViewController::~KTEditViewController()
{
    // Observers go first, so no notification reaches a controller that is being taken down. Each
    // popover then loses its delegate before it is destroyed; otherwise its closing could call
    // popoverDidClose, which moves the very pointers this loop is resetting.
    _observers.clear();
    for (std::unique_ptr<platform::ui::Popover>* popover : {&_datePopover, &_customRepeatPopover, &_locationPopover}) {
        if (*popover) {
            (*popover)->setDelegate(nullptr);
            popover->reset();
        }
    }
}

platform::ui::View* KTEditViewController::card()
{
    return _cardView;
}

// Building.

void KTEditViewController::viewDidLoad()
{
    // The base class comes first, because the calls below need the views. The fields are filled
    // before the last call, which reads the reminder to choose the visible rows, and observers are
    // added after the first fill.
    KTBaseViewController::viewDidLoad();
    _setReminderFields();
    _setLocationFields();
    _toggleTypeButton->setChecked(_activeReminderType == KTEditorReminderTypePlace);
    _addObservers();
    _updateViewsForReminderWithAnimation(false);
}

// Creates the views and connects their signals, but neither places them nor loads the reminder;
// setConstraints and viewDidLoad do that. The order of the addSubview calls matters among
// siblings, since a view added later is drawn above an earlier one where they overlap.
void KTEditViewController::prepareViews()
{
    KTBaseViewController::prepareViews();
    KTGradientView& chrome = *container();

    _toggleTypeButton = new KTButton;
    _toggleTypeButton->setButtonType(KTButtonType::Toggle);
    _toggleTypeButton->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; padding: 4px 14px; }"));
    _toggleTypeButton->setFocusPolicy(Qt::TabFocus);
    // The qualified name calls View's own version directly, without virtual dispatch.
    _toggleTypeButton->View::setBackgroundColor(
        QColor::fromRgbF(1, 1, 1, static_cast<float>(kToggleTypeBackgroundAlpha)));
    _toggleTypeButton->setCornerRadius(kToggleTypeCornerRadius);
    // The button names the mode that a click leads to, not the current one: the location title
    // belongs to the unchecked state, which is date mode, and the alternate title to the checked
    // state, which is place mode.
    const auto toggleTitle = [](const QString& key) {
        platform::ui::AttributedString title(Localized(key));
        title.setFont(KTFont::appFontOfSize(kToggleTypeFontSize));
        title.setForegroundColor(Qt::white);
        return title;
    };
    _toggleTypeButton->setAttributedTitle(toggleTitle(QStringLiteral("Switch_to_location_Label_Mac")));
    _toggleTypeButton->setAttributedAlternateTitle(toggleTitle(QStringLiteral("Switch_to_date_Label_Mac")));
    connect(_toggleTypeButton, &QPushButton::clicked, this, &KTEditViewController::_toggleReminderType);
    chrome.addSubview(*_toggleTypeButton);

    _cardView = new KTCardView;
    _cardView->setMasksToBounds(true);
    _cardView->setShadow(platform::ui::Shadow{QColor::fromRgbF(0, 0, 0, static_cast<float>(kCardShadowAlpha)),
                                              kCardShadowOffset, kCardShadowBlur});
    chrome.addSubview(*_cardView);

    _scrollView = new platform::ui::ScrollView;
    _scrollView->setBackgroundColor(Qt::white);
    _scrollView->setCornerRadius(kScrollCornerRadius);
    _scrollView->setVerticalScroller(new KTScroller);
    _scrollView->setAutohidesScrollers(true);
    _cardView->addSubview(*_scrollView);

    _scrollContentView = new KTFlippedView;
    // The filter lets eventFilter see clicks on the bare card, which end editing. The date
    // container below gets the same filter, because it covers part of this view.
    _scrollContentView->installEventFilter(this);
    _scrollView->setDocumentView(_scrollContentView);
    KTFlippedView& content = *_scrollContentView;

    _rule2 = new KTView;
    _rule2->setBackgroundColor(hex(kRule2Color));
    content.addSubview(*_rule2);

    _dateContainer = new KTView;
    _dateContainer->setBackgroundColor(hex(kRowBackground));
    _dateContainer->setBorderColor(hex(kContainerBorder));
    _dateContainer->setBorderWidth(1);
    _dateContainer->setCornerRadius(kContainerCornerRadius);
    _dateContainer->installEventFilter(this);
    content.addSubview(*_dateContainer);

    _reminderTitle = textView(QStringLiteral("Card_Title_Placeholder"));
    _reminderTitle->setAllowsReturn(false);
    // A first font only; _updateFontsAndSizingForNewWindowSize replaces it with one that suits the
    // window.
    _reminderTitle->setFont(KTFont::appFontOfSize(26));
    _reminderTitle->setKtDelegate(this);
    content.addSubview(*_reminderTitle);

    _segmentControl = new KTEditSegmentControl;
    _segmentControl->setDelegate(this);
    // Segment 0 is the notes and segment 1 the checklist; the numbers are compared directly
    // wherever the shown text is chosen.
    _segmentControl->onSetSelectedSegment(0);
    content.addSubview(*_segmentControl);

    _reminderNotes = textView(QStringLiteral("Card_Note_Placeholder"));
    _reminderNotes->setFont(KTFont::appFontOfSize(kLabelFontSize));
    _reminderNotes->setKtDelegate(this);
    content.addSubview(*_reminderNotes);

    _checklist = new KTChecklistTextView;
    _checklist->setKtDelegate(this);
    content.addSubview(*_checklist);

    // The calendars and the date fields they belong to are children of the scrolled content, not
    // of the date container in whose rows they appear. Qt clips a child to its parent, so a
    // calendar inside the container would be cut off at the container's bottom edge.
    _endDateCalendar = new KTPopupCalendarView;
    _endDateCalendar->hide();
    connect(_endDateCalendar, &KTPopupCalendarView::action, this, &KTEditViewController::didSelectEndDayFromCalendar);
    content.addSubview(*_endDateCalendar);

    _endDatePicker = dateField(KTDatePickerElements::YearMonthDay, KTDatePickerStyle::TextField, kTextColor,
                               QStringLiteral("Edit_EndDatePicker_Tooltip"));
    _endDatePicker->setKtDelegate(this);
    connect(_endDatePicker, &KTDatePicker::action, this, &KTEditViewController::didSelectEndDayFromPicker);
    content.addSubview(*_endDatePicker);

    _calendarPopout = new KTPopupCalendarView;
    _calendarPopout->hide();
    connect(_calendarPopout, &KTPopupCalendarView::action, this, &KTEditViewController::didSelectDayFromCalendar);
    content.addSubview(*_calendarPopout);

    _datePicker = dateField(KTDatePickerElements::YearMonthDay, KTDatePickerStyle::TextField, kTextColor,
                            QStringLiteral("Edit_DatePicker_Tooltip"));
    _datePicker->setKtDelegate(this);
    // The date field and the time field further down share this slot, which takes the day from one
    // and the time from the other, so it does not matter which of them changed.
    connect(_datePicker, &KTDatePicker::action, this, &KTEditViewController::didSelectDayFromPicker);
    content.addSubview(*_datePicker);

    KTView& box = *_dateContainer;
    _rule1 = new KTView;
    _rule1->setBackgroundColor(hex(kRule1Color));
    box.addSubview(*_rule1);

    _onADateLabel = new KTButton;
    _onADateLabel->setFlat(true);
    _onADateLabel->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; text-align: left; padding: 0; }"));
    // The caption does the same as the check box beside it, so it is kept out of the Tab order to
    // avoid two stops for one setting.
    _onADateLabel->setFocusPolicy(Qt::NoFocus);
    platform::ui::AttributedString switchTitle = platform::ui::AttributedString::allCapsLabel(
        Localized(QStringLiteral("Card_Date_Switch_Label")), hex(kTextColor));
    switchTitle.setFont(KTFont::appFontOfSize(kSwitchTitleFontSize));
    _onADateLabel->setAttributedTitle(switchTitle);
    connect(_onADateLabel, &QPushButton::clicked, this, &KTEditViewController::onToggleDateViaLabel);
    box.addSubview(*_onADateLabel);

    _dateLabel = rowLabel(QStringLiteral("Card_Date_Label_Mac"), Qt::AlignRight, true);
    _repeatLabel = rowLabel(QStringLiteral("Card_Repeat_Label_Mac"), Qt::AlignRight, true);
    _endDateLabel = rowLabel(QStringLiteral("Card_EndDate_Label_Mac"), Qt::AlignRight, true);
    _locationLabel = rowLabel(QStringLiteral("Card_Location_Label"), Qt::AlignRight, false);
    _activationLabel = rowLabel(QStringLiteral("Card_Activation_Type_Label"), Qt::AlignRight, false);
    _repeatsLabel = rowLabel(QStringLiteral("Card_Repeat_Label"), Qt::AlignRight, false);
    _selectedLocationLabel = rowLabel(QStringLiteral("Location_selection_label"), Qt::AlignLeft, false);
    for (KTVerticallyCenteredTextField* label :
         {_dateLabel.data(), _repeatLabel.data(), _endDateLabel.data(), _locationLabel.data(), _activationLabel.data(),
          _repeatsLabel.data(), _selectedLocationLabel.data()}) {
        box.addSubview(*label);
    }

    // Builds a check box whose clicked signal runs the given member function. Qt emits clicked for
    // the user's clicks but not for setChecked, so the box can be set from the reminder without
    // starting its action.
    const auto checkBox = [this, &box](void (KTEditViewController::*action)()) {
        auto* toggle = new KTButton;
        toggle->setButtonType(KTButtonType::Switch);
        toggle->setFocusPolicy(Qt::TabFocus);
        toggle->setToolTip(Localized(QStringLiteral("Edit_Date_Toggle_Tooltip")));
        connect(toggle, &QPushButton::clicked, this, action);
        box.addSubview(*toggle);
        return toggle;
    };
    _dateToggle = checkBox(&KTEditViewController::onToggleDate);
    _repeatLocationToggle = checkBox(&KTEditViewController::_onToggleLocationRepeat);

    _repeatSelector = new KTBorderlessPopUpButton;
    _repeatSelector->setFont(platform::ui::Font::systemFontOfSize(kSystemControlFontSize));
    _repeatSelector->setToolTip(Localized(QStringLiteral("Edit_Repeat_Selector_Tooltip")));
    // Rows are added in table order and the custom entry goes last, which puts it at
    // kCustomRepeatRow. Its text is replaced later by a description of the custom repeat when the
    // reminder has one.
    for (const RepeatRow& row : kRepeatRows) {
        _repeatSelector->addItem(Localized(QString::fromLatin1(row.key)));
    }
    _repeatSelector->addItem(Localized(QStringLiteral("Mac_Custom_Repeat")));
    // Qt emits activated when the user picks a row, even the current one, and not for
    // setCurrentIndex. Refreshing the menu from the reminder therefore does not come back as a
    // change.
    connect(_repeatSelector, &QComboBox::activated, this, &KTEditViewController::onToggleRepeat);
    box.addSubview(*_repeatSelector);

    _activationButton = new KTBorderlessPopUpButton;
    _activationButton->setFont(platform::ui::Font::systemFontOfSize(kSystemControlFontSize));
    _activationButton->setToolTip(Localized(QStringLiteral("Edit_Repeat_Selector_Tooltip")));
    // Row 0 is arriving and row 1 leaving; _setLocationFields and _onChangeLocationActivation rely
    // on this order.
    _activationButton->addItem(Localized(QStringLiteral("Location_activation_arriving")));
    _activationButton->addItem(Localized(QStringLiteral("Location_activation_leaving")));
    connect(_activationButton, &QComboBox::activated, this, &KTEditViewController::_onChangeLocationActivation);
    box.addSubview(*_activationButton);

    _setDateButton = pictureButton(QStringLiteral("moreIcon"), QStringLiteral("Edit_Date_Button_Tooltip"));
    connect(_setDateButton, &QPushButton::clicked, this, &KTEditViewController::_showDatePopup);
    _setRepeatButton = pictureButton(QStringLiteral("moreIcon"), QStringLiteral("Edit_Repeat_Button_Tooltip"));
    connect(_setRepeatButton, &QPushButton::clicked, this, &KTEditViewController::_showCustomRepeatPopup);
    _setLocationButton = pictureButton(QStringLiteral("moreIcon"), QStringLiteral("Edit_Repeat_Button_Tooltip"));
    connect(_setLocationButton, &QPushButton::clicked, this, &KTEditViewController::_showLocationSelection);
    _plusButton = pictureButton(QStringLiteral("plusIcon"), QStringLiteral("Edit_End_Date_Button_Tooltip"));
    connect(_plusButton, &QPushButton::clicked, this, &KTEditViewController::_addEndDate);
    _clearButton = pictureButton(QStringLiteral("clearIcon"), QStringLiteral("Edit_Clear_End_Date_Button_Tooltip"));
    connect(_clearButton, &QPushButton::clicked, this, &KTEditViewController::_clearEndDate);
    for (KTButton* button : {_setDateButton.data(), _setRepeatButton.data(), _setLocationButton.data(),
                             _plusButton.data(), _clearButton.data()}) {
        box.addSubview(*button);
    }

    _timePicker = dateField(KTDatePickerElements::HourMinute, KTDatePickerStyle::TextFieldAndStepper, kTimeColor,
                            QStringLiteral("Edit_DatePicker_Time_Tooltip"));
    connect(_timePicker, &KTDatePicker::action, this, &KTEditViewController::didSelectDayFromPicker);
    box.addSubview(*_timePicker);

    // One chain for both modes: Tab passes over hidden and disabled views, so the title leads to the date switch
    // or the place rows, and the switch to the date rows or, when off, the notes.
    QWidget* chain[] = {leftButton(),
                        _toggleTypeButton,
                        rightButton(),
                        _reminderTitle,
                        _dateToggle,
                        _datePicker,
                        _timePicker,
                        _setDateButton,
                        _repeatSelector,
                        _setRepeatButton,
                        _plusButton,
                        _endDatePicker,
                        _clearButton,
                        _setLocationButton,
                        _activationButton,
                        _repeatLocationToggle,
                        _reminderNotes,
                        &_segmentControl->leftButton(),
                        &_segmentControl->rightButton()};
    // Each call puts the second widget straight after the first, so the pairs are linked from
    // front to back; another order could undo a link already made.
    for (std::size_t index = 1; index < std::size(chain); ++index) {
        QWidget::setTabOrder(chain[index - 1], chain[index]);
    }
}

// Places the views made in prepareViews. Constraints that change later (the title's and
// container's insets, the content, container and switch row heights, and the widths that follow
// the card) are stored in their views, because the sizing methods below fetch them from there and
// set new constants. Starting widths and heights are placeholders until those methods run.
void KTEditViewController::setConstraints()
{
    KTBaseViewController::setConstraints();
    setStartingConstraintsForCard();
    KTView& root = *view();
    QLabel& titleLabel = *controllerTitle();
    View& toolbarTitle = View::of(titleLabel);
    KTCardView& cardView = *_cardView;
    platform::ui::ScrollView& scroll = *_scrollView;
    KTFlippedView& content = *_scrollContentView;
    KTTextView& title = *_reminderTitle;
    KTView& box = *_dateContainer;

    // The title is raised by 15 points to make room for the mode button, whose top edge then lies
    // 3 points above the title's bottom edge.
    toolbarTitle.centerYConstraint()->setConstant(kTitleRaise);
    activate(_toggleTypeButton->topAnchor() == toolbarTitle.bottomAnchor() + kToggleTypeBelowTitle);
    _toggleTypeButton->pin(Attribute::CenterX, root);
    _toggleTypeButton->setContentCompressionResistancePriority(250, Qt::Horizontal);
    _toggleTypeButton->setContentCompressionResistancePriority(250, Qt::Vertical);

    scroll.pin(Attribute::Top, cardView);
    scroll.pin(Attribute::Bottom, cardView);
    scroll.pin(Attribute::Width, cardView);
    scroll.pin(Attribute::CenterX, cardView);
    scroll.setContentCompressionResistancePriority(250, Qt::Horizontal);
    scroll.setContentCompressionResistancePriority(250, Qt::Vertical);

    // In the clip view, whose top left is the document's unscrolled place.
    content.pin(Attribute::Top, *scroll.contentView());
    content.pin(Attribute::Width, cardView);
    content.pin(Attribute::CenterX, cardView);
    // Starts at one point; _updateTextHeightsAndScrollViewWithAnimation sets the real height once
    // the texts can be measured.
    content.setHeightConstraint(content.pinHeight(kStartingHeight));

    title.setTopConstraint(title.pin(Attribute::Top, content, kTopMargin));
    title.setLeadingConstraint(title.pin(Attribute::Left, content, kTitleInset));
    // Offsets run to the right, so an inset from the right edge is negative. The same holds for
    // the container and the edge buttons.
    title.setTrailingConstraint(title.pin(Attribute::Right, content, -kTitleInset));

    const auto below = [](View& view, View& above, double spacing) {
        activate(view.topAnchor() == above.bottomAnchor() + spacing);
    };
    box.setTopConstraint(box.topAnchor() == title.bottomAnchor() + kTopMargin);
    box.topConstraint()->setActive(true);
    // The container reaches half as far in as the title: with a title inset of 36 it starts 18
    // points from the edge. _updateFontsAndSizingForNewWindowSize keeps the same ratio.
    box.setLeadingConstraint(box.pin(Attribute::Left, content, kTitleInset / 2));
    box.setTrailingConstraint(box.pin(Attribute::Right, content, -kTitleInset / 2));
    box.setHeightConstraint(box.pinHeight(kStartingHeight));

    KTButton& switchLabel = *_onADateLabel;
    switchLabel.pin(Attribute::Top, box);
    switchLabel.pin(Attribute::Left, box, kRowInset);
    switchLabel.setHeightConstraint(switchLabel.pinHeight(kSwitchRowHeight));
    _dateToggle->pin(Attribute::Right, box, -kRowInset);
    _dateToggle->pin(Attribute::CenterY, switchLabel);
    // The rule hangs from the switch row, and both sets of rows hang from the rule. When place
    // mode sets the switch row's height to 0, the place rows move up to the container's top
    // without any constraint being replaced.
    below(*_rule1, switchLabel, 0);
    _rule1->pin(Attribute::Width, box);
    _rule1->pin(Attribute::CenterX, box);
    _rule1->pinHeight(1);

    // The chosen place's name is left out of this list, since it stands in the field column and
    // its width follows the card.
    for (KTVerticallyCenteredTextField* label :
         {_dateLabel.data(), _repeatLabel.data(), _endDateLabel.data(), _locationLabel.data(), _activationLabel.data(),
          _repeatsLabel.data()}) {
        label->pinSize({kLabelWidth, kRowHeight});
        label->pin(Attribute::Left, box, kRowInset);
    }
    // The first date row and the first place row are pinned to the same spot. That works because
    // one set is hidden whenever the other is shown.
    _dateLabel->pin(Attribute::Top, *_rule1, kRowTop);
    _locationLabel->pin(Attribute::Top, *_rule1, kRowTop);
    below(*_repeatLabel, *_dateLabel, 0);
    below(*_endDateLabel, *_repeatLabel, 0);
    below(*_activationLabel, *_locationLabel, 0);
    below(*_repeatsLabel, *_activationLabel, 0);

    // Puts a field to the right of its caption and centres it on the caption's line, moved down by
    // drop points to line up the texts.
    const auto after = [](View& view, View& label, double spacing, double drop) {
        activate(view.leadingAnchor() == label.trailingAnchor() + spacing);
        view.pin(Attribute::CenterY, label, drop);
    };
    after(*_datePicker, *_dateLabel, kFieldSpacing, kFieldDrop);
    activate(_timePicker->leadingAnchor() == _datePicker->trailingAnchor() + kTimeSpacing);
    _timePicker->pin(Attribute::Bottom, *_datePicker);
    after(*_selectedLocationLabel, *_locationLabel, kPlaceNameSpacing, kFieldDrop);
    // A placeholder width; updateViewsForWindowResize sets it, and the repeat menu's, from the
    // card's width.
    _selectedLocationLabel->setWidthConstraint(_selectedLocationLabel->pinWidth(kStartingWidth));
    after(*_repeatSelector, *_repeatLabel, kSelectorSpacing, kSelectorDrop);
    _repeatSelector->setWidthConstraint(_repeatSelector->pinWidth(kStartingWidth));
    after(*_activationButton, *_activationLabel, kSelectorSpacing, kSelectorDrop);
    after(*_repeatLocationToggle, *_repeatsLabel, kPlaceNameSpacing, kSelectorDrop);
    after(*_endDatePicker, *_endDateLabel, kFieldSpacing, kFieldDrop);
    // The plus button shares its place with the end date field;
    // _updateViewsForReminderWithAnimation shows one or the other, depending on whether there is
    // an end date.
    after(*_plusButton, *_endDateLabel, kPlusSpacing, kFieldDrop);
    _plusButton->pinSize(kSmallButtonSize);

    const std::pair<KTButton*, View*> edgeButtons[] = {{_setDateButton, _dateLabel},
                                                       {_setLocationButton, _locationLabel},
                                                       {_setRepeatButton, _repeatLabel},
                                                       {_clearButton, _endDateLabel}};
    for (const auto& [button, label] : edgeButtons) {
        button->pin(Attribute::Right, box, -kRowInset);
        button->pin(Attribute::CenterY, *label);
        button->pinSize(kSmallButtonSize);
    }

    // A calendar is tied to its field, so it follows the field when the rows move. It starts 20
    // points above and 16 to the left, which makes it surround the field.
    for (const auto& [popout, field] : {std::pair<KTPopupCalendarView*, KTDatePicker*>{_calendarPopout, _datePicker},
                                        {_endDateCalendar, _endDatePicker}}) {
        popout->pin(Attribute::Top, *field, -kPopoutAbove);
        popout->pin(Attribute::Leading, *field, -kPopoutLeft);
    }

    KTEditSegmentControl& segment = *_segmentControl;
    below(segment, box, kSegmentTop);
    segment.pin(Attribute::Width, title);
    segment.pin(Attribute::CenterX, cardView);
    segment.pinHeight(kSegmentHeight);
    // The rule lies inside the last point of the segment control's height rather than below it, so
    // the control and the rule together still take 30 points.
    activate(_rule2->topAnchor() == segment.bottomAnchor() - 1);
    _rule2->pin(Attribute::Width, title);
    _rule2->pin(Attribute::CenterX, cardView);
    _rule2->pinHeight(1);

    below(*_reminderNotes, *_rule2, kNotesBelowRule);
    _reminderNotes->pin(Attribute::Width, title);
    _reminderNotes->pin(Attribute::CenterX, root);
    // The checklist is measured from the rule's top and the notes from its bottom. With a rule 1
    // point high, 15 from the top equals 14 from the bottom, so both texts start at the same
    // height and switching segments does not shift them.
    _checklist->pin(Attribute::Top, *_rule2, kChecklistBelowRule);
    _checklist->pin(Attribute::Width, title);
    _checklist->pin(Attribute::CenterX, root);
    _checklist->setHeightConstraint(_checklist->pinHeight(kStartingHeight));

    // Runs last, since it changes the constants of constraints stored above.
    _updateFontsAndSizingForNewWindowSize();
}

void KTEditViewController::customizeViews()
{
    KTBaseViewController::customizeViews();
    container()->setAlpha(0);
    KTView& rule = *toolbarBorder();
    // An earlier width constraint would contradict the new one, so it is switched off and
    // forgotten before the border is made as wide as the toolbar.
    if (rule.widthConstraint()) {
        rule.widthConstraint()->setActive(false);
        rule.setWidthConstraint(nullptr);
    }
    rule.pin(Attribute::Width, *toolbar());
    toolbar()->topConstraint()->setConstant(_userSettings.showInMenubar() ? kToolbarTopMenuBar : kToolbarTopDock);

    KTButton& close = *leftButton();
    close.setStyleSheet(kBorderlessButtonStyle);
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap picture =
        QPixmap::fromImage(platform::ui::Image::named(QStringLiteral("closeIcon")).rendered(kCloseIconSize, ratio));
    picture.setDevicePixelRatio(ratio);
    close.setIcon(QIcon(picture));
    close.setIconSize(kCloseIconSize);
    close.setToolTip(Localized(QStringLiteral("Close_Action")));

    KTButton& save = *rightButton();
    save.setStyleSheet(kBorderlessButtonStyle);
    platform::ui::AttributedString saveTitle(Localized(QStringLiteral("Save_Action")));
    saveTitle.setFont(KTFont::appFontOfSize(kToolbarTitleFontSize, KTFontWeightRegular));
    saveTitle.setForegroundColor(Qt::white);
    save.setAttributedTitle(saveTitle);

    controllerTitle()->setFont(KTFont::appFontOfSize(kToolbarTitleFontSize));
    // A reminder that has no ID yet is being added; one with an ID is being edited. Saving tells
    // the two apart in the same way.
    controllerTitle()->setText(
        Localized(_reminder->reminderID() ? QStringLiteral("Edit_Card_Title") : QStringLiteral("Add_Card_Title")));
}

// Describes the current state of the date switch, so it has to run again after each change of that
// switch; _toggleDateOptionsWithVisibility does so. The null checks allow a call before the views
// are made.
void KTEditViewController::configureAccessibilityValues()
{
    if (leftButton()) {
        leftButton()->setAccessibleName(Localized(QStringLiteral("Cancel_Action")));
    }
    if (!_dateToggle) {
        return;
    }
    const bool on = _dateToggle->isChecked();
    _dateToggle->setAccessibleDescription(
        platform::formatText(QStringLiteral("%@, %@"),
                             Localized(on ? QStringLiteral("Switch_On_Accessibility_Value")
                                          : QStringLiteral("Switch_Off_Accessibility_Value")),
                             Localized(on ? QStringLiteral("Date_Switch_On_Accessibility_Hint")
                                          : QStringLiteral("Date_Switch_Off_Accessibility_Hint"))));
}

// Registers for everything that can change the card from outside its own controls. The returned
// tokens are kept in _observers, and clearing that list in the destructor ends the observation.
// The callbacks hold a QPointer instead of this, so one that runs after the controller is gone
// does nothing.
void KTEditViewController::_addObservers()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    const QPointer<KTEditViewController> weakSelf(this);
    _observers.push_back(_userSettings.addObserverForKey(
        KTSettingsKey::windowLayoutMode, [weakSelf](const QString&, platform::Observable::Change change) {
            // An observer is told of more than one stage of a change; acting on Did alone means
            // that the new value is read, and read once per change.
            if (change != platform::Observable::Change::Did) {
                return;
            }
            // The pointer is checked inside the block as well, because the controller may be gone
            // by the time the main thread runs it.
            KTRunOnMainThread([weakSelf] {
                if (weakSelf) {
                    weakSelf->_updateFontsAndSizingForNewWindowSize();
                }
            });
        }));
    _observers.push_back(center.addObserver(kSaveCardMenuActionNotification, [weakSelf](const platform::Notification&) {
        if (weakSelf) {
            weakSelf->_saveIfPosible();
        }
    }));
    for (const QString& name : {KTChecklistCheckUpdatedNotification, KTChecklistTextViewUpdatedNotification}) {
        _observers.push_back(center.addObserver(name, [weakSelf](const platform::Notification&) {
            if (weakSelf) {
                weakSelf->_updateChecklistField();
            }
        }));
    }
    // The location popover edits the same reminder, and observing these keys brings the chosen
    // place onto the card without a delegate call.
    for (const QString& key : {QStringLiteral("locationName"), QStringLiteral("locationActivationRadius")}) {
        _observers.push_back(
            _reminder->addObserverForKey(key, [weakSelf](const QString&, platform::Observable::Change change) {
                if (change != platform::Observable::Change::Did) {
                    return;
                }
                KTRunOnMainThread([weakSelf] {
                    if (weakSelf) {
                        weakSelf->_setLocationFields();
                    }
                });
            }));
    }
}

// Loading the reminder.

void KTEditViewController::_setReminderFields()
{
    // A missing title or notes text leaves the view as it is, with its placeholder showing.
    if (const std::optional<QString> title = _reminder->title()) {
        _reminderTitle->setString(*title);
    }
    if (const std::optional<QString> notes = _reminder->notes()) {
        _reminderNotes->setString(*notes);
    }
    // Without a start date the field is still given a sensible time. This does not date the
    // reminder, since the reminder itself is not written here.
    _datePicker->setDateValue(_reminder->start_date().value_or(KTDateHelper::todayPlusOneHour()));
    _checklist->setChecklist(_reminder->checklist());
}

// Copies the place settings from the reminder into the place rows. It is called on loading, after
// a change of mode and from the observers, hence the check for views that do not exist. Without a
// place name the prompt to choose one is shown instead.
void KTEditViewController::_setLocationFields()
{
    if (!_selectedLocationLabel) {
        return;
    }
    _selectedLocationLabel->setText(
        _reminder->locationName().value_or(Localized(QStringLiteral("Location_selection_label"))));
    _repeatLocationToggle->setChecked(_reminder->repeat_type() == KTRepeatTypeLocation);
    // Any activation other than arriving selects row 1, so an unexpected value shows as leaving.
    _activationButton->setCurrentIndex(_reminder->locationActivation() != KTLocationActivationArriving ? 1 : 0);
}

// Writes the checklist into the reminder after each change. That is why onRightButtonPress
// collects the title and notes but not the checklist.
void KTEditViewController::_updateChecklistField()
{
    _reminder->setChecklist(_checklist->formattedChecklist());
    _updateTextHeightsAndScrollViewWithAnimation(false);
}

// Showing.

void KTEditViewController::animateContentInWithAnimation(bool animated)
{
    // The widths are brought up to date before the card appears, so that the texts are measured
    // against the right width.
    updateViewsForWindowResize();
    const std::optional<QString> notes = _reminder->notes();
    const std::optional<QString> checklist = _reminder->checklist();
    // A reminder that has a checklist but no notes opens on the checklist; with both or neither,
    // the notes stay in front.
    if ((!notes || notes->isEmpty()) && checklist && !checklist->isEmpty()) {
        _segmentControl->onSetSelectedSegment(1);
    }
    _updateVisibleViewsForActiveSegmentindex();
    KTBaseViewController::animateContentInWithAnimation(animated);
    // A delay of 0 puts the block behind the work already queued on the main thread. Focus and the
    // text heights are then handled after this call has returned, and the weak pointer covers a
    // card closed in the meantime.
    KTRunOnMainThreadAfterDelay(
        [weakSelf = QPointer<KTEditViewController>(this)] {
            if (!weakSelf || !weakSelf->_reminderTitle) {
                return;
            }
            weakSelf->configureAccessibilityValues();
            // The title follows the Save button in the key-view chain, and a new reminder starts there too.
            weakSelf->_reminderTitle->setFocus(Qt::OtherFocusReason);
            weakSelf->_updateTextHeightsAndScrollViewWithAnimation(false);
        },
        0);
}

void KTEditViewController::_updateVisibleViewsForActiveSegmentindex()
{
    const bool checklistShown = _segmentControl->selectedSegment() == 1;
    _reminderNotes->setHidden(checklistShown);
    _checklist->setHidden(!checklistShown);
}

void KTEditViewController::onLeftButtonPress()
{
    if (KTBaseViewControllerDelegate* receiver = delegate()) {
        receiver->didDismissController(*this);
    }
}

// Saving.

void KTEditViewController::onRightButtonPress()
{
    // Once handed to the service the reminder is stored; a second click, Return or save command while the card
    // leaves must not store it again.
    if (_didSave) {
        return;
    }
    // The typed title and notes reach the reminder here. They are written before the checks, so a
    // refused save leaves them in the reminder, and the next attempt simply writes them again.
    KTReminderObject& reminder = *_reminder;
    reminder.setNotes(_reminderNotes->string());
    reminder.setTitle(_reminderTitle->string());
    // A place needs a name and both coordinates, where 0.0 stands for a coordinate that is not
    // set.
    const bool placeIsComplete =
        reminder.locationName() && reminder.locationLatitude() != 0.0 && reminder.locationLongitude() != 0.0;
    const std::optional<QString> title = reminder.title();
    // An empty title, or an unfinished place in place mode, shakes the card and ends the attempt.
    // _didSave is still false at this point, so the user can complete the card and save again.
    if (!title || title->isEmpty() || (_activeReminderType == KTEditorReminderTypePlace && !placeIsComplete)) {
        _cardView->shakeCard();
        return;
    }
    // The custom marker stands for the repeat the custom repeat popover would make of it; it is never stored.
    if (reminder.repeat_type() == KTRepeatTypeCustom) {
        KTRepeatPopoverViewController::resolveTransientRepeat(reminder);
    }
    // Set once the checks have passed and before any call that leaves this object, so a repeated
    // command arriving during those calls is turned away.
    _didSave = true;
    _closePopovers();
    auto& center = platform::NotificationCenter::defaultCenter();
    // Without an ID the reminder is new: it gets its creation date and goes to saveReminder.
    // Otherwise it goes to updateReminder. In both cases the notification follows the manager's
    // call, so its observers run after the reminder was handed over.
    if (!reminder.reminderID()) {
        reminder.setCreated_date(KTDate::now());
        _manager.saveReminder(_reminder, true);
        center.post(KTUserAddedReminderNotification, _reminder);
    } else {
        reminder.setNotes(_reminderNotes->string());
        reminder.setTitle(_reminderTitle->string());
        _manager.updateReminder(_reminder, true, true);
        center.post(KTUserUpdatedReminderNotification, _reminder);
    }
    // Kept last, since the receiver may let go of this controller during the call and no member is
    // used afterwards.
    if (KTBaseViewControllerDelegate* receiver = delegate()) {
        receiver->didDismissController(*this);
    }
}

void KTEditViewController::_saveIfPosible()
{
    onRightButtonPress();
}

// Decides what Return does in the title, notes and checklist. True lets the text view handle the
// key itself. False means that the key was used up by a save attempt, and it is returned even when
// that attempt was refused and the card shook, so no line break slips into the text.
bool KTEditViewController::_saveOrContinue()
{
    if (!_userSettings.shouldUseReturnKeyToSave()) {
        return true;
    }
    _saveIfPosible();
    return false;
}

bool KTEditViewController::shouldContinueOnPressReturn(KTTextView&)
{
    return _saveOrContinue();
}

bool KTEditViewController::checklistCommandShouldContinueOnPressReturn(KTChecklistTextView&)
{
    return _saveOrContinue();
}

// Text and segment.

void KTEditViewController::controlTextDidChange(KTTextView& textView, const platform::Notification&)
{
    // The heights are updated before scrolling, since the content may have to grow before the
    // caret's new line can be scrolled to.
    _updateTextHeightsAndScrollViewWithAnimation(false);
    _scrollToCursorInTextField(textView);
}

void KTEditViewController::shouldSelectNextKeyView()
{
    _selectNextKeyView();
}

void KTEditViewController::_selectNextKeyView()
{
    QWidget* current = QApplication::focusWidget() ? QApplication::focusWidget() : _reminderTitle.data();
    // Qt's focus chain is a ring, so the walk ends when it returns to its start, and the focus
    // then stays where it was. Hidden and disabled widgets, those that Tab may not reach and those
    // of another window are passed over. The policy is tested as a bit, because StrongFocus
    // contains TabFocus.
    for (QWidget* next = current->nextInFocusChain(); next && next != current; next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && next->isVisible() && next->isEnabled() &&
            next->window() == current->window()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void KTEditViewController::didChangeSegment(KTSegmentControl&)
{
    // The chosen text is shown before it is given the focus, as a hidden widget cannot hold it.
    _updateVisibleViewsForActiveSegmentindex();
    if (_segmentControl->selectedSegment() == 1) {
        _checklist->becomeFirstResponder();
    } else {
        _reminderNotes->setFocus(Qt::OtherFocusReason);
    }
    _updateTextHeightsAndScrollViewWithAnimation(false);
}

void KTEditViewController::_endEditing()
{
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
}

bool KTEditViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Qt passes a mouse press that a child ignores up to its parent, so clicks on plain captions
    // and gaps arrive here too.
    if ((watched == _scrollContentView || watched == _dateContainer) && event->type() == QEvent::MouseButtonPress) {
        // A click on the card that no control takes ends editing, which also hides an open pop-out calendar.
        _endEditing();
        return true;
    }
    return KTBaseViewController::eventFilter(watched, event);
}

// The date and place rows.

int KTEditViewController::repeatRowForReminder() const
{
    // A custom repeat is checked first, because it belongs to the custom row whatever the type's
    // number is.
    if (_reminder->hasCustomRepeat()) {
        return kCustomRepeatRow;
    }
    const std::uint64_t type = _reminder->repeat_type();
    // The type's number is used as the row, which holds as long as the types from daily to custom
    // are numbered in menu order starting at 1. Types outside that range fall back to row 0, no
    // repeat.
    return type >= KTRepeatTypeDaily && type <= KTRepeatTypeCustom ? static_cast<int>(type) : 0;
}

// Brings the whole card in line with the reminder and the active mode. It reads the reminder but
// does not write to it, so it can be called after any change; setters such as setChecked and
// setCurrentIndex do not trigger the actions connected here. It ends in the height update in both
// modes.
void KTEditViewController::_updateViewsForReminderWithAnimation(bool animated)
{
    // Settles pending layout first, so that an animated height change starts from the current
    // frames.
    _scrollContentView->layoutSubtreeIfNeeded();
    _updateVisibleViewsForActiveSegmentindex();
    const bool placeMode = _activeReminderType == KTEditorReminderTypePlace;
    for (QWidget* place : {static_cast<QWidget*>(_locationLabel), static_cast<QWidget*>(_activationLabel),
                           static_cast<QWidget*>(_repeatsLabel), static_cast<QWidget*>(_selectedLocationLabel),
                           static_cast<QWidget*>(_setLocationButton), static_cast<QWidget*>(_repeatLocationToggle),
                           static_cast<QWidget*>(_activationButton)}) {
        place->setHidden(!placeMode);
    }
    QWidget* const dateViews[] = {_onADateLabel,    _dateToggle,    _rule1,      _dateLabel,     _repeatLabel,
                                  _endDateLabel,    _datePicker,    _timePicker, _setDateButton, _repeatSelector,
                                  _setRepeatButton, _endDatePicker, _plusButton, _clearButton};
    if (placeMode) {
        for (QWidget* dateView : dateViews) {
            dateView->setHidden(true);
        }
        // The calendars are not in the list above and would otherwise stay open over the place
        // rows.
        _calendarPopout->hide();
        _endDateCalendar->hide();
        _updateTextHeightsAndScrollViewWithAnimation(animated);
        return;
    }
    _onADateLabel->show();
    _dateToggle->show();
    _dateLabel->show();

    const bool dated = _reminder->start_date().has_value();
    _dateToggle->setChecked(dated);
    _datePicker->setDateValue(_reminder->start_date().value_or(KTDateHelper::todayPlusOneHour()));
    _endDatePicker->setMinDate(KTDate::now());
    _endDatePicker->setDateValue(_reminder->end_date().value_or(KTDate::now()));
    // The time field and the calendar are given the same moment as the date field. Later merges
    // take the day from one and the time from another, so the three must agree.
    _timePicker->setDateValue(_datePicker->dateValue());
    _calendarPopout->setDateValue(_datePicker->dateValue());
    _endDateCalendar->setDateValue(_endDatePicker->dateValue());

    const int row = repeatRowForReminder();
    // The last row is removed and added again because its text depends on the reminder: a
    // description of the custom repeat if there is one, otherwise the general custom title.
    // Removing row 5 of six puts the new entry back at row 5. The selection is set afterwards,
    // since removing the current row would move it.
    _repeatSelector->removeItem(kCustomRepeatRow);
    _repeatSelector->addItem(row == kCustomRepeatRow ? KTReminderHelper::stringForRepeatType(
                                                           _reminder->repeat_type(), _reminder->customRepeatInterval(),
                                                           _reminder->customRepeatDayOrdinals(), true, true)
                                                     : Localized(QStringLiteral("Mac_Custom_Repeat")));
    _repeatSelector->setCurrentIndex(row);

    for (QWidget* dateView :
         {static_cast<QWidget*>(_datePicker), static_cast<QWidget*>(_rule1), static_cast<QWidget*>(_timePicker),
          static_cast<QWidget*>(_dateLabel), static_cast<QWidget*>(_repeatLabel), static_cast<QWidget*>(_setDateButton),
          static_cast<QWidget*>(_repeatSelector), static_cast<QWidget*>(_setRepeatButton)}) {
        dateView->setHidden(!dated);
    }
    // Besides being hidden, the controls are disabled while there is no date, so neither Tab nor a
    // shortcut can reach them.
    for (QWidget* dateControl :
         {static_cast<QWidget*>(_datePicker), static_cast<QWidget*>(_timePicker), static_cast<QWidget*>(_setDateButton),
          static_cast<QWidget*>(_repeatSelector), static_cast<QWidget*>(_setRepeatButton)}) {
        dateControl->setEnabled(dated);
    }
    if (!dated) {
        _calendarPopout->hide();
    }

    // The end date row exists for repeating reminders. A daily repeat without an end date shows
    // the plus button; with one, it shows the date field and the clear button.
    const bool repeats = _reminder->repeat_type() != KTRepeatTypeNone;
    const bool hasEndDate = _reminder->end_date().has_value();
    _endDateLabel->setHidden(!repeats);
    _endDatePicker->setHidden(!(repeats && hasEndDate));
    _endDatePicker->setEnabled(repeats);
    _plusButton->setHidden(!(repeats && !hasEndDate));
    // This looks at the end date alone. It relies on _updateEndDateForRepeat and _onClearDate to
    // remove the end date together with the repeat.
    _clearButton->setHidden(!hasEndDate);
    if (!(repeats && hasEndDate)) {
        _endDateCalendar->hide();
    }
    _updateTextHeightsAndScrollViewWithAnimation(animated);
}

// Qt has already flipped the box when clicked arrives, so its state is the wanted one. A click on
// the caption leaves the box alone, which is why onToggleDateViaLabel passes the opposite.
void KTEditViewController::onToggleDate()
{
    _toggleDateOptionsWithVisibility(_dateToggle->isChecked());
}

void KTEditViewController::onToggleDateViaLabel()
{
    _toggleDateOptionsWithVisibility(!_dateToggle->isChecked());
}

void KTEditViewController::_toggleDateOptionsWithVisibility(bool on)
{
    _dateToggle->setChecked(on);
    configureAccessibilityValues();
    if (on) {
        // Switching on proposes a time an hour from now, and didSelectDate refreshes the views
        // itself. Switching off has to ask for the refresh separately.
        didSelectDate(KTDateHelper::todayPlusOneHour());
        return;
    }
    _onClearDate();
    _updateViewsForReminderWithAnimation(true);
}

// Clears the dates together with everything that depends on them. A repeat, end date or early
// alert left behind would have no date to refer to, and would show up again when the switch is
// next turned on.
void KTEditViewController::_onClearDate()
{
    KTReminderObject& reminder = *_reminder;
    reminder.onSetStartDate(std::nullopt);
    reminder.onSetFireDate(std::nullopt);
    reminder.setDue_date(std::nullopt);
    reminder.setEnd_date(std::nullopt);
    reminder.setRepeat_type(KTRepeatTypeNone);
    reminder.setEarlyReminderType(KTEarlyReminderTypeNone);
    reminder.setEarlyReminderInterval(0);
    reminder.setCustomRepeatDayOrdinals(std::nullopt);
    reminder.setCustomRepeatInterval(0);
}

// The one place where a chosen start is written. Start and due date get the same minute, and the
// fire date is derived from it with the current early alert. A change to the alert alone
// recomputes the fire date in didChangeDateSettings.
void KTEditViewController::didSelectDate(KTDate date)
{
    const KTDate minute = cutToMinute(date);
    _reminder->onSetStartDate(minute);
    _reminder->setDue_date(minute);
    _reminder->onSetFireDate(_reminder->dateAdjustedForEarlyReminderType(minute));
    _updateViewsForReminderWithAnimation(true);
}

void KTEditViewController::didSelectDayFromPicker()
{
    // Takes the day from the date field and the time from the time field. Picking 5 May while the
    // time field says 14:30 gives 5 May, 14:30. The result goes back into the date field so that
    // both fields hold the same moment.
    const KTDate merged = KTDayAndTime::dateByMergingDay(_datePicker->dateValue(), _timePicker->dateValue());
    _datePicker->setDateValue(merged);
    didSelectDate(merged);
}

void KTEditViewController::didSelectDayFromCalendar()
{
    // Dropping the focus also closes the calendar, through datePickerDidResignActive.
    _endEditing();
    const KTDate merged =
        KTDayAndTime::dateWithDay(_calendarPopout->selectedDay(), KTDayAndTime::timeOfDate(_timePicker->dateValue()));
    _datePicker->setDateValue(merged);
    didSelectDate(merged);
}

void KTEditViewController::onToggleRepeat(int row)
{
    KTReminderObject& reminder = *_reminder;
    // Leaving the custom row drops its interval and days, since the reminder would otherwise still
    // count as custom and the menu would jump back.
    if (row < kCustomRepeatRow) {
        reminder.setCustomRepeatInterval(0);
        reminder.setCustomRepeatDayOrdinals(std::nullopt);
    }
    if (row >= 0 && row < kCustomRepeatRow) {
        reminder.setRepeat_type(kRepeatRows[static_cast<std::size_t>(row)].type);
    } else if (row == kCustomRepeatRow &&
               !(reminder.customRepeatDayOrdinals() && reminder.customRepeatInterval() != 0)) {
        reminder.setRepeat_type(KTRepeatTypeCustom);
    }
    // Runs before the refresh, which decides on the end date row from the values left here.
    _updateEndDateForRepeat();
    _updateViewsForReminderWithAnimation(false);
}

// An end date makes sense only with a repeat, so it is removed as soon as the repeat is none. Both
// ways of changing a date repeat, the menu and the popover, come through here.
void KTEditViewController::_updateEndDateForRepeat()
{
    if (_reminder->repeat_type() == KTRepeatTypeNone && _reminder->end_date()) {
        _reminder->setEnd_date(std::nullopt);
    }
}

void KTEditViewController::_addEndDate()
{
    _reminder->setEnd_date(KTDate::now());
    // The refresh shows and enables the end date field, which it must do before the field can take
    // the focus.
    _updateViewsForReminderWithAnimation(false);
    _endDatePicker->setFocus(Qt::OtherFocusReason);
}

void KTEditViewController::_clearEndDate()
{
    _reminder->setEnd_date(std::nullopt);
    _updateViewsForReminderWithAnimation(false);
}

void KTEditViewController::didSelectEndDayFromCalendar()
{
    // The day comes from the calendar and the time of day from the field. Both are read before
    // editing ends, so closing the calendar cannot affect them.
    const KTDate date = KTDayAndTime::dateWithDay(_endDateCalendar->selectedDay(),
                                                  KTDayAndTime::timeOfDate(_endDatePicker->dateValue()));
    _endEditing();
    _endDatePicker->setDateValue(date);
    // The reminder gets the value read back from the field, not the merged one, so that what is
    // stored is what is displayed.
    _reminder->setEnd_date(_endDatePicker->dateValue());
}

void KTEditViewController::didSelectEndDayFromPicker()
{
    _reminder->setEnd_date(_endDatePicker->dateValue());
}

// Opens the calendar that belongs to the focused field: the start date's for _datePicker, the end
// date's for any other. The pop-out is raised above its siblings first and the field after it, so
// the order of the two calls matters.
void KTEditViewController::datePickerDidBecomeActive(KTDatePicker& picker)
{
    KTPopupCalendarView& popout = &picker == _datePicker ? *_calendarPopout : *_endDateCalendar;
    popout.show();
    popout.raise();
    // The field draws over its pop-out's tab.
    picker.raise();
    popout.calendarPicker()->setEnabled(true);
}

// Closes both calendars without asking which field lost the focus. The pointers are checked
// because focus can also be lost while the views are being destroyed.
void KTEditViewController::datePickerDidResignActive(KTDatePicker&)
{
    for (KTPopupCalendarView* popout : {_calendarPopout.data(), _endDateCalendar.data()}) {
        if (popout) {
            popout->hide();
            popout->calendarPicker()->setEnabled(false);
        }
    }
}

void KTEditViewController::_onChangeLocationActivation(int row)
{
    _reminder->setLocationActivation(row == 1 ? KTLocationActivationLeaving : KTLocationActivationArriving);
}

// A repeating place is stored in the same field as a date's repeat, so a reminder can hold one or
// the other but not both.
void KTEditViewController::_onToggleLocationRepeat()
{
    _reminder->setRepeat_type(_repeatLocationToggle->isChecked() ? KTRepeatTypeLocation : KTRepeatTypeNone);
}

void KTEditViewController::_toggleReminderType()
{
    _activeReminderType =
        _activeReminderType == KTEditorReminderTypeDate ? KTEditorReminderTypePlace : KTEditorReminderTypeDate;
    _toggleTypeButton->setChecked(_activeReminderType == KTEditorReminderTypePlace);
    // The reminder is reset before the new mode's values are written, and the minimum radius must
    // follow the reset so as not to be lost. The rows are then loaded again from what is left.
    _reminder->reset();
    if (_activeReminderType == KTEditorReminderTypePlace) {
        _reminder->setLocationActivationRadius(KTLocationManager::minimumActivationDistanceInMeters());
    }
    _setLocationFields();
    _updateViewsForReminderWithAnimation(true);
}

// The popovers.

std::unique_ptr<platform::ui::Popover> KTEditViewController::_makePopover(QWidget* content)
{
    auto popover = std::make_unique<platform::ui::Popover>();
    popover->setContentWidget(content);
    popover->setBehavior(platform::ui::PopoverBehavior::Transient);
    popover->setDelegate(this);
    return popover;
}

// Collects the raw pointers before closing anything, because closing leads to popoverDidClose,
// which empties the members. The popover objects outlive this loop, since that method leaves their
// destruction to a later turn.
void KTEditViewController::_closePopovers()
{
    for (platform::ui::Popover* popover : {_datePopover.get(), _customRepeatPopover.get(), _locationPopover.get()}) {
        if (popover) {
            popover->close();
        }
    }
}

// The other popovers are closed first, which keeps the rule that at most one is open. The
// controller is stored in a member because it has to live as long as the popover showing its view,
// and it gets its delegates before the view is requested. A height asked for before _datePopover
// is set has no effect, so the popover starts at the standard height and popoverDidShow lets the
// controller ask again.
void KTEditViewController::_showDatePopup()
{
    _closePopovers();
    _dateController = std::make_unique<KTDatePopoverViewController>(_reminder);
    _dateController->setDelegate(this);
    _dateController->setPopoverDelegate(this);
    _datePopover = _makePopover(_dateController->view());
    _datePopover->setContentSize({kDatePopoverWidth, KTDatePopoverViewController::kHeight});
    _datePopover->show(QRectF(_setDateButton->rect()), _setDateButton, platform::ui::RectEdge::MaxY);
}

void KTEditViewController::_showCustomRepeatPopup()
{
    _closePopovers();
    _repeatController = std::make_unique<KTRepeatPopoverViewController>(_reminder);
    _repeatController->setDelegate(this);
    _repeatController->setPopoverDelegate(this);
    _customRepeatPopover = _makePopover(_repeatController->view());
    _customRepeatPopover->setContentSize({kRepeatPopoverWidth, KTRepeatPopoverViewController::kHeight});
    _customRepeatPopover->show(QRectF(_setRepeatButton->rect()), _setRepeatButton, platform::ui::RectEdge::MaxY);
}

void KTEditViewController::_showLocationSelection()
{
    _closePopovers();
    // Both kinds of location controller are held through the same member and shown at the same
    // width and starting height, so the rest of the editor need not know which one is in use.
    if (KTHelpers::canSupportLocationSearchCompleter()) {
        _locationController = std::make_unique<KTLocationPopoverViewController>(_reminder);
    } else {
        _locationController = std::make_unique<KTLegacyLocationPopoverViewController>(_reminder);
    }
    _locationController->setPopoverDelegate(this);
    _locationPopover = _makePopover(_locationController->view());
    _locationPopover->setContentSize({kLocationPopoverWidth, KTLegacyLocationPopoverViewController::kHeight});
    _locationPopover->show(QRectF(_setLocationButton->rect()), _setLocationButton, platform::ui::RectEdge::MaxY);
}

void KTEditViewController::setPopoverHeight(double height)
{
    // At most one popover is open: opening one closes the others.
    if (_datePopover) {
        _datePopover->setContentSize({kDatePopoverWidth, height});
    } else if (_customRepeatPopover) {
        _customRepeatPopover->setContentSize({kRepeatPopoverWidth, height});
    } else if (_locationPopover) {
        _locationPopover->setContentSize({kLocationPopoverWidth, height});
    }
}

// Tells the matching controller that its popover is on screen. The popover member is set by now,
// so a height that the controller asks for reaches it through setPopoverHeight.
void KTEditViewController::popoverDidShow(platform::ui::Popover& popover)
{
    if (&popover == _datePopover.get() && _dateController) {
        _dateController->viewDidAppear();
    } else if (&popover == _customRepeatPopover.get() && _repeatController) {
        _repeatController->viewDidAppear();
    } else if (&popover == _locationPopover.get() && _locationController) {
        _locationController->viewDidAppear();
    }
}

void KTEditViewController::popoverDidClose(platform::ui::Popover& popover)
{
    // Only the popover that closed goes, with its controller; both may still be on the stack (a button's action
    // closed it), so they go on a later turn of the main queue.
    std::shared_ptr<platform::ui::Popover> closed;
    // Shared pointers are used because the block below captures them by copy, which a unique
    // pointer does not allow.
    std::shared_ptr<KTBasePopoverViewController> controller;
    if (&popover == _datePopover.get()) {
        // Moving the pointers out empties the members at once, so setPopoverHeight ignores this
        // popover and a new one can be opened before the old one is destroyed.
        closed = std::move(_datePopover);
        controller = std::move(_dateController);
    } else if (&popover == _customRepeatPopover.get()) {
        closed = std::move(_customRepeatPopover);
        controller = std::move(_repeatController);
    } else if (&popover == _locationPopover.get()) {
        closed = std::move(_locationPopover);
        controller = std::move(_locationController);
    } else {
        return;
    }
    closed->setDelegate(nullptr);
    KTRunOnMainThreadAfterDelay(
        [closed, controller]() mutable {
            // The popover goes before the controller, because it shows the view that the
            // controller provides.
            closed.reset();
            controller.reset();
        },
        0);
}

void KTEditViewController::didChangeNotificationSetting(bool on)
{
    // The reminder stores the opposite of the check box: ticked means that notifications are not
    // suppressed.
    _reminder->setShouldSuppressNotifications(!on);
}

void KTEditViewController::didChangeNagSetting(bool on)
{
    _reminder->setNaggingNotifications(on);
}

// The early alert has changed but the due date has not, so the fire date is worked out again from
// the due date. Without a due date there is nothing to fire and the call does nothing.
void KTEditViewController::didChangeDateSettings()
{
    if (const std::optional<KTDate> due = _reminder->onGetDueDate()) {
        _reminder->onSetFireDate(_reminder->dateAdjustedForEarlyReminderType(*due));
    }
}

void KTEditViewController::didSelectRepeatInterval(std::uint64_t, const std::optional<std::vector<std::int64_t>>&,
                                                   std::uint64_t)
{
    // The arguments are not used; the refresh takes the repeat from the reminder itself.
    _updateEndDateForRepeat();
    _updateViewsForReminderWithAnimation(true);
}

// Layout and sizing.

QFont KTEditViewController::_titleFont()
{
    // Worked out on each call instead of being kept, because the size depends on the current
    // window.
    return KTFont::appFontWithSizeStyle(0, KTHelpers::preferredFontSizeForWindowSize(KTHelpers::windowSize()));
}

QFont KTEditViewController::_paragraphFont()
{
    return KTFont::appFontWithSizeStyle(3, KTHelpers::preferredFontSizeForWindowSize(KTHelpers::windowSize()));
}

void KTEditViewController::_updateFontsAndSizingForNewWindowSize()
{
    // The extra-large layout uses a top margin of 40 and a title inset of 48, which puts the
    // container 24 points in; any other layout uses 26, 36 and 18.
    const bool extraLarge = _userSettings.windowLayoutMode() == KTWindowLayoutModeExtraLarge;
    const double margin = extraLarge ? kExtraLargeTopMargin : kTopMargin;
    const double inset = extraLarge ? kExtraLargeTitleInset : kTitleInset;
    KTRunOnMainThread([weakSelf = QPointer<KTEditViewController>(this), margin, inset] {
        if (!weakSelf || !weakSelf->_reminderTitle) {
            return;
        }
        KTEditViewController& self = *weakSelf;
        self._reminderTitle->setFont(_titleFont());
        self._reminderNotes->setFont(_paragraphFont());
        self._checklist->onSetFont(_paragraphFont());
        self._reminderTitle->topConstraint()->setConstant(margin);
        self._dateContainer->topConstraint()->setConstant(margin);
        self._reminderTitle->leadingConstraint()->setConstant(inset);
        self._reminderTitle->trailingConstraint()->setConstant(-inset);
        self._dateContainer->leadingConstraint()->setConstant(inset / 2);
        self._dateContainer->trailingConstraint()->setConstant(-inset / 2);
        self._updateTextHeightsAndScrollViewWithAnimation(false);
    });
}

void KTEditViewController::updateViewsForWindowResize()
{
    KTBaseViewController::updateViewsForWindowResize();
    if (!_cardView) {
        return;
    }
    // The menu and the place name take what the captions, gaps and edge button leave: a card 600
    // points wide gives 600 - 218 = 382.
    const double width = std::ceil(_cardWidth() - kRowWidthReserve);
    KTRunOnMainThread([weakSelf = QPointer<KTEditViewController>(this), width] {
        if (!weakSelf || !weakSelf->_repeatSelector) {
            return;
        }
        KTEditViewController& self = *weakSelf;
        self._repeatSelector->widthConstraint()->setConstant(width);
        self._selectedLocationLabel->widthConstraint()->setConstant(width);
        // Layout has to run before the next two lines, which hand the date fields' actual sizes to
        // the calendars.
        self.view()->layoutSubtreeIfNeeded();
        self._calendarPopout->onSetPickerSize(self._datePicker->bounds().size());
        self._endDateCalendar->onSetPickerSize(self._endDatePicker->bounds().size());
        self._updateTextHeightsAndScrollViewWithAnimation(false);
    });
}

double KTEditViewController::_textFieldWidth() const
{
    // The smaller of the two widths is used, so the text is not measured wider than the card or
    // the content. With a content width of 480 and a card of 500, the result is 480 - 72 = 408.
    return std::floor(std::min(_scrollContentView->bounds().width(), _cardWidth()) - kTextWidthReserve);
}

// The heights follow from the constraints. An undated reminder shows just the 44-point switch row.
// With a date, the rows start 10 points below it, and two rows of 30 end at 114, which leaves 11
// points in 125; the end date row adds 30 for 155. In place mode the switch row is gone: 10 + 3 *
// 30 = 100, with 10 points left in 110.
double KTEditViewController::dateContainerHeight() const
{
    if (_activeReminderType == KTEditorReminderTypePlace) {
        return kContainerPlace;
    }
    if (!_reminder->start_date()) {
        return kContainerUndated;
    }
    return _reminder->repeat_type() == KTRepeatTypeNone ? kContainerDated : kContainerRepeating;
}

// Measures the texts and sets the heights of the content and the date container. It must run after
// each change to the text, mode, date, repeat, segment or window. Before the window has a size, or
// without views, it does nothing.
void KTEditViewController::_updateTextHeightsAndScrollViewWithAnimation(bool animated)
{
    const QSizeF window = KTHelpers::windowSize();
    if (window.width() <= 0 || window.height() <= 0 || !_reminderTitle) {
        return;
    }
    const double textWidth = _textFieldWidth();
    const double titleHeight = std::ceil(_reminderTitle->sizeOfTextWithBounds(textWidth).height());
    const double notesHeight = std::ceil(_reminderNotes->sizeOfTextWithBounds(textWidth).height());
    const double checklistHeight = std::ceil(_checklist->fittingHeight(textWidth));
    const double containerHeight = dateContainerHeight();
    const double shownText = _segmentControl->selectedSegment() == 1 ? checklistHeight : notesHeight;
    const double around = shownText + titleHeight + kContentBelowTexts + containerHeight;
    // The content must also have room for an open calendar. For a dated card with a title of 32
    // and notes of 20, the texts need 20 + 32 + 149 + 125 = 326. A calendar of 150 needs 32 + 92 +
    // 125 + 150 = 399, so the content becomes 399 points high.
    const double withCalendar = titleHeight + kContentAroundCalendar + containerHeight +
                                View::of(*_calendarPopout->calendarPicker()).frame().height();
    KTRunOnMainThread(
        [weakSelf = QPointer<KTEditViewController>(this), around, withCalendar, containerHeight, animated] {
            if (!weakSelf || !weakSelf->_scrollContentView) {
                return;
            }
            KTEditViewController& self = *weakSelf;
            self._scrollContentView->heightConstraint()->setConstant(std::max(around, withCalendar));
            // Place mode has no date switch. Reducing its row to 0 pulls up the rule and the rows
            // that hang from it.
            self._onADateLabel->heightConstraint()->setConstant(
                self._activeReminderType == KTEditorReminderTypeDate ? kSwitchRowHeight : 0);
            self._checklist->setNeedsLayout();
            // The content height was set directly above; the container's height changes inside the
            // group, where the layout call makes the views move over the given time. A duration of
            // 0 applies it at once.
            AnimationContext::runAnimationGroup([&self, containerHeight, animated](AnimationContext& context) {
                context.setDuration(animated ? kHeightAnimationDuration : 0);
                self._dateContainer->heightConstraint()->setConstant(containerHeight);
                self.view()->layoutSubtreeIfNeeded();
            });
        });
}

// Scrolling.

double KTEditViewController::scrollOffset() const
{
    return _scrollView->documentVisibleRect().top();
}

void KTEditViewController::_scrollToCursorInTextField(KTTextView& textView)
{
    const int position = textView.textCursor().selectionStart();
    const QString before = textView.string().left(position);
    QRectF measured;
    if (!before.isEmpty()) {
        // A line break at the very end would not count as a line of its own when measured, so a
        // letter is added to give the caret's new line its height. It exists only in this copy.
        platform::ui::AttributedString text(before.endsWith(u'\n') ? before + u'A' : before);
        text.setFont(textView.font());
        measured = platform::ui::TextLayout::boundingRect(text, textView.bounds().width());
    }
    // The measured text ends with the caret's line; that line and 30 points below it stay in view, scrolling up
    // as well as down.
    const double caretBottom = textView.frame().top() + measured.height();
    const double lineHeight = QFontMetricsF(textView.font()).lineSpacing();
    // For a text view starting at 200, measured text 60 high and lines of 20, the caret's line
    // ends at 260 and the rectangle runs from 240 to 290. With nothing before the caret the
    // measured height is 0 and the rectangle starts one line above the view.
    _scrollView->scrollRectToVisible(QRectF(0, caretBottom - lineHeight, 1, lineHeight + kCaretMargin));
}
