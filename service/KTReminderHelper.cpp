/*
 * Turns reminders into display text and turns URLs into new reminders. For text, the row and copy
 * functions pick a localized format by the reminder's state and share the checklist and repeat
 * helpers. For an import, the URL is checked and split while still percent-encoded, then each part
 * is decoded, cleaned or range-checked, and only then written to the reminder. That order matters:
 * decoding relies on the earlier syntax check, and cleaning has to see the decoded characters. A
 * bad URL or a missing title ends the import with an error, while any other unusable value falls
 * back to a default or is left out.
 */
#include "service/KTReminderHelper.h"

#include "service/KTChecklistStrings.h"
#include "service/KTDateFormatter.h"
#include "service/KTDateStrings.h"

#include "platform/calendar/Iso8601DateFormat.h"
#include "platform/core/Log.h"
#include "platform/strings/Localized.h"

#include <QStringConverter>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Intervals 0 and 1 take the singular unit and show no number; from 2 on the plural and the number
// are used.
constexpr std::uint64_t kSingularIntervalLimit = 2;

// Caps for texts that arrive from other programs: ample for any real
// reminder, small enough that no screen, store row or iCloud record chokes.
constexpr qsizetype kMaximumTitleLength = 1000;
// Lengths count UTF-16 code units, as QString does, so a character stored as a surrogate pair uses
// up two.
constexpr qsizetype kMaximumNotesLength = 10000;
constexpr qsizetype kMaximumChecklistLength = 10000;
constexpr qsizetype kMaximumLocationNameLength = 1000;

// Imported numbers are kept where the repeat engine and the early-alert
// arithmetic stay cheap and cannot overflow.
constexpr std::int64_t kMinimumRepeatInterval = 1;
constexpr std::int64_t kMaximumRepeatInterval = 1000;
constexpr std::int64_t kMaximumEarlyReminderInterval = 1000;
// Used when the URL gives no radius or a negative one.
constexpr std::int64_t kDefaultActivationRadius = 300;
constexpr std::int64_t kFirstWeekday = 1;
constexpr std::int64_t kLastWeekday = 7;
// Both limits are in degrees and inclusive.
constexpr double kMaximumLatitude = 90.0;
constexpr double kMaximumLongitude = 180.0;
// Imported dates lie from 1970-01-01T00:00:00Z up to, not including,
// 2100-01-01T00:00:00Z: a repeat series stepped forward from further back
// would take millions of steps.
constexpr std::int64_t kEarliestImportedDate = 0;
// Milliseconds since 1970, the unit the parsed dates are compared in.
constexpr std::int64_t kLatestImportedDate = 4102444800000;

// Keys are compared with the raw query text, case included, so "N=" or an escaped "%6E=" does not
// match "n".
const QString kNotesKey = QStringLiteral("n");
const QString kChecklistKey = QStringLiteral("c");
const QString kDateKey = QStringLiteral("d");
const QString kEndDateKey = QStringLiteral("ed");
const QString kAlertsKey = QStringLiteral("a");
const QString kNaggingKey = QStringLiteral("nag");
const QString kRepeatTypeKey = QStringLiteral("r");
const QString kRepeatIntervalKey = QStringLiteral("rint");
const QString kDayOrdinalsKey = QStringLiteral("ord");
const QString kEarlyReminderTypeKey = QStringLiteral("eat");
const QString kEarlyReminderIntervalKey = QStringLiteral("eaint");
const QString kLocationNameKey = QStringLiteral("loc");
const QString kLatitudeKey = QStringLiteral("lat");
const QString kLongitudeKey = QStringLiteral("long");
const QString kLocationActivationKey = QStringLiteral("lact");
const QString kActivationRadiusKey = QStringLiteral("lrad");
const QString kSilentKey = QStringLiteral("silent");

// These texts go into the KTError as they are, without a lookup through localized().
const QString kErrorDescription = QStringLiteral("Unable to create reminder");
const QString kInvalidURLReason = QStringLiteral("There was an error creating a URL from the given string");
const QString kInvalidURLSuggestion = QStringLiteral("Please make sure your URL is valid");
const QString kMissingTitleReason = QStringLiteral("There was an error parsing the URL");
const QString kMissingTitleSuggestion = QStringLiteral("Please check your URL parameter names and syntax");

