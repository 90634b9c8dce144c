#pragma once

#include "model/KTDate.h"

// What the month grid asks of its owner, on the main thread.
class KTCalendarViewDelegate {
public:
    virtual ~KTCalendarViewDelegate() = default;

    // The user clicked a day (the start of that day in local time).
    virtual void didSelectDate(KTDate date) = 0;
    // Whether the day has reminders; asked for every cell with a day on each
    // layout of the grid and on each change of the selection.
    virtual bool hasEventsForDate(KTDate date) = 0;
};
