/*
 * Holds the list's rows, headings and reminders mixed, and works out the card stack's order. The
 * ordering functions are static and leave the stored rows alone. Changes by identifier go through
 * onSetReminders, which drops null reminders and repeats; the lookups rely on this and dereference
 * each reminder unchecked. Callers that edit the rows in place must therefore not add a null
 * reminder.
 */
#include "service/KTArrayDataSource.h"

#include <algorithm>
#include <set>

namespace {

const std::shared_ptr<KTReminderObject>* reminderIn(const KTListRow& row)
{
    // Null for a heading. The pointer refers into the row itself, so it is valid only as long as
    // the row is.
    return std::get_if<std::shared_ptr<KTReminderObject>>(&row);
}

} // namespace

KTReminderArray KTArrayDataSource::sortedArray(const KTReminderArray& reminders)
{
    // Only the three fields the order looks at, read once: stack lists run
    // to thousands of reminders, and whole records are costly to move.
    struct Entry {
        std::shared_ptr<KTReminderObject> reminder;
        std::int64_t rank;
        bool dated;
        std::optional<KTDate> created_date;
    };
    std::vector<Entry> entries;
    entries.reserve(reminders.size());
    for (const auto& reminder : reminders) {
        // Null reminders are dropped, so the result can be shorter than the input.
        if (reminder) {
            entries.push_back({reminder, reminder->rank(), reminder->fire_date().has_value(), reminder->created_date()});
        }
    }
    // This one sort puts the ranked group in order, and being stable it keeps the given order
    // among equal ranks, which the dated group relies on.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.rank > b.rank; });

    std::vector<Entry> dated;
    std::vector<Entry> ranked;
    std::vector<Entry> rest;
    for (Entry& entry : entries) {
        if (entry.dated && entry.rank == 0) {
            dated.push_back(std::move(entry));
        } else if (entry.rank >= 1) {
            ranked.push_back(std::move(entry));
        } else {
            // Takes undated reminders of rank 0 and those of negative rank, dated or not.
            rest.push_back(std::move(entry));
        }
    }
    std::stable_sort(rest.begin(), rest.end(), [](const Entry& a, const Entry& b) {
        // An empty optional compares less than a date, so reminders without a creation date come
        // first.
        return a.created_date < b.created_date;
    });

    KTReminderArray result;
    result.reserve(entries.size());
    // For example, A of rank 2, B dated with rank 0, C of rank 5 and D undated with rank 0 come
    // out as B, C, A, D.
    for (const auto* group : {&dated, &ranked, &rest}) {
        for (const Entry& entry : *group) {
            result.push_back(entry.reminder);
        }
    }
    return result;
}

std::int64_t KTArrayDataSource::indexForReminder(const std::shared_ptr<KTReminderObject>& reminder,
                                                 const KTReminderArray& reminders)
{
    KTReminderArray withReminder = reminders;
    withReminder.push_back(reminder);
    const KTReminderArray sorted = sortedArray(withReminder);
    // Compares pointers, not identifiers. A null reminder was dropped by the sort, so it gives -1.
    const auto found = std::find(sorted.begin(), sorted.end(), reminder);
    return found == sorted.end() ? -1 : static_cast<std::int64_t>(found - sorted.begin());
}

void KTArrayDataSource::onSetReminders(const std::vector<KTListRow>& rows)
{
    std::vector<KTListRow> kept;
    kept.reserve(rows.size());
    std::set<std::optional<QString>> seen;
    for (const KTListRow& row : rows) {
        const auto* reminder = reminderIn(row);
        if (!reminder) {
            kept.push_back(row);
        } else if (*reminder && seen.insert((*reminder)->reminderID()).second) {
            kept.push_back(row);
        }
    }
    // Replaced only after the new list is complete, so rows may be the stored vector itself.
    _reminders = std::move(kept);
}

void KTArrayDataSource::removeReminderById(const QString& reminderID)
{
    std::vector<KTListRow> rows;
    for (const KTListRow& row : _reminders) {
        const auto* reminder = reminderIn(row);
        if (!reminder || (*reminder)->reminderID() != reminderID) {
            rows.push_back(row);
        }
    }
    // Headings stay even when no reminder is left under them.
    onSetReminders(rows);
}

std::shared_ptr<KTReminderObject> KTArrayDataSource::reminderWithID(const QString& reminderID) const
{
    const std::int64_t index = indexOfObjectWithID(reminderID);
    // A found index belongs to a reminder row, so reminderIn cannot return null here.
    return index < 0 ? nullptr : *reminderIn(_reminders[static_cast<size_t>(index)]);
}

// The index counts headings too: with a heading, A and B stored, B is at 2.
std::int64_t KTArrayDataSource::indexOfObjectWithID(const QString& reminderID) const
{
    for (size_t index = 0; index < _reminders.size(); ++index) {
        const auto* reminder = reminderIn(_reminders[index]);
        if (reminder && (*reminder)->reminderID() == reminderID) {
            return static_cast<std::int64_t>(index);
        }
    }
    return -1;
}
