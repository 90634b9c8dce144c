/*
 * Carries dates and texts between Qt and ICU, holding dates to one range in both directions and
 * passing texts as the UTF-16 units that both string classes store.
 */
#pragma once

#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <QString>

#include <cmath>
#include <cstdint>
#include <optional>

namespace platform::icu_conversions {

// Dates this layer accepts: within ±100,000,000 days of the epoch, where a
// millisecond count is exact in ICU's double-precision dates.
inline constexpr std::int64_t kMaxDate = 8'640'000'000'000'000;

inline bool isValidDate(std::int64_t date)
{
    return date >= -kMaxDate && date <= kMaxDate;
}

inline std::optional<UDate> toUDate(std::int64_t date)
{
    if (!isValidDate(date)) {
        return std::nullopt;
    }
    return static_cast<UDate>(date);
}

inline std::optional<std::int64_t> fromUDate(UDate date)
{
    // NaN makes both comparisons false, so the finite test is what stops it before the rounding.
    if (!std::isfinite(date) || date < -static_cast<UDate>(kMaxDate) || date > static_cast<UDate>(kMaxDate)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(std::llround(date));
}

inline QString toQString(const icu::UnicodeString& text)
{
    // The explicit length is needed because ICU's buffer need not end in a null.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

inline icu::UnicodeString toUnicodeString(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
}

} // namespace platform::icu_conversions
