/*
 * Completes, snoozes and undoes reminders, and works out the dates those actions need. Completing
 * a one-off stamps the reminder itself; completing a repeating one saves a dated history copy,
 * then moves the series to its next due date or deletes it when there is none. Undo depends on
 * that copy: its identifier leads back to the series, and its due and fire dates are what the
 * series gets back. A shared series that ends leaves its share details in _endedSeriesShares,
 * guarded by _endedSeriesMutex, until undo collects them.
 */
#include "service/KTReminderManager.h"

#include "model/KTReminderTypes.h"
#include "service/KTDateDescription.h"
#include "service/KTDateHelper.h"
#include "service/KTSettingsObject.h"
#include "service/KTDateAdditions.h"

#include "platform/calendar/Calendar.h"

#include <QStringList>

namespace {

constexpr std::int64_t kSnoozeHourMinutes = 60;
constexpr std::int64_t kSnoozeQuarterMinutes = 15;
const QString kHistorySeparator = QStringLiteral("+");
const QString kChecked = QStringLiteral("[x]");
const QString kUnchecked = QStringLiteral("[ ]");

// Goes through the calendar instead of adding milliseconds directly, and passes on a failed
// calculation as an empty result.
std::optional<KTDate> nowPlusMinutes(std::int64_t minutes)
{
    const auto date = platform::Calendar::current().dateByAddingUnit(platform::CalendarUnit::Minute, minutes,
                                                                       KTDate::now().milliseconds());
    return date ? std::optional<KTDate>(KTDate(*date)) : std::nullopt;
}

} // namespace

// For a one-off the completion block receives the reminder itself, for a repeating one the history
// copy. In the repeating case it runs before the series is moved or deleted, so a caller must not
// expect the new due date yet.
void KTReminderManager::completeReminder(const std::shared_ptr<KTReminderObject>& reminder,
                                         KTReminderBlock completion)
{
    if (!reminder) {
        return;
    }
    reminder->setRank(0);
    if (reminder->repeat_type() == KTRepeatTypeNone) {
        reminder->setCompleted_date(KTDate::now());
        updateReminder(reminder, true, true);
        if (completion) {
            completion(reminder);
        }
        return;
    }

    // Copied before the series changes, so the history entry keeps the due and fire dates of the
    // occurrence that was completed. undoCompletionForReminder restores exactly these; copying
    // after the move below would lose them.
    const auto history = reminder->copy();
    const KTDate completedAt = KTDate::now();
    history->setCompleted_date(completedAt);
    // Series "A1" gives a history identifier of "A1+" followed by the completion date as text.
    // Undo recovers "A1" by cutting at the first plus sign, so the separator and this order must
    // stay in step with it.
    history->setReminderID(reminder->reminderID().value_or(QString()) + kHistorySeparator +
                           KTDateDescription(completedAt));
    history->setDidPersistToiCloud(false);
    // A history entry is a private record of this device's completion; it
    // must not claim the series' share.
    history->setShareURL(std::nullopt);
    history->setShareParticipantsCanEdit(false);
    history->setSharedZoneID(std::nullopt);
    saveReminder(history, true);
    if (completion) {
        completion(history);
    }

    // A location repeat has no next date to work out, so the series stays as it is apart from its
    // rank.
    if (reminder->repeat_type() == KTRepeatTypeLocation) {
        updateReminder(reminder, true, true);
        return;
    }
    const std::optional<KTDate> next = _findNextDueDateWithReminder(reminder);
    if (!next) {
        // The history copy had its share cleared above, so once the series is deleted its share
        // details would be gone. They are kept in memory under the history identifier, the key
        // undo has at hand.
        if (reminder->shareURL() || reminder->sharedZoneID()) {
            std::lock_guard lock(_endedSeriesMutex);
            _endedSeriesShares[history->reminderID().value_or(QString())] = {
                reminder->shareURL(), reminder->shareParticipantsCanEdit(), reminder->sharedZoneID()};
        }
        deleteReminder(reminder, true);
        return;
    }
    // The due date has to be set before the fire date, because the next line reads it back and
    // applies the early-reminder shift to it.
    reminder->setDue_date(next);
    reminder->onSetFireDate(reminder->dateAdjustedForEarlyReminderType(*reminder->onGetDueDate()));
    // Each occurrence starts with an unticked list; the history copy, taken earlier, keeps the
    // ticks as they were.
    reminder->setChecklist(_resetChecklist(reminder->checklist()));
    updateReminder(reminder, true, true);
}

bool KTReminderManager::snoozeReminder(const std::shared_ptr<KTReminderObject>& reminder)
{
    return snoozeReminder(reminder, std::nullopt);
}

