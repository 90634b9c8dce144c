#pragma once

#include <QString>

// What the screens announce to each other and to the tab container, on the
// main thread. Kept below the screens, so that each screen can post or
// observe them without knowing the others.

// Asks for the editor; object: the std::shared_ptr<KTReminderObject> to edit.
inline const QString KTEditControllerRequestedNotification = QStringLiteral("com.velmora.KTEditControllerRequested");
// The user saved a new reminder; object: the reminder.
inline const QString KTUserAddedReminderNotification = QStringLiteral("com.velmora.KTUserAddedReminderNotification");
// The user saved changes to a reminder; object: the reminder.
inline const QString KTUserUpdatedReminderNotification =
    QStringLiteral("com.velmora.KTUserUpdatedReminderNotification");
// The user deleted a reminder; object: the reminder.
inline const QString KTUserDeletedReminderNotification =
    QStringLiteral("com.velmora.KTUserDeletedReminderNotification");
