/*
 * Checks how text is broken into lines, measured and aligned, by laying out short strings and
 * comparing the rectangles and line texts with what the font's metrics predict. The fixture
 * supplies one font and its line height, and strings built through its helper carry that font, so
 * expected sizes can be written as multiples of the line height or as widths of shorter strings.
 * Several tests loop over a local table of cases, where a trace or message names the failing row.
 */
#include "platform/ui/text/Font.h"
#include "platform/ui/text/FontCatalog.h"
#include "platform/ui/text/TextLayout.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using namespace platform::ui;

constexpr double kFontSize = 13;
// Slack for rounding when line heights or kerning are added up; checks on the font's advance and
// on aligned edges allow 0.5 instead.
constexpr double kTolerance = 0.01;
const QChar kEllipsis(0x2026);

class TextLayoutTest : public ::testing::Test {
protected:
    // Sets the font on every string, since one without a font would be measured in the default
    // system font and would not match lineHeight.
    AttributedString text(const QString& string, const ParagraphStyle& style = {}, double kerning = 0) const
    {
        AttributedString attributed(string);
        attributed.setFont(font);
        attributed.setParagraphStyle(style);
        attributed.setKerning(kerning);
        return attributed;
    }

    static ParagraphStyle breaking(LineBreakMode mode)
    {
        ParagraphStyle style;
        style.lineBreakMode = mode;
        return style;
    }

    // Natural width of a short string: the limit of 1000 is far above what the tests pass in, so
    // nothing wraps.
    double width(const QString& string) const { return TextLayout::boundingRect(text(string), 1000).width(); }

    static QStringList trimmed(QStringList lines)
    {
        // Works on its own copy of the list. A line wrapped at a space may keep that space, which
        // the comparisons should not depend on.
        for (QString& line : lines) {
            line = line.trimmed();
        }
        return lines;
    }

    // The name must be in the catalog, because the result is dereferenced at once. Keep this
    // member above lineHeight: members are initialised in declaration order, and lineHeight reads
    // the font.
    const QFont font = *FontCatalog::system().font(QStringLiteral("AvenirNext-Regular"), kFontSize);
    // The font's line height: ascent, descent and leading.
    const double lineHeight = QFontMetricsF(font).lineSpacing();
};

TEST_F(TextLayoutTest, EmptyTextIsTheZeroRect)
{
    const TextLayout layout(text(QString()), 200);
    EXPECT_EQ(layout.boundingRect(), QRectF(0, 0, 0, 0));
    EXPECT_TRUE(layout.boundingRect().isNull());
    EXPECT_EQ(layout.lineCount(), 0);
}

TEST_F(TextLayoutTest, OneLineIsTheFontsLineHighAndTheTextsAdvanceWide)
{
    const QRectF rect = TextLayout::boundingRect(text(QStringLiteral("Buy milk")), 300);
    EXPECT_EQ(rect.topLeft(), QPointF(0, 0));
    EXPECT_NEAR(rect.height(), lineHeight, kTolerance);
    EXPECT_NEAR(rect.width(), QFontMetricsF(font).horizontalAdvance(QStringLiteral("Buy milk")), 0.5);
    EXPECT_GT(rect.height(), kFontSize) << "leading is part of the line";
}

TEST_F(TextLayoutTest, TextWithoutFontTakesTheDefaultSystemFont)
{
    const QRectF rect = TextLayout::boundingRect(AttributedString(QStringLiteral("Buy milk")), 300);
    EXPECT_NEAR(rect.height(), QFontMetricsF(Font::systemFontOfSize(Font::kDefaultSize)).lineSpacing(), kTolerance);
}

