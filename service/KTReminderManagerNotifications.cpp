/*
 * Turns reminders into scheduled local notifications and tidies both the scheduled and the
 * delivered ones. Scheduling a reminder first removes its old notifications on _notificationQueue
 * and then, within the same block, adds its main alert, nags and further occurrences. A
 * notification carries its reminder's identifier in its user info, and removal and lookups go by
 * that value. Full rebuilds run on queues of their own and are counted under _rebuildMutex, so
 * that waitForNotificationQueue can wait for them before draining the notification queue.
 */
#include "service/KTReminderManager.h"

#include "model/KTDispatch.h"
#include "model/KTReminderKeys.h"
#include "model/KTReminderTypes.h"
#include "service/KTDateAdditions.h"
#include "service/KTDateDescription.h"
#include "service/KTDateStrings.h"

#include "platform/calendar/Calendar.h"
#include "platform/core/Log.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/strings/Localized.h"

#include <algorithm>

using platform::notifications::UserNotification;
using platform::sql::Predicate;
namespace K = KTReminderKey;

namespace {

// Minutes after the fire date, not after one another: an alert at 09:00 nags at 09:10, 09:20 and
// 09:30.
constexpr std::int64_t kNagMinutes[] = {10, 20, 30};
// A scheduled list this long is taken as full: the rebuild adds nothing to it.
constexpr size_t kFullScheduledList = 64;
// Nagging repeats of a reminder delivered between these ages (seconds) are
// the earlier ones of the nag that just arrived.
constexpr std::int64_t kOldestNagAgeSeconds = 1801;
// When the 30-minute nag arrives, the alerts before it are 1800, 1200 and 600 seconds old, inside
// the range of 300 to 1801. The new one is only moments old and falls outside. Changing
// kNagMinutes means checking both limits again.
constexpr std::int64_t kNewestNagAgeSeconds = 300;
constexpr std::int64_t kMillisecondsPerSecond = 1000;

const QString kSnoozeActionKey = QStringLiteral("Snooze_Action");
const QString kDueFormatKey = QStringLiteral("Reminder_Due_Format");

std::optional<QString> reminderIDOf(const UserNotification& notification)
{
    return notification.userInfoValue(KTNotificationReminderIDKey);
}

std::optional<KTDate> addingMinutes(KTDate date, std::int64_t minutes)
{
    const auto moved = platform::Calendar::current().dateByAddingUnit(platform::CalendarUnit::Minute, minutes,
                                                                        date.milliseconds());
    return moved ? std::optional<KTDate>(KTDate(*moved)) : std::nullopt;
}

} // namespace

// The fire date is part of the identifier, so the several alerts of one reminder stay distinct,
// while the same reminder and date give the same identifier again.
QString KTReminderManager::_notificationIDForReminderID(const QString& reminderID, KTDate date)
{
    return reminderID + u'+' + KTDateDescription(date);
}

bool KTReminderManager::_shouldScheduleLocalNotificationsForReminder(
    const std::shared_ptr<KTReminderObject>& reminder) const
{
    const KTReminderFields fields = reminder->snapshot();
    const bool place = fields.locationLatitude != 0.0 && fields.locationLongitude != 0.0;
    // A one-off whose fire date has passed gets nothing further, its nags included. A repeating
    // reminder passes this test because later occurrences may still be ahead.
    const bool pastSingleAlert =
        fields.fire_date && *fields.fire_date < KTDate::now() && fields.repeat_type == KTRepeatTypeNone;
    return !fields.completed_date && !place && fields.start_date && !pastSingleAlert &&
           !fields.shouldSuppressNotifications;
}

