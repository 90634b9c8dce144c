#pragma once

class KTDatePicker;

// What a KTDatePicker tells its delegate about the keyboard focus.
class KTDatePickerDelegate {
public:
    virtual ~KTDatePickerDelegate() = default;

    // The picker is taking the keyboard focus.
    virtual void datePickerDidBecomeActive(KTDatePicker& picker) = 0;
    // The picker is losing it.
    virtual void datePickerDidResignActive(KTDatePicker& picker) = 0;
};
