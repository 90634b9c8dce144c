#pragma once

#include "platform/ui/text/AttributedString.h"

#include <QRectF>
#include <QStringList>

#include <memory>
#include <vector>

class QPainter;
class QTextLayout;

namespace platform::ui {

// An attributed string laid out at a width as the original text system lays
// it out in a container of that width, unlimited height and no line
// fragment padding: lines stacked from the top, each as high as the font's
// line height (ascent, descent and leading, of the tallest font on it)
// under the paragraph style, paragraphs apart by its paragraph spacing; the
// attribute runs set the fonts, colours and strike-through of their stretch.
// Used on one thread at a time; any thread will do.
class TextLayout {
public:
    // A width that is not finite breaks lines only at line breaks and aligns
    // them left, as there is no edge to align to; a negative width is zero.
    TextLayout(const AttributedString& text, double width);
    ~TextLayout();
    TextLayout(TextLayout&&) noexcept;
    TextLayout& operator=(TextLayout&&) noexcept;

    // The area the laid-out glyphs take, not rounded: from the start of the
    // leftmost line to the end of the rightmost, from the top of the first
    // line to the bottom of the last. An empty text gives the zero
    // rectangle; a line break at the very end of the text adds no line.
    QRectF boundingRect() const;
    int lineCount() const;
    // The text each line shows, a truncated line with its ellipsis.
    QStringList lineTexts() const;

    // Draws the lines with the layout's top left corner at the origin, in the
    // text's foreground colour; clipped lines are cut at the width.
    void draw(QPainter& painter, const QPointF& origin) const;

    static QRectF boundingRect(const AttributedString& text, double width);

private:
    struct Paragraph;

    void layOut(const AttributedString& text);

    double _width;
    QColor _color;
    std::vector<Paragraph> _paragraphs;
    QRectF _boundingRect;
};

} // namespace platform::ui
