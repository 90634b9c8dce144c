#pragma once

#include "model/KTReminderFields.h"

#include <cstdint>
#include <optional>

// The stored form of a reminder: one row of the store's "ReminderEntity"
// table, whose columns carry the record's field names. Entities belong to
// the store's queue; outside the store they are only counted.
struct ReminderEntity {
    std::int64_t primaryKey = 0;
    KTReminderFields fields;
    // The snooze state as computed when the row was written; never read back.
    bool isSnoozed = false;
};
