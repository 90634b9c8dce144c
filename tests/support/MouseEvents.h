#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QRectF>
#include <QWidget>

namespace tests {

// A click of the left button in the middle of the widget: the press and the release.
inline void clickCentre(QWidget& widget)
{
    const QPointF centre = QRectF(widget.rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, widget.mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, widget.mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

} // namespace tests
