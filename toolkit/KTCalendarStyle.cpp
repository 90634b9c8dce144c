/*
 * Restyles a calendar in place through its style sheet, its text formats and its two month
 * buttons. It keeps no state and does not hold on to the calendar.
 */
#include "toolkit/KTCalendarStyle.h"

#include "toolkit/KTColor.h"

#include <QCalendarWidget>
#include <QIcon>
#include <QTextCharFormat>
#include <QToolButton>

#include <utility>

namespace {

const QString kDayColor = QStringLiteral("#333333");
const QString kWeekdayHeaderColor = QStringLiteral("#919191");
const QString kPreviousMonthTitle = QStringLiteral("\u2039");
const QString kNextMonthTitle = QStringLiteral("\u203A");

} // namespace

void KTCalendarStyle::apply(QCalendarWidget& calendar, const QString& styleSheet)
{
    calendar.setStyleSheet(styleSheet);
    QTextCharFormat days;
    days.setForeground(KTColor::colorFromHexString(kDayColor));
    // Weekend days have text formats of their own in QCalendarWidget, so their colour is set here
    // for each of the two days.
    for (const Qt::DayOfWeek weekend : {Qt::Saturday, Qt::Sunday}) {
        calendar.setWeekdayTextFormat(weekend, days);
    }
    QTextCharFormat header;
    header.setForeground(KTColor::colorFromHexString(kWeekdayHeaderColor));
    calendar.setHeaderTextFormat(header);
    for (const auto& [name, title] : {std::pair{"qt_calendar_prevmonth", kPreviousMonthTitle},
                                      std::pair{"qt_calendar_nextmonth", kNextMonthTitle}}) {
        // The buttons are internal children of QCalendarWidget, reachable only by object name. If
        // a name is not found, that button keeps its stock look and the rest still applies.
        if (auto* button = calendar.findChild<QToolButton*>(QString::fromLatin1(name))) {
            button->setIcon(QIcon());
            button->setText(title);
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        }
    }
}
