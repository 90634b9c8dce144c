/*
 * Folds text in a single walk shared by both overloads: each code point is folded on its own, and
 * the pieces are joined with single spaces where separators stood. When origins are wanted, they
 * grow in step with the folded string, one entry per UTF-16 unit, so an index into one is valid in
 * the other.
 */
#include "platform/location/SearchFolding.h"

#include <QChar>
#include <QList>

#include <optional>

namespace platform::location {

namespace {

constexpr char32_t kLastAscii = 0x7f;
constexpr char32_t kSharpS = 0xdf;
constexpr char32_t kCapitalSharpS = 0x1e9e;

bool isMark(char32_t codePoint)
{
    const QChar::Category category = QChar::category(codePoint);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// Modifier letters are apostrophes and accents standing alone ("Raʼs").
bool isLeftOut(char32_t codePoint)
{
    // Modifier letters count as letters for Qt, so they need a test of their own.
    return isMark(codePoint) || QChar::category(codePoint) == QChar::Letter_Modifier ||
           !QChar::isLetterOrNumber(codePoint);
}

bool separatesWords(char32_t codePoint)
{
    return QChar::isSpace(codePoint) || QChar::category(codePoint) == QChar::Punctuation_Dash;
}

void appendFolded(char32_t codePoint, QString& out)
{
    // ASCII needs no decomposition, so it skips the costly normalisation below.
    if (codePoint <= kLastAscii) {
        if (QChar::isLetterOrNumber(codePoint)) {
            out.append(QChar(static_cast<char16_t>(QChar::toLower(codePoint))));
        }
        return;
    }
    // Compatibility decomposition splits an accented letter into base and marks, and the marks are
    // then dropped. One code point can yield several characters or none.
    const QString decomposed = QString::fromUcs4(&codePoint, 1).normalized(QString::NormalizationForm_KD);
    for (const char32_t part : decomposed.toUcs4()) {
        if (part == kSharpS || part == kCapitalSharpS) {
            // Full case folding, which Qt's simple folding leaves out.
            out.append(QStringLiteral("ss"));
        } else if (!isLeftOut(part)) {
            out.append(QString::fromUcs4(&part, 1).toCaseFolded());
        }
    }
}

QString foldInto(QStringView text, std::vector<std::pair<int, int>>* origins)
{
    QString folded;
    folded.reserve(text.size());
    // A separator waiting for the next word; it stands for the first separator of its run.
    std::optional<std::pair<int, int>> pendingSpace;
    const auto append = [&](const QString& piece, std::pair<int, int> origin) {
        folded.append(piece);
        // Each unit of a piece gets the same origin: "Aß" folds to "ass" with [0,1), [1,2), [1,2).
        if (origins) {
            origins->insert(origins->end(), static_cast<std::size_t>(piece.size()), origin);
        }
    };
    qsizetype index = 0;
    while (index < text.size()) {
        const auto start = static_cast<int>(index);
        char32_t codePoint = text[index].unicode();
        // A surrogate pair is read as one code point with a range two units wide; an unpaired
        // surrogate is taken alone.
        if (QChar::isHighSurrogate(codePoint) && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text[index], text[index + 1]);
            ++index;
        }
        ++index;
        const std::pair<int, int> origin(start, static_cast<int>(index));
        if (separatesWords(codePoint)) {
            if (!folded.isEmpty() && !pendingSpace) {
                pendingSpace = origin;
            }
            continue;
        }
        QString piece;
        appendFolded(codePoint, piece);
        // Left-out characters do not disturb a waiting separator, so "a - 'b" still gives "a b",
        // the space mapped to [1,2).
        if (piece.isEmpty()) {
            continue;
        }
        if (pendingSpace) {
            append(QStringLiteral(" "), *pendingSpace);
            pendingSpace.reset();
        }
        append(piece, origin);
    }
    // A trailing separator is kept as one space: "São " folds to "sao ".
    if (pendingSpace) {
        append(QStringLiteral(" "), *pendingSpace);
    }
    return folded;
}

} // namespace

QString SearchFolding::fold(QStringView text)
{
    return foldInto(text, nullptr);
}

QString SearchFolding::fold(QStringView text, std::vector<std::pair<int, int>>& origins)
{
    // foldInto only appends, so entries from an earlier call must go first.
    origins.clear();
    return foldInto(text, &origins);
}

} // namespace platform::location
