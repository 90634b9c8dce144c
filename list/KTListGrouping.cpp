/*
 * Turns a flat list of reminders into the sections the list shows. Both entry points pass the
 * input through uniqueSnapshots and then walk it once, so the grouping relies on the order the
 * reminders arrive in and does no sorting. Fields are read from the snapshot taken at the start,
 * while the sections carry the shared reminder objects themselves. Nothing is kept between calls;
 * the calendar and any time limits come from the caller.
 */
#include "list/KTListGrouping.h"

#include <QSet>

#include <deque>
#include <utility>

namespace {

using platform::Calendar;
using platform::CalendarUnit;

struct Entry {
    std::shared_ptr<KTReminderObject> reminder;
    KTReminderFields fields;
};

std::vector<Entry> uniqueSnapshots(const std::vector<std::shared_ptr<KTReminderObject>>& reminders)
{
    std::vector<Entry> entries;
    entries.reserve(reminders.size());
    QSet<QString> seen;
    for (const auto& reminder : reminders) {
        if (!reminder) {
            continue;
        }
        KTReminderFields fields = reminder->snapshot();
        // A reminder without an identifier cannot be matched with others, so it is kept every time
        // it occurs.
        if (fields.reminderID) {
            if (seen.contains(*fields.reminderID)) {
                continue;
            }
            seen.insert(*fields.reminderID);
        }
        entries.push_back({reminder, std::move(fields)});
    }
    return entries;
}

bool sameMonthAndYear(const Calendar& calendar, KTDate first, KTDate second)
{
    return calendar.component(CalendarUnit::Month, first.milliseconds()) ==
               calendar.component(CalendarUnit::Month, second.milliseconds()) &&
           calendar.component(CalendarUnit::Year, first.milliseconds()) ==
               calendar.component(CalendarUnit::Year, second.milliseconds());
}

bool isLocationBased(const KTReminderFields& fields)
{
    return fields.locationLatitude != 0.0 && fields.locationLongitude != 0.0;
}

} // namespace

std::vector<KTListGrouping::Section>
KTListGrouping::upcomingSections(const std::vector<std::shared_ptr<KTReminderObject>>& reminders, KTDate now,
                                 KTDate oneWeekFromNow, const Calendar& calendar)
{
    Section stack{Kind::Default, KTDate(0), {}};
    Section places{Kind::Location, KTDate(0), {}};
    // Dated reminders arrive latest first: each new group goes in front.
    std::deque<std::deque<Entry>> dated;
    for (Entry& entry : uniqueSnapshots(reminders)) {
        const std::optional<KTDate> fire = entry.fields.fire_date;
        // The place test comes before the date test, so a place reminder with a future fire date
        // still lands under places.
        if (isLocationBased(entry.fields)) {
            places.reminders.push_back(entry.reminder);
        } else if (fire && *fire >= now) {
            if (!dated.empty()) {
                // The front group was opened last, and its back entry was its first arrival, hence
                // its latest date. Within the week a reminder joins only on the same day, after
                // that in the same month: 3 June following 20 June shares a month section but not
                // a day section.
                const KTDate latest = *dated.front().back().fields.fire_date;
                const bool belongs = *fire < oneWeekFromNow ? calendar.isDate(fire->milliseconds(),
                                                                              latest.milliseconds(), CalendarUnit::Day)
                                                            : sameMonthAndYear(calendar, *fire, latest);
                if (belongs) {
                    dated.front().push_front(std::move(entry));
                    continue;
                }
            }
            dated.push_front({std::move(entry)});
        } else {
            stack.reminders.push_back(entry.reminder);
        }
    }
    std::vector<Section> sections;
    for (Section* fixed : {&stack, &places}) {
        if (!fixed->reminders.empty()) {
            sections.push_back(std::move(*fixed));
        }
    }
    for (std::deque<Entry>& group : dated) {
        // With input latest first, the front of a group is its earliest reminder, which decides
        // between a day and a month heading.
        const KTDate first = *group.front().fields.fire_date;
        Section section{first < oneWeekFromNow ? Kind::Day : Kind::Month, first, {}};
        for (Entry& entry : group) {
            section.reminders.push_back(std::move(entry.reminder));
        }
        sections.push_back(std::move(section));
    }
    return sections;
}

std::vector<KTListGrouping::Section>
KTListGrouping::completedSections(const std::vector<std::shared_ptr<KTReminderObject>>& reminders,
                                  const Calendar& calendar)
{
    std::vector<Section> sections;
    std::optional<KTDate> lastDate;
    for (Entry& entry : uniqueSnapshots(reminders)) {
        const KTDate completed = entry.fields.completed_date.value_or(KTDate(0));
        // Compared with the reminder just before, not with earlier sections, so input out of date
        // order could open the same month twice.
        const bool sameMonth = lastDate && sameMonthAndYear(calendar, completed, *lastDate);
        if (sections.empty() || !sameMonth) {
            sections.push_back({Kind::Completed, completed, {}});
        }
        sections.back().reminders.push_back(std::move(entry.reminder));
        lastDate = completed;
    }
    return sections;
}
