/*
 * Renders the date's milliseconds in UTC, so the literal +0000 suffix is true.
 */
#include "service/KTDateDescription.h"

#include <QDateTime>
#include <QTimeZone>

QString KTDateDescription(KTDate date)
{
    return QDateTime::fromMSecsSinceEpoch(date.milliseconds(), QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss '+0000'"));
}