// An explicit date wins over the snooze setting. Only the fire date moves here; the due date
// stays, which is what lets undoSnoozeForReminder find its way back for a repeating reminder. The
// result is true on every path, including a null reminder.
bool KTReminderManager::snoozeReminder(const std::shared_ptr<KTReminderObject>& reminder, std::optional<KTDate> date)
{
    if (!reminder) {
        return true;
    }
    reminder->setRank(0);
    // A reminder tied to a place has no alert time to push back, so just the rank change is
    // stored.
    if (reminder->isLocationBased()) {
        updateReminder(reminder, true, true);
        return true;
    }
    std::optional<KTDate> fireDate = date;
    if (!fireDate) {
        switch (KTSettingsObject::sharedSettings().snoozeType()) {
        case KTSnoozeTypeOneHour:
            fireDate = nowPlusMinutes(kSnoozeHourMinutes);
            break;
        case KTSnoozeTypeFifteenMinutes:
            fireDate = nowPlusMinutes(kSnoozeQuarterMinutes);
            break;
        // KTSnoozeTypeNextDay has no case of its own and lands here. The time of day comes from
        // the due date, or from the morning hour setting if there is none.
        default:
            fireDate = advanceToNextDayWithDueDate(reminder->onGetDueDate());
            break;
        }
    }
    reminder->onSetFireDate(fireDate);
    updateReminder(reminder, true, true);
    return true;
}

// For a repeating reminder the argument is the history entry, not the series. The entry is
// deleted, and the series is either rewound in place or, if it had ended and was deleted, rebuilt
// from the entry.
void KTReminderManager::undoCompletionForReminder(const std::shared_ptr<KTReminderObject>& reminder)
{
    if (!reminder) {
        return;
    }
    if (reminder->repeat_type() == KTRepeatTypeNone) {
        reminder->setCompleted_date(std::nullopt);
        // Without a start date the reminder has no schedule to return to, so due and fire dates
        // are cleared together.
        if (!reminder->start_date()) {
            reminder->setDue_date(std::nullopt);
            reminder->onSetFireDate(std::nullopt);
        }
        updateReminder(reminder, true, true);
        return;
    }

    // The history entry carries the due and fire dates the series had when it
    // was completed: putting those back is exact, where stepping the rule
    // backwards can miss (a weekday rule before its start gives no date).
    deleteReminder(reminder, true);
    const QString historyID = reminder->reminderID().value_or(QString());
    const QString seriesID = historyID.section(kHistorySeparator, 0, 0);
    const std::optional<KTDate> dueDate = reminder->onGetDueDate();
    const std::optional<KTDate> fireDate = reminder->fire_date();
    // The series is still stored when completing it merely moved it on. Just its two dates go
    // back; its other fields, the reset checklist among them, stay as they now are.
    if (const auto series = fetchReminderWithReminderID(seriesID)) {
        series->setDue_date(dueDate);
        series->onSetFireDate(fireDate);
        updateReminder(series, true, true);
        return;
    }
    // A copy comes back under the series identifier: the queued deletion
    // still needs the history entry as it is.
    const auto restored = reminder->copy();
    restored->setDue_date(dueDate);
    restored->onSetFireDate(fireDate);
    // The copy comes from a completed entry, so the stamp has to go or the series would return
    // already completed.
    restored->setCompleted_date(std::nullopt);
    restored->setReminderID(seriesID);
    {
        // The history entry never took the series' share; the series had it.
        std::lock_guard lock(_endedSeriesMutex);
        // Found and erased under one lock, so the saved share is handed back once. Without an
        // entry the series returns unshared.
        if (const auto ended = _endedSeriesShares.find(historyID); ended != _endedSeriesShares.end()) {
            restored->setShareURL(ended->second.shareURL);
            restored->setShareParticipantsCanEdit(ended->second.participantsCanEdit);
            restored->setSharedZoneID(ended->second.sharedZoneID);
            _endedSeriesShares.erase(ended);
        }
    }
    saveReminder(restored, true);
}

// A repeating reminder goes back to its due date and a one-off to its start date. If there is no
// start date, the second step overrides this and clears both dates.
void KTReminderManager::undoSnoozeForReminder(const std::shared_ptr<KTReminderObject>& reminder)
{
    if (!reminder) {
        return;
    }
    reminder->onSetFireDate(reminder->repeat_type() != KTRepeatTypeNone ? reminder->onGetDueDate()
                                                                         : reminder->start_date());
    if (!reminder->start_date()) {
        reminder->setDue_date(std::nullopt);
        reminder->onSetFireDate(std::nullopt);
    }
    updateReminder(reminder, true, true);
}

