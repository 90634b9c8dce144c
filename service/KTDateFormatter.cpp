/*
 * Turns dates into text by configuring one formatter per thread and then formatting the date's
 * epoch milliseconds with it. The single-format methods only choose a localized-string key and
 * hand it to a common helper, while the weekday-and-date text uses a template and the time text
 * uses styles. Because they all reconfigure the same object, each sets its format right before
 * use, and a text built from two formats must finish the first part before starting the second.
 */
#include "service/KTDateFormatter.h"

#include "platform/core/Log.h"
#include "platform/strings/Localized.h"

namespace {

constexpr std::int64_t kFirstWeekday = 1;
constexpr std::int64_t kLastWeekday = 7;

const QString kLongTimeFormatKey = QStringLiteral("LongTime_Format");
const QString kLongTimeNoYearFormatKey = QStringLiteral("LongTime_Format_No_Year");
const QString kLongTimeNoTimeFormatKey = QStringLiteral("LongTime_Format_No_Time");
const QString kLongTimeNoYearNoTimeFormatKey = QStringLiteral("LongTime_Format_No_Year_No_Time");
const QString kShortIntegerDateFormatKey = QStringLiteral("Short_Time_Integer_Date");
const QString kMonthAndDayFormatKey = QStringLiteral("Month_and_Day_String");
const QString kMonthAndYearFormatKey = QStringLiteral("Month_and_Year_String");
const QString kDayAsNumberFormatKey = QStringLiteral("Day_String_As_Number");
const QString kDayAsWeekdayFormatKey = QStringLiteral("Day_String_As_Weekday");
const QString kDayAsLongWeekdayFormatKey = QStringLiteral("Day_String_As_Long_Weekday");
const QString kTimeSuffixFormat = QStringLiteral(", %@");

// With withTime true and showYear false, for instance, the result is LongTime_Format_No_Year. The
// returned reference stays valid because the keys have static storage.
const QString& templateKey(bool withTime, bool showYear)
{
    if (withTime) {
        return showYear ? kLongTimeFormatKey : kLongTimeNoYearFormatKey;
    }
    return showYear ? kLongTimeNoTimeFormatKey : kLongTimeNoYearNoTimeFormatKey;
}

} // namespace

KTDateFormatter& KTDateFormatter::threadSafeFormatter()
{
    // The formatter is mutable, so having one per thread lets callers set formats without a lock.
    thread_local KTDateFormatter formatter;
    return formatter;
}

QStringList KTDateFormatter::weekdayStrings()
{
    return threadSafeFormatter().standaloneWeekdaySymbols();
}

std::optional<QString> KTDateFormatter::weekdayString(std::int64_t weekday, bool shortName)
{
    // The range check comes first because the index is derived by subtraction: weekday 1 gives
    // index 0, 7 gives 6, and 0 would give -1.
    if (weekday < kFirstWeekday || weekday > kLastWeekday) {
        return std::nullopt;
    }
    const KTDateFormatter& formatter = threadSafeFormatter();
    const QStringList names =
        shortName ? formatter.shortStandaloneWeekdaySymbols() : formatter.standaloneWeekdaySymbols();
    const auto index = static_cast<qsizetype>(weekday - kFirstWeekday);
    // Guards against a symbol list shorter than seven names.
    if (index >= names.size()) {
        return std::nullopt;
    }
    return names[index];
}

QString KTDateFormatter::dateAsShortStringWithWeekdayDayMonthYear(bool withTime, KTDate date)
{
    return dateAsShortStringWithWeekdayDayMonthYear(withTime, true, date);
}

QString KTDateFormatter::dateAsShortStringWithWeekdayDayMonthYear(bool withTime, bool showYear, KTDate date)
{
    KTDateFormatter& formatter = threadSafeFormatter();
    formatter.setLocalizedDateFormatFromTemplate(platform::Localized(templateKey(withTime, showYear)));
    // The day text must be taken before dateAsTimeForDate runs, because that call switches this
    // same formatter to time styles and the template set above would be lost.
    const QString day = formatter.stringFromDate(date.milliseconds());
    if (!withTime) {
        return day;
    }
    return day + platform::formatText(kTimeSuffixFormat, dateAsTimeForDate(date));
}

QString KTDateFormatter::dateAsTimeForDate(KTDate date)
{
    KTDateFormatter& formatter = threadSafeFormatter();
    // Both styles are set, since the previous user on this thread may have left either in another
    // state.
    formatter.setDateStyle(platform::DateFormatterStyle::None);
    formatter.setTimeStyle(platform::DateFormatterStyle::Short);
    return formatter.stringFromDate(date.milliseconds());
}

QString KTDateFormatter::shortStringWithWeekdayAndIntegerDayMonthYearForDate(KTDate date)
{
    return stringInLocalizedFormat(kShortIntegerDateFormatKey, date);
}

QString KTDateFormatter::monthAndDayStringForDate(KTDate date)
{
    return stringInLocalizedFormat(kMonthAndDayFormatKey, date);
}

QString KTDateFormatter::monthAndYearStringForDate(KTDate date)
{
    return stringInLocalizedFormat(kMonthAndYearFormatKey, date);
}

QString KTDateFormatter::dayStringForDate(KTDate date)
{
    return stringInLocalizedFormat(kDayAsNumberFormatKey, date);
}

QString KTDateFormatter::dayStringAsWeekdayForDate(KTDate date)
{
    return stringInLocalizedFormat(kDayAsWeekdayFormatKey, date);
}

QString KTDateFormatter::dayStringAsLongWeekdayForDate(KTDate date)
{
    return stringInLocalizedFormat(kDayAsLongWeekdayFormatKey, date);
}

QString KTDateFormatter::stringInLocalizedFormat(const QString& formatKey, KTDate date)
{
    KTDateFormatter& formatter = threadSafeFormatter();
    // The localized string is used as the format itself here, not as a template.
    formatter.setDateFormat(platform::Localized(formatKey));
    return formatter.stringFromDate(date.milliseconds());
}
