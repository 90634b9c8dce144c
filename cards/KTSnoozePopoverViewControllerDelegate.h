#pragma once

class KTDate;

// The receiver of the date and time confirmed in the custom snooze popover.
class KTSnoozePopoverViewControllerDelegate {
public:
    virtual ~KTSnoozePopoverViewControllerDelegate();

    // Sent on the main thread; a date in the past is passed on as picked.
    virtual void didSelectSnoozeDate(KTDate date) = 0;
};