// Keeps the time of day and replaces the day: with now Monday 21:40 and a due time of 09:15, the
// result is Tuesday 09:15:00, however old the due date is.
KTDate KTReminderManager::advanceToNextDayWithDueDate(std::optional<KTDate> date) const
{
    const platform::Calendar calendar = platform::Calendar::current();
    const std::int64_t now = KTDate::now().milliseconds();
    // Tomorrow's date first, then the time on it: searching forward from now
    // for the time of day would give another answer before and after a time
    // change that skips or repeats it.
    const std::int64_t tomorrow = calendar.dateByAddingUnit(platform::CalendarUnit::Day, 1, now).value_or(now);
    const platform::DateComponents day = calendar.components(tomorrow);
    platform::DateComponents wanted;
    wanted.era = day.era;
    wanted.year = day.year;
    wanted.month = day.month;
    wanted.day = day.day;
    wanted.second = 0;
    platform::DstResolution resolution;
    if (date) {
        const platform::DateComponents time = calendar.components(date->milliseconds());
        wanted.hour = time.hour;
        wanted.minute = time.minute;
        resolution.skipped = platform::SkippedTimePolicy::PreviousTimePreservingSmallerUnits;
    } else {
        wanted.hour = static_cast<int>(KTDateHelper::calendarHour(KTSettingsObject::sharedSettings().morningHour()));
        wanted.minute = 0;
        resolution.skipped = platform::SkippedTimePolicy::NextTime;
    }
    // When the clock goes back and the wanted time occurs twice, the earlier of the two is taken.
    resolution.repeated = platform::RepeatedTimePolicy::First;
    // Cannot fail for a valid day and time; should it, this time tomorrow
    // still moves the reminder on.
    return KTDate(calendar.dateFromComponents(wanted, resolution).value_or(tomorrow));
}

// Takes today's date at the given time and adds one week, so the weekday of the passed date plays
// no part. On a Wednesday, a date at 14:30 gives next Wednesday 14:30; no date gives the start of
// next Wednesday.
KTDate KTReminderManager::advanceToNextWeekWithDueDate(std::optional<KTDate> date) const
{
    const platform::Calendar calendar = platform::Calendar::current();
    const std::int64_t now = KTDate::now().milliseconds();
    std::int64_t base = calendar.startOfDay(now).value_or(now);
    if (date) {
        const platform::DateComponents time = calendar.components(date->milliseconds());
        base = calendar.dateBySettingHour(time.hour.value_or(0), time.minute.value_or(0), 0, now).value_or(base);
    }
    return KTDate(calendar.dateByAddingUnit(platform::CalendarUnit::WeekOfYear, 1, base).value_or(base));
}

// No end date means the series never expires. The comparison is strict, so a series ending at this
// very moment still counts as running.
bool KTReminderManager::_isReminderInvalidDueToEndDate(const std::shared_ptr<KTReminderObject>& reminder) const
{
    const std::optional<KTDate> end = reminder->end_date();
    return end && *end < KTDate::now();
}

// Gives the moment the next occurrence must follow. Completing at 10:00 something due at 15:00
// returns 15:00, so the search goes past that occurrence instead of finding it again. A snoozed or
// overdue reminder counts from now.
KTDate KTReminderManager::_currentDateToUseForReminder(const std::shared_ptr<KTReminderObject>& reminder) const
{
    const KTDate now = KTDate::now();
    const std::optional<KTDate> due = reminder->onGetDueDate();
    return due && *due > now && !reminder->onGetIsSnoozed() ? *due : now;
}

// "[x] milk" becomes "[ ] milk", while "[ ] call [x]" is left alone. Line breaks and empty lines
// survive the split and join, and a missing checklist stays missing rather than becoming an empty
// one.
std::optional<QString> KTReminderManager::_resetChecklist(const std::optional<QString>& checklist)
{
    if (!checklist) {
        return std::nullopt;
    }
    // Only the mark that starts a line is a tick; "[x]" inside an item's text stays.
    QStringList lines = checklist->split(u'\n');
    for (QString& line : lines) {
        if (line.startsWith(kChecked)) {
            line.replace(0, kChecked.size(), kUnchecked);
        }
    }
    return lines.join(u'\n');
}

// An empty result ends the series: completeReminder then deletes it. That happens with no start
// date, a past end date, no date from the rule, or a next date beyond the end.
std::optional<KTDate> KTReminderManager::_findNextDueDateWithReminder(
    const std::shared_ptr<KTReminderObject>& reminder) const
{
    const KTReminderFields fields = reminder->snapshot();
    if (!fields.start_date || _isReminderInvalidDueToEndDate(reminder)) {
        return std::nullopt;
    }
    const KTDate current = _currentDateToUseForReminder(reminder);
    std::optional<KTDate> next;
    // Chosen weekdays can give several dates in one advance, and the first is used. A custom
    // repeat without weekdays falls through to the plain rule with its own interval; standard
    // repeats use an interval of 1.
    if (reminder->hasCustomRepeat() && fields.customRepeatDayOrdinals) {
        const std::vector<KTDate> dates = KTDateAdditions::advanceToNextWeekWithDate(
            *fields.start_date, fields.customRepeatInterval, *fields.customRepeatDayOrdinals,
            KTAdvancementOptionNextAfterCurrentDate, 0, current);
        if (!dates.empty()) {
            next = dates.front();
        }
    } else {
        const std::uint64_t interval = reminder->hasCustomRepeat() ? fields.customRepeatInterval : 1;
        next = KTDateAdditions::advanceDate(*fields.start_date, fields.repeat_type, interval, 0,
                                            KTAdvancementOptionNextAfterCurrentDate, 0, current);
    }
    // Strictly later than the end is too late; an occurrence exactly on the end date is still
    // given.
    if (next && fields.end_date && *next > *fields.end_date) {
        return std::nullopt;
    }
    return next;
}
