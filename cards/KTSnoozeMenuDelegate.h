#pragma once

#include "model/KTDate.h"

#include <QWidget>

#include <memory>
#include <optional>

class KTReminderObject;

// The receiver of a snooze menu's choice; both are sent on the main thread,
// and a reminder or card that has gone away arrives as null.
class KTSnoozeMenuDelegate {
public:
    virtual ~KTSnoozeMenuDelegate();

    // The user chose a fixed snooze; the date is empty when the choice yields
    // none (a calendar without a weekend).
    virtual void shouldSnoozeWithReminder(const std::shared_ptr<KTReminderObject>& reminder, QWidget* stackItem,
                                          std::optional<KTDate> date) = 0;
    // The user asked to pick a date and time of their own.
    virtual void didRequestCustomSnoozePickerWithStackItem(QWidget* stackItem) = 0;
};