TEST_F(TextLayoutTest, WrapsAtTheWidth)
{
    const double twoWords = std::max(width(QStringLiteral("alpha beta")), width(QStringLiteral("gamma delta")));
    // Precondition of the first case: if three words fitted in this width, the first line would
    // take in gamma and the expected lines would be wrong.
    ASSERT_LT(twoWords + 1, width(QStringLiteral("alpha beta gamma")));
    // In the character case the limit is the width of "alpha be" plus 0.5, so the next letter no
    // longer fits and the word splits there, although word wrapping would have moved beta down
    // whole. A carriage return with its line feed counts as one break, so that row has three
    // lines, not four.
    const struct {
        const char* name;
        LineBreakMode mode;
        QString string;
        double width;
        QStringList lines;
    } cases[] = {
        {"words",
         LineBreakMode::WordWrapping,
         QStringLiteral("alpha beta gamma delta"),
         twoWords + 1,
         {QStringLiteral("alpha beta"), QStringLiteral("gamma delta")}},
        {"characters, inside a word that would fit the next line",
         LineBreakMode::CharWrapping,
         QStringLiteral("alpha beta"),
         width(QStringLiteral("alpha be")) + 0.5,
         {QStringLiteral("alpha be"), QStringLiteral("ta")}},
        {"line breaks always break",
         LineBreakMode::WordWrapping,
         QStringLiteral("alpha\nbeta\r\ngamma"),
         1000,
         {QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}},
        {"an empty line in the middle is a line",
         LineBreakMode::WordWrapping,
         QStringLiteral("alpha\n\nbeta"),
         1000,
         {QStringLiteral("alpha"), QString(), QStringLiteral("beta")}},
        {"a line break at the end adds no line",
         LineBreakMode::WordWrapping,
         QStringLiteral("alpha\n"),
         1000,
         {QStringLiteral("alpha")}},
        {"an unlimited width never wraps",
         LineBreakMode::WordWrapping,
         QStringLiteral("alpha beta gamma"),
         std::numeric_limits<double>::infinity(),
         {QStringLiteral("alpha beta gamma")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TextLayout layout(text(c.string, breaking(c.mode)), c.width);
        EXPECT_EQ(trimmed(layout.lineTexts()), c.lines);
        EXPECT_EQ(layout.lineCount(), c.lines.size());
        // Blank lines are as high as the others: alpha, an empty line and beta measure 3 *
        // lineHeight, while alpha with a closing break measures just one.
        EXPECT_NEAR(layout.boundingRect().height(), c.lines.size() * lineHeight, kTolerance);
        EXPECT_LE(layout.boundingRect().right(), c.width + kTolerance);
    }
}

TEST_F(TextLayoutTest, WordLongerThanTheWidthBreaksByCharacters)
{
    const QString word = QStringLiteral("supercalifragilistic");
    const double available = width(QStringLiteral("superc")) + 0.5;
    // No break mode is named here: the default style wraps at words first and breaks inside a word
    // only when the word is wider than a whole line.
    const TextLayout layout(text(QStringLiteral("go ") + word, {}), available);

    const QStringList lines = trimmed(layout.lineTexts());
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.front(), QStringLiteral("go")) << "the short word keeps its line";
    // Joining the remaining lines must give the word back, so a break neither loses a character
    // nor adds a hyphen.
    EXPECT_EQ(lines.mid(1).join(QString()), word) << "the long word starts a line and breaks inside";
    for (const QString& line : lines) {
        EXPECT_LE(width(line), available) << line.toStdString();
    }
    EXPECT_NEAR(layout.boundingRect().height(), lines.size() * lineHeight, kTolerance);
}

TEST_F(TextLayoutTest, LineHeightFollowsMultipleThenLimits)
{
    // The font's height is scaled by the multiple first, then raised to the minimum or lowered to
    // the maximum; zero switches a setting off. With a multiple of 2 and a maximum of 20 a line
    // measures 20, and three lines measure 60.
    const struct {
        const char* name;
        double multiple;
        double minimum;
        double maximum;
        double expectedLine;
    } cases[] = {
        {"the multiple of the font's line height", 1.25, 0, 0, 1.25 * lineHeight},
        {"below one squeezes", 0.5, 0, 0, 0.5 * lineHeight},
        {"a minimum raises", 0, 30, 0, 30},
        {"a maximum lowers", 0, 0, 10, 10},
        {"the maximum caps the multiple", 2, 0, 20, 20},
        {"the minimum outlasts a small multiple", 0.5, 12, 0, 12},
        {"zeros leave the font's height", 0, 0, 0, lineHeight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParagraphStyle style;
        style.lineHeightMultiple = c.multiple;
        style.minimumLineHeight = c.minimum;
        style.maximumLineHeight = c.maximum;
        const TextLayout layout(text(QStringLiteral("alpha\nbeta\ngamma"), style), 300);
        EXPECT_NEAR(layout.boundingRect().height(), 3 * c.expectedLine, kTolerance);
        EXPECT_EQ(layout.boundingRect().top(), 0);
    }
}

TEST_F(TextLayoutTest, SingleLineModesCutEachParagraphAtTheWidth)
{
    const QString longText = QStringLiteral("Call the plumber about the kitchen sink");
    const double narrow = width(QStringLiteral("Call the plumber"));
    const struct {
        const char* name;
        LineBreakMode mode;
        // Where a cut falls depends on glyph widths, so the truncating rows test which ends of the
        // text survive and where the ellipsis stands, not the full string.
        std::function<bool(const QString&)> shows;
    } cases[] = {
        {"tail", LineBreakMode::TruncatingTail,
         [](const QString& line) { return line.startsWith(u"Call") && line.endsWith(kEllipsis); }},
        {"head", LineBreakMode::TruncatingHead,
         [](const QString& line) { return line.startsWith(kEllipsis) && line.endsWith(u"sink"); }},
        {"middle", LineBreakMode::TruncatingMiddle,
         [](const QString& line) {
             return line.startsWith(u"Call") && line.contains(kEllipsis) && line.endsWith(u"sink");
         }},
        {"clipping keeps the text", LineBreakMode::Clipping, [&](const QString& line) { return line == longText; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TextLayout layout(text(longText + u'\n' + longText, breaking(c.mode)), narrow);
        ASSERT_EQ(layout.lineCount(), 2) << "one line a paragraph";
        EXPECT_TRUE(c.shows(layout.lineTexts().front())) << layout.lineTexts().front().toStdString();
        // Clipping reports the whole text as its line, yet its rectangle is still limited to the
        // available width.
        EXPECT_LE(layout.boundingRect().width(), narrow + kTolerance);
        EXPECT_GT(layout.boundingRect().width(), narrow / 2);
        EXPECT_NEAR(layout.boundingRect().height(), 2 * lineHeight, kTolerance);
    }

    const TextLayout fitting(text(QStringLiteral("Call"), breaking(LineBreakMode::TruncatingTail)), narrow);
    EXPECT_EQ(fitting.lineTexts(), QStringList{QStringLiteral("Call")}) << "text that fits is not cut";
}

TEST_F(TextLayoutTest, KerningFollowsEveryCharacter)
{
    const QString word = QStringLiteral("MILK");
    const double plain = TextLayout::boundingRect(text(word), 300).width();
    const double kerned = TextLayout::boundingRect(text(word, {}, 2), 300).width();
    // The extra space follows the last letter too: four letters give 4 * 2 = 8, where counting
    // only the gaps between them would give 6.
    EXPECT_NEAR(kerned - plain, word.size() * 2, kTolerance);
    EXPECT_NEAR(TextLayout::boundingRect(text(word, {}, 2), 300).height(), lineHeight, kTolerance);
}

TEST_F(TextLayoutTest, AllCapsLabelIsUpperCasedKernedAndColoured)
{
    // The sharp s becomes two letters, so six characters turn into seven, and the kerning below is
    // counted seven times.
    AttributedString label = AttributedString::allCapsLabel(QStringLiteral("Straße"), QColor(0x82, 0x69, 0xa8));
    EXPECT_EQ(label.string(), QStringLiteral("STRASSE")) << "full case mapping";
    EXPECT_EQ(label.kerning(), 2.0);
    EXPECT_EQ(label.foregroundColor(), QColor(0x82, 0x69, 0xa8));

    label.setFont(font);
    const double unkerned = TextLayout::boundingRect(text(QStringLiteral("STRASSE")), 300).width();
    EXPECT_NEAR(TextLayout::boundingRect(label, 300).width(), unkerned + 7 * 2, kTolerance);
}

TEST_F(TextLayoutTest, AlignmentPlacesTheLines)
{
    const double available = 300;
    const QString line = QStringLiteral("Buy milk");
    const double natural = width(line);
    const QString hebrew = QString::fromUtf8("\xd7\xa7\xd7\xa0\xd7\x94 \xd7\x97\xd7\x9c\xd7\x91");
    const double hebrewWidth = width(hebrew);
    // The edges follow from the free space. A text 60 wide in 300, when centred, starts at (300 -
    // 60) / 2 = 120 and ends at (300 + 60) / 2 = 180.
    const struct {
        const char* name;
        TextAlignment alignment;
        QString string;
        double left;
        double right;
    } cases[] = {
        {"left", TextAlignment::Left, line, 0, natural},
        {"natural, left to right", TextAlignment::Natural, line, 0, natural},
        {"natural, right to left", TextAlignment::Natural, hebrew, available - hebrewWidth, available},
        {"right", TextAlignment::Right, line, available - natural, available},
        {"center", TextAlignment::Center, line, (available - natural) / 2, (available + natural) / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParagraphStyle style;
        style.alignment = c.alignment;
        const QRectF rect = TextLayout::boundingRect(text(c.string, style), available);
        EXPECT_NEAR(rect.left(), c.left, 0.5);
        EXPECT_NEAR(rect.right(), c.right, 0.5);
    }

    ParagraphStyle justified;
    justified.alignment = TextAlignment::Justified;
    const double twoWords = width(QStringLiteral("alpha beta"));
    // The spare 20 must be too little for a space and gamma, which then wraps and leaves "alpha
    // beta" as a full line to stretch. Without justification the rectangle would fall about 20
    // short of the limit.
    const TextLayout layout(text(QStringLiteral("alpha beta gamma"), justified), twoWords + 20);
    EXPECT_EQ(layout.lineCount(), 2);
    EXPECT_NEAR(layout.boundingRect().width(), twoWords + 20, kTolerance) << "a justified line spans the width";
}

TEST_F(TextLayoutTest, LineSpacingBuilderSetsTheParagraphStyle)
{
    const AttributedString caption =
        AttributedString::withLineSpacing(QStringLiteral("Allow access"), 1.25, TextAlignment::Center);
    ASSERT_TRUE(caption.paragraphStyle().has_value());
    EXPECT_EQ(caption.paragraphStyle()->lineHeightMultiple, 1.25);
    EXPECT_EQ(caption.paragraphStyle()->alignment, TextAlignment::Center);
    // The builder picks tail truncation itself: the caller passes no break mode, and a default
    // style would wrap.
    EXPECT_EQ(caption.paragraphStyle()->lineBreakMode, LineBreakMode::TruncatingTail);
    EXPECT_EQ(caption.kerning(), 0);
}

} // namespace

TEST_F(TextLayoutTest, ParagraphSpacingStandsBetweenParagraphsOnly)
{
    ParagraphStyle spaced;
    spaced.paragraphSpacing = 10;
    // The gaps are one fewer than the paragraphs laid out: an empty paragraph between Milk and
    // Eggs makes three paragraphs, two gaps and 2 * 10 = 20 of extra height.
    const struct {
        QString string;
        double spacings;
    } cases[] = {
        {QStringLiteral("Milk"), 0},
        {QStringLiteral("Milk\nEggs"), 1},
        {QStringLiteral("Milk\nEggs\n"), 1}, // a closing break lays out no paragraph
        {QStringLiteral("Milk\n\nEggs"), 2}, // an empty paragraph is one too
    };
    for (const auto& c : cases) {
        const double plain = TextLayout::boundingRect(text(c.string), 300).height();
        EXPECT_NEAR(TextLayout::boundingRect(text(c.string, spaced), 300).height(), plain + 10 * c.spacings, kTolerance)
            << c.string.toStdString();
    }
}

TEST_F(TextLayoutTest, AttributeRunsSetTheFontOfTheirStretch)
{
    // A larger bold name in a row: the line grows to its font and the text widens.
    const QFont bold = *FontCatalog::system().font(QStringLiteral("AvenirNext-Bold"), 2 * kFontSize);
    AttributedString row = text(QStringLiteral("Home\nlake"));
    const QRectF plain = TextLayout::boundingRect(row, 1000);
    // Start and length cover Home only, so the total height is one line of the bold font plus one
    // of the regular font.
    row.addAttributes(0, 4, TextAttributes{.font = bold});
    const QRectF marked = TextLayout::boundingRect(row, 1000);
    EXPECT_NEAR(marked.height(), QFontMetricsF(bold).lineSpacing() + lineHeight, kTolerance);
    EXPECT_GT(marked.width(), plain.width());

    // Runs outside the text are cut away; colour and strike-through change no size.
    AttributedString struck = text(QStringLiteral("Home\nnear the lake"));
    // Offset 5 is the first character after the break. The text has 18 characters, so the length
    // is cut to 18 - 5 = 13.
    struck.addAttributes(5, 1000, TextAttributes{.foregroundColor = QColor(Qt::gray), .strikethrough = true});
    // Covers positions -5 to -3, wholly before the text, so it must add no run at all, not even an
    // empty one.
    struck.addAttributes(-5, 3, TextAttributes{.font = bold});
    ASSERT_EQ(struck.attributeRuns().size(), 1u);
    EXPECT_EQ(struck.attributeRuns().front().length, 13);
    EXPECT_EQ(TextLayout::boundingRect(struck, 1000),
              TextLayout::boundingRect(text(QStringLiteral("Home\nnear the lake")), 1000));
}
