/*
 * Shows a blurred shadow image in a widget that is larger than the view by the blur margin on each
 * side. The image is rendered anew only when size, corner radius, color or blur changes; a new
 * opacity just repaints it, and a new position just moves the widget.
 */
#include "platform/ui/view/ShadowWidget.h"

#include "platform/ui/view/ShadowImage.h"
#include "platform/ui/view/View.h"

#include <QPainter>

#include <cmath>

namespace platform::ui {

ShadowWidget::ShadowWidget(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void ShadowWidget::setShadow(const QRect& viewGeometry, double cornerRadius, const Shadow& shadow, double opacity)
{
    if (viewGeometry.size() != _viewSize || cornerRadius != _cornerRadius || shadow.color != _color ||
        shadow.blurRadius != _blurRadius) {
        _viewSize = viewGeometry.size();
        _cornerRadius = cornerRadius;
        _color = shadow.color;
        _blurRadius = shadow.blurRadius;
        _margin = ShadowImage::margin(shadow.blurRadius);
        _image = ShadowImage::render(_viewSize, _cornerRadius, _color, _blurRadius);
        update();
    }
    if (opacity != _opacity) {
        _opacity = opacity;
        update();
    }
    // With a margin of 12 and an offset of (0, 4), a view at (100, 50) sized 80x40 gives a widget
    // at (88, 42) sized 104x64.
    const QPoint offset(static_cast<int>(std::lround(shadow.offset.x())),
                        static_cast<int>(std::lround(shadow.offset.y())));
    const QRect geometry = viewGeometry.translated(offset).adjusted(-_margin, -_margin, _margin, _margin);
    if (geometry != this->geometry()) {
        setGeometry(geometry);
    }
}

void ShadowWidget::paintEvent(QPaintEvent*)
{
    if (_image.isNull() || _opacity <= 0) {
        return;
    }
    QPainter painter(this);
    painter.setOpacity(_opacity);
    painter.drawImage(0, 0, _image);
}

} // namespace platform::ui
