#include "platform/ui/view/ShadowWidget.h"

#include "platform/ui/view/View.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::ui {

namespace {

// Three box blurs in a row come within a few percent of a Gaussian.
constexpr int kBoxPasses = 3;
// The blur radius is read as twice the deviation of the Gaussian, and the
// shadow spreads over three deviations.
constexpr double kDeviationPerBlurRadius = 0.5;
constexpr double kSpreadInDeviations = 3;

// The box widths whose passes together blur like a Gaussian of the deviation.
std::vector<int> boxRadii(double deviation)
{
    const double ideal = std::sqrt(12 * deviation * deviation / kBoxPasses + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0) {
        --lower;
    }
    const int upper = lower + 2;
    const double wanted =
        (12 * deviation * deviation - kBoxPasses * lower * lower - 4 * kBoxPasses * lower - 3 * kBoxPasses) /
        (-4 * lower - 4);
    const int lowerPasses = static_cast<int>(std::round(wanted));
    std::vector<int> radii;
    for (int pass = 0; pass < kBoxPasses; ++pass) {
        radii.push_back(((pass < lowerPasses ? lower : upper) - 1) / 2);
    }
    return radii;
}

// One box blur along rows (or columns) of an 8-bit alpha image, by a running sum.
void boxBlur(QImage& image, int radius, bool horizontal)
{
    if (radius <= 0) {
        return;
    }
    const int lines = horizontal ? image.height() : image.width();
    const int length = horizontal ? image.width() : image.height();
    const int window = 2 * radius + 1;
    std::vector<int> source(static_cast<std::size_t>(length));
    for (int line = 0; line < lines; ++line) {
        auto pixel = [&](int index) -> uchar& {
            return horizontal ? image.scanLine(line)[index] : image.scanLine(index)[line];
        };
        for (int i = 0; i < length; ++i) {
            source[static_cast<std::size_t>(i)] = pixel(i);
        }
        auto at = [&](int index) { return index < 0 || index >= length ? 0 : source[static_cast<std::size_t>(index)]; };
        int sum = 0;
        for (int i = -radius; i <= radius; ++i) {
            sum += at(i);
        }
        for (int i = 0; i < length; ++i) {
            pixel(i) = static_cast<uchar>(sum / window);
            sum += at(i + radius + 1) - at(i - radius);
        }
    }
}

} // namespace

ShadowWidget::ShadowWidget(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void ShadowWidget::setShadow(const QRect& viewGeometry, double cornerRadius, const Shadow& shadow, double opacity)
{
    const double deviation = shadow.blurRadius * kDeviationPerBlurRadius;
    const int margin = static_cast<int>(std::ceil(kSpreadInDeviations * deviation)) + 1;
    if (viewGeometry.size() != _viewSize || cornerRadius != _cornerRadius || shadow.color != _color ||
        shadow.blurRadius != _blurRadius) {
        _viewSize = viewGeometry.size();
        _cornerRadius = cornerRadius;
        _color = shadow.color;
        _blurRadius = shadow.blurRadius;
        _margin = margin;
        renderImage();
        update();
    }
    if (opacity != _opacity) {
        _opacity = opacity;
        update();
    }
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

void ShadowWidget::renderImage()
{
    if (_viewSize.isEmpty()) {
        _image = QImage();
        return;
    }
    QImage mask(_viewSize + QSize(2 * _margin, 2 * _margin), QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(QRectF(QPointF(_margin, _margin), QSizeF(_viewSize)), _cornerRadius, _cornerRadius);
    }
    for (const int radius : boxRadii(_blurRadius * kDeviationPerBlurRadius)) {
        boxBlur(mask, radius, true);
        boxBlur(mask, radius, false);
    }
    _image = QImage(mask.size(), QImage::Format_ARGB32_Premultiplied);
    _image.fill(_color);
    QPainter painter(&_image);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, mask);
}

} // namespace platform::ui
