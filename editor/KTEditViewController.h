#pragma once

#include "cards/KTCardView.h"
#include "editor/KTChecklistTextView.h"
#include "editor/KTChecklistTextViewDelegate.h"
#include "editor/KTDatePopoverViewControllerDelegate.h"
#include "editor/KTEditSegmentControl.h"
#include "editor/KTRepeatPopoverViewControllerDelegate.h"
#include "platform/core/CallbackList.h"
#include "platform/ui/popover/PopoverDelegate.h"
#include "platform/ui/scroll/ScrollView.h"
#include "toolkit/KTBasePopoverViewControllerDelegate.h"
#include "toolkit/KTBaseViewController.h"
#include "toolkit/KTBorderlessPopUpButton.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTDatePicker.h"
#include "toolkit/KTDatePickerDelegate.h"
#include "toolkit/KTFlippedView.h"
#include "toolkit/KTPopupCalendarView.h"
#include "toolkit/KTScreenNotifications.h"
#include "toolkit/KTSegmentControlDelegate.h"
#include "toolkit/KTTextView.h"
#include "toolkit/KTTextViewDelegate.h"
#include "toolkit/KTVerticallyCenteredTextField.h"
#include "toolkit/KTView.h"

#include <QFont>
#include <QPointer>
#include <QString>

// After the Qt headers, which moc needs before the standard library's comparison header.
#include "model/KTReminderObject.h"

#include <cstdint>
#include <memory>
#include <vector>

class KTDatePopoverViewController;
class KTReminderManager;
class KTLegacyLocationPopoverViewController;
class KTRepeatPopoverViewController;
class KTSettingsObject;

namespace platform::ui {
class Popover;
}

// Which kind of reminder the editor's card shows.
enum KTEditorReminderType : std::uint64_t {
    // A dated or undated reminder: the date rows.
    KTEditorReminderTypeDate = 0,
    // A place reminder: the place rows.
    KTEditorReminderTypePlace = 1,
};

