#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// The painting of a KTVerticallyCenteredTextField: its text centred
// vertically in the field, white while highlighted on a dark background.
class KTVerticallyCenteredTextFieldCell {
public:
    enum class BackgroundStyle { Normal = 0, Dark = 1 };

    bool isHighlighted() const { return _highlighted; }
    void setHighlighted(bool highlighted) { _highlighted = highlighted; }
    BackgroundStyle backgroundStyle() const { return _backgroundStyle; }
    void setBackgroundStyle(BackgroundStyle style) { _backgroundStyle = style; }

    // The toolkit's title rectangle moved to the whole point just below the
    // centre of the bounds and made as high as the value wrapped at its width,
    // when it is taller than that; otherwise the toolkit's rectangle as it is.
    static QRectF titleRectForBounds(const QRectF& bounds, const QRectF& titleRect, const QString& value,
                                     const QFont& font);
    // Draws the value into titleRectForBounds(frame, frame, …), wrapped and
    // aligned horizontally as asked, in white instead of the colour while
    // highlighted on a dark background.
    void drawInterior(QPainter& painter, const QRectF& frame, const QString& value, const QFont& font,
                      const QColor& color, Qt::Alignment horizontalAlignment) const;

private:
    bool _highlighted = false;
    BackgroundStyle _backgroundStyle = BackgroundStyle::Normal;
};
