/*
 * Rates a reminder's text by size alone: the line count of the notes is tested first, in any
 * language, and only then does the preferred language choose between counting characters and
 * counting pieces.
 */
#include "service/KTComplexityAnalyzer.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace {

constexpr qsizetype kComplexNotesLineCount = 5;
constexpr qsizetype kChineseTitleLengthLimit = 12;
constexpr qsizetype kChineseNotesLengthLimit = 22;
constexpr qsizetype kTitlePieceLimit = 7;
constexpr qsizetype kNotesPieceLimit = 16;

const QString kSimplifiedChinese = QStringLiteral("zh-Hans");
const QString kTraditionalChinese = QStringLiteral("zh-Hant");

// Pieces between single whitespace or newline characters, empty ones included.
qsizetype pieceCount(const std::optional<QString>& text)
{
    if (!text) {
        return 0;
    }
    // "a  b", with two spaces, gives three pieces; an empty string gives one, absent text none.
    return std::count_if(text->begin(), text->end(), [](QChar character) { return character.isSpace(); }) + 1;
}

qsizetype length(const std::optional<QString>& text)
{
    // Counts UTF-16 units, so a character outside the basic plane counts as two.
    return text ? text->size() : 0;
}

bool prefersChinese()
{
    // An empty language list yields an empty string, which leads to the piece count.
    const QString language = QLocale().uiLanguages().value(0);
    return language.contains(kSimplifiedChinese) || language.contains(kTraditionalChinese);
}

} // namespace

bool KTComplexityAnalyzer::checkReminderComplexityWithTitle(const std::optional<QString>& title,
                                                            const std::optional<QString>& notes)
{
    // Four line feeds are enough, even if the lines are blank.
    if (notes && notes->count(u'\n') + 1 >= kComplexNotesLineCount) {
        return true;
    }
    if (prefersChinese()) {
        return length(title) > kChineseTitleLengthLimit || length(notes) > kChineseNotesLengthLimit;
    }
    return pieceCount(title) > kTitlePieceLimit || pieceCount(notes) > kNotesPieceLimit;
}
