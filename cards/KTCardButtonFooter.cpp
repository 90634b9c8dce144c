#include "cards/KTCardButtonFooter.h"

#include "shell/KTColor.h"

#include <QPaintEvent>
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

void KTCardButtonFooter::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(KTColor::colorFromHexString(QString::fromLatin1(kFooterColor)));
    painter.drawRoundedRect(QRectF(event->rect()), kCornerRadius, kCornerRadius);
}
