#include "cards/KTCardButtonFooter.h"

#include "toolkit/KTColor.h"

#include <QPainter>

namespace {

constexpr double kCornerRadius = 10;
constexpr auto kFooterColor = "#7A739A";

} // namespace

KTCardButtonFooter::KTCardButtonFooter(QWidget* parent)
    : QWidget(parent)
    , View(this)
{
}

void KTCardButtonFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(KTColor::colorFromHexString(QString::fromLatin1(kFooterColor)));
    // The whole plate, clipped to the part being repainted: rounding only the
    // repainted part would cut notches into it wherever a button redraws.
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
}