// Lists occurrences after the current one without looking at the end date;
// _scheduleNotificationsForReminder drops those that fall too late. A reminder without a start
// date or a repeat gives none.
std::vector<KTDate> KTReminderManager::furtherOccurrences(const std::shared_ptr<KTReminderObject>& reminder) const
{
    const KTReminderFields fields = reminder->snapshot();
    if (!fields.start_date) {
        return {};
    }
    if (fields.customRepeatDayOrdinals) {
        return KTDateAdditions::advanceToNextWeekWithDate(*fields.start_date, fields.customRepeatInterval,
                                                          *fields.customRepeatDayOrdinals,
                                                          KTAdvancementOptionNextAfterCurrentDate, 0,
                                                          _currentDateToUseForReminder(reminder));
    }
    if (fields.repeat_type == KTRepeatTypeNone) {
        return {};
    }
    const KTDate now = KTDate::now();
    // The window of one week opens at the fire date if that is still ahead, otherwise now. With a
    // fire date three days from now it runs until ten days from now, which limits how many alerts
    // a frequent repeat can create.
    const KTDate minimum = fields.fire_date && now < *fields.fire_date ? *fields.fire_date : now;
    const auto maximum = platform::Calendar::current().dateByAddingUnit(platform::CalendarUnit::WeekOfYear, 1,
                                                                         minimum.milliseconds());
    if (!maximum) {
        return {};
    }
    // An interval of zero means none was set and counts as 1, so the rule still moves forward.
    const std::uint64_t interval = fields.customRepeatInterval == 0 ? 1 : fields.customRepeatInterval;
    return KTDateAdditions::advanceDate(*fields.start_date, fields.repeat_type, interval, 0,
                                        KTAdvancementOptionNextAfterCurrentDate, minimum, KTDate(*maximum));
}

// The work happens later, on the notification queue, and the block holds the shared pointer so the
// reminder outlives the wait. Eligibility and fields are read when the block runs, so a change
// made in the meantime is picked up.
void KTReminderManager::_scheduleNotificationsForReminder(const std::shared_ptr<KTReminderObject>& reminder)
{
    if (!reminder) {
        return;
    }
    _removeLocalNotificationsForReminder(reminder, [this, reminder] {
        if (!_shouldScheduleLocalNotificationsForReminder(reminder)) {
            return;
        }
        const KTReminderFields fields = reminder->snapshot();
        const QString reminderID = fields.reminderID.value_or(QString());
        const std::optional<KTDate> dueDate = reminder->onGetDueDate();
        // A series is over after its end date: no alert of it, nag or later
        // occurrence, fires past that moment.
        const auto add = [&](std::optional<KTDate> fireDate, std::optional<KTDate> due) {
            // With an end at 18:00 and an alert at 17:45, the nag at 17:55 is added while those at
            // 18:05 and 18:15 are dropped. The due date is tested as well, because an early alert
            // can fire before the end for an occurrence that lies after it.
            if (fields.end_date && ((fireDate && *fireDate > *fields.end_date) || (due && *due > *fields.end_date))) {
                return;
            }
            _addLocalNotificationWithTitle(fields.title, fireDate, due, reminderID);
        };
        add(fields.fire_date, dueDate);
        if (fields.naggingNotifications && fields.fire_date) {
            for (std::int64_t minutes : kNagMinutes) {
                add(addingMinutes(*fields.fire_date, minutes), dueDate);
            }
        }
        for (KTDate occurrence : furtherOccurrences(reminder)) {
            // The alert time carries the early-reminder shift, while the unshifted occurrence is
            // passed as the due date for the subtitle.
            add(reminder->dateAdjustedForEarlyReminderType(occurrence), occurrence);
        }
    });
}

