#pragma once

#include <QString>

class QCalendarWidget;

// Tarn's look for the toolkit's month calendar, shared by every calendar a
// screen shows: days and weekend in the cards' dark grey (no red weekend),
// grey day names, and plain chevrons instead of the stock arrow pictures;
// the style sheet gives the rest (bar, selection and background colours).
class KTCalendarStyle {
public:
    KTCalendarStyle() = delete;

    static void apply(QCalendarWidget& calendar, const QString& styleSheet);
};
