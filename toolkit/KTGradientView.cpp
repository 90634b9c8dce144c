#include "toolkit/KTGradientView.h"

#include "toolkit/KTColor.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

namespace {

const char* const kDefaultTopColor = "#7f73a1";
const char* const kDefaultBottomColor = "#655b7e";

} // namespace

KTGradientView::KTGradientView(QWidget* parent)
    : QWidget(parent)
    , View(this)
{
}

QColor KTGradientView::onGetTopColor() const
{
    return _topGradientColor.value_or(KTColor::colorFromHexString(QString::fromLatin1(kDefaultTopColor)));
}

QColor KTGradientView::onGetBottomColor() const
{
    return _bottomGradientColor.value_or(KTColor::colorFromHexString(QString::fromLatin1(kDefaultBottomColor)));
}

void KTGradientView::paintEvent(QPaintEvent* event)
{
    // The gradient spans the whole view, not only the area being repainted:
    // widgets repaint strips of their parents (under a child that changed),
    // and a gradient per strip would band.
    const QRectF area = rect();
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, onGetTopColor());
    gradient.setColorAt(1, onGetBottomColor());
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.fillRect(area, gradient);
}
