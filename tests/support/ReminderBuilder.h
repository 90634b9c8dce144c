/*
 * Creates one record up front and lets chained calls write straight into it, each returning the
 * builder by reference. Nothing is collected or checked first, so a later call for the same field
 * simply sets it again. The record is shared, so it outlives a temporary builder.
 */
#pragma once

#include "model/KTReminderObject.h"

#include "tests/support/QtPrinters.h"

#include <memory>

namespace tests {

// Builds reminder records for tests: ReminderBuilder().titled("Buy milk").firingAt(date).build().
class ReminderBuilder {
public:
    ReminderBuilder() : _reminder(KTReminderObject::make()) {}

    ReminderBuilder& titled(const QString& title)
    {
        _reminder->setTitle(title);
        return *this;
    }
    ReminderBuilder& withID(const QString& identifier)
    {
        _reminder->setReminderID(identifier);
        return *this;
    }
    // An empty optional is passed on as it is, which is distinct from an empty string.
    ReminderBuilder& withNotes(std::optional<QString> notes)
    {
        _reminder->setNotes(std::move(notes));
        return *this;
    }
    ReminderBuilder& startingAt(KTDate date)
    {
        // Start and fire dates go through the record's onSet methods, unlike the other dates here.
        _reminder->onSetStartDate(date);
        return *this;
    }
    ReminderBuilder& firingAt(KTDate date)
    {
        _reminder->onSetFireDate(date);
        return *this;
    }
    ReminderBuilder& dueAt(KTDate date)
    {
        _reminder->setDue_date(date);
        return *this;
    }
    ReminderBuilder& earlyAlert(std::uint64_t type, std::uint64_t interval)
    {
        // Type and interval are set together, so a test can't give one without the other.
        _reminder->setEarlyReminderType(type);
        _reminder->setEarlyReminderInterval(interval);
        return *this;
    }
    ReminderBuilder& repeating(std::uint64_t repeatType)
    {
        _reminder->setRepeat_type(repeatType);
        return *this;
    }
    ReminderBuilder& completedAt(KTDate date)
    {
        _reminder->setCompleted_date(date);
        return *this;
    }
    ReminderBuilder& modifiedAt(KTDate date)
    {
        _reminder->setModified_date(date);
        return *this;
    }
    ReminderBuilder& at(double latitude, double longitude)
    {
        _reminder->setLocationLatitude(latitude);
        _reminder->setLocationLongitude(longitude);
        return *this;
    }

    // Hands out the builder's own record, not a copy: a second build() returns the same object,
    // and later calls on the builder change it too. Use a new builder for each separate reminder.
    std::shared_ptr<KTReminderObject> build() const { return _reminder; }

private:
    std::shared_ptr<KTReminderObject> _reminder;
};

} // namespace tests
