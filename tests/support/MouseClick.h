#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace tests {

// A left click in the middle of the widget, press and release, as the user makes it.
inline void click(QWidget& widget)
{
    const QPointF inside = QRectF(widget.rect()).center();
    const QPointF global = widget.mapToGlobal(inside);
    QMouseEvent press(QEvent::MouseButtonPress, inside, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

} // namespace tests
