/*
 * Adds a leading icon and Qt's own clear button to a line edit, drawing the icon in code so that
 * no image file is needed.
 */
#include "toolkit/KTSearchTextField.h"

#include <QAction>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kIconSize = 16;
constexpr double kLensCentre = 6.5;
constexpr double kLensRadius = 4.5;
// The lens's rim crosses the diagonal at about 6.5 + 4.5 x 0.71 = 9.7, so the handle starts right
// at it.
constexpr double kHandleStart = 9.8;
constexpr double kHandleEnd = 13.5;
constexpr double kLineWidth = 1.6;
const QColor kIconColor(0x86, 0x86, 0x86);

QIcon magnifierIcon()
{
    QPixmap pixmap(kIconSize, kIconSize);
    // A new pixmap's pixels are undefined until filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kIconColor, kLineWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(QPointF(kLensCentre, kLensCentre), kLensRadius, kLensRadius);
    painter.drawLine(QPointF(kHandleStart, kHandleStart), QPointF(kHandleEnd, kHandleEnd));
    return QIcon(pixmap);
}

} // namespace

KTSearchTextField::KTSearchTextField(QWidget* parent)
    : QLineEdit(parent)
    , View(this)
{
    // The line edit creates and owns the action for the icon.
    addAction(magnifierIcon(), QLineEdit::LeadingPosition);
    setClearButtonEnabled(true);
}