// The number comes before the unit name, so formatText must receive the interval first and the
// unit second.
const QString kIntervalUnitFormat = QStringLiteral("%lu %@");
const QString kWeekdaySeparator = QStringLiteral(", ");
// Two characters, a backslash and an n, not a line feed. A bare backslash fails hasURISyntax, so
// in a URL it arrives as "%5Cn".
const QString kEscapedLineFeed = QStringLiteral("\\n");
constexpr QChar kLineFeed(u'\n');
constexpr QChar kSpace(u' ');

// Holds lookup keys, not texts, so the table can be constexpr and the translation is fetched at
// each use.
struct RepeatUnitKeys {
    std::uint64_t repeatType;
    const char* singular;
    const char* plural;
};

// Types without an entry have no unit, and stringForRepeatType returns an empty string for them;
// reminderAsString relies on that to drop the repeat line.
constexpr RepeatUnitKeys kRepeatUnitKeys[] = {
    {KTRepeatTypeDaily, "Days_Singular", "Days_Plural"},
    {KTRepeatTypeWeekly, "Weeks_Singular", "Weeks_Plural"},
    {KTRepeatTypeMonthly, "Months_Singular", "Months_Plural"},
    {KTRepeatTypeYearly, "Years_Singular", "Years_Plural"},
};

QString localized(const char* key)
{
    return platform::Localized(QString::fromLatin1(key));
}

bool isHexDigit(char16_t code)
{
    return (code >= u'0' && code <= u'9') || (code >= u'a' && code <= u'f') || (code >= u'A' && code <= u'F');
}

// The caller must have checked the digit with isHexDigit: whatever is neither 0-9 nor a-f is taken
// as A-F. For 'F' the result is 5 + 10 = 15.
int hexValue(char16_t code)
{
    if (code >= u'0' && code <= u'9') {
        return code - u'0';
    }
    if (code >= u'a' && code <= u'f') {
        return code - u'a' + 10;
    }
    return code - u'A' + 10;
}

