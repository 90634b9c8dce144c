#pragma once

#include <QApplication>
#include <QKeyEvent>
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

// The key pressed the given number of times, with no modifier, into the widget.
inline void pressKey(QWidget& widget, Qt::Key key, int times = 1)
{
    for (int i = 0; i < times; ++i) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&widget, &press);
    }
}

} // namespace tests
