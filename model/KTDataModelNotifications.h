#pragma once

#include <QString>

// Announcements of the store, posted on the main thread. The object of the
// first three is the caller's std::shared_ptr<KTReminderObject>; the
// de-duplication has no object.
inline const QString KTReminderObjectAddedNotification =
    QStringLiteral("com.velmora.KTReminderObjectAddedNotification");
inline const QString KTReminderObjectUpdatedNotification =
    QStringLiteral("com.velmora.KTReminderObjectUpdatedNotification");
inline const QString KTReminderObjectRemovedNotification =
    QStringLiteral("com.velmora.KTReminderObjectRemovedNotification");
inline const QString KTDatabaseDeDupedNotification = QStringLiteral("com.velmora.KTDatabaseDeDupedNotification");
