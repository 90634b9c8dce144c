#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace tests {

// Sends the key press and its release to the widget, as a keyboard does.
// Without a text given, a letter or digit key without Ctrl carries its own
// character (upper-case with Shift), every other key none.
inline void pressKey(QWidget& widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     QString text = QString())
{
    if (text.isNull() && !(modifiers & Qt::ControlModifier) &&
        ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))) {
        const QChar character{char16_t(key)};
        text = (modifiers & Qt::ShiftModifier) ? QString(character) : QString(character.toLower());
    }
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(&widget, &release);
}

// Types each character of the text as a key press of its own.
inline void typeText(QWidget& widget, const QString& text)
{
    for (const QChar character : text) {
        pressKey(widget, Qt::Key_A, Qt::NoModifier, QString(character));
    }
}

} // namespace tests
