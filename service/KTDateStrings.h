#pragma once

#include "model/KTDate.h"

#include <QString>
#include <QStringList>

// The date texts of cards, rows, section headings and notifications: relative
// wording (now, today, tomorrow, a weekday) where it fits, the formats of
// KTDateFormatter otherwise. Days and weeks are those of the user's current
// calendar. All operations may be called from any thread.
class KTDateStrings {
public:
    // dateAsRelativeStringWithOriginDate() seen from now.
    static QString dateAsRelativeString(KTDate date);
    // The date described from the origin, the first that fits:
    //   before the origin      the time-ago phrase, lower case ("30 minutes ago")
    //   the same instant       "Now_Text"
    //   the origin's next day  "Tomorrow_String_Format" with the time
    //   the origin's day       "Today_String_Format" with the time
    //   the origin's week      "Weekday_String_Format" with the short weekday and the time
    //   otherwise              weekday, day and month without year, ", " and the time
    static QString dateAsRelativeStringWithOriginDate(KTDate date, KTDate origin);

    static QString dateAsShortStringWithWeekdayDayMonthYear(KTDate date, bool withTime);
    static QString dateAsShortStringWithWeekdayDayMonthYear(KTDate date, bool withTime, bool showYear);
    static QString dateAsTime(KTDate date);
    static QString dateAsShortStringWithWeekdayAndIntegerDayMonthYear(KTDate date);
    static QString dateAsMonthAndDay(KTDate date);
    // Month and year: the list's section headings.
    static QString monthString(KTDate date);
    static QString dayStringAsWeekday(KTDate date);
    static QString weekDayMediumString(KTDate date);
    static QString dayStringAsLongWeekday(KTDate date);
    static QString dayString(KTDate date);
    // "Tomorrow_String" for a date tomorrow, "Later_Today_String" for one
    // today (as the clock sees them), else the long weekday name.
    static QString weekdayStringWithRelativeIfAppropriate(KTDate date);

    // Stand-alone weekday names, index 0 = Sunday.
    static QStringList weekdayStrings();
    // Now plus one week of the current calendar.
    static KTDate oneWeekFromToday();
    // Now on the 5-minute grid: down to the last mark up to 150 s past it,
    // up to the next from 151 s on.
    static KTDate currentDateRoundedDownTo5Minutes();
};
