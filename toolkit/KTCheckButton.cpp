/*
 * Draws a checkable button as nothing but one of two named pictures. The picture is looked up by
 * name for the size hint and again for each repaint, so both follow the checked state and no copy
 * is kept here.
 */
#include "toolkit/KTCheckButton.h"

#include "platform/ui/image/Image.h"

#include <QPainter>

namespace {

const char* const kOffImageName = "checkmark";
const char* const kOnImageName = "checkmark_selected";

platform::ui::Image imageForState(bool checked)
{
    return platform::ui::Image::named(QString::fromLatin1(checked ? kOnImageName : kOffImageName));
}

} // namespace

KTCheckButton::KTCheckButton(QWidget* parent)
    : KTButton(parent)
{
    setFlat(true);
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
}

QSize KTCheckButton::sizeHint() const
{
    return imageForState(isChecked()).size().toSize();
}

void KTCheckButton::paintEvent(QPaintEvent*)
{
    const platform::ui::Image image = imageForState(isChecked());
    if (image.isNull()) {
        return;
    }
    // The picture at its own size, shrunk to fit when the button is smaller, centred.
    QSizeF size = image.size();
    // The bounding box is never larger than the picture, so nothing is enlarged: 20 x 20 in a 10 x
    // 30 button is bounded to 10 x 20 and drawn 10 x 10.
    size.scale(size.boundedTo(QSizeF(rect().size())), Qt::KeepAspectRatio);
    QRectF target(QPointF(), size);
    target.moveCenter(QRectF(rect()).center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    image.draw(painter, target);
}
