#pragma once

#include "model/KTDate.h"
#include "model/KTReminderObject.h"
#include "platform/calendar/Calendar.h"

#include <memory>
#include <vector>

// The list's sections, worked out from the reminders alone so that it can
// run off the main thread: each reminder is read once, as a snapshot, and
// reminders whose identifier came before are dropped first, so that no
// section is left without a reminder.
class KTListGrouping {
public:
    enum class Kind {
        // Due now or undated: the card stack's reminders.
        Default,
        Location,
        // Within the coming week: headed by its weekday (or today, tomorrow).
        Day,
        // Later: headed by its month.
        Month,
        // Completed in the month of `date`.
        Completed,
    };

    struct Section {
        Kind kind = Kind::Default;
        // The fire date (or completion date) of the section's first reminder.
        KTDate date{0};
        std::vector<std::shared_ptr<KTReminderObject>> reminders;
    };

    // Incomplete reminders as fetched (stack order, then places, then dated
    // ones latest first): the due and undated ones, the place ones, then one
    // section per day within the week from now and one per month after,
    // ascending, each ascending.
    static std::vector<Section> upcomingSections(const std::vector<std::shared_ptr<KTReminderObject>>& reminders,
                                                 KTDate now, KTDate oneWeekFromNow, const platform::Calendar& calendar);
    // Completed reminders, newest first: one section per month of completion.
    static std::vector<Section> completedSections(const std::vector<std::shared_ptr<KTReminderObject>>& reminders,
                                                  const platform::Calendar& calendar);
};
