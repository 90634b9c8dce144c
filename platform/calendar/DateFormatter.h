#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace platform {

enum class DateFormatterStyle { None, Short, Medium, Long, Full };

// Formats dates in the system's current locale, calendar and time zone, and
// follows changes of them at the next call. Formats are patterns of the
// Unicode date field symbols ("EEEE", "d MMM y", "HH:mm"). Every member is
// safe to call from several threads at once; since the format is a property
// of the object, threads that need different formats keep a formatter each.
class DateFormatter {
public:
    DateFormatter();
    ~DateFormatter();
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    // Replaces the styles; kept as given when the locale changes.
    void setDateFormat(const QString& format);
    // The pattern in use: the one set, or the one the styles give in the current locale.
    QString dateFormat() const;
    // The styles replace a set format and give the locale's pattern for them,
    // again after each change of locale. Both None format every date as "".
    void setDateStyle(DateFormatterStyle style);
    void setTimeStyle(DateFormatterStyle style);
    // Sets the current locale's pattern for a template of fields ("MMMMd").
    void setLocalizedDateFormatFromTemplate(const QString& dateTemplate);
    // The current locale's pattern for a template of fields, e.g. "MMMd" gives
    // "MMM d" in en_US; "" for a template ICU cannot read.
    static QString dateFormatFromTemplate(const QString& dateTemplate);

    // The date (milliseconds since the epoch) in the format; "" when the
    // format is not valid or the date lies outside the calendar's range.
    QString stringFromDate(std::int64_t date) const;

    // Weekday names for standing alone, index 0 = Sunday.
    QStringList standaloneWeekdaySymbols() const;
    QStringList shortStandaloneWeekdaySymbols() const;
    QString amSymbol() const;
    QString pmSymbol() const;

private:
    struct State;
    std::unique_ptr<State> _state;
};

} // namespace platform
