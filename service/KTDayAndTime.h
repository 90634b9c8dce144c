#pragma once

#include "model/KTDate.h"

#include <QDate>
#include <QTime>

// The conversions between a stored date and the day and time of day that the
// date and time fields show, in the user's current calendar and time zone.
// A day's time that a daylight-saving change skips becomes the same minute
// and second an hour earlier, before the gap (02:30 on a day whose clocks
// jump from 02:00 to 03:00 is 01:30); a time that a change repeats is its
// first occurrence. Any thread.
class KTDayAndTime {
public:
    KTDayAndTime() = delete;

    // The local day and time of day of the date.
    static QDate dayOfDate(KTDate date);
    static QTime timeOfDate(KTDate date);

    // The day at the time of day; the start of the day when the day lies
    // outside the calendar's range.
    static KTDate dateWithDay(QDate day, QTime time);
    // The day of one date at the time of day (hours to seconds) of another.
    static KTDate dateByMergingDay(KTDate day, KTDate time);

    // The weekday that begins the current calendar's weeks, as a month grid counts it.
    static Qt::DayOfWeek firstDayOfWeek();
};
