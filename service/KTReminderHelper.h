#pragma once

#include "model/KTReminderObject.h"
#include "service/KTError.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The text forms of a reminder that screens share, and the import of
// reminders from URLs of the application's scheme. Class operations only.
// Every text is plain: views show it as plain text, never as markup.
class KTReminderHelper {
public:
    // Error domain and code of a failed URL import.
    static inline const QString kRemindersErrorDomain = QStringLiteral("ktTarnErrorDomainReminders");
    static constexpr std::int64_t kURLSchemeErrorCode = 1900;

    // Receives whether the caller opens the editor on the reminder (false:
    // stores it at once), the new unsaved reminder or null, and the error or nothing.
    using KTURLImportCompletion = std::function<void(
        bool shouldShowEditor, const std::shared_ptr<KTReminderObject>& reminder, const std::optional<KTError>& error)>;

    // The checklist re-written item by item, lines joined by line feeds; with
    // markdown as "- [x] " and "- [ ] " items. Nothing for no checklist or one
    // holding only newlines.
    static std::optional<QString> formattedChecklistString(const std::optional<QString>& checklist,
                                                           bool shouldUseMarkdownFormatting);

    // The date line of a row: due while snoozed (the alert time), completed,
    // open-ended (no start date: the creation date) or due (the due date).
    static QString dateStringForReminder(const std::shared_ptr<KTReminderObject>& reminder);
    // A place reminder's arriving or leaving line, otherwise its date line.
    static QString subtitleStringForReminder(const std::shared_ptr<KTReminderObject>& reminder);
    // The plain-text copy: the title, then one line each for the due date,
    // the place, the notes, the markdown checklist, the repeat and the end
    // date, each only when present; no line feed at the end.
    static QString reminderAsString(const std::shared_ptr<KTReminderObject>& reminder);

    // The unit name of repeat types 1 to 4, singular below interval 2; "" for other types.
    static QString stringForRepeatType(std::uint64_t repeatType, std::uint64_t interval);
    // "Every ..." for the rule, with the weekday names (short ones when asked)
    // when shown and present. Ordinals outside 1 to 7 name no weekday and are
    // left out.
    static QString stringForRepeatType(std::uint64_t repeatType, std::uint64_t interval,
                                       const std::optional<std::vector<std::int64_t>>& dayOrdinals, bool showOrdinals,
                                       bool useShortStrings);
    static QString stringForRepeatType(std::uint64_t repeatType, std::uint64_t interval,
                                       const std::optional<std::vector<std::int64_t>>& dayOrdinals, bool showOrdinals);
    // The name of a plain repeat type; "Repeat_None" for any other.
    static QString stringForRepeatType(std::uint64_t repeatType);

    // Builds a new, unsaved reminder from a URL "scheme://Title?key=value&...",
    // the title being the percent-encoded authority part. The completion runs
    // exactly once on the caller's thread before this returns: with an error
    // of kRemindersErrorDomain and kURLSchemeErrorCode when the string is no
    // URL or carries no title, otherwise with the reminder. The URL is outside
    // input: texts lose control and bidirectional formatting characters and
    // are cut to a length cap; dates, numbers and places out of range count
    // as absent.
    static void reminderFromURL(const QString& url, const KTURLImportCompletion& completion);

private:
    struct URLParts;

    // The percent-decoded value of a query key, or nothing.
    static std::optional<QString> _stringForQueryParam(const QString& key, const URLParts& url);
    // The weekdays 1 to 7 of a comma-separated list, in order, each once.
    static std::optional<std::vector<std::int64_t>> _dayOrdinalsFromString(const QString& string);
};
