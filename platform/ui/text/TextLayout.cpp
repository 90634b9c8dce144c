/*
 * Lays an attributed string out into stacked lines and draws them. The constructor runs layOut()
 * once: it splits the string into paragraphs, gives each its own QTextLayout with the runs that
 * fall into it, and stacks the lines under one running top. The queries and draw() then read the
 * stored paragraphs without changing them. Positions are relative to the layout's top left corner,
 * so one layout can be drawn at different origins.
 */
#include "platform/ui/text/TextLayout.h"

#include "platform/ui/text/Font.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::ui {

namespace {

// Wide enough for any line, small enough for the layout's fixed-point numbers.
constexpr double kUnlimitedLineWidth = 1.0e6;

struct LineBreaking {
    QTextOption::WrapMode wrapMode;
    // Having a value is what marks a single-line mode: Clipping holds ElideNone, which means one
    // line without an ellipsis, while the wrapping modes hold nothing.
    std::optional<Qt::TextElideMode> elideMode; // single-line modes only
};

LineBreaking lineBreaking(LineBreakMode mode)
{
    switch (mode) {
    case LineBreakMode::WordWrapping:
        return {QTextOption::WrapAtWordBoundaryOrAnywhere, std::nullopt};
    case LineBreakMode::CharWrapping:
        return {QTextOption::WrapAnywhere, std::nullopt};
    case LineBreakMode::Clipping:
        return {QTextOption::NoWrap, Qt::ElideNone};
    case LineBreakMode::TruncatingHead:
        return {QTextOption::NoWrap, Qt::ElideLeft};
    case LineBreakMode::TruncatingTail:
        return {QTextOption::NoWrap, Qt::ElideRight};
    case LineBreakMode::TruncatingMiddle:
        return {QTextOption::NoWrap, Qt::ElideMiddle};
    }
    return {QTextOption::WrapAtWordBoundaryOrAnywhere, std::nullopt};
}

// Qt leaves the leading edge to the widget's direction, not the text's, so
// the natural alignment is resolved from each paragraph's own text.
Qt::Alignment alignment(TextAlignment value, const QString& paragraph)
{
    switch (value) {
    case TextAlignment::Natural:
        // Without AlignAbsolute, Qt swaps left and right in a right-to-left layout.
        return (paragraph.isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    case TextAlignment::Left:
        return Qt::AlignLeft | Qt::AlignAbsolute;
    case TextAlignment::Right:
        return Qt::AlignRight | Qt::AlignAbsolute;
    case TextAlignment::Center:
        return Qt::AlignHCenter;
    case TextAlignment::Justified:
        return Qt::AlignJustify;
    }
    return Qt::AlignLeft | Qt::AlignAbsolute;
}

// A natural height of 20 with a multiple of 1.5 gives 30, and a maximum of 24 then cuts it to 24.
// The maximum is applied last, so it wins over a larger minimum.
double lineHeight(double natural, const ParagraphStyle& style)
{
    double height = style.lineHeightMultiple > 0 ? natural * style.lineHeightMultiple : natural;
    if (style.minimumLineHeight > 0) {
        height = std::max(height, style.minimumLineHeight);
    }
    if (style.maximumLineHeight > 0) {
        height = std::min(height, style.maximumLineHeight);
    }
    return height;
}

bool isLineBreak(QChar character)
{
    return character == u'\n' || character == u'\r' || character == QChar::LineSeparator ||
           character == QChar::ParagraphSeparator;
}

struct ParagraphRange {
    qsizetype start;
    QString text;
};

// The paragraphs between line breaks ("\r\n" is one), each with where it
// starts in the string; a break at the very end starts no paragraph, as the
// text system lays out no glyph after it.
std::vector<ParagraphRange> paragraphsOf(const QString& string)
{
    std::vector<ParagraphRange> paragraphs;
    qsizetype start = 0;
    for (qsizetype index = 0; index < string.size(); ++index) {
        if (!isLineBreak(string[index])) {
            continue;
        }
        // Two breaks in a row give an empty paragraph, which still takes up a line: "a\n\nb"
        // yields "a" at 0, "" at 2 and "b" at 3.
        paragraphs.push_back({start, string.mid(start, index - start)});
        if (string[index] == u'\r' && index + 1 < string.size() && string[index + 1] == u'\n') {
            ++index;
        }
        start = index + 1;
    }
    if (start < string.size()) {
        paragraphs.push_back({start, string.mid(start)});
    }
    return paragraphs;
}

QFont layoutFont(const AttributedString& text)
{
    QFont font = text.font().value_or(Font::systemFontOfSize(Font::kDefaultSize));
    font.setLetterSpacing(QFont::AbsoluteSpacing, text.kerning());
    return font;
}

// The runs that fall into the paragraph, in the paragraph's own positions.
QList<QTextLayout::FormatRange> formatsOf(const AttributedString& text, const ParagraphRange& paragraph)
{
    QList<QTextLayout::FormatRange> formats;
    const qsizetype paragraphEnd = paragraph.start + paragraph.text.size();
    for (const AttributeRun& run : text.attributeRuns()) {
        // A run may cross paragraphs and is cut to this one. In "Hello\nWorld", a run at 4 of
        // length 6 becomes 4 and 1 in the first paragraph, 0 and 4 in the second.
        const qsizetype start = std::max(run.start, paragraph.start);
        const qsizetype end = std::min(run.start + run.length, paragraphEnd);
        if (end <= start) {
            continue;
        }
        QTextLayout::FormatRange range;
        range.start = int(start - paragraph.start);
        range.length = int(end - start);
        if (run.attributes.font) {
            QFont font = *run.attributes.font;
            // The run's font replaces the layout's, so the kerning must be set again or this
            // stretch would lose it.
            font.setLetterSpacing(QFont::AbsoluteSpacing, text.kerning());
            range.format.setFont(font);
        }
        if (run.attributes.foregroundColor) {
            range.format.setForeground(*run.attributes.foregroundColor);
        }
        if (run.attributes.strikethrough) {
            range.format.setFontStrikeOut(*run.attributes.strikethrough);
        }
        formats.append(range);
    }
    return formats;
}

} // namespace

struct TextLayout::Paragraph {
    // Held by pointer because a QTextLayout can be neither copied nor moved, while paragraphs are
    // moved into the vector.
    std::unique_ptr<QTextLayout> layout;
    QRectF bounds; // the paragraph's lines: their full height, their glyphs' extent
    // Set for the truncating modes as well as Clipping; it limits both the bounds and the drawing
    // to the width.
    bool clipped = false;
};

TextLayout::TextLayout(const AttributedString& text, double width)
    : _width(std::isnan(width) ? 0 : std::max(width, 0.0))
    , _color(text.foregroundColor().value_or(QColor(Qt::black)))
{
    layOut(text);
}

// Defaulted here, where Paragraph is a complete type; the header just declares it.
TextLayout::~TextLayout() = default;
TextLayout::TextLayout(TextLayout&&) noexcept = default;
TextLayout& TextLayout::operator=(TextLayout&&) noexcept = default;

void TextLayout::layOut(const AttributedString& text)
{
    if (text.isEmpty()) {
        return;
    }
    const QFont font = layoutFont(text);
    const ParagraphStyle style = text.paragraphStyle().value_or(ParagraphStyle{});
    const bool limited = std::isfinite(_width);
    const double lineWidth = limited ? _width : kUnlimitedLineWidth;
    const LineBreaking breaking = lineBreaking(style.lineBreakMode);

    QTextOption option;
    option.setUseDesignMetrics(true);
    option.setWrapMode(limited ? breaking.wrapMode : QTextOption::NoWrap);
    const bool justified = limited && style.alignment == TextAlignment::Justified;
    // Without a limit there is no edge to cut at, so the single-line modes neither truncate nor
    // clip.
    const bool singleLine = limited && breaking.elideMode.has_value();
    const bool truncating = singleLine && *breaking.elideMode != Qt::ElideNone;

    double top = 0;
    // Starting values that the first line's edges replace.
    double left = std::numeric_limits<double>::infinity();
    double right = -std::numeric_limits<double>::infinity();
    const std::vector<ParagraphRange> paragraphs = paragraphsOf(text.string());
    for (const ParagraphRange& range : paragraphs) {
        const QString& paragraphText = range.text;
        // Finds the first paragraph by address, which works because range refers into the vector;
        // a copy would never match.
        if (&range != &paragraphs.front()) {
            top += style.paragraphSpacing;
        }
        Paragraph paragraph;
        const QString shown =
            truncating ? QFontMetricsF(font).elidedText(paragraphText, *breaking.elideMode, lineWidth) : paragraphText;
        paragraph.clipped = singleLine;
        paragraph.layout = std::make_unique<QTextLayout>(shown, font);
        // A truncated paragraph shows other characters than the runs count.
        if (shown == paragraphText) {
            paragraph.layout->setFormats(formatsOf(text, range));
        }
        option.setAlignment(limited ? alignment(style.alignment, paragraphText) : Qt::AlignLeft | Qt::AlignAbsolute);
        paragraph.layout->setTextOption(option);

        const double paragraphTop = top;
        double paragraphLeft = std::numeric_limits<double>::infinity();
        double paragraphRight = -std::numeric_limits<double>::infinity();
        paragraph.layout->beginLayout();
        // An invalid line means the text is used up. Setting the width is what breaks the line, so
        // it must come before measuring it or creating the next.
        for (QTextLine line = paragraph.layout->createLine(); line.isValid(); line = paragraph.layout->createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(lineWidth);
            // The line's own height() is rounded up to whole pixels.
            const double natural = line.ascent() + line.descent() + line.leading();
            // With a natural height of 20 and a multiple of 1.5, the line is placed 10 below top
            // and the next starts 30 below it. A height of 16 places it 4 above top instead.
            const double height = lineHeight(natural, style);
            // Extra height goes above the glyphs, so the baseline moves down.
            line.setPosition(QPointF(0, top + height - natural));
            top += height;

            const bool lastOfParagraph = line.textStart() + line.textLength() >= shown.size();
            double lineLeft = line.naturalTextRect().left();
            double lineRight = line.naturalTextRect().right();
            // naturalTextRect() does not count the stretching, so a justified line is given the
            // full width here. A paragraph's last line is not stretched and keeps its natural
            // extent.
            if (justified && !lastOfParagraph) {
                lineLeft = 0;
                lineRight = lineWidth;
            }
            if (paragraph.clipped) {
                // Counts just the part that shows: at width 100, a line from -20 to 120 counts as
                // 0 to 100. The right edge is clamped from lineLeft, so the extent cannot turn
                // negative.
                lineLeft = std::clamp(lineLeft, 0.0, lineWidth);
                lineRight = std::clamp(lineRight, lineLeft, lineWidth);
            }
            paragraphLeft = std::min(paragraphLeft, lineLeft);
            paragraphRight = std::max(paragraphRight, lineRight);
        }
        paragraph.layout->endLayout();

        // Starts at paragraphTop, taken after the spacing was added, so the gap between paragraphs
        // belongs to neither.
        paragraph.bounds = QRectF(QPointF(paragraphLeft, paragraphTop), QPointF(paragraphRight, top));
        left = std::min(left, paragraphLeft);
        right = std::max(right, paragraphRight);
        _paragraphs.push_back(std::move(paragraph));
    }
    if (!_paragraphs.empty()) {
        _boundingRect = QRectF(QPointF(left, 0), QPointF(right, top));
    }
}

QRectF TextLayout::boundingRect() const
{
    return _boundingRect;
}

int TextLayout::lineCount() const
{
    int count = 0;
    for (const Paragraph& paragraph : _paragraphs) {
        count += paragraph.layout->lineCount();
    }
    return count;
}

QStringList TextLayout::lineTexts() const
{
    QStringList texts;
    for (const Paragraph& paragraph : _paragraphs) {
        // Line positions count in the layout's own text, which differs from the paragraph in the
        // string once it has been truncated.
        const QString& shown = paragraph.layout->text();
        for (int index = 0; index < paragraph.layout->lineCount(); ++index) {
            const QTextLine line = paragraph.layout->lineAt(index);
            texts.append(shown.mid(line.textStart(), line.textLength()));
        }
    }
    return texts;
}

void TextLayout::draw(QPainter& painter, const QPointF& origin) const
{
    painter.save();
    // The pen colours glyphs whose run sets no foreground colour.
    painter.setPen(_color);
    for (const Paragraph& paragraph : _paragraphs) {
        // Saved per paragraph so that its clip is gone before the next. Clips intersect, so one
        // left in place would hide the paragraphs below it.
        painter.save();
        if (paragraph.clipped) {
            const QRectF lines(origin.x(), origin.y() + paragraph.bounds.top(), _width, paragraph.bounds.height());
            painter.setClipRect(lines, Qt::IntersectClip);
        }
        // The lines already carry their distance from the layout's top, so all paragraphs are
        // drawn at the same origin.
        paragraph.layout->draw(&painter, origin);
        painter.restore();
    }
    painter.restore();
}

// Lays the text out for this one answer and discards the result; a caller that also draws can keep
// a TextLayout and avoid doing the work twice.
QRectF TextLayout::boundingRect(const AttributedString& text, double width)
{
    return TextLayout(text, width).boundingRect();
}

} // namespace platform::ui
