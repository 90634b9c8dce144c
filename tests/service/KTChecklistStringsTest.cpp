// The checklist text format: normalising pasted text, writing items, reading
// lines back, and the round trip of items through the stored form.
#include "service/KTChecklistStrings.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <utility>
#include <vector>

namespace {

QString text(const char16_t* value)
{
    // Reads up to the terminating zero, so a case can't hold a zero character within its text.
    return QString::fromUtf16(value);
}

struct TextCase {
    const char* what;
    const char16_t* input;
    const char16_t* expected;
};

TEST(KTChecklistStringsTest, NormalisingTrimsTheEndsAndCollapsesRunsOfLineFeeds)
{
    // In the first case the ends are trimmed to "a", three line feeds, "  b"; the three feeds then
    // become one and the indent before b stays. Only adjacent feeds collapse: in the second case
    // spaces stand between them, so that line survives. Trimming covers the line separator and the
    // no-break space too.
    const TextCase cases[] = {
        {"runs collapse, inner spaces stay", u"a\n\n\n  b  \n", u"a\n  b"},
        {"lines of spaces stay", u"a\n   \nb", u"a\n   \nb"},
        {"whitespace and newlines at both ends", u" \t\r\n\u2028a b\u00A0\n\n", u"a b"},
        {"nothing but whitespace", u" \n\t\n ", u""},
        {"empty", u"", u""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(KTChecklistStrings::removeExraneousNewLinesAndWhiteSpace(text(c.input)), text(c.expected)) << c.what;
    }
}

TEST(KTChecklistStringsTest, SanitizingPastedTextGivesChecklistTextOrPlainText)
{
    struct Case {
        const char* what;
        const char16_t* pasted;
        const char16_t* checklist;
        const char16_t* stripped;
    };
    // A line that has a mark keeps its state and loses the markdown dash and spacing; one without
    // gets an open mark. Only a mark at the start counts, and only one is taken: "[ ][x]soap" is
    // an open item with the text "[x]soap", and stripping gives just that. Blank lines vanish, but
    // a line of spaces is an item. Carriage returns between lines go from the checklist form and
    // stay in the stripped one.
    const Case cases[] = {
        {"markdown items", u"- [x] milk\n- [ ] eggs", u"[x]milk\n[ ]eggs", u"milk\neggs"},
        {"plain lines", u"milk\nbread", u"[ ]milk\n[ ]bread", u"milk\nbread"},
        {"plain marks keep their state", u"[x]milk\n[ ]eggs", u"[x]milk\n[ ]eggs", u"milk\neggs"},
        {"a mix, with blank lines and trailing space", u"\n\n- [x] milk\n\n\nbread\n  ", u"[x]milk\n[ ]bread",
         u"milk\nbread"},
        {"marks inside a line are text", u"see - [ ] here\nbuy [x] soap", u"[ ]see - [ ] here\n[ ]buy [x] soap",
         u"see - [ ] here\nbuy [x] soap"},
        {"a marked item keeps marks in its text", u"- [x] tick [x] twice", u"[x]tick [x] twice", u"tick [x] twice"},
        {"a line of spaces becomes an item", u"milk\n  \neggs", u"[ ]milk\n[ ]  \n[ ]eggs", u"milk\n  \neggs"},
        {"short lines", u"a\nbc\n[", u"[ ]a\n[ ]bc\n[ ][", u"a\nbc\n["},
        {"a bare mark", u"[x]", u"[x]", u""},
        {"a stored item whose text starts like a mark", u"[ ][x]soap", u"[ ][x]soap", u"[x]soap"},
        {"carriage returns of pasted lines", u"milk\r\neggs\r\n", u"[ ]milk\n[ ]eggs", u"milk\r\neggs"},
        {"nothing", u"  \n ", u"", u""},
    };
    for (const Case& c : cases) {
        // The same paste goes through both modes: false gives the checklist form, true the text
        // without marks.
        EXPECT_EQ(KTChecklistStrings::sanitizeStringForChecklistAndStripSyntax(text(c.pasted), false),
                  text(c.checklist))
            << c.what;
        EXPECT_EQ(KTChecklistStrings::sanitizeStringForChecklistAndStripSyntax(text(c.pasted), true), text(c.stripped))
            << c.what;
    }
}

TEST(KTChecklistStringsTest, FormattingWritesOneItem)
{
    struct Case {
        const char* what;
        const char16_t* item;
        bool markdown;
        bool checked;
        bool lineBreak;
        const char16_t* expected;
    };
    // Line breaks at the ends are cut first and those inside then become spaces, with a carriage
    // return and line feed pair giving one: "call\r\nmom" turns into "call mom". The text is never
    // searched for a mark, so "[x]milk" gets a second one in front; otherwise reading it back
    // would take the user's characters for the state. Markdown puts a space after the mark, the
    // plain form does not.
    const Case cases[] = {
        {"a ticked item, line breaks inside turn into spaces", u"call\nmom", false, true, false, u"[x]call mom"},
        {"line breaks at the ends go", u"\n\r\ncall\r\nmom\r\n", false, false, false, u"[ ]call mom"},
        {"an open item with a line feed after it", u"eggs", false, false, true, u"[ ]eggs\n"},
        {"a mark inside the text still gets a mark of its own", u"buy [x] soap", false, false, false,
         u"[ ]buy [x] soap"},
        {"a text starting with a mark still gets a mark of its own", u"[x]milk", false, false, false, u"[ ][x]milk"},
        {"an empty item", u"", false, true, false, u"[x]"},
        {"markdown, ticked", u"milk", true, true, false, u"- [x] milk"},
        {"markdown, open, with a line feed", u"milk", true, false, true, u"- [ ] milk\n"},
        {"markdown keeps marks inside the text", u"[x] done", true, false, false, u"- [ ] [x] done"},
        {"whitespace at the ends is the item's own", u"  milk ", false, false, false, u"[ ]  milk "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KTChecklistStrings::stringWithChecklistFormatting(text(c.item), c.markdown, c.checked, c.lineBreak),
                  text(c.expected))
            << c.what;
    }
}

TEST(KTChecklistStringsTest, ReadingALineTakesAMarkOnlyAtItsStart)
{
    struct Case {
        const char16_t* line;
        bool checked;
        const char16_t* text;
    };
    // A mark is exactly three characters at the very start, with a small x, so "[X]milk" is plain
    // text. What follows it is kept as it is: "[ ] [x] both" gives " [x] both", with its leading
    // space. Lines shorter than a mark come back whole and unchecked.
    const Case cases[] = {
        {u"[x]milk", true, u"milk"},
        {u"[ ]eggs", false, u"eggs"},
        {u"[x]", true, u""},
        {u"[X]milk", false, u"[X]milk"},
        {u"milk", false, u"milk"},
        {u"buy [x] soap", false, u"buy [x] soap"},
        {u"[ ] [x] both", false, u" [x] both"},
        {u"ab", false, u"ab"},
        {u"[", false, u"["},
        {u"", false, u""},
    };
    for (const Case& c : cases) {
        const KTChecklistStrings::ChecklistItem item = KTChecklistStrings::checklistItemFromLine(text(c.line));
        EXPECT_EQ(item.isChecked, c.checked) << text(c.line).toStdString();
        EXPECT_EQ(item.text, text(c.text)) << text(c.line).toStdString();
    }
}

// The checklist control's cycle: items written one a line (a line feed after
// all but the last), the string split at line feeds and each line read back;
// pasting the stored form (which the control sanitizes) changes nothing.
TEST(KTChecklistStringsTest, ItemsSurviveTheStoredForm)
{
    // Chosen to be mistaken for marks: texts that begin with one, consist of one or hold one in
    // the middle, besides a single letter, characters beyond ASCII and an empty text.
    const std::vector<std::pair<bool, QString>> items = {
        {true, QStringLiteral("milk")},
        {false, QStringLiteral("eggs [x] and more")},
        {false, QStringLiteral("a")},
        {true, QStringLiteral("two [ ] marks [x]")},
        {false, QStringLiteral("[x] starts like a mark")},
        {true, QStringLiteral("[ ]")},
        {false, QString::fromUtf16(u"caf\u00E9 \U0001F600")},
        {true, QString()},
    };
    QString stored;
    for (std::size_t index = 0; index < items.size(); ++index) {
        stored += KTChecklistStrings::stringWithChecklistFormatting(items[index].second, false, items[index].first,
                                                                    index + 1 < items.size());
    }
    EXPECT_EQ(KTChecklistStrings::sanitizeStringForChecklistAndStripSyntax(stored, false), stored);
    const QStringList lines = stored.split(u'\n');
    // Fatal, since the loop below indexes the lines by item and would run past the end if there
    // were fewer.
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(items.size())) << stored.toStdString();
    for (std::size_t index = 0; index < items.size(); ++index) {
        const auto item = KTChecklistStrings::checklistItemFromLine(lines[static_cast<qsizetype>(index)]);
        EXPECT_EQ(item.isChecked, items[index].first) << index;
        // The empty item was a null string and may come back as an empty one; QString compares the
        // two as equal.
        EXPECT_EQ(item.text, items[index].second) << index;
    }
}

TEST(KTChecklistStringsTest, TrimmingNewlinesLeavesOtherWhitespace)
{
    // Trimming stops at the first character that is no newline, so the spaces around the a stay.
    // Paragraph separator and next line count as newlines here, as do line feed and carriage
    // return.
    EXPECT_EQ(KTChecklistStrings::stringByTrimmingNewlines(text(u"\n\r\u2029 a \u0085\n")), text(u" a "));
    EXPECT_EQ(KTChecklistStrings::stringByTrimmingNewlines(text(u"\n\n")), QString());
}

} // namespace
