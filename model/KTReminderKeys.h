/*
 * Gives one shared spelling to the names by which code refers to a reminder's fields, so that
 * setters, observers and queries agree on them. Each string repeats its constant's own name, and
 * apart from isSnoozed each also matches a member of KTReminderFields. A renamed or added field
 * therefore has to be carried through here, through that struct and through the record's accessors
 * together.
 */
#pragma once

#include <QString>

// The names of a reminder's fields: the keys its change announcements use,
// and the attribute names of the stored entity that fetch predicates and
// sort descriptors name.
namespace KTReminderKey {

// Being inline, each constant is one object shared by every source file that includes this header,
// rather than a copy per file.
inline const QString title = QStringLiteral("title");
inline const QString notes = QStringLiteral("notes");
inline const QString checklist = QStringLiteral("checklist");
inline const QString reminderID = QStringLiteral("reminderID");
inline const QString customRepeatDayOrdinals = QStringLiteral("customRepeatDayOrdinals");
inline const QString customRepeatInterval = QStringLiteral("customRepeatInterval");
inline const QString shareURL = QStringLiteral("shareURL");
inline const QString shareParticipantsCanEdit = QStringLiteral("shareParticipantsCanEdit");
inline const QString repeat_type = QStringLiteral("repeat_type");
inline const QString earlyReminderType = QStringLiteral("earlyReminderType");
inline const QString earlyReminderInterval = QStringLiteral("earlyReminderInterval");
inline const QString sharedZoneID = QStringLiteral("sharedZoneID");
inline const QString rank = QStringLiteral("rank");
inline const QString created_date = QStringLiteral("created_date");
inline const QString modified_date = QStringLiteral("modified_date");
inline const QString start_date = QStringLiteral("start_date");
inline const QString end_date = QStringLiteral("end_date");
inline const QString fire_date = QStringLiteral("fire_date");
inline const QString due_date = QStringLiteral("due_date");
inline const QString completed_date = QStringLiteral("completed_date");
// Has no stored member behind it: the record works out whether it is snoozed from its fire, start
// and due dates and the current time, so the answer can change without any setter being called.
inline const QString isSnoozed = QStringLiteral("isSnoozed");
inline const QString didPersistToiCloud = QStringLiteral("didPersistToiCloud");
inline const QString hasLocalChanges = QStringLiteral("hasLocalChanges");
inline const QString shouldDeleteRemote = QStringLiteral("shouldDeleteRemote");
inline const QString shouldSuppressNotifications = QStringLiteral("shouldSuppressNotifications");
inline const QString naggingNotifications = QStringLiteral("naggingNotifications");
inline const QString snoozeCount = QStringLiteral("snoozeCount");
inline const QString locationActivation = QStringLiteral("locationActivation");
inline const QString locationLatitude = QStringLiteral("locationLatitude");
inline const QString locationLongitude = QStringLiteral("locationLongitude");
inline const QString locationActivationRadius = QStringLiteral("locationActivationRadius");
inline const QString locationName = QStringLiteral("locationName");

} // namespace KTReminderKey
