#include "platform/calendar/RelativeDateTimeFormatter.h"

#include "platform/calendar/Calendar.h"
#include "platform/calendar/IcuConversions.h"
#include "platform/calendar/SystemEnvironment.h"
#include "platform/calendar/SystemSettings.h"

#include <unicode/reldatefmt.h>

#include <array>
#include <mutex>

namespace platform {

namespace {

// ICU's formatter is costly to build, so one of the current locale is kept
// and used under a lock, since ICU does not promise that sharing it is safe.
class SharedFormatter {
public:
    static SharedFormatter& shared()
    {
        static SharedFormatter formatter;
        return formatter;
    }

    // Numeric ("in 2 days", "5 minutes ago"); spelled out ("now") for a difference of nothing.
    QString format(int value, URelativeDateTimeUnit unit, bool numeric = true)
    {
        const auto settings = SystemEnvironment::settings();
        std::lock_guard lock(_mutex);
        if (!_formatter || _generation != settings->generation) {
            UErrorCode status = U_ZERO_ERROR;
            _formatter = std::make_unique<icu::RelativeDateTimeFormatter>(settings->locale, status);
            if (U_FAILURE(status)) {
                _formatter.reset();
                return QString();
            }
            _generation = settings->generation;
        }
        icu::UnicodeString text;
        UErrorCode status = U_ZERO_ERROR;
        if (numeric) {
            _formatter->formatNumeric(value, unit, text, status);
        } else {
            _formatter->format(value, unit, text, status);
        }
        return U_SUCCESS(status) ? icu_conversions::toQString(text) : QString();
    }

private:
    std::mutex _mutex;
    std::uint64_t _generation = 0;
    std::unique_ptr<icu::RelativeDateTimeFormatter> _formatter;
};

} // namespace

QString RelativeDateTimeFormatter::localizedString(std::int64_t date, std::int64_t reference)
{
    const DateComponents difference = Calendar::current().components(
        {CalendarUnit::Year, CalendarUnit::Month, CalendarUnit::WeekOfYear, CalendarUnit::Day, CalendarUnit::Hour,
         CalendarUnit::Minute, CalendarUnit::Second},
        reference, date);
    if (!difference.second) {
        return QString();
    }
    const std::array<std::pair<std::optional<int>, URelativeDateTimeUnit>, 7> units{{
        {difference.year, UDAT_REL_UNIT_YEAR},
        {difference.month, UDAT_REL_UNIT_MONTH},
        {difference.weekOfYear, UDAT_REL_UNIT_WEEK},
        {difference.day, UDAT_REL_UNIT_DAY},
        {difference.hour, UDAT_REL_UNIT_HOUR},
        {difference.minute, UDAT_REL_UNIT_MINUTE},
        {difference.second, UDAT_REL_UNIT_SECOND},
    }};
    for (const auto& [value, unit] : units) {
        if (value && *value != 0) {
            return SharedFormatter::shared().format(*value, unit);
        }
    }
    // Less than a second apart: "in 0 seconds" would read as if it were still ahead.
    return SharedFormatter::shared().format(0, UDAT_REL_UNIT_SECOND, false);
}

} // namespace platform
