/*
 * Reads and writes ISO 8601 texts with plain integer arithmetic, using no ICU calendar or locale.
 * Parsing takes the fields from fixed positions, checks their ranges, turns the civil date into a
 * day number and subtracts the offset to reach UTC. Formatting goes the other way: it adds the
 * zone's offset, splits the result into day and second of the day, and turns the day number back
 * into a civil date. The two day conversions are inverses and must be changed together.
 */
#include "platform/calendar/Iso8601DateFormat.h"

namespace platform {

namespace {

constexpr std::int64_t kMillisecondsPerSecond = 1000;
constexpr std::int64_t kSecondsPerMinute = 60;
constexpr std::int64_t kSecondsPerHour = 3600;
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr int kMaxOffsetHours = 18;
constexpr int kMaxYear = 9999;
constexpr int kMonthsPerYear = 12;
constexpr int kHoursPerDay = 24;
constexpr int kMinutesPerHour = 60;
// "yyyy-MM-ddTHH:mm:ss": the fixed part before the offset.
constexpr qsizetype kDateTimeLength = 19;

struct CivilDate {
    std::int64_t year = 0;
    int month = 0;
    int day = 0;
};

bool isLeapYear(std::int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(std::int64_t year, int month)
{
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, as it indexes the table directly; parse checks it first.
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 in the proleptic Gregorian calendar, after the
// well-known era arithmetic of 400-year cycles.
std::int64_t daysFromCivil(const CivilDate& date)
{
    // Years are counted from March, so January and February belong to the year before and the leap
    // day comes last. 31 January 2020 is counted in year 2019.
    const std::int64_t year = date.year - (date.month <= 2 ? 1 : 0);
    // Division truncates towards zero, so negative years are shifted first to round down: year -1
    // gives era -1 and year 399 of it, where plain division would give era 0.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    // The fraction gives the days before a month counted from March: 0 for March, 31 for April,
    // 306 for January. 31 January is therefore day 336, counting from 0.
    const std::int64_t dayOfYear = (153 * (date.month > 2 ? date.month - 3 : date.month + 9) + 2) / 5 + date.day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era has 146097 days, and 719468 moves day 0 from 1 March of year 0 to 1 January 1970.
    return era * 146097 + dayOfEra - 719468;
}

// Undoes daysFromCivil. Day 0 becomes 719468, which is era 4 and day 135080 of it; that is year
// 369 and day 306, so month index 10 and day 1, and the result is 1 January 1970.
CivilDate civilFromDays(std::int64_t days)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes the leap days out before dividing, so the 366th day of a leap year stays in its own
    // year.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    return CivilDate{yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Rounds down where C++ rounds towards zero: -1 divided by 1000 gives -1, while exact quotients
// such as -86400 by 86400 stay as they are. Dates before 1970 depend on it.
std::int64_t floorDivide(std::int64_t value, std::int64_t divisor)
{
    const std::int64_t quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// Reads the digits at position as a number; nothing unless all are ASCII digits.
std::optional<int> digits(const QString& text, qsizetype position, qsizetype count)
{
    // Makes a short text a failed read, so callers need not check the length first.
    if (position + count > text.size()) {
        return std::nullopt;
    }
    int value = 0;
    for (qsizetype i = position; i < position + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (c - u'0');
    }
    return value;
}

bool hasAt(const QString& text, qsizetype position, char16_t character)
{
    return position < text.size() && text[position].unicode() == character;
}

// The offset in seconds of "Z", "+HH:MM", "+HHMM" or "+HH" filling the text from position.
std::optional<std::int64_t> offsetSeconds(const QString& text, qsizetype position)
{
    const qsizetype rest = text.size() - position;
    if (rest == 1 && hasAt(text, position, u'Z')) {
        return 0;
    }
    const bool plus = hasAt(text, position, u'+');
    if (!plus && !hasAt(text, position, u'-')) {
        return std::nullopt;
    }
    const auto hours = digits(text, position + 1, 2);
    // Stays 0 for the form with hours alone. Six characters without the colon match no branch but
    // the last and are refused.
    std::optional<int> minutes = 0;
    if (rest == 6 && hasAt(text, position + 3, u':')) {
        minutes = digits(text, position + 4, 2);
    } else if (rest == 5) {
        minutes = digits(text, position + 3, 2);
    } else if (rest != 3) {
        return std::nullopt;
    }
    // The limit applies to the total, so 18:00 passes and 18:01 does not.
    if (!hours || !minutes || *minutes >= kMinutesPerHour ||
        *hours * kMinutesPerHour + *minutes > kMaxOffsetHours * kMinutesPerHour) {
        return std::nullopt;
    }
    const std::int64_t seconds = *hours * kSecondsPerHour + *minutes * kSecondsPerMinute;
    return plus ? seconds : -seconds;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

std::optional<std::int64_t> Iso8601DateFormat::parse(const QString& text)
{
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2);
    const auto minute = digits(text, 14, 2);
    const auto second = digits(text, 17, 2);
    const bool separators = hasAt(text, 4, u'-') && hasAt(text, 7, u'-') && hasAt(text, 10, u'T') &&
                            hasAt(text, 13, u':') && hasAt(text, 16, u':');
    if (!year || !month || !day || !hour || !minute || !second || !separators) {
        return std::nullopt;
    }
    // The month is tested before daysInMonth is called with it; the order of these conditions
    // matters. Second 60 is refused, so leap seconds cannot be read.
    if (*month < 1 || *month > kMonthsPerYear || *day < 1 || *day > daysInMonth(*year, *month) ||
        *hour >= kHoursPerDay || *minute >= kMinutesPerHour || *second >= kSecondsPerMinute) {
        return std::nullopt;
    }
    const auto offset = offsetSeconds(text, kDateTimeLength);
    if (!offset) {
        return std::nullopt;
    }
    // For "2020-01-31T09:15:40+01:00" this is day 18292 and 33340 seconds, or 1580462140; taking
    // off 3600 and scaling gives 1580458540000.
    const std::int64_t localSeconds = daysFromCivil(CivilDate{*year, *month, *day}) * kSecondsPerDay +
                                      *hour * kSecondsPerHour + *minute * kSecondsPerMinute + *second;
    return (localSeconds - *offset) * kMillisecondsPerSecond;
}

QString Iso8601DateFormat::format(std::int64_t date, const TimeZone& zone)
{
    // The clock time below uses these same whole minutes, not the exact offset, so that the
    // printed time and the printed offset still name the same instant.
    const std::int64_t offsetMinutes = zone.secondsFromGMT(date) / kSecondsPerMinute;
    // Rounded down, so one millisecond before the epoch in UTC reads 1969-12-31T23:59:59Z and not
    // 1970.
    const std::int64_t localSeconds = floorDivide(date, kMillisecondsPerSecond) + offsetMinutes * kSecondsPerMinute;
    const std::int64_t days = floorDivide(localSeconds, kSecondsPerDay);
    const std::int64_t secondOfDay = localSeconds - days * kSecondsPerDay;
    const CivilDate civil = civilFromDays(days);
    // Tested on the local date, so the zone can decide whether a date at the very edge still has a
    // text.
    if (civil.year < 0 || civil.year > kMaxYear) {
        return QString();
    }
    QString offset = QStringLiteral("Z");
    if (offsetMinutes != 0) {
        const std::int64_t magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
        offset = QStringLiteral("%1%2:%3")
                     .arg(offsetMinutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                     .arg(twoDigits(static_cast<int>(magnitude / kMinutesPerHour)))
                     .arg(twoDigits(static_cast<int>(magnitude % kMinutesPerHour)));
    }
    // Padding keeps each field at the position where parse looks for it; year 33 is written
    // "0033".
    return QStringLiteral("%1-%2-%3T%4:%5:%6%7")
        .arg(static_cast<int>(civil.year), 4, 10, QLatin1Char('0'))
        .arg(twoDigits(civil.month))
        .arg(twoDigits(civil.day))
        .arg(twoDigits(static_cast<int>(secondOfDay / kSecondsPerHour)))
        .arg(twoDigits(static_cast<int>(secondOfDay / kSecondsPerMinute % kMinutesPerHour)))
        .arg(twoDigits(static_cast<int>(secondOfDay % kSecondsPerMinute)))
        .arg(offset);
}

} // namespace platform
