/*
 * Carries a reminder's whole set of values as one copyable struct, so a record can be read or
 * replaced in a single step; KTReminderObject keeps one behind its lock and hands out copies.
 */
#pragma once

#include "model/KTDate.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The stored values of a reminder, by value. Object fields are optional:
// nothing means nil, which is distinct from an empty string or array.
struct KTReminderFields {
    std::optional<QString> title;
    std::optional<QString> notes;
    std::optional<QString> checklist;
    std::optional<QString> reminderID;
    std::optional<std::vector<std::int64_t>> customRepeatDayOrdinals;
    // Counts as a custom repeat from 2 upwards; 0 and 1 do not.
    std::uint64_t customRepeatInterval = 0;
    std::optional<QString> shareURL;
    bool shareParticipantsCanEdit = false;
    std::uint64_t repeat_type = 0;
    std::uint64_t earlyReminderType = 0;
    // An amount in the unit earlyReminderType picks; 0 shifts nothing.
    std::uint64_t earlyReminderInterval = 0;
    std::optional<QByteArray> sharedZoneID;
    std::int64_t rank = 0;
    std::optional<KTDate> created_date;
    std::optional<KTDate> modified_date;
    std::optional<KTDate> start_date;
    std::optional<KTDate> end_date;
    std::optional<KTDate> fire_date;
    // While nil, the record derives a due date from start_date, fire_date and the early alert.
    std::optional<KTDate> due_date;
    std::optional<KTDate> completed_date;
    bool didPersistToiCloud = false;
    bool hasLocalChanges = false;
    bool shouldDeleteRemote = false;
    bool shouldSuppressNotifications = false;
    bool naggingNotifications = false;
    std::uint64_t snoozeCount = 0;
    std::uint64_t locationActivation = 0;
    // Exactly 0.0 in either coordinate counts as no location.
    double locationLatitude = 0.0;
    double locationLongitude = 0.0;
    std::uint64_t locationActivationRadius = 0;
    std::optional<QString> locationName;
};