// ASCII letters only, as URI syntax demands; QChar::isLetter would also admit letters of other
// scripts.
bool isAlpha(char16_t code)
{
    return (code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z');
}

// ASCII only, so that subtracting '0' gives 0 to 9 in integerValue.
bool isDigit(char16_t code)
{
    return code >= u'0' && code <= u'9';
}

// The unreserved and reserved characters of a URI; '%' is checked on its own.
bool isURICharacter(char16_t code)
{
    // Characters outside ASCII match none of the tests and must come as escapes. percentDecoded
    // depends on this when it narrows each character to one byte.
    static constexpr std::u16string_view kPunctuation = u"-._~:/?#[]@!$&'()*+,;=";
    return isAlpha(code) || isDigit(code) || kPunctuation.find(code) != std::u16string_view::npos;
}

bool isValidScheme(QStringView scheme)
{
    // The emptiness test has to come first, since front() needs a character. It also refuses a
    // string that starts with ':'.
    if (scheme.isEmpty() || !isAlpha(scheme.front().unicode())) {
        return false;
    }
    return std::all_of(scheme.begin(), scheme.end(), [](QChar character) {
        const char16_t code = character.unicode();
        return isAlpha(code) || isDigit(code) || code == u'+' || code == u'-' || code == u'.';
    });
}

// Every character is one a URI may hold, and every '%' starts an escape.
bool hasURISyntax(const QString& string)
{
    for (qsizetype index = 0; index < string.size(); ++index) {
        const char16_t code = string[index].unicode();
        if (code == u'%') {
            // Both digits must exist before they are read: in "a%4" the escape starts at index 1,
            // and 1 + 2 reaches the size 3, so the string is refused.
            if (index + 2 >= string.size() || !isHexDigit(string[index + 1].unicode()) ||
                !isHexDigit(string[index + 2].unicode())) {
                return false;
            }
            // Passes the two digits; the loop's own step then passes the '%' position.
            index += 2;
        } else if (!isURICharacter(code)) {
            return false;
        }
    }
    return true;
}

// The text with its escapes turned into bytes, read as strict UTF-8; nothing
// when the bytes are no UTF-8. The text has passed hasURISyntax.
std::optional<QString> percentDecoded(QStringView text)
{
    QByteArray bytes;
    // An escape shrinks three characters to one byte, so the text's length is always enough.
    bytes.reserve(text.size());
    for (qsizetype index = 0; index < text.size(); ++index) {
        const char16_t code = text[index].unicode();
        if (code == u'%') {
            // "%C3" becomes 12 * 16 + 3 = 195. Reading two characters ahead without a bounds check
            // is allowed only because hasURISyntax has seen every escape complete.
            bytes.append(
                static_cast<char>(hexValue(text[index + 1].unicode()) * 16 + hexValue(text[index + 2].unicode())));
            index += 2;
        } else {
            // A '+' stays a plus sign here and is not turned into a space.
            bytes.append(static_cast<char>(code));
        }
    }
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for a further call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return decoded;
}

// The leading decimal integer, after optional whitespace and sign; 0 when
// there is none; the nearest 64-bit value when it does not fit.
std::int64_t integerValue(const QString& text)
{
    qsizetype index = 0;
    while (index < text.size() && text[index].isSpace()) {
        ++index;
    }
    bool negative = false;
    if (index < text.size() && (text[index] == u'+' || text[index] == u'-')) {
        negative = text[index] == u'-';
        ++index;
    }
    constexpr std::uint64_t kPositiveLimit = std::numeric_limits<std::int64_t>::max();
    // The negative range reaches one further than the positive, so the limit for the magnitude
    // grows by one after a minus sign.
    const std::uint64_t limit = negative ? kPositiveLimit + 1 : kPositiveLimit;
    std::uint64_t magnitude = 0;
    for (; index < text.size() && isDigit(text[index].unicode()); ++index) {
        const auto digit = static_cast<std::uint64_t>(text[index].unicode() - u'0');
        // The test comes before the multiplication, so nothing overflows. With 922337203685477580
        // read so far, a 7 still fits, but an 8 exceeds (limit - 8) / 10 and gives the limit. Once
        // there, further digits keep it there.
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    if (negative) {
        // This magnitude does not fit a positive 64-bit value, so it cannot be cast and negated
        // like the others.
        return magnitude == kPositiveLimit + 1 ? std::numeric_limits<std::int64_t>::min()
                                               : -static_cast<std::int64_t>(magnitude);
    }
    return static_cast<std::int64_t>(magnitude);
}

// A missing text reads as 0, the same as "0" or a text without digits. Callers that must tell
// these apart test the optional first.
std::int64_t integerValue(const std::optional<QString>& text)
{
    return text ? integerValue(*text) : 0;
}

// The leading decimal number, after optional whitespace and sign; 0 when
// there is none; nothing when it is too large for a double.
std::optional<double> doubleValue(const QString& text)
{
    qsizetype index = 0;
    while (index < text.size() && text[index].isSpace()) {
        ++index;
    }
    // std::from_chars accepts a minus sign but no plus, so the plus is skipped by hand.
    if (index < text.size() && text[index] == u'+') {
        ++index;
        // Without this test "+-5" would be read as -5 once the plus is gone.
        if (index < text.size() && text[index] == u'-') {
            return 0.0;
        }
    }
    const std::string ascii = text.sliced(index).toLatin1().toStdString();
    double value = 0.0;
    const std::from_chars_result parsed = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (parsed.ec == std::errc::result_out_of_range) {
        return std::nullopt;
    }
    // Text after the number is ignored, so "52.5N" gives 52.5; a text that starts with no number
    // gives 0.
    return parsed.ec == std::errc() ? value : 0.0;
}

// An enumeration value from the URL, or the fallback when it names no case.
std::uint64_t enumerationValue(const std::optional<QString>& text, std::int64_t last, std::uint64_t fallback)
{
    // Takes every value from 0 to last as a case, so last must be the highest of a gapless
    // enumeration. The range test precedes the cast, which would turn a negative number into a
    // huge one.
    const std::int64_t value = integerValue(text);
    return value >= 0 && value <= last ? static_cast<std::uint64_t>(value) : fallback;
}

std::optional<KTDate> dateValue(const std::optional<QString>& text)
{
    if (!text) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> date = platform::Iso8601DateFormat::parse(*text);
    // The lower limit is included and the upper is not. A date outside counts as missing and does
    // not fail the import.
    if (!date || *date < kEarliestImportedDate || *date >= kLatestImportedDate) {
        return std::nullopt;
    }
    return KTDate(*date);
}

bool isLineBreak(char16_t code)
{
    return code == u'\n' || code == u'\r' || code == u'\u2028' || code == u'\u2029';
}

// Direction marks, embeddings, overrides and isolates: they can make a text
// read otherwise than it is stored, or leave a text of nothing visible.
bool isBidiFormatting(char16_t code)
{
    return code == u'\u200E' || code == u'\u200F' || code == u'\u061C' || (code >= u'\u202A' && code <= u'\u202E') ||
           (code >= u'\u2066' && code <= u'\u2069');
}

// A text from the URL made safe to store and show: line breaks become line
// feeds (or spaces in a one-line text), tabs spaces; other control and
// bidirectional formatting characters go; one-line texts are trimmed; the
// result is cut to the cap without splitting a character. Nothing when
// nothing is left.
std::optional<QString> sanitized(const std::optional<QString>& text, bool multiline, qsizetype cap)
{
    if (!text) {
        return std::nullopt;
    }
    QString result;
    result.reserve(text->size());
    for (qsizetype index = 0; index < text->size(); ++index) {
        const QChar character = (*text)[index];
        const char16_t code = character.unicode();
        // Of a CR LF pair only the line feed is kept, so "a\r\nb" has one break, not two. A lone
        // carriage return falls through and becomes a break itself.
        if (code == u'\r' && index + 1 < text->size() && (*text)[index + 1] == kLineFeed) {
            continue;
        }
        // Line breaks and tabs must be handled before the category test below, as they are control
        // characters too and would be dropped without leaving a gap between words.
        if (isLineBreak(code)) {
            result += multiline ? kLineFeed : kSpace;
        } else if (code == u'\t') {
            result += kSpace;
        } else if (character.category() != QChar::Other_Control && !isBidiFormatting(code)) {
            result += character;
        }
    }
    // A multiline text keeps its outer whitespace, such as the indent of a first line.
    if (!multiline) {
        result = result.trimmed();
    }
    if (result.size() > cap) {
        // With a cap of 1000, a high surrogate at index 999 would lose its partner, so the cut
        // moves to 999.
        const qsizetype cut = result[cap - 1].isHighSurrogate() ? cap - 1 : cap;
        result.truncate(cut);
        // The cut can end a one-line text in the space a line break became.
        if (!multiline) {
            result = result.trimmed();
        }
    }
    // A text made only of removed characters ends up here; for a title this leads to the
    // missing-title error.
    if (result.isEmpty()) {
        return std::nullopt;
    }
    return result;
}

bool isValidPlace(double latitude, double longitude)
{
    // A coordinate of exactly 0 counts as no place, because doubleValue also gives 0 for text
    // without a number. The finite test covers "inf" and "nan", which std::from_chars can read.
    return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= kMaximumLatitude &&
           std::abs(longitude) <= kMaximumLongitude && latitude != 0.0 && longitude != 0.0;
}

// Both import failures share domain, code and description; only reason and suggestion tell them
// apart.
KTError importError(const QString& reason, const QString& suggestion)
{
    return KTError(KTReminderHelper::kRemindersErrorDomain, KTReminderHelper::kURLSchemeErrorCode, kErrorDescription,
                   reason, suggestion);
}

} // namespace

// The parts of a URL the import reads, still percent-encoded.
struct KTReminderHelper::URLParts {
    // Everything between "//" and the path, query or fragment: the title.
    // Taken whole, so a ':', '@' or '+' in a title stays in it.
    std::optional<QString> authority;
    // Nothing without a '?', an empty text when nothing follows it; a lookup finds no value in
    // either case.
    std::optional<QString> query;

    // Nothing when the string is not a URL (characters a URL may not hold,
    // a broken escape, a bad scheme, two fragments).
    static std::optional<URLParts> parse(const QString& string)
    {
        if (string.isEmpty() || !hasURISyntax(string)) {
            return std::nullopt;
        }
        // Whichever of these comes first decides whether there is a scheme: "a/b:c" has none,
        // because the slash precedes the colon.
        static constexpr std::u16string_view kSchemeEnd = u":/?#";
        qsizetype start = 0;
        const auto delimiter = std::find_if(string.begin(), string.end(), [](QChar character) {
            return kSchemeEnd.find(character.unicode()) != std::u16string_view::npos;
        });
        // Without a scheme the start stays at 0, so "//Title" still yields an authority. Only the
        // form of a scheme is checked here, not which one it is.
        if (delimiter != string.end() && *delimiter == u':') {
            start = delimiter - string.begin();
            if (!isValidScheme(QStringView(string).first(start))) {
                return std::nullopt;
            }
            ++start;
        }
        QStringView rest = QStringView(string).sliced(start);
        // The fragment goes first, so a '?' inside it does not open a query.
        const qsizetype fragment = rest.indexOf(u'#');
        if (fragment >= 0) {
            if (rest.sliced(fragment + 1).contains(u'#')) {
                return std::nullopt;
            }
            rest = rest.first(fragment);
        }
        URLParts parts;
        const qsizetype question = rest.indexOf(u'?');
        if (question >= 0) {
            parts.query = rest.sliced(question + 1).toString();
            rest = rest.first(question);
        }
        // A string without "//" is still a URL, but it has no authority and so fails later for
        // want of a title.
        if (rest.startsWith(QLatin1StringView("//"))) {
            const QStringView authority = rest.sliced(2);
            const qsizetype path = authority.indexOf(u'/');
            // The path is dropped: "//Buy/milk" leaves "Buy". A slash that belongs to the title
            // must be written as "%2F".
            parts.authority = (path >= 0 ? authority.first(path) : authority).toString();
        }
        return parts;
    }
};

std::optional<QString> KTReminderHelper::formattedChecklistString(const std::optional<QString>& checklist,
                                                                  bool shouldUseMarkdownFormatting)
{
    if (!checklist || KTChecklistStrings::stringByTrimmingNewlines(*checklist).isEmpty()) {
        return std::nullopt;
    }
    QStringList lines;
    // Empty lines are skipped, so "a\n\nb" gives two items with no blank one between them.
    for (const QString& line : checklist->split(kLineFeed, Qt::SkipEmptyParts)) {
        // Each line is first reduced to its text and checked state, then written anew, so the
        // output form does not depend on how the line was stored.
        const KTChecklistStrings::ChecklistItem item = KTChecklistStrings::checklistItemFromLine(line);
        lines << KTChecklistStrings::stringWithChecklistFormatting(item.text, shouldUseMarkdownFormatting,
                                                                   item.isChecked, false);
    }
    return lines.join(kLineFeed);
}

QString KTReminderHelper::dateStringForReminder(const std::shared_ptr<KTReminderObject>& reminder)
{
    if (!reminder) {
        return QString();
    }
    // A missing date becomes an empty text, so the format always receives its argument.
    const auto relative = [](const std::optional<KTDate>& date) {
        return date ? KTDateStrings::dateAsRelativeString(*date) : QString();
    };
    // The order of the tests sets the priority: a snoozed reminder shows its alert time even when
    // it also has a completion date.
    if (reminder->onGetIsSnoozed()) {
        return platform::formatText(localized("Reminder_Due_Format"), relative(reminder->fire_date()));
    }
    // Tested before the start date, so a completed reminder without a start date reads as
    // completed, not as open-ended.
    if (reminder->completed_date()) {
        return platform::formatText(localized("Reminder_Completed_Format"), reminder->dateStringFromCompletionDate());
    }
    if (!reminder->start_date()) {
        return platform::formatText(localized("Reminder_Open_Ended"), relative(reminder->created_date()));
    }
    return platform::formatText(localized("Reminder_Due_Format"), relative(reminder->onGetDueDate()));
}

QString KTReminderHelper::subtitleStringForReminder(const std::shared_ptr<KTReminderObject>& reminder)
{
    if (!reminder) {
        return QString();
    }
    if (reminder->isLocationBased()) {
        // Compared with arriving alone, so any other stored value reads as leaving.
        const char* key = reminder->locationActivation() != KTLocationActivationArriving ? "Location_Leaving_Format"
                                                                                         : "Location_Arriving_Format";
        return platform::formatText(localized(key), reminder->locationName().value_or(QString()));
    }
    return dateStringForReminder(reminder);
}

QString KTReminderHelper::reminderAsString(const std::shared_ptr<KTReminderObject>& reminder)
{
    if (!reminder) {
        return QString();
    }
    // A missing title leaves an empty first line, so the title's place in the text is fixed.
    QStringList lines{reminder->title().value_or(QString())};
    if (const std::optional<KTDate> due = reminder->onGetDueDate()) {
        lines << platform::formatText(localized("Reminder_Due_Format"),
                                       KTDateStrings::dateAsShortStringWithWeekdayDayMonthYear(*due, true));
    }
    if (reminder->locationName()) {
        lines << subtitleStringForReminder(reminder);
    }
    // Notes that exist but are empty would otherwise add a blank line.
    if (const std::optional<QString> notes = reminder->notes(); notes && !notes->isEmpty()) {
        lines << *notes;
    }
    if (const std::optional<QString> checklist = formattedChecklistString(reminder->checklist(), true);
        checklist && !checklist->isEmpty()) {
        lines << *checklist;
    }
    // A type without a unit (a place that repeats, or a value no rule knows)
    // would read as a bare "Every".
    if (reminder->repeat_type() != KTRepeatTypeNone &&
        !stringForRepeatType(reminder->repeat_type(), reminder->customRepeatInterval()).isEmpty()) {
        // Weekday names are written in full here; the overload leaves out the weekday part when
        // the rule has none.
        lines << stringForRepeatType(reminder->repeat_type(), reminder->customRepeatInterval(),
                                     reminder->customRepeatDayOrdinals(), true, false);
    }
    if (const std::optional<KTDate> end = reminder->end_date()) {
        lines << localized("Card_EndDate_Label_Mac") + kSpace +
                     KTDateStrings::dateAsShortStringWithWeekdayDayMonthYear(*end, true);
    }
    return lines.join(kLineFeed);
}

QString KTReminderHelper::stringForRepeatType(std::uint64_t repeatType, std::uint64_t interval)
{
    for (const RepeatUnitKeys& keys : kRepeatUnitKeys) {
        if (keys.repeatType == repeatType) {
            return localized(interval < kSingularIntervalLimit ? keys.singular : keys.plural);
        }
    }
    return QString();
}

QString KTReminderHelper::stringForRepeatType(std::uint64_t repeatType, std::uint64_t interval,
                                              const std::optional<std::vector<std::int64_t>>& dayOrdinals,
                                              bool showOrdinals, bool useShortStrings)
{
    QString unit = stringForRepeatType(repeatType, interval);
    // At interval 1 the unit stands alone; at 3 it becomes "3" followed by the plural name.
    if (interval >= kSingularIntervalLimit) {
        unit = platform::formatText(kIntervalUnitFormat, interval, unit);
    }
    QStringList weekdays;
    if (showOrdinals && dayOrdinals) {
        for (const std::int64_t ordinal : *dayOrdinals) {
            if (const std::optional<QString> name = KTDateFormatter::weekdayString(ordinal, useShortStrings)) {
                weekdays << *name;
            }
        }
    }
    // Decided by the names found, not by the ordinals given, so a list without one valid weekday
    // falls back to the format without weekdays.
    if (!weekdays.isEmpty()) {
        return platform::formatText(localized("Custom_Repeat_Format_With_Ordinals_Capitalized"), unit,
                                     weekdays.join(kWeekdaySeparator));
    }
    return platform::formatText(localized("Custom_Repeat_Format_Without_Ordinals_Capitalized"), unit);
}

QString KTReminderHelper::stringForRepeatType(std::uint64_t repeatType, std::uint64_t interval,
                                              const std::optional<std::vector<std::int64_t>>& dayOrdinals,
                                              bool showOrdinals)
{
    return stringForRepeatType(repeatType, interval, dayOrdinals, showOrdinals, false);
}

QString KTReminderHelper::stringForRepeatType(std::uint64_t repeatType)
{
    // These are names for whole rules, looked up under other keys than the units in
    // kRepeatUnitKeys.
    switch (repeatType) {
    case KTRepeatTypeDaily:
        return localized("Repeat_Daily");
    case KTRepeatTypeWeekly:
        return localized("Repeat_Weekly");
    case KTRepeatTypeMonthly:
        return localized("Repeat_Monthly");
    case KTRepeatTypeYearly:
        return localized("Repeat_Yearly");
    default:
        return localized("Repeat_None");
    }
}

void KTReminderHelper::reminderFromURL(const QString& url, const KTURLImportCompletion& completion)
{
    const std::optional<URLParts> parts = URLParts::parse(url);
    if (!parts) {
        completion(false, nullptr, importError(kInvalidURLReason, kInvalidURLSuggestion));
        return;
    }
    // Decoding waits until the URL is split, so "Buy%3F" gives the title "Buy?" and its question
    // mark does not start a query. A title that is not valid UTF-8 counts as missing.
    const std::optional<QString> host = parts->authority ? percentDecoded(*parts->authority) : std::nullopt;
    const std::optional<QString> title = sanitized(host, false, kMaximumTitleLength);
    if (!title) {
        completion(false, nullptr, importError(kMissingTitleReason, kMissingTitleSuggestion));
        return;
    }

    // Holds the parts by reference and must not be kept beyond this call.
    const auto value = [&parts](const QString& key) { return _stringForQueryParam(key, *parts); };
    auto reminder = KTReminderObject::make();
    reminder->setTitle(title);
    reminder->setNotes(sanitized(value(kNotesKey), true, kMaximumNotesLength));
    reminder->setChecklist(sanitized(value(kChecklistKey), true, kMaximumChecklistLength));
    // One date fills fire, start and due date alike, which keeps them in step. Without a usable
    // date all three are set to nothing.
    const std::optional<KTDate> date = dateValue(value(kDateKey));
    reminder->onSetFireDate(date);
    reminder->onSetStartDate(date);
    reminder->setDue_date(date);
    reminder->setEnd_date(dateValue(value(kEndDateKey)));
    // Alerts have to be asked for: a missing key reads as 0 and suppresses them, while "a=1" lets
    // them through.
    reminder->setShouldSuppressNotifications(integerValue(value(kAlertsKey)) == 0);
    reminder->setNaggingNotifications(integerValue(value(kNaggingKey)) != 0);
    reminder->setRepeat_type(enumerationValue(value(kRepeatTypeKey), KTRepeatTypeYearly, KTRepeatTypeNone));
    // Tested for presence first, since clamping a missing value would turn it into 1; without the
    // key the reminder's own interval stays.
    if (const std::optional<QString> interval = value(kRepeatIntervalKey)) {
        // "rint=5000" gives 1000, and "rint=0" or "rint=-3" gives 1.
        reminder->setCustomRepeatInterval(static_cast<std::uint64_t>(
            std::clamp(integerValue(*interval), kMinimumRepeatInterval, kMaximumRepeatInterval)));
    }
    if (const std::optional<QString> ordinals = value(kDayOrdinalsKey)) {
        // Must follow the repeat type above, because valid weekdays override it: "r=1&ord=2,4"
        // becomes weekly. A list without a valid day, such as "ord=9", leaves the type as it was.
        if (auto days = _dayOrdinalsFromString(*ordinals)) {
            reminder->setCustomRepeatDayOrdinals(std::move(days));
            reminder->setRepeat_type(KTRepeatTypeWeekly);
        }
    }
    reminder->setEarlyReminderType(
        enumerationValue(value(kEarlyReminderTypeKey), KTEarlyReminderTypeWeeks, KTEarlyReminderTypeNone));
    // Clamped while still signed, as a negative number cast to unsigned would become a huge
    // interval. Missing reads as 0.
    reminder->setEarlyReminderInterval(static_cast<std::uint64_t>(
        std::clamp(integerValue(value(kEarlyReminderIntervalKey)), std::int64_t{0}, kMaximumEarlyReminderInterval)));

    const std::optional<QString> locationName = sanitized(value(kLocationNameKey), false, kMaximumLocationNameLength);
    const std::optional<QString> latitudeText = value(kLatitudeKey);
    const std::optional<QString> longitudeText = value(kLongitudeKey);
    // A place needs its name and both coordinates; with one missing, the others are ignored.
    if (locationName && latitudeText && longitudeText) {
        const std::optional<double> latitude = doubleValue(*latitudeText);
        const std::optional<double> longitude = doubleValue(*longitudeText);
        if (latitude && longitude && isValidPlace(*latitude, *longitude)) {
            // Reached only with a complete, valid place, so a bad coordinate leaves the values set
            // above untouched. The place is written after reset(), so the call cannot disturb it.
            reminder->reset();
            reminder->setLocationName(locationName);
            reminder->setLocationLatitude(*latitude);
            reminder->setLocationLongitude(*longitude);
            // Every reader of the field takes any non-zero value as leaving.
            reminder->setLocationActivation(integerValue(value(kLocationActivationKey)) != 0
                                                ? KTLocationActivationLeaving
                                                : KTLocationActivationArriving);
            const std::optional<QString> radius = value(kActivationRadiusKey);
            // "lrad=50" gives 50, while no key or "lrad=-5" gives 300. A radius of 0 is kept, and
            // so is the 0 read from text without digits.
            const std::int64_t metres = radius ? integerValue(*radius) : kDefaultActivationRadius;
            reminder->setLocationActivationRadius(
                static_cast<std::uint64_t>(metres >= 0 ? metres : kDefaultActivationRadius));
        }
    }

    const std::optional<QString> silent = value(kSilentKey);
    // The editor flag is true when the key is missing or its number is not 0; "silent=0" gives
    // false.
    completion(!silent || integerValue(*silent) != 0, reminder, std::nullopt);
}

std::optional<QString> KTReminderHelper::_stringForQueryParam(const QString& key, const URLParts& url)
{
    if (!url.query) {
        return std::nullopt;
    }
    // The first pair wins when it holds the key, else the last pair that does.
    std::optional<QStringView> raw;
    // Split before decoding, so an escaped "%26" stays part of a value. The view in raw points
    // into these strings, so the list has to live until percentDecoded has read it.
    const QStringList pairs = url.query->split(u'&');
    for (qsizetype index = 0; index < pairs.size(); ++index) {
        const QStringView pair(pairs[index]);
        const qsizetype equals = pair.indexOf(u'=');
        // Only the first '=' separates, so "n=a=b" gives "a=b". A pair without '=' is passed over.
        if (equals < 0 || pair.first(equals) != key) {
            continue;
        }
        raw = pair.sliced(equals + 1);
        // "n=1&d=x&n=2" stops at once with 1, whereas in "d=x&n=1&n=2" the later match replaces
        // the earlier and gives 2.
        if (index == 0) {
            break;
        }
    }
    if (!raw) {
        return std::nullopt;
    }
    std::optional<QString> decoded = percentDecoded(*raw);
    if (!decoded) {
        return std::nullopt;
    }
    // Only checklists get this, after decoding: "c=Milk%5CnEggs" becomes two lines, while the same
    // characters in notes stay as written.
    if (key == kChecklistKey) {
        decoded->replace(kEscapedLineFeed, QString(kLineFeed));
    }
    // An empty value counts as a missing key, so "rint=" leaves the interval alone instead of
    // clamping it to 1.
    if (decoded->isEmpty()) {
        return std::nullopt;
    }
    return decoded;
}

std::optional<std::vector<std::int64_t>> KTReminderHelper::_dayOrdinalsFromString(const QString& string)
{
    std::vector<std::int64_t> ordinals;
    for (const QString& piece : string.split(u',')) {
        const std::int64_t ordinal = integerValue(piece);
        // "2,4,2,9" gives 2 and 4: the second 2 is already held and 9 is no weekday. A piece
        // without digits reads as 0 and drops out too.
        if (ordinal >= kFirstWeekday && ordinal <= kLastWeekday &&
            std::find(ordinals.begin(), ordinals.end(), ordinal) == ordinals.end()) {
            ordinals.push_back(ordinal);
        }
    }
    // Nothing, not an empty list, so that the caller does not switch the reminder to weekly.
    if (ordinals.empty()) {
        return std::nullopt;
    }
    return ordinals;
}
