#pragma once

#include "toolkit/KTBasePopoverViewController.h"

#include <QCalendarWidget>
#include <QPointer>
#include <QSizeF>
#include <QPushButton>
#include <QTimeEdit>

#include <memory>

class KTDate;
namespace platform::ui {
class LayoutConstraint;
}
class KTSnoozePopoverViewControllerDelegate;

// The custom snooze popover: a month calendar for the day and a time field,
// both starting at now plus one hour, with Cancel and Snooze. Snooze (also
// Return) reports the picked day at the picked time to the delegate, then
// asks the host to close; Cancel (also Escape) only asks to close. Not tied
// to a reminder. Main thread only.
class KTSnoozePopoverViewController : public KTBasePopoverViewController {
    Q_OBJECT

public:
    KTSnoozePopoverViewController();
    ~KTSnoozePopoverViewController() override;

    // Not owned. The delegate must also be a QObject: it is dropped when that goes.
    KTSnoozePopoverViewControllerDelegate* delegate() const;
    void setDelegate(KTSnoozePopoverViewControllerDelegate* delegate);

    void addViews() override;
    void addConstraints() override;
    // Sent by the host once the popover is shown: puts the Snooze button's
    // leading edge on the centre line and asks the host for the height.
    void viewDidAppear();
    // The content size the popover needs, from its widgets' size hints at the
    // fonts in use: at least 256 x 280, wide enough for the month's seven
    // columns, tall enough for every week, the time field and the buttons.
    QSizeF preferredContentSize() const;

    void actionPressed();
    void cancelPressed();
    // Escape.
    void cancelOperation();

    // The picked day at the picked time, a time that a daylight-saving change
    // skips on that day taken as the existing time before it.
    KTDate selectedDate() const;

    QWidget* container() const { return _container; }
    QCalendarWidget* datePicker() const { return _datePicker; }
    QTimeEdit* timePicker() const { return _timePicker; }
    QPushButton* cancelButton() const { return _cancelButton; }
    QPushButton* actionButton() const { return _actionButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _dismiss();
    // Sizes the pickers and their box from their size hints.
    void _applySizeHints();
    QSizeF _calendarSize() const;

    KTSnoozePopoverViewControllerDelegate* _delegate = nullptr;
    QPointer<QObject> _delegateObject;
    QPointer<QWidget> _container;
    QPointer<QCalendarWidget> _datePicker;
    QPointer<QTimeEdit> _timePicker;
    QPointer<QPushButton> _cancelButton;
    QPointer<QPushButton> _actionButton;
    std::shared_ptr<platform::ui::LayoutConstraint> _containerHeight;
    std::shared_ptr<platform::ui::LayoutConstraint> _datePickerHeight;
};
