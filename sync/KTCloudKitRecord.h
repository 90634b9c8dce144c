#pragma once

#include "model/KTReminderFields.h"
#include "model/KTReminderObject.h"

#include "platform/cloud/Record.h"

#include <QString>

#include <memory>

// The cloud form of a reminder: one record of type "Reminder" named by the
// reminder's identifier, whose 29 keys carry the fields of the same names.
// Every device reads and writes this format, so keys and kinds are fixed.
class KTCloudKitRecord {
public:
    KTCloudKitRecord() = delete;

    static const QString& recordType();

    // Writes the 29 keys from the reminder's values, unconditionally: a nil
    // value removes its key; the due date written is the derived one, the
    // snooze flag the computed one, and the persisted flag always 1. Other
    // keys of the record stay as they are.
    static void combine(platform::cloud::Record& record, const KTReminderFields& reminder);

    // The stored values a record gives a reminder: its name is the identifier,
    // it counts as persisted, and it carries no local changes and no pending
    // deletion whatever the record says. A value of the wrong kind reads as
    // absent. No shared zone is set.
    static KTReminderFields fieldsFromRecord(const platform::cloud::Record& record);
    // A reminder holding those values, following the store like a fetched one.
    static std::shared_ptr<KTReminderObject> reminderFromRecord(const platform::cloud::Record& record);

    // Whether any compared field differs between the reminder and the record:
    // dates to the millisecond, strings code unit by code unit (nil is not
    // ""), numbers and flags with an absent key as 0.
    static bool differsFromRemoteRecord(const KTReminderFields& reminder, const platform::cloud::Record& record);
};
