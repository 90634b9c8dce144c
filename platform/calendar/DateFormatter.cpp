/*
 * Formats dates and hands out locale symbols through an ICU formatter that is built on demand and
 * kept until it goes stale. The setters only record a pattern or a style and drop the formatter;
 * the next call that reads fetches the system settings, takes the object's lock and has the shared
 * state rebuild the formatter if none is held or the settings' generation has changed. Weekday and
 * AM/PM names come from that same formatter, so a pattern ICU rejects leaves them empty as well.
 * Templates take a separate path through one process-wide generator with its own lock, and what
 * they yield is stored like a pattern set by hand.
 */
#include "platform/calendar/DateFormatter.h"

#include "platform/calendar/IcuConversions.h"
#include "platform/calendar/SystemEnvironment.h"
#include "platform/calendar/SystemSettings.h"

#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <mutex>

namespace platform {

namespace {

constexpr int kWeekdayCount = 7;
constexpr int kAmIndex = 0;
constexpr int kPmIndex = 1;

using icu_conversions::toQString;
using icu_conversions::toUnicodeString;

icu::DateFormat::EStyle icuStyle(DateFormatterStyle style)
{
    switch (style) {
    case DateFormatterStyle::None:
        return icu::DateFormat::kNone;
    case DateFormatterStyle::Short:
        return icu::DateFormat::kShort;
    case DateFormatterStyle::Medium:
        return icu::DateFormat::kMedium;
    case DateFormatterStyle::Long:
        return icu::DateFormat::kLong;
    case DateFormatterStyle::Full:
        return icu::DateFormat::kFull;
    }
    // The switch names every enumerator, so only a value cast from outside the enum gets here.
    return icu::DateFormat::kNone;
}

QString patternForStyles(DateFormatterStyle dateStyle, DateFormatterStyle timeStyle, const icu::Locale& locale)
{
    // An empty pattern formats every date as empty text, so two None styles are answered here
    // without asking ICU for a formatter.
    if (dateStyle == DateFormatterStyle::None && timeStyle == DateFormatterStyle::None) {
        return QString();
    }
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), locale));
    // ICU returns the base class, and only SimpleDateFormat can give its pattern. The cast also
    // yields null for a null pointer, so the one test below covers a failed creation too.
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
    if (!simple) {
        return QString();
    }
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return toQString(pattern);
}

// ICU's pattern generator is costly to build and changes while it works, so
// one shared generator of the current locale is used under a lock.
class PatternGenerator {
public:
    static QString bestPattern(const QString& dateTemplate)
    {
        static PatternGenerator shared;
        return shared.pattern(dateTemplate);
    }

private:
    QString pattern(const QString& dateTemplate)
    {
        // Read before locking, because a reading that finds a new locale posts a notification, and
        // an observer that asks for a pattern would need this same non-recursive mutex.
        const auto settings = SystemEnvironment::settings();
        std::lock_guard lock(_mutex);
        // The null test is needed besides the generation: _generation starts at 0 and so does the
        // first system reading, so on the first call the numbers match although nothing has been
        // built.
        if (!_generator || _generation != settings->generation) {
            UErrorCode status = U_ZERO_ERROR;
            _generator.reset(icu::DateTimePatternGenerator::createInstance(settings->locale, status));
            if (U_FAILURE(status)) {
                // Left empty, so the next call tries again instead of using a generator that
                // failed to build.
                _generator.reset();
                return QString();
            }
            _generation = settings->generation;
        }
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString pattern =
            _generator->getBestPattern(toUnicodeString(dateTemplate), UDATPG_MATCH_NO_OPTIONS, status);
        return U_SUCCESS(status) ? toQString(pattern) : QString();
    }

    std::mutex _mutex;
    std::uint64_t _generation = 0;
    std::unique_ptr<icu::DateTimePatternGenerator> _generator;
};

// Copies the names out of the symbols, so the list stays valid after the formatter that owns them
// is rebuilt. ICU's count of 8 gives seven names, and ICU's slot 1 becomes index 0.
QStringList weekdays(const icu::DateFormatSymbols& symbols, icu::DateFormatSymbols::DtWidthType width)
{
    int32_t count = 0;
    const icu::UnicodeString* names = symbols.getWeekdays(count, icu::DateFormatSymbols::STANDALONE, width);
    QStringList result;
    // ICU's list is indexed by its weekday numbers, 1 = Sunday; slot 0 is empty.
    for (int weekday = 1; weekday <= kWeekdayCount && weekday < count; ++weekday) {
        result.append(toQString(names[weekday]));
    }
    return result;
}

} // namespace

// What one DateFormatter shares between threads. Callers of invalidate and current must already
// hold the mutex, since neither locks.
struct DateFormatter::State {
    mutable std::mutex mutex;
    bool usesStyles = true;
    QString pattern;
    DateFormatterStyle dateStyle = DateFormatterStyle::None;
    DateFormatterStyle timeStyle = DateFormatterStyle::None;

    // The ICU formatter for those settings and the system reading of
    // `generation`; formatting changes its state, so it is used under the lock.
    mutable std::unique_ptr<icu::SimpleDateFormat> format;
    // The pattern last passed to ICU, kept even when ICU rejects it.
    mutable QString resolvedPattern;
    mutable std::uint64_t generation = 0;

    // Drops the formatter alone; resolvedPattern and generation keep their old values until
    // current runs again, so read them only after calling it.
    void invalidate() { format.reset(); }

