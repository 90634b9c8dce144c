#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QRectF>
#include <QWidget>

namespace tests {

// A click of the left button at the point of the widget: the press and the release.
inline void clickAt(QWidget& widget, const QPointF& point)
{
    QMouseEvent press(QEvent::MouseButtonPress, point, widget.mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, widget.mapToGlobal(point), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

// A click of the left button in the middle of the widget.
inline void clickCentre(QWidget& widget)
{
    clickAt(widget, QRectF(widget.rect()).center());
}

} // namespace tests
