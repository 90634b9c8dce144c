#pragma once

#include <QString>

#include <optional>

// Tells whether a reminder's text is long enough to count as complex.
class KTComplexityAnalyzer {
public:
    // Complex when the notes have five or more lines; or, with Chinese as the
    // first preferred language, when the title is longer than 12 characters
    // or the notes longer than 22; in any other language, when the title has
    // more than 7 or the notes more than 16 pieces between whitespace.
    static bool checkReminderComplexityWithTitle(const std::optional<QString>& title,
                                                 const std::optional<QString>& notes);
};