    // The formatter for the system reading; null when the pattern is not valid.
    icu::SimpleDateFormat* current(const SystemSettings& settings) const
    {
        if (format && generation == settings.generation) {
            return format.get();
        }
        // Stored before ICU judges it. A pattern set by hand is used as it is, while styles are
        // turned into a pattern again for each new generation, which is how they follow the
        // locale.
        resolvedPattern = usesStyles ? patternForStyles(dateStyle, timeStyle, settings.locale) : pattern;
        UErrorCode status = U_ZERO_ERROR;
        auto next = std::make_unique<icu::SimpleDateFormat>(toUnicodeString(resolvedPattern), settings.locale, status);
        if (U_FAILURE(status)) {
            // The old formatter belongs to other settings, so it goes too; with none held, each
            // later call tries the build again.
            format.reset();
            return nullptr;
        }
        // The formatter takes ownership of the zone it is given, while the settings' zone is
        // shared and const, so it gets a copy of its own.
        next->adoptTimeZone(settings.timeZone->clone());
        format = std::move(next);
        generation = settings.generation;
        return format.get();
    }
};

DateFormatter::DateFormatter()
    : _state(std::make_unique<State>())
{
}

DateFormatter::~DateFormatter() = default;

void DateFormatter::setDateFormat(const QString& format)
{
    std::lock_guard lock(_state->mutex);
    _state->usesStyles = false;
    _state->pattern = format;
    _state->invalidate();
}

QString DateFormatter::dateFormat() const
{
    // Read before locking: the reading may announce a locale change, and an
    // observer may use this formatter.
    const auto settings = SystemEnvironment::settings();
    std::lock_guard lock(_state->mutex);
    // Called for its effect on resolvedPattern; the result is ignored, so a pattern that ICU
    // rejects is still returned as it was set.
    _state->current(*settings);
    return _state->resolvedPattern;
}

void DateFormatter::setDateStyle(DateFormatterStyle style)
{
    std::lock_guard lock(_state->mutex);
    _state->usesStyles = true;
    _state->dateStyle = style;
    _state->invalidate();
}

void DateFormatter::setTimeStyle(DateFormatterStyle style)
{
    std::lock_guard lock(_state->mutex);
    // Setting either style turns both on again. After a Short date style and then a set pattern, a
    // Short time style gives date and time, because the date style was kept all along.
    _state->usesStyles = true;
    _state->timeStyle = style;
    _state->invalidate();
}

void DateFormatter::setLocalizedDateFormatFromTemplate(const QString& dateTemplate)
{
    // The pattern is worked out once, for the locale of this moment, and then counts as set by
    // hand, so a later change of locale does not adapt it. A template that fails gives an empty
    // pattern, and dates then format as "".
    setDateFormat(dateFormatFromTemplate(dateTemplate));
}

QString DateFormatter::dateFormatFromTemplate(const QString& dateTemplate)
{
    return PatternGenerator::bestPattern(dateTemplate);
}

QString DateFormatter::stringFromDate(std::int64_t date) const
{
    const auto udate = icu_conversions::toUDate(date);
    if (!udate) {
        return QString();
    }
    const auto settings = SystemEnvironment::settings();
    std::lock_guard lock(_state->mutex);
    // The pointer is owned by the state and another thread may replace it, so it must not be used
    // after the lock is released.
    icu::SimpleDateFormat* format = _state->current(*settings);
    if (!format) {
        return QString();
    }
    icu::UnicodeString text;
    icu::FieldPosition position;
    UErrorCode status = U_ZERO_ERROR;
    format->format(*udate, text, position, status);
    return U_SUCCESS(status) ? toQString(text) : QString();
}

QStringList DateFormatter::standaloneWeekdaySymbols() const
{
    const auto settings = SystemEnvironment::settings();
    std::lock_guard lock(_state->mutex);
    const icu::SimpleDateFormat* format = _state->current(*settings);
    return format ? weekdays(*format->getDateFormatSymbols(), icu::DateFormatSymbols::WIDE) : QStringList();
}

QStringList DateFormatter::shortStandaloneWeekdaySymbols() const
{
    const auto settings = SystemEnvironment::settings();
    std::lock_guard lock(_state->mutex);
    const icu::SimpleDateFormat* format = _state->current(*settings);
    return format ? weekdays(*format->getDateFormatSymbols(), icu::DateFormatSymbols::ABBREVIATED) : QStringList();
}

QString DateFormatter::amSymbol() const
{
    const auto settings = SystemEnvironment::settings();
    std::lock_guard lock(_state->mutex);
    const icu::SimpleDateFormat* format = _state->current(*settings);
    // Stays 0 when there is no formatter, so the index test below also keeps the null symbols from
    // being read.
    int32_t count = 0;
    const icu::UnicodeString* symbols = format ? format->getDateFormatSymbols()->getAmPmStrings(count) : nullptr;
    return count > kAmIndex ? toQString(symbols[kAmIndex]) : QString();
}

QString DateFormatter::pmSymbol() const
{
    const auto settings = SystemEnvironment::settings();
    std::lock_guard lock(_state->mutex);
    const icu::SimpleDateFormat* format = _state->current(*settings);
    int32_t count = 0;
    const icu::UnicodeString* symbols = format ? format->getDateFormatSymbols()->getAmPmStrings(count) : nullptr;
    return count > kPmIndex ? toQString(symbols[kPmIndex]) : QString();
}

} // namespace platform
