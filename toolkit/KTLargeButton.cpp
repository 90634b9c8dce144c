/*
 * Paints a push button entirely by itself: a rounded shape chosen by the type, then an attributed
 * title over it. Label and type both lead to _rebuildTitle(), which derives the title from the two
 * stored values, and paintEvent() only reads the results.
 */
#include "toolkit/KTLargeButton.h"

#include "platform/ui/text/TextLayout.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTFont.h"

#include <QPainter>

namespace {

constexpr KTLargeButtonType kOutlinedType = 1;
constexpr KTLargeButtonType kDarkType = 2;
constexpr double kCornerRadius = 4;
// The rounded rectangle leaves this much free above it.
constexpr double kTopInset = 2;
constexpr double kOutlineWidth = 1;
constexpr double kTitleFontSize = 11;

const char* const kLightFillColor = "#f2f2f2";
const char* const kDarkFillColor = "#595572";
const char* const kGreyTitleColor = "#686868";

QColor hex(const char* color)
{
    return KTColor::colorFromHexString(QString::fromLatin1(color));
}

} // namespace

KTLargeButton::KTLargeButton(QWidget* parent)
    : QPushButton(parent)
    , View(this)
{
    _layoutNow();
    setFlat(true);
}

void KTLargeButton::onSetButtonLabel(const QString& label)
{
    _buttonLabel = label;
    _rebuildTitle();
}

void KTLargeButton::onSetButtonType(KTLargeButtonType type)
{
    _largeButtonType = type;
    _layoutNow();
    // The title's colour follows the type, so callers may set the two in either order.
    if (!_attributedTitle.isEmpty()) {
        _rebuildTitle();
    }
    update();
}

void KTLargeButton::_rebuildTitle()
{
    const QColor color = _largeButtonType == kDarkType ? QColor(Qt::white) : hex(kGreyTitleColor);
    platform::ui::AttributedString title = platform::ui::AttributedString::allCapsLabel(_buttonLabel, color);
    title.setFont(KTFont::appFontOfSize(kTitleFontSize));
    title.setForegroundColor(color);
    platform::ui::ParagraphStyle centred;
    // This centres the title across the button because paintEvent() lays it out at the full width
    // and draws it from x = 0.
    centred.alignment = platform::ui::TextAlignment::Center;
    title.setParagraphStyle(centred);
    _attributedTitle = title;
    // The base button gets the same characters, so that text() agrees with the title, although
    // paintEvent() draws _attributedTitle.
    setText(title.string());
    update();
}

void KTLargeButton::_layoutNow()
{
    setNeedsLayout();
    layoutSubtreeIfNeeded();
}

void KTLargeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // In a button 30 points high the shape runs from y = 2 to y = 30, so it is 28 high.
    const QRectF shape(0, kTopInset, width(), height() - kTopInset);
    switch (_largeButtonType) {
    case kOutlinedType: {
        painter.setPen(QPen(hex(kLightFillColor), kOutlineWidth));
        painter.setBrush(QColor(Qt::white));
        // A pen is centred on its path, so half its width comes off each side to keep the whole
        // line inside the shape: at a height of 30 the path runs from y = 2.5 to y = 29.5.
        const double inset = kOutlineWidth / 2;
        painter.drawRoundedRect(shape.adjusted(inset, inset, -inset, -inset), kCornerRadius, kCornerRadius);
        break;
    }
    case kDarkType:
        painter.setPen(Qt::NoPen);
        painter.setBrush(hex(kDarkFillColor));
        painter.drawRoundedRect(shape, kCornerRadius, kCornerRadius);
        break;
    default:
        painter.setPen(Qt::NoPen);
        painter.setBrush(hex(kLightFillColor));
        painter.drawRoundedRect(shape, kCornerRadius, kCornerRadius);
        break;
    }
    if (_attributedTitle.isEmpty()) {
        return;
    }
    // The title is centred in the whole button, as a button cell centres it.
    const platform::ui::TextLayout title(_attributedTitle, width());
    // The full height counts here, not the shape's: a title 14 high in a button 30 high starts at
    // y = 8. A title higher than the button gets a negative top and overflows equally above and
    // below.
    const double top = (height() - title.boundingRect().height()) / 2;
    title.draw(painter, QPointF(0, top));
}