// The reminder editor: a full-window card with the title, the notes or the
// checklist, and either the date rows (date and time, repeat, end date,
// with the date settings and custom repeat popovers) or the place rows.
// Every control writes into the reminder it was given at once; nothing is
// stored before Save, which hands the reminder to the service once: a new
// reminder is saved, one with an identifier updated, and the editor asks its
// delegate to close it. Callers give it a copy of a stored reminder, so that
// Close leaves the stored one and every record of it as they were.
//
// The place rows' button opens the location picker, which writes the place
// and its radius into the reminder. The checklist segment edits the checklist with the checklist control, whose
// every change is written into the reminder. Main thread only.
class KTEditViewController : public KTBaseViewController,
                             public KTTextViewDelegate,
                             public KTChecklistTextViewDelegate,
                             public KTSegmentControlDelegate,
                             public KTDatePickerDelegate,
                             public KTBasePopoverViewControllerDelegate,
                             public KTDatePopoverViewControllerDelegate,
                             public KTRepeatPopoverViewControllerDelegate,
                             private platform::ui::PopoverDelegate {
    Q_OBJECT

public:
    static constexpr double kDatePopoverWidth = 290;
    static constexpr double kRepeatPopoverWidth = 340;
    static constexpr double kLocationPopoverWidth = 340;

    // Edits the reminder, or a new one for null, through the shared service and settings.
    explicit KTEditViewController(std::shared_ptr<KTReminderObject> reminder);
    KTEditViewController(std::shared_ptr<KTReminderObject> reminder, KTReminderManager& manager,
                         KTSettingsObject& settings);
    ~KTEditViewController() override;

    const std::shared_ptr<KTReminderObject>& reminder() const { return _reminder; }
    KTEditorReminderType activeReminderType() const { return _activeReminderType; }

    // The base's build, then the fields, the key views, the observers and
    // the rows, without animation.
    void viewDidLoad() override;
    void prepareViews() override;
    void setConstraints() override;
    void customizeViews() override;
    void configureAccessibilityValues() override;
    void updateViewsForWindowResize() override;
    // Sizes the card to the window, picks the Checklist segment for a
    // reminder with a checklist and no notes, slides the card in, and on the
    // next turn of the main queue (the view then stands in its window) puts
    // the focus in the title.
    void animateContentInWithAnimation(bool animated) override;
    platform::ui::View* card() override;
    // Close: the delegate is asked to close the editor; nothing is stored.
    void onLeftButtonPress() override;
    // Save, also from the save command and Return-to-save. Refused with the
    // card's shake when the title is empty, or in place mode without a named
    // place with coordinates. After a save every further one does nothing.
    void onRightButtonPress() override;

    // KTTextViewDelegate, for the title and the notes.
    void controlTextDidChange(KTTextView& textView, const platform::Notification& notification) override;
    void shouldSelectNextKeyView() override;
    bool shouldContinueOnPressReturn(KTTextView& textView) override;
    // KTChecklistTextViewDelegate: Return without Shift in the checklist.
    bool checklistCommandShouldContinueOnPressReturn(KTChecklistTextView& checklist) override;
    // KTSegmentControlDelegate.
    void didChangeSegment(KTSegmentControl& control) override;
    // KTDatePickerDelegate: a date field's pop-out calendar shows while it has the focus.
    void datePickerDidBecomeActive(KTDatePicker& picker) override;
    void datePickerDidResignActive(KTDatePicker& picker) override;
    // KTBasePopoverViewControllerDelegate: the open popover's height.
    void setPopoverHeight(double height) override;
    // KTDatePopoverViewControllerDelegate.
    void didChangeNotificationSetting(bool on) override;
    void didChangeNagSetting(bool on) override;
    void didChangeDateSettings() override;
    // KTRepeatPopoverViewControllerDelegate.
    void didSelectRepeatInterval(std::uint64_t interval, const std::optional<std::vector<std::int64_t>>& ordinals,
                                 std::uint64_t repeatType) override;

    // The rows' actions.
    void onToggleDate();
    void onToggleDateViaLabel();
    void didSelectDayFromPicker();
    void didSelectDayFromCalendar();
    void onToggleRepeat(int row);
    void _addEndDate();
    void _clearEndDate();
    void didSelectEndDayFromPicker();
    void didSelectEndDayFromCalendar();
    void _showDatePopup();
    void _showCustomRepeatPopup();
    // The location picker: with live suggestions where the system offers them.
    void _showLocationSelection();
    void _onChangeLocationActivation(int row);
    void _onToggleLocationRepeat();
    void _toggleReminderType();
    // Makes the date, cut to the minute, the reminder's start and due date,
    // and its fire date the due date less the early alert.
    void didSelectDate(KTDate date);

    // The repeat pop-up's row for the reminder: 5 with a custom repeat, the
    // type for 1 to 5, else 0.
    int repeatRowForReminder() const;
    // The date container's height for the reminder and the mode.
    double dateContainerHeight() const;
    // The width the title and the notes are measured at.
    double _textFieldWidth() const;
    // How far the content is scrolled down.
    double scrollOffset() const;

    // The views.
    KTCardView* cardView() const { return _cardView; }
    KTButton* toggleTypeButton() const { return _toggleTypeButton; }
    platform::ui::ScrollView* scrollView() const { return _scrollView; }
    KTFlippedView* scrollContentView() const { return _scrollContentView; }
    KTTextView* reminderTitle() const { return _reminderTitle; }
    KTTextView* reminderNotes() const { return _reminderNotes; }
    KTChecklistTextView* checklist() const { return _checklist; }
    KTEditSegmentControl* segmentControl() const { return _segmentControl; }
    KTView* dateContainer() const { return _dateContainer; }
    KTButton* onADateLabel() const { return _onADateLabel; }
    KTButton* dateToggle() const { return _dateToggle; }
    KTDatePicker* datePicker() const { return _datePicker; }
    KTDatePicker* timePicker() const { return _timePicker; }
    KTDatePicker* endDatePicker() const { return _endDatePicker; }
    KTPopupCalendarView* calendarPopout() const { return _calendarPopout; }
    KTPopupCalendarView* endDateCalendar() const { return _endDateCalendar; }
    KTBorderlessPopUpButton* repeatSelector() const { return _repeatSelector; }
    KTButton* setDateButton() const { return _setDateButton; }
    KTButton* setRepeatButton() const { return _setRepeatButton; }
    KTButton* plusButton() const { return _plusButton; }
    KTButton* clearButton() const { return _clearButton; }
    KTVerticallyCenteredTextField* dateLabel() const { return _dateLabel; }
    KTVerticallyCenteredTextField* repeatLabel() const { return _repeatLabel; }
    KTVerticallyCenteredTextField* endDateLabel() const { return _endDateLabel; }
    KTVerticallyCenteredTextField* locationLabel() const { return _locationLabel; }
    KTVerticallyCenteredTextField* selectedLocationLabel() const { return _selectedLocationLabel; }
    KTBorderlessPopUpButton* activationButton() const { return _activationButton; }
    KTButton* repeatLocationToggle() const { return _repeatLocationToggle; }
    KTButton* setLocationButton() const { return _setLocationButton; }
    // The open popovers and their controllers; null when closed.
    platform::ui::Popover* datePopover() const { return _datePopover.get(); }
    KTDatePopoverViewController* dateController() const { return _dateController.get(); }
    platform::ui::Popover* customRepeatPopover() const { return _customRepeatPopover.get(); }
    KTRepeatPopoverViewController* repeatController() const { return _repeatController.get(); }
    platform::ui::Popover* locationPopover() const { return _locationPopover.get(); }
    KTLegacyLocationPopoverViewController* locationController() const { return _locationController.get(); }

    // The fonts of the window size the layouts are made for.
    static QFont _titleFont();
    static QFont _paragraphFont();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _addObservers();
    void _setReminderFields();
    void _setLocationFields();
    void _updateChecklistField();
    void _updateVisibleViewsForActiveSegmentindex();
    void _updateViewsForReminderWithAnimation(bool animated);
    void _updateTextHeightsAndScrollViewWithAnimation(bool animated);
    void _updateFontsAndSizingForNewWindowSize();
    void _toggleDateOptionsWithVisibility(bool on);
    void _onClearDate();
    void _updateEndDateForRepeat();
    void _scrollToCursorInTextField(KTTextView& textView);
    bool _saveOrContinue();
    void _saveIfPosible();
    void _endEditing();
    void _selectNextKeyView();
    // A new transient popover for the content, shown below the button.
    std::unique_ptr<platform::ui::Popover> _makePopover(QWidget* content);
    void _closePopovers();
    // PopoverDelegate.
    void popoverDidShow(platform::ui::Popover& popover) override;
    void popoverDidClose(platform::ui::Popover& popover) override;

    std::shared_ptr<KTReminderObject> _reminder;
    KTReminderManager& _manager;
    KTSettingsObject& _userSettings;
    KTEditorReminderType _activeReminderType = KTEditorReminderTypeDate;
    bool _didSave = false;

    QPointer<KTButton> _toggleTypeButton;
    QPointer<KTCardView> _cardView;
    QPointer<platform::ui::ScrollView> _scrollView;
    QPointer<KTFlippedView> _scrollContentView;
    QPointer<KTView> _rule2;
    QPointer<KTView> _dateContainer;
    QPointer<KTTextView> _reminderTitle;
    QPointer<KTEditSegmentControl> _segmentControl;
    QPointer<KTTextView> _reminderNotes;
    QPointer<KTChecklistTextView> _checklist;
    QPointer<KTPopupCalendarView> _endDateCalendar;
    QPointer<KTDatePicker> _endDatePicker;
    QPointer<KTPopupCalendarView> _calendarPopout;
    QPointer<KTDatePicker> _datePicker;
    QPointer<KTDatePicker> _timePicker;
    QPointer<KTView> _rule1;
    QPointer<KTButton> _onADateLabel;
    QPointer<KTVerticallyCenteredTextField> _dateLabel;
    QPointer<KTVerticallyCenteredTextField> _repeatLabel;
    QPointer<KTVerticallyCenteredTextField> _endDateLabel;
    QPointer<KTVerticallyCenteredTextField> _locationLabel;
    QPointer<KTVerticallyCenteredTextField> _activationLabel;
    QPointer<KTVerticallyCenteredTextField> _repeatsLabel;
    QPointer<KTVerticallyCenteredTextField> _selectedLocationLabel;
    QPointer<KTButton> _dateToggle;
    QPointer<KTButton> _repeatLocationToggle;
    QPointer<KTBorderlessPopUpButton> _repeatSelector;
    QPointer<KTBorderlessPopUpButton> _activationButton;
    QPointer<KTButton> _setDateButton;
    QPointer<KTButton> _setRepeatButton;
    QPointer<KTButton> _setLocationButton;
    QPointer<KTButton> _plusButton;
    QPointer<KTButton> _clearButton;

    std::unique_ptr<platform::ui::Popover> _datePopover;
    std::unique_ptr<KTDatePopoverViewController> _dateController;
    std::unique_ptr<platform::ui::Popover> _customRepeatPopover;
    std::unique_ptr<KTRepeatPopoverViewController> _repeatController;
    std::unique_ptr<platform::ui::Popover> _locationPopover;
    std::unique_ptr<KTLegacyLocationPopoverViewController> _locationController;

    std::vector<platform::Registration> _observers;
};
