#pragma once

#include "model/KTDatabase.h"
#include "model/KTReminderObject.h"
#include "service/KTArrayDataSource.h"
#include "service/KTCloudKitManaging.h"

#include "platform/core/CallbackList.h"
#include "platform/core/SerialQueue.h"

#include <QString>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QTimer;

namespace platform::notifications {
class UserNotificationCenter;
}

// Posted with no object whenever the badge count may have changed; observers
// read numberOfActiveReminders().
inline const QString KTUpdateBadgeNotification = QStringLiteral("com.velmora.KTUpdateBadgeNotification");
// The user-information key naming the reminder of a user notification.
inline const QString KTNotificationReminderIDKey = QStringLiteral("NOTIFICATION_REMINDER_ID");

using KTCompletionBlock = std::function<void()>;
using KTReminderBlock = std::function<void(const std::shared_ptr<KTReminderObject>& reminder)>;

// The first cards of the stack, and how many cards the stack holds in all.
struct KTStackPage {
    KTReminderArray reminders;
    std::int64_t total = 0;
};

// The reminder service: every change to a stored reminder passes through it.
// It stores the change, reschedules the reminder's user notifications,
// refreshes the badge and, when asked and the sync gate opens, mirrors the
// change to iCloud. Every operation may be called from any thread and returns
// at once; queries wait for the store.
class KTReminderManager {
public:
    // The process-wide service on the shared store, the application's
    // user-notification centre and the shared sync manager; kept until the
    // process ends. When the application object ends, it first waits for its
    // background work on the alerts, while everything that work uses still stands.
    static KTReminderManager& sharedInstance();

    // A service on the given store; tests build their own. Without a centre
    // of its own it uses the one the application installed, when there is one.
    // Either centre is indexed by KTNotificationReminderIDKey when the service
    // first uses it, which keeps rescheduling one reminder independent of how
    // many others are scheduled; the application sets no other key on it.
    KTReminderManager(KTDatabase& database, std::shared_ptr<KTCloudKitManaging> cloudKitManager,
                      std::shared_ptr<platform::notifications::UserNotificationCenter> notificationCenter = nullptr);
    ~KTReminderManager();
    KTReminderManager(const KTReminderManager&) = delete;
    KTReminderManager& operator=(const KTReminderManager&) = delete;

    // The iCloud side the sync gate hands changes to.
    void setCloudKitManager(std::shared_ptr<KTCloudKitManaging> cloudKitManager);
    std::shared_ptr<KTCloudKitManaging> cloudKitManager() const;

    // Storing, with the sync gate.
    void saveReminder(const std::shared_ptr<KTReminderObject>& reminder, bool shouldSyncWithiCloud);
    void updateReminder(const std::shared_ptr<KTReminderObject>& reminder, bool shouldupdateDateModified,
                        bool shouldSyncWithiCloud);
    void deleteReminder(const std::shared_ptr<KTReminderObject>& reminder, bool shouldSyncWithiCloud);
    // Ranks the reminders by their order (the first gets the count, the last
    // 1) before returning, then stores them together; with sync, their new
    // ranks go to iCloud in one batch four seconds after the last re-rank.
    void bulkSortAndUpdate(const KTReminderArray& reminders, bool shouldSyncWithiCloud);
    // The completion runs on the store's queue, before any iCloud work.
    void bulkUpdateReminders(const KTReminderArray& reminders, bool shouldSyncWithiCloud,
                             KTCompletionBlock completion);
    void bulkDeleteReminders(const KTReminderArray& reminders, bool shouldSyncWithiCloud,
                             KTCompletionBlock completion);

    // Completing, snoozing and undoing. The completion of completeReminder
    // receives the reminder an undo refers to, before the method returns.
    void completeReminder(const std::shared_ptr<KTReminderObject>& reminder, KTReminderBlock completion);
    bool snoozeReminder(const std::shared_ptr<KTReminderObject>& reminder, std::optional<KTDate> date);
    bool snoozeReminder(const std::shared_ptr<KTReminderObject>& reminder);
    void undoCompletionForReminder(const std::shared_ptr<KTReminderObject>& reminder);
    void undoSnoozeForReminder(const std::shared_ptr<KTReminderObject>& reminder);
    KTDate advanceToNextDayWithDueDate(std::optional<KTDate> date) const;
    KTDate advanceToNextWeekWithDueDate(std::optional<KTDate> date) const;

    // Queries; each returns new records and leaves tombstones out unless it
    // serves the sync.
    KTReminderArray fetchAllActiveRemindersWithDefaultSort(bool defaultSort);
    // The first reminders of fetchAllActiveRemindersWithDefaultSort(true),
    // at most limit of them, read without reading the others, and how many
    // that list holds in all.
    KTStackPage fetchFirstActiveRemindersWithDefaultSort(std::size_t limit);
    KTReminderArray fetchAllIncompleteReminders();
    KTReminderArray fetchAllCompletedReminders();
    KTReminderArray fetchAllRemindersWithDates();
    KTReminderArray fetchAllRemindersWithLocations();
    KTReminderArray fetchAllActiveRemindersWithLocations();
    KTReminderArray fetchAllReminders();
    KTReminderArray fetchAllRemindersNotSentToServer();
    KTReminderArray fetchAllSharedReminders();
    KTReminderArray fetchAllRemindersToDelete();
    KTReminderArray fetchAllRemindersWithLocalChanges();
    std::shared_ptr<KTReminderObject> fetchReminderWithReminderID(const std::optional<QString>& reminderID);
    KTReminderArray fetchAllRemindersWithPredicate(const std::optional<platform::sql::Predicate>& predicate,
                                                   const std::vector<platform::sql::SortDescriptor>& sortDescriptors);
    // The badge number: dated, incomplete, timed reminders whose alert has come.
    std::int64_t numberOfActiveReminders();
    std::int64_t numberOfActiveRemindersForHourBeforeFireDate(KTDate date);
    std::int64_t numberOfTotalReminders();
    std::int64_t numberOfActiveRemindersWithLocations();

