#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include <optional>

class QWidget;

// The interface's colours, written as hexadecimal strings like "#7f73a1".
class KTColor {
public:
    KTColor() = delete;

    // Skips the first character whatever it is and reads the rest as one
    // hexadecimal number up to its first non-hexadecimal character (nothing
    // readable is 0): red from bits 16-23, green 8-15, blue 0-7; opaque.
    // There is no three-digit short form: "#fff" is 0x000fff.
    static QColor colorFromHexString(const QString& hexString);
    static QColor colorFromHexString(const QString& hexString, double alpha);

    // Red, green and blue each lowered by the increment, floored at 0; alpha kept.
    static QColor slightlyDarkerColorWithIncrement(const QColor& color, double increment);
    // The saturation s becomes s + (1 - s) * increment; hue, brightness and alpha kept.
    static QColor saturateColorWithIncrement(const QColor& color, double increment);

    // Gives the widget's palette the colour in the role (the text of labels,
    // or QPalette::Text for text views and fields).
    static void setTextColor(QWidget& widget, const QColor& color, QPalette::ColorRole role = QPalette::WindowText);
};
