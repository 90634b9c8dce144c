#pragma once

#include <QApplication>
#include <QPoint>
#include <QPointF>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

namespace tests {

// A wheel at the position in the widget, delivered as the system's own
// wheel would be: it travels up from the widget to its ancestors until one
// takes it (Qt passes a wheel sent by sendEvent to no other widget).
inline void sendSystemWheel(QWidget& target, QPointF position, QPoint angleDelta, QPoint pixelDelta = {})
{
    QWheelEvent event(position, target.mapToGlobal(position), pixelDelta, angleDelta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(&target, &event);
}

} // namespace tests