void KTReminderManager::_addLocalNotificationWithTitle(const std::optional<QString>& title,
                                                       std::optional<KTDate> fireDate, std::optional<KTDate> dueDate,
                                                       const QString& reminderID)
{
    // Past times are skipped one by one, not as a group. For a repeating reminder that fired at
    // 09:00, rescheduling at 09:15 skips 09:00 and 09:10 but still adds 09:20 and 09:30.
    if (!fireDate || *fireDate <= KTDate::now()) {
        return;
    }
    const auto center = notificationCenter();
    if (!center) {
        return;
    }
    UserNotification notification;
    notification.setIdentifier(_notificationIDForReminderID(reminderID, *fireDate));
    notification.setUserInfo({{KTNotificationReminderIDKey, reminderID}});
    notification.setDeliveryDate(fireDate->milliseconds());
    notification.setTitle(title.value_or(QString()));
    // The due date is worded relative to the fire date, not to now, since the text is read when
    // the alert appears, possibly days after it was scheduled.
    if (dueDate) {
        notification.setSubtitle(
            platform::formatText(platform::Localized(kDueFormatKey),
                                  KTDateStrings::dateAsRelativeStringWithOriginDate(*dueDate, *fireDate)));
    }
    notification.setHasActionButton(true);
    notification.setActionButtonTitle(platform::Localized(kSnoozeActionKey));
    notification.setPlaysSound(true);
    // Called on the notification queue, inside the removal's block: a
    // reschedule or removal queued meanwhile comes after all of this one.
    center->scheduleNotification(notification);
}

// The completion runs on the notification queue after the removal, and also when there is no
// centre or no identifier. A null reminder returns at once without calling it.
void KTReminderManager::_removeLocalNotificationsForReminder(const std::shared_ptr<KTReminderObject>& reminder,
                                                             KTCompletionBlock completion)
{
    if (!reminder) {
        return;
    }
    // Read before queueing, so the removal uses the identifier the reminder had at the time of the
    // call.
    const std::optional<QString> reminderID = reminder->reminderID();
    _notificationQueue.async([this, reminderID, completion = std::move(completion)] {
        const auto center = notificationCenter();
        if (center && reminderID) {
            indexByReminder(center);
            center->removeScheduledNotificationsWithUserInfoValue(KTNotificationReminderIDKey, *reminderID);
        }
        if (completion) {
            completion();
        }
    });
}

// Rebuilds the schedule unless the list is already full; the completion is called in both cases.
// It runs before the rebuild is counted as ended, so it must not call waitForNotificationQueue,
// which would wait for the very rebuild it is part of.
void KTReminderManager::updateLocalNotificationsIfNecessaryWithCompletion(KTCompletionBlock completion)
{
    {
        // Counted on the caller's thread before the work is queued. If the block did this itself,
        // a wait started straight after this call could see zero and return too soon.
        std::lock_guard lock(_rebuildMutex);
        ++_runningRebuilds;
    }
    KTRunOnNewSerialQueue([this, completion = std::move(completion)] {
        const auto center = notificationCenter();
        if (center && center->scheduledNotifications().size() == kFullScheduledList) {
            if (completion) {
                completion();
            }
        } else {
            // Scheduling again replaces by identifier, so starting from now
            // loses nothing and fills any gap the list has.
            _scheduleNotificationsForRemindersOnOrAfterDate(KTDate::now(), completion);
        }
        // The count falls only after the reminders' blocks have been placed on the notification
        // queue, so a waiter that wakes here finds them there to drain.
        std::lock_guard lock(_rebuildMutex);
        --_runningRebuilds;
        _rebuildsEnded.notify_all();
    });
}

// The completion means that scheduling has been queued for each reminder, not that the
// notifications are in place. A missing date stands for now.
void KTReminderManager::_scheduleNotificationsForRemindersOnOrAfterDate(std::optional<KTDate> date,
                                                                         KTCompletionBlock completion)
{
    const KTReminderArray reminders = _fetchAllRemindersWithNotificationsOnOrAfterDate(date.value_or(KTDate::now()),
                                                                                      false);
    for (const auto& reminder : reminders) {
        _scheduleNotificationsForReminder(reminder);
    }
    if (completion) {
        completion();
    }
}

