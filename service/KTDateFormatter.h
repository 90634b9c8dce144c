#pragma once

#include "model/KTDate.h"

#include "platform/calendar/DateFormatter.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The dates the user reads, in formats and templates taken from the
// application's localized strings, rendered by the calling thread's own
// formatter. Every operation sets the format it needs before it formats, so
// none relies on what another left behind; all may be called from any thread.
class KTDateFormatter : public platform::DateFormatter {
public:
    // The calling thread's own formatter in the current calendar, locale and
    // time zone (following their changes), made on the thread's first call and
    // kept while the thread lives. A caller sets the format before use; it
    // stays set for the next user on that thread.
    static KTDateFormatter& threadSafeFormatter();

    // Stand-alone weekday names, index 0 = Sunday.
    static QStringList weekdayStrings();
    // The stand-alone name of weekday 1 = Sunday to 7 = Saturday (the short
    // one when asked); nothing for any other number.
    static std::optional<QString> weekdayString(std::int64_t weekday, bool shortName);

    // The weekday, day and month, with the year unless told otherwise, and
    // with withTime followed by ", " and the time.
    static QString dateAsShortStringWithWeekdayDayMonthYear(bool withTime, KTDate date);
    static QString dateAsShortStringWithWeekdayDayMonthYear(bool withTime, bool showYear, KTDate date);
    // The time alone, in the locale's short time style.
    static QString dateAsTimeForDate(KTDate date);
    // "Short_Time_Integer_Date"
    static QString shortStringWithWeekdayAndIntegerDayMonthYearForDate(KTDate date);
    // "Month_and_Day_String"
    static QString monthAndDayStringForDate(KTDate date);
    // "Month_and_Year_String"
    static QString monthAndYearStringForDate(KTDate date);
    // "Day_String_As_Number"
    static QString dayStringForDate(KTDate date);
    // "Day_String_As_Weekday"
    static QString dayStringAsWeekdayForDate(KTDate date);
    // "Day_String_As_Long_Weekday"
    static QString dayStringAsLongWeekdayForDate(KTDate date);

private:
    KTDateFormatter() = default;

    static QString stringInLocalizedFormat(const QString& formatKey, KTDate date);
};