    // Housekeeping.
    void deDupeDatabase();
    void removeCompletedRemindersIfEnabled();
    // Deletes every stored reminder and its scheduled notifications, then
    // refreshes the badge; false when the store could not be cleared.
    bool clearCoreData();

    // User notifications and the badge. Every change to the centre's
    // scheduled list runs on the service's notification queue.
    void updateLocalNotificationsIfNecessaryWithCompletion(KTCompletionBlock completion);
    void removeStaleLocalNotifications();
    void clearDeliveredNotifications();
    void removePreviousNagNotificationsForReminderID(const std::optional<QString>& reminderID);
    void _scheduleNotificationsForReminder(const std::shared_ptr<KTReminderObject>& reminder);
    void _removeLocalNotificationsForReminder(const std::shared_ptr<KTReminderObject>& reminder,
                                              KTCompletionBlock completion);
    void _updateBadgeIcon();
    // Waits for the rebuilds of the scheduled alerts running on their own
    // queues, then runs everything queued on the notification queue so far
    // (tests, shutdown). Not from within a rebuild's completion.
    void waitForNotificationQueue();

private:
    bool syncGateIsOpen(const std::shared_ptr<KTReminderObject>& reminder, bool shouldSync) const;
    bool bulkSyncGateIsOpen(bool shouldSync) const;
    void scheduleRankUpload(const KTReminderArray& reminders);
    void _runBulkRecordUpdateAfterSkip();
    // Sends the reminders' values to iCloud; those it could not marks as changed locally.
    void _uploadBulkUpdate(const KTReminderArray& reminders, bool shouldRetry);
    void _willBecomeInactive();

    KTReminderArray _activeRemindersWithSort(const std::vector<platform::sql::SortDescriptor>& sort);
    KTReminderArray _fetchAllFutureReminders();
    KTReminderArray _fetchAllRemindersWithNotificationsOnOrAfterDate(KTDate date, bool includeSuppressed);
    KTReminderArray fetch(const platform::sql::Predicate& predicate,
                          const std::vector<platform::sql::SortDescriptor>& sort = {});
    std::int64_t count(const platform::sql::Predicate& predicate);

    std::optional<KTDate> _findNextDueDateWithReminder(const std::shared_ptr<KTReminderObject>& reminder) const;
    KTDate _currentDateToUseForReminder(const std::shared_ptr<KTReminderObject>& reminder) const;
    bool _isReminderInvalidDueToEndDate(const std::shared_ptr<KTReminderObject>& reminder) const;
    static std::optional<QString> _resetChecklist(const std::optional<QString>& checklist);

    bool _shouldScheduleLocalNotificationsForReminder(const std::shared_ptr<KTReminderObject>& reminder) const;
    // The occurrences after the alert that the coming week (or the chosen weekdays) brings.
    std::vector<KTDate> furtherOccurrences(const std::shared_ptr<KTReminderObject>& reminder) const;
    void _addLocalNotificationWithTitle(const std::optional<QString>& title, std::optional<KTDate> fireDate,
                                        std::optional<KTDate> dueDate, const QString& reminderID);
    void _scheduleNotificationsForRemindersOnOrAfterDate(std::optional<KTDate> date, KTCompletionBlock completion);
    static QString _notificationIDForReminderID(const QString& reminderID, KTDate date);

    std::shared_ptr<platform::notifications::UserNotificationCenter> notificationCenter() const;
    // On the notification queue.
    void indexByReminder(const std::shared_ptr<platform::notifications::UserNotificationCenter>& center);

    KTDatabase& _database;
    std::shared_ptr<platform::notifications::UserNotificationCenter> _notificationCenter;
    mutable std::mutex _cloudKitMutex;
    std::shared_ptr<KTCloudKitManaging> _cloudKitManager;
    // On the notification queue only: the centre last indexed by reminder.
    std::weak_ptr<platform::notifications::UserNotificationCenter> _indexedNotificationCenter;
    platform::dispatch::SerialQueue _notificationQueue;
    // The rebuilds started on queues of their own and not yet ended.
    std::mutex _rebuildMutex;
    std::condition_variable _rebuildsEnded;
    int _runningRebuilds = 0;
    // Main thread only: the pending batch upload of new ranks and its reminders.
    std::unique_ptr<QTimer> _reorderTimer;
    KTReminderArray _remindersToBulkUpdate;
    platform::Registration _resignActiveObservation;
    // The share of a series its last completion ended, by the history
    // entry's identifier, for an undo that brings the series back.
    struct EndedSeriesShare {
        std::optional<QString> shareURL;
        bool participantsCanEdit = false;
        std::optional<QByteArray> sharedZoneID;
    };
    std::mutex _endedSeriesMutex;
    std::map<QString, EndedSeriesShare> _endedSeriesShares;
};