void KTReminderManager::removeStaleLocalNotifications()
{
    // Read and written back on the notification queue, so nothing scheduled
    // in between is lost.
    _notificationQueue.async([this] {
        const auto center = notificationCenter();
        if (!center) {
            return;
        }
        std::vector<UserNotification> scheduled = center->scheduledNotifications();
        const auto removed = std::erase_if(scheduled, [this](const UserNotification& notification) {
            return !fetchReminderWithReminderID(reminderIDOf(notification));
        });
        // The list is written back only if something was dropped, which spares the centre a
        // needless replacement.
        if (removed > 0) {
            center->setScheduledNotifications(std::move(scheduled));
        }
    });
}

// Removes delivered notifications of completed reminders and those whose alert time is no longer
// current. One whose reminder cannot be found is left in place.
void KTReminderManager::clearDeliveredNotifications()
{
    const auto center = notificationCenter();
    if (!center) {
        return;
    }
    std::optional<KTReminderArray> active;
    for (const UserNotification& notification : center->deliveredNotifications()) {
        const auto reminder = fetchReminderWithReminderID(reminderIDOf(notification));
        if (!reminder) {
            continue;
        }
        if (reminder->completed_date()) {
            center->removeDeliveredNotification(notification);
            continue;
        }
        // The active reminders are fetched at most once per call, and not at all if no
        // notification gets this far.
        if (!active) {
            active = fetchAllActiveRemindersWithDefaultSort(false);
        }
        const bool stillDue = std::any_of(active->begin(), active->end(), [&](const auto& candidate) {
            const std::optional<KTDate> fire = candidate->fire_date();
            // The delivery time must equal the current fire date to the millisecond. After a
            // snooze from 09:00 to 10:00, the notification delivered at 09:00 matches no longer
            // and is removed.
            return candidate->reminderID() == reminder->reminderID() && fire && notification.deliveryDate() &&
                   fire->milliseconds() == *notification.deliveryDate();
        });
        if (!stillDue) {
            center->removeDeliveredNotification(notification);
        }
    }
}

void KTReminderManager::removePreviousNagNotificationsForReminderID(const std::optional<QString>& reminderID)
{
    const auto reminder = fetchReminderWithReminderID(reminderID);
    const auto center = notificationCenter();
    if (!reminder || !reminder->naggingNotifications() || !center) {
        return;
    }
    const std::int64_t now = KTDate::now().milliseconds();
    // Ages become absolute times here: a larger age gives the earlier bound, so the 1801-second
    // limit is the low end and the 300-second limit the high end.
    const std::int64_t low = now - kOldestNagAgeSeconds * kMillisecondsPerSecond;
    const std::int64_t high = now - kNewestNagAgeSeconds * kMillisecondsPerSecond;
    for (const UserNotification& notification : center->deliveredNotifications()) {
        if (reminderIDOf(notification) != reminderID) {
            continue;
        }
        const std::optional<std::int64_t> delivered = notification.deliveryDate();
        if (!delivered || *delivered < low || *delivered > high) {
            return;
        }
        center->removeDeliveredNotification(notification);
    }
}

// The order matters. Rebuilds add blocks to the notification queue, so they must end first; the
// empty synchronous block then waits behind what they queued. Draining first could miss blocks
// from a rebuild still running.
void KTReminderManager::waitForNotificationQueue()
{
    {
        std::unique_lock lock(_rebuildMutex);
        _rebuildsEnded.wait(lock, [this] { return _runningRebuilds == 0; });
    }
    _notificationQueue.sync([] {});
}

// Sets the indexed key once per centre, before the removal that searches by it. The remembered
// centre is a weak reference, so it is not kept alive here, and a replaced or vanished one
// compares unequal and leads to indexing the new one.
void KTReminderManager::indexByReminder(const std::shared_ptr<platform::notifications::UserNotificationCenter>& center)
{
    // Also the application's centre, which the service finds rather than is given.
    if (_indexedNotificationCenter.lock() != center) {
        center->setIndexedUserInfoKey(KTNotificationReminderIDKey);
        _indexedNotificationCenter = center;
    }
}
