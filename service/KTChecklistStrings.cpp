/*
 * Converts between checklist text and its items, one item per line with a mark in front that tells
 * whether it is checked. Sanitizing first tidies the line breaks and turns markdown marks into
 * plain ones, then either strips the marks or parses each line and writes it again. The parser and
 * the writer mirror each other in the plain format, so a change to the marks must suit both. The
 * functions keep no state between calls.
 */
#include "service/KTChecklistStrings.h"

#include <QStringList>

namespace {

// Both plain marks must have the same length, because the code removes either one using the size
// of the checked mark.
constexpr QLatin1StringView kCheckedMark("[x]");
constexpr QLatin1StringView kUncheckedMark("[ ]");
constexpr QLatin1StringView kCheckedMarkdownMark("- [x] ");
constexpr QLatin1StringView kUncheckedMarkdownMark("- [ ] ");
constexpr QChar kLineFeed(u'\n');
constexpr QChar kCarriageReturn(u'\r');
constexpr QChar kSpace(u' ');

// The characters that end a line: line feed to carriage return, next line,
// and the line and paragraph separators.
bool isNewline(QChar character)
{
    const char16_t code = character.unicode();
    return (code >= u'\n' && code <= u'\r') || code == u'\x85' || code == u'\u2028' || code == u'\u2029';
}

bool startsWithMark(QStringView line)
{
    return line.startsWith(kCheckedMark) || line.startsWith(kUncheckedMark);
}

// A markdown mark at the start of the line becomes the plain mark.
QString withPlainMark(const QString& line)
{
    // The space after the markdown mark goes as well: "- [x] milk" becomes "[x]milk".
    if (line.startsWith(kUncheckedMarkdownMark)) {
        return kUncheckedMark + line.sliced(kUncheckedMarkdownMark.size());
    }
    if (line.startsWith(kCheckedMarkdownMark)) {
        return kCheckedMark + line.sliced(kCheckedMarkdownMark.size());
    }
    return line;
}

} // namespace

// Removes line ends only and keeps spaces, so "\n a\n" gives " a". A string of nothing but line
// ends gives an empty one.
QString KTChecklistStrings::stringByTrimmingNewlines(const QString& string)
{
    qsizetype begin = 0;
    qsizetype end = string.size();
    while (begin < end && isNewline(string[begin])) {
        ++begin;
    }
    while (end > begin && isNewline(string[end - 1])) {
        --end;
    }
    return string.sliced(begin, end - begin);
}

QString KTChecklistStrings::removeExraneousNewLinesAndWhiteSpace(const QString& string)
{
    const QString trimmed = string.trimmed();
    QString result;
    result.reserve(trimmed.size());
    for (const QChar character : trimmed) {
        // A run of line feeds shrinks to one: "a\n\n\nb" becomes "a\nb". A line holding only
        // spaces breaks the run and is kept.
        if (character == kLineFeed && result.endsWith(kLineFeed)) {
            continue;
        }
        result += character;
    }
    return result;
}

QString KTChecklistStrings::sanitizeStringForChecklistAndStripSyntax(const QString& string, bool strip)
{
    const QString normalized = removeExraneousNewLinesAndWhiteSpace(string);
    if (normalized.isEmpty()) {
        return normalized;
    }
    QStringList lines = normalized.split(kLineFeed);
    for (QString& line : lines) {
        line = withPlainMark(line);
    }
    if (strip) {
        for (QString& line : lines) {
            if (startsWithMark(line)) {
                // Only the first mark goes; a second one behind it is part of the text.
                line.remove(0, kCheckedMark.size());
            }
        }
        return lines.join(kLineFeed);
    }
    QString result;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        if (lines[index].isEmpty()) {
            continue;
        }
        // The text was trimmed, so its last line is not empty and the result ends without a line
        // feed.
        const bool isLast = index == lines.size() - 1;
        const ChecklistItem item = checklistItemFromLine(lines[index]);
        // Lines without a mark gain an unchecked one: "- [x] milk\nbread" becomes "[x]milk\n[
        // ]bread".
        result += stringWithChecklistFormatting(item.text, false, item.isChecked, !isLast);
    }
    return result;
}

QString KTChecklistStrings::stringWithChecklistFormatting(const QString& string, bool markdown, bool isChecked,
                                                          bool shouldAppendLineBreak)
{
    // Any line break inside would split the item in two when read back.
    QString text = stringByTrimmingNewlines(string);
    // The pair must be replaced before its single characters, or "a\r\nb" would get two spaces.
    text.replace(QStringLiteral("\r\n"), QString(kSpace));
    text.replace(kCarriageReturn, kSpace);
    text.replace(kLineFeed, kSpace);

    // The mark is written even when the text itself starts with one, so
    // that every text reads back as it was written.
    QString result;
    if (markdown) {
        result = (isChecked ? kCheckedMarkdownMark : kUncheckedMarkdownMark) + text;
    } else {
        result = (isChecked ? kCheckedMark : kUncheckedMark) + text;
    }
    if (shouldAppendLineBreak) {
        result += kLineFeed;
    }
    return result;
}

// A line without a mark is an unchecked item with the whole line as its text. Nothing after the
// mark is trimmed, so "[x] milk" gives a checked item with the text " milk".
KTChecklistStrings::ChecklistItem KTChecklistStrings::checklistItemFromLine(const QString& line)
{
    if (!startsWithMark(line)) {
        return ChecklistItem{false, line};
    }
    return ChecklistItem{line.startsWith(kCheckedMark), line.sliced(kCheckedMark.size())};
}
